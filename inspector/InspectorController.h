#pragma once

#include "mainwindow/CCDocumentWindowPlacement.h"
#include "platform/KeyValueObject.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class KeyPathObserver;
class QAction;
class QActionGroup;
class QToolBar;
class QWidget;

// The floating properties window: its frameless-focus tool window, shown on top of the
// document windows without taking the focus until a field needs the keyboard.
class InspectorWindow : public QMainWindow
{
    Q_OBJECT
public:
    InspectorWindow();

Q_SIGNALS:
    void hidden();
    void moved();

protected:
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The inspector: one floating window for the process that edits the selection of the front
// document window. Six sheets ("document", "geometry", "graphic", "image", "text", "align")
// switched by a toolbar and by Ctrl+1 to Ctrl+6; each sheet is a column of section widgets.
//
// The shared layer (this class) owns the window, the toolbar, the stored defaults, visibility,
// undo routing, colour routing and the observation of the selection that calls for a new
// layout. The product layer (AInspectorController) lays the sections out
// (resizeWindowAndSetSubviews) and makes the instance.
//
// Sections are plain widgets built in code by factories registered under the section's name
// ("geometryView", "fillHeaderView", "textView", ...): each factory builds its controls, names
// each control after its outlet ("_geomXTextField") and binds it through GUIBinder. A section is
// built once, when it is first laid out or asked for (by name, or by one of its controls), and
// stays alive for the life of the inspector (sections not laid out wait hidden), so its bindings
// stay current. See docs/inspector.md.
class InspectorController : public KeyValueObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
public:
    // ---- The one instance ------------------------------------------------------------------
    // The one inspector, made on first call by the maker the product layer installs. Without a
    // maker it throws std::logic_error "Not correct subclassing".
    static InspectorController *shared();
    // Whether the instance exists already (no instance is made).
    static InspectorController *existing();
    static void setNewInstanse(std::function<InspectorController *()> maker);

    // ---- The sheet table ------------------------------------------------------------------------
    // Records {"identifier", "displayName", "iamgesName", "tag"} in table order.
    static const QVariantList &sheets();
    static QStringList sheetIdentifiers();
    // The defaults repair run on first use: "FTPropertiesWindowVisible" YES when missing,
    // "FTPropertiesSelectedSheet" "document" when it names no sheet.
    static void initialize();

    // ---- Sections ------------------------------------------------------------------------------
    // Builds one section; the inspector is passed for the controls that talk to it.
    using SectionFactory = std::function<QWidget *(InspectorController *inspector)>;
    // Runs after a section is built: another file adds its own rows to it (the section's layout
    // is a QVBoxLayout or QGridLayout; extensions append).
    using SectionExtension = std::function<void(QWidget *section, InspectorController *inspector)>;
    // Chooses the sections of a sheet, top to bottom (replaces the built-in table for that sheet).
    using SheetComposer = std::function<QStringList(InspectorController *inspector)>;
    static void registerSection(const QString &name, SectionFactory factory);
    static void registerSectionExtension(const QString &name, SectionExtension extension);
    static void registerSheetComposer(const QString &identifier, SheetComposer composer);
    static SheetComposer sheetComposer(const QString &identifier);
    // Registered section names, in registration order.
    static QStringList sectionNames();

    // The section of that name, built on first call once the window is loaded; null when none
    // is registered (or the window is not loaded).
    QWidget *section(const QString &name) const;
    // A control by its outlet name ("_geomWTextField"), anywhere in the sections (the sections not
    // built yet are built to find it); null when absent (every step that addresses an absent
    // control does nothing).
    QObject *outlet(const QString &name) const;
    template<class T>
    T *control(const QString &name) const
    {
        return qobject_cast<T *>(outlet(name));
    }

    // ---- Window and visibility -------------------------------------------------------------
    // The window, loaded on first call (with the sections of the shown sheet built and bound).
    InspectorWindow *window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    bool isVisible() const;
    void setVisible(bool visible);
    void toggleVisible();
    // setVisible with "FTPropertiesWindowVisible".
    void applyDefaults();
    // Moves the window beside `documentWindow`'s frame where the screen has room, else where it
    // covers the least of it; always wholly on the screen.
    void placeBeside(QWidget *documentWindow);
    // The size of the window's widest frame while it is shown (and the frame), or while it is to
    // be shown with the first document window ("FTPropertiesWindowVisible"); an empty size
    // otherwise. Document windows leave it room beside them.
    CCDocumentWindowPlacement::CompanionFrame frameBesideDocuments();
    // The window's width for its widest sheet (Text), known before any sheet is built (building
    // them all would slow the launch), so that the first document window leaves room for it.
    static constexpr int kWidestSheetWidth = 532;
    // Stores visibility and sheet.
    void saveDefaults();

