#pragma once

#include "inspector/SheetControls.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <limits>

class CCMainWindowController;
class InspectorController;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

// The picture of a kind of design element ("preview_disc", ...; "preview_custom" for kinds
// without one of their own).
QString designElementImageNameForDocType(int documentType);

// The inspector's Design Element sheet: the current design element of the front document
// window, not the selection. Margins from the disc's edges and whether text wraps at them; the
// size in one of four sets of fields chosen by the element's kind (disc, business-card disc,
// cover, tray insert) with the size presets; the kind: a pull-down that changes it, the layout
// button, a picture of the kind and a summary of type and media.
//
// It is the inspector's "documentView" section; the limits that depend on other values are the
// inspector's (AInspectorController). Controls carry their outlet names as object names ("_docCoverWidthTextField", ...). Every
// change is one undo step of the front document.
class CCDesignElementSheetView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDesignElementSheetView(InspectorController *inspector, QWidget *parent = nullptr);
    ~CCDesignElementSheetView() override;

    // Preset pop-up item tags.
    enum PresetTag { kStandardTag = 0, kPredefinedTag = 1, kUserTag = 2, kSaveTag = 3, kSaveAsTag = 4, kRenameTag = 5, kDeleteTag = 6 };

    QComboBox *presetsPopup() const { return m_presets; }
    QPushButton *designElementPopup() const { return m_designPopup; }
    QMenu *designElementMenu() const;
    int designElementMenuBuilds() const { return m_menuBuilds; }

    // What choosing the pop-up's item at `index` does (the pop-up's action).
    void changePreset(int index);
    // Rebuilds the sheet from the current design element (kind, presets, picture, summary).
    void refresh();
    // Rebuilds the design-element pull-down.
    void updateCustomDesignList();
    // Draws the picture of `kind` on a thread of the global pool, for the next sheet that shows
    // that kind to take (a document window about to be built asks for its element's).
    static void preparePreview(int kind);

    // How a failed write of the user's presets is told (the window's message box; tests
    // replace it).
    using ErrorPresenter = std::function<void(QWidget *parent, const QString &message)>;
    static void setErrorPresenter(ErrorPresenter presenter);

Q_SIGNALS:
    void layoutChanged();

private:
    QWidget *buildMargins();
    QWidget *buildSizes();
    // Makes the fields of a page of sizes (0 disc, 1 business card, 2 cover, 3 tray insert)
    // unless they are made.
    void makeSizePage(int index);
    QWidget *buildDesignElement();
    void validatePresetItems();
    void selectPresetNamed(const QString &name);
    void presetSheetDidEnd(int result);
    bool reportIfFailed(bool ok, const QString &error);

    InspectorController *m_inspector = nullptr;
    QList<inspector::NumberRow> m_sizeRows;
    QStackedWidget *m_tabs = nullptr;
    QComboBox *m_presets = nullptr;
    QPushButton *m_designPopup = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_changeLayout = nullptr;
    QPointer<CCMainWindowController> m_presetController;
    int m_menuBuilds = 0;
    int m_previewKind = std::numeric_limits<int>::min(); // the kind the preview shows
};
