#pragma once

#include "formats/CCDPaperFormat.h"

#include <QWidget>

class CCDCustomPaperFormatController;
class CCDCustomPaperView;
class CCDLabelMatrix;
class CCDLengthField;
class CCDStepper;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabWidget;

// The custom paper editor: the second page of the paper chooser's window, where one custom
// paper is named, sized, and filled with labels dragged from the palette onto the sheet.
// Every edit goes straight into the paper handed to startEditorSheetWithPaperFormat(); OK and
// Cancel hand it back to the custom paper list, which stores it or reloads the stored papers.
class CCDCustomPaperFormatEditor : public QWidget
{
    Q_OBJECT
public:
    // The size controls: one length field and one stepper per row.
    enum SizeRow {
        DiscInner, DiscOuter,
        CardInner, CardWidth, CardHeight, CardCorner,
        TrayWidth, TrayHeight, TrayCorner,
        CoverWidth, CoverHeight, CoverCorner,
        SizeRowCount
    };

    explicit CCDCustomPaperFormatEditor(CCDCustomPaperFormatController *controller, QWidget *parent = nullptr);

    void startEditorSheetWithPaperFormat(const CCDPaperFormatPtr &paper);
    // Leaves the paper (the list reloaded its papers): the editor holds none until the next edit.
    void dropPaper();
    void selectLabelAtIndex(int index);
    int indexOfSelectedLabel() const;
    CCDPaperFormatPtr paperFormat() const { return m_paper; }

    void addLabelWithType(int type, const QString &name, const QPointF &viewPoint);
    void removeSelectedLabel();
    void rotateSelectedLabel();
    void duplicateSelectedLabel();
    void moveSelectedLabelDX(double dx, double dy);
    void updateControls();

    // Actions of the controls.
    void nameField();
    void paperSizePopUp();
    void customPaperSizeChange();
    void labelPositionChange();
    void directPrintingBtn();
    void printOutlinesBtn();
    void sendPaperMail();
    void editElementList();
    void zoomSlider();
    void zoomIn();
    void zoomOut();
    void okBtn();
    void cancelBtn();
    void sizeStepperChanged(int row);
    void sizeFieldChanged(int row);

    // The controls, for the window's owner and tests.
    QLineEdit *nameEdit() const { return m_nameField; }
    QComboBox *paperSizeCombo() const { return m_paperSizePopUp; }
    CCDLengthField *paperWidthField() const { return m_paperWidthField; }
    CCDLengthField *paperHeightField() const { return m_paperHeightField; }
    CCDLengthField *labelXField() const { return m_labelXField; }
    CCDLengthField *labelYField() const { return m_labelYField; }
    QLabel *labelNameText() const { return m_labelName; }
    CCDLabelMatrix *labelMatrix() const { return m_labelMatrix; }
    CCDCustomPaperView *paperView() const { return m_paperView; }
    QScrollArea *paperScrollArea() const { return m_paperScrollView; }
    QTabWidget *sizesTabView() const { return m_sizesTabView; }
    CCDLengthField *sizeField(int row) const { return m_sizeFields[row]; }
    CCDStepper *sizeStepper(int row) const { return m_sizeSteppers[row]; }
    QSlider *zoomSliderControl() const { return m_zoomSlider; }
    float zoomValue() const;
    QPushButton *zoomInButton() const { return m_zoomInBtn; }
    QPushButton *zoomOutButton() const { return m_zoomOutBtn; }
    QCheckBox *directPrintingCheckBox() const { return m_directPrintingBtn; }
    QPushButton *okButton() const { return m_okBtn; }
    QPushButton *cancelButton() const { return m_cancelBtn; }
    QPushButton *rotateButton() const { return m_rotateBtn; }
    QPushButton *removeButton() const { return m_removeBtn; }
    QPushButton *duplicateButton() const { return m_duplicateBtn; }
    QPushButton *printOutlinesButton() const { return m_printOutlinesBtn; }

private:
    void fillPaperSizePopUp();
    void setMinMaxControls();
    void fillComboBoxes();
    CCDLabelFormat *selectedLabel() const;
    void changeLabelSize(int row, double value);

    CCDCustomPaperFormatController *m_controller;
    CCDPaperFormatPtr m_paper;

    QLineEdit *m_nameField;
    QComboBox *m_paperSizePopUp;
    CCDLengthField *m_paperWidthField, *m_paperHeightField;
    CCDLabelMatrix *m_labelMatrix;
    QLabel *m_labelName;
    CCDLengthField *m_labelXField, *m_labelYField;
    QScrollArea *m_paperScrollView;
    QSlider *m_zoomSlider;
    QPushButton *m_zoomInBtn, *m_zoomOutBtn;
    CCDCustomPaperView *m_paperView;
    QTabWidget *m_sizesTabView;
    CCDLengthField *m_sizeFields[SizeRowCount];
    CCDStepper *m_sizeSteppers[SizeRowCount];
    QCheckBox *m_directPrintingBtn;
    QPushButton *m_okBtn, *m_cancelBtn, *m_rotateBtn, *m_removeBtn, *m_duplicateBtn, *m_printOutlinesBtn;
    QPushButton *m_mailBtn, *m_elementsBtn;
    bool m_updating = false;
};