    // ---- Sheets ------------------------------------------------------------------------------
    QString selectedSheet() const { return m_selectedSheet; }
    int selectedSheetTag() const;
    // The record of the shown sheet.
    QVariantMap selectedSheetRecord() const;
    // Shows the window and the sheet of that identifier (an unknown one changes nothing more).
    void changeSheet(const QString &identifier);
    void changeSheetWithTag(int tag);
    // The toolbar's action of a sheet; the actions of the six sheet items of a menu.
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *toolbarItem(const QString &identifier) const;
    // Menu items (title, tag, Ctrl+1..Ctrl+6) that switch sheets; their check mark follows.
    QList<QAction *> sheetMenuItems();
    // Whether a menu item of a sheet shows the tick: visible and its sheet is shown.
    bool sheetItemChecked(int tag) const;

    // The product layer's layout of the shown sheet (the shared layer throws).
    virtual void resizeWindowAndSetSubviews();
    // Layouts are asked for at most once per event-loop turn through this.
    void setNeedsLayout();

    // ---- Observing -----------------------------------------------------------------------------
    // Calls `changed` whenever the key path (from the application object) may have changed;
    // with `initial` also once at once. Lives as long as the inspector.
    void observe(const QString &keyPath, std::function<void()> changed, bool initial = true);
    // The selection's one value at a key path ("selCompKey(".fillingType")"): null when the
    // objects differ, nothing is selected or the key does not apply.
    static QVariant selectionValue(const QString &keyPath);

    // Sets limits on a field's number formatter and a stepper (either may be absent). A maximum
    // below the minimum is raised to the minimum, so the field always accepts its minimum.
    void setLimits(const QString &fieldOutlet, const QString &stepperOutlet, double minimum, double maximum,
                   bool setMinimum = true, bool setMaximum = true);
    // Controls a section makes after it was built (a page of fields that the element's kind first
    // shows) get here what the section's own got as it was built: undo and redo typed in a field
    // go to the front document, and the limits set so far hold.
    void adoptControls(QWidget *container);

    // ---- Colour routing ------------------------------------------------------------------------
    // A colour well of the inspector is active (connected to the colour panel) and enabled.
    bool isActiveColor() const;
    bool isActiveTextColor() const;

    ~InspectorController() override;

    // Puts the keyboard back on the front document window (Return in a field).
    Q_INVOKABLE void returnFocusToDocument();

    // The Browse buttons: a file chosen in the open panel becomes the selection's fill picture
    // ("PREFIX_FILE" + path) or its custom mask ("PREFIX_MASK" + path); cancel, or a file
    // without a picture, changes nothing.
    Q_INVOKABLE void fillImageBrowseButton();
    Q_INVOKABLE void imageMaskBrowseButton();
    // The open panel (a file dialog over the front document window); tests install their own.
    static void setOpenPanel(std::function<QString(QWidget *parent)> panel);

Q_SIGNALS:
    void sheetChanged(const QString &identifier);
    void visibilityChanged(bool visible);
    void laidOut();

protected:
    InspectorController();
    // The window set-up, then the sections; the product layer adds its own after calling this.
    virtual void awakeFromNib();
    // The sections of a sheet as the product layer lays them out.
    QWidget *sectionHolder() const { return m_holder; }
    // The widest the window has been for a sheet, at least as wide as the widest sheet is made:
    // document windows leave room for that much.
    int m_widestWindow = kWidestSheetWidth;

private:
    void buildToolbar();
    void restoreFrame();
    void storeFrame();
    QWidget *buildSection(const QString &name);
    void buildAllSections();
    // A control of the sections built so far.
    QObject *builtOutlet(const QString &name) const;
    void applyLimits(const QString &fieldOutlet, const QString &stepperOutlet, double minimum, double maximum,
                     bool setMinimum, bool setMaximum);
    void selectionIndexChanged();
    void updateTitleAndToolbar();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<InspectorWindow> m_window;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_toolbarGroup = nullptr;
    QWidget *m_holder = nullptr; // parent of the sections not laid out
    QHash<QString, QWidget *> m_sections;
    // The controls builtOutlet found, by name.
    mutable QHash<QString, QPointer<QObject>> m_outlets;
    int m_building = 0; // sections being built (nested)
    // The limits set so far, in order (the last of each field and stepper pair and kind), set
    // again on the controls of a section built later.
    struct Limits
    {
        QString field, stepper;
        double minimum, maximum;
        bool setMinimum, setMaximum;
    };
    std::vector<Limits> m_limits;
    QList<QAction *> m_menuItems;
    QString m_selectedSheet;
    std::vector<std::unique_ptr<KeyPathObserver>> m_observers;
    bool m_layoutPending = false;
    bool m_restoringFrame = false;
};
