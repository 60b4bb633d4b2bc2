#pragma once

#include "inspector/SheetControls.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CBarcodeProperties;
class InspectorController;
class CCMainWindowController;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTableWidget;
class UndoManager;

// The inspector's Text sheet: the text formatting of the selected objects (alignment, vertical
// expansion, colour, size, list, spacing, capitalisation, wrap), the direction of circular
// text, the arrangement of data fields into columns and the list of those fields, and the
// sections of the special objects that appear while such objects are selected: barcodes (head,
// then the value, the data file or the counter by the barcode's input type, then the tail),
// counter fields, data-file fields and picture-title fields.
//
// It is the inspector's "textView" section. Every control is bound to the front document window's selection (the first selection list);
// each change is one undo step of that document. Controls are found by their object names,
// which are the outlet names of the sheet ("_textSizeTextField", "_barcodeDataTextField", ...).
class CCTextSheetView : public QWidget
{
    Q_OBJECT
public:
    explicit CCTextSheetView(InspectorController *inspector, QWidget *parent = nullptr);
    ~CCTextSheetView() override;

    // The sections that follow the selection (visible or not): "_barcodeHeadView",
    // "_barcodeValueView", "_barcodeFileView", "_barcodeCounterView", "_barcodeTailView",
    // "_textFieldsHeaderView", "_textFieldsCounterView", "_textFieldsFromFileView",
    // "_photosTitleView", "_iPhotoTitleView", "_apertureTitleView".
    QWidget *section(const QString &name) const;

    // The data fields (field numbers) that the table lists.
    QList<int> importDataFields() const { return m_importDataFields; }
    void setImportDataFields(const QList<int> &fields);

    // What a data field is called in the table; until the import's table of fields is
    // installed, "Field" and the number.
    using FieldLabel = std::function<QString(int tag)>;
    static void setDataFieldLabelProvider(FieldLabel label);
    static QString labelForDataField(int tag);

    // The barcode properties window of the front document window (one per window, made on
    // first use); opened by the barcode section's button.
    static CBarcodeProperties *barcodePropertiesFor(CCMainWindowController *controller);
    static void openBarcodeProperties(CCMainWindowController *controller);

Q_SIGNALS:
    // Sections were shown or hidden: the window holding the sheet sizes itself again.
    void layoutChanged();

private:
    QWidget *buildFormat();
    QWidget *buildBarcodeSections();
    QWidget *buildFieldSections();
    QWidget *buildColumns();
    QWidget *buildCapitalisationAndWrap();
    void bindBarcodeData();
    void updateSections();
    void updateScaleLimits();
    void updateDataFields();
    void dataFieldRowSelected();

    InspectorController *m_inspector;
    QList<int> m_importDataFields;
    // The run of keystrokes in the barcode data field that makes one undo step.
    struct TypingRun
    {
        QPointer<UndoManager> undo;
        quint64 serial = 0;
        QString text; // the value the run wrote last
    };
    TypingRun m_barcodeRun;
    QLineEdit *m_barcodeData = nullptr;
    QTableWidget *m_dataFieldsTable = nullptr;
};
