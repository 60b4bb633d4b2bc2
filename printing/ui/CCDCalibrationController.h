#pragma once

#include "document/CADocument.h"
#include "formats/CCDPaperFormat.h"
#include "formats/ui/CCDPaperSelectionController.h"

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>

class CCDCalibrationController;
class CCDPrintInfo;
class CCDValueField;
class CFTADocument;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSlider;

// A design element of an open project, looked up again at every use: null once the project
// has closed or the element is no longer one of its design elements (removed, or replaced by a
// revert). The calibration window outlives the windows that open it.
class CCDElementReference
{
public:
    CCDElementReference() = default;
    CCDElementReference(CADocument *document, CFTADocument *element);

    CFTADocument *get() const;
    CADocument *document() const { return m_document; }

private:
    QPointer<CADocument> m_document;
    CFTADocument *m_element = nullptr;
};

// The calibration sheet: the paper with every label's outline, and the calibrated label's
// design at half opacity with two rulers, shown displaced opposite to the correction printing
// will apply. Dragging the design changes the correction by 0.5 mm for every 10 points. One
// unit is one point of the sheet times the zoom.
class CCDCalibrationView : public QWidget
{
    Q_OBJECT
public:
    CCDCalibrationView(const CCDPaperFormatPtr &paper, int labelIndex, const std::shared_ptr<CCDPrintInfo> &printInfo,
                       const CCDElementReference &element, CCDCalibrationController *controller,
                       QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Draws the sheet in points: the whole sheet on screen, only the calibrated label when
    // printing (outline, design at half opacity, rulers) at the place printing puts it.
    void drawSheet(QPainter *painter, bool printing);
    // Prints the calibration sheet on the printer (full page, the sheet's size).
    void print(QPrinter *printer);
    // The label's box on the sheet, in points (y down).
    QRectF labelBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawTopImage(QPainter *painter, const QPointF &at);
    QPainterPath outline(const QRectF &box) const;
    const QImage &componentsImage();

    CCDPaperFormatPtr m_paper;
    int m_labelIndex;
    std::shared_ptr<CCDPrintInfo> m_printInfo;
    CCDElementReference m_element;
    CCDCalibrationController *m_controller;
    double m_zoom = 1.0;
    double m_imageZoom = 0;
    QImage m_componentsImage;
    QPointF m_lastDrag;
    bool m_dragging = false;
};

// "Printer Calibration": the paper and printer, the horizontal and vertical correction in
// millimetres, the calibration sheet to print and read, and OK, which stores the correction
// for the printer and the paper's kind (label sheets "x"/"y", direct printing "xd"/"yd").
// Cancel and the close box store nothing. One dialog serves the process. It works on its own
// copy of the print settings it is given (a printer or paper picked here never becomes the
// print job's), and it closes when the project it shows goes.
class CCDCalibrationController : public QDialog, public CCDPaperChoiceDelegate
{
    Q_OBJECT
public:
    static CCDCalibrationController *sharedCalibrationDialog(const CCDPaperFormatPtr &paper, int labelIndex,
                                                             const QString &printer, CADocument *document,
                                                             CFTADocument *element,
                                                             const std::shared_ptr<CCDPrintInfo> &printInfo);
    // The shared dialog when one exists (null otherwise).
    static CCDCalibrationController *existingDialog();
    // Forgets the shared dialog (tests only).
    static void resetForTesting();

    explicit CCDCalibrationController(QWidget *parent = nullptr);
    ~CCDCalibrationController() override;

    // Ends an earlier showing (as Cancel) and shows the window (not modal).
    void show();

    void setPrintInfo(const std::shared_ptr<CCDPrintInfo> &printInfo);
    // The project and the element whose design is calibrated (after the project's Revert to
    // Saved, the element in the same place); the window closes when the
    // project goes.
    void setDocument(CADocument *document, CFTADocument *element);
    CFTADocument *element() const { return m_element.get(); }
    // The settings the dialog works on (its own copy).
    const std::shared_ptr<CCDPrintInfo> &printInfo() const { return m_printInfo; }
    void setLabelIndex(int index) { m_labelIndex = index; }
    void setPrinter(const QString &name);
    // CCDPaperChoiceDelegate (the paper chooser hands its paper here).
    void setPaperFormat(const CCDPaperFormatPtr &paper, const QString &paperSize, bool changePageSize) override;
    CCDPaperFormatPtr paperFormat() const { return m_paper; }

    // The correction shown, millimetres.
    QPointF topImagePosition() const { return m_position; }
    void setTopImagePosition(const QPointF &millimetres);
    void loadCalibrationVector();
    void saveCalibrationVector();
    void restoreDefaults();
    void printCalibrationSheet();

    // Controls, for tests.
    CCDCalibrationView *calibrationView() const { return m_view; }
    QComboBox *paperList() const { return m_paperList; }
    QComboBox *printerList() const { return m_printerList; }
    CCDValueField *hPositionField() const { return m_hField; }
    CCDValueField *vPositionField() const { return m_vField; }
    QDoubleSpinBox *hPositionStepper() const { return m_hStepper; }
    QDoubleSpinBox *vPositionStepper() const { return m_vStepper; }
    QPushButton *okButton() const { return m_btnOk; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *calibrationButton() const { return m_btnCalibration; }
    QPushButton *defaultsButton() const { return m_btnDefaults; }
    QSlider *zoomSlider() const { return m_zoomSlider; }

private:
    bool isDirect() const;
    QString printerName() const;
    void loadImageView();
    void updatePopUpPaper();
    void popUpPaper();
    void popUpPrinter();
    void showPaperTab();
    void fillPrinters();

    QScrollArea *m_scrollView;
    QSlider *m_zoomSlider;
    QComboBox *m_paperList, *m_printerList;
    QLabel *m_calibrationAlertField;
    CCDValueField *m_hField, *m_vField;
    QDoubleSpinBox *m_hStepper, *m_vStepper;
    QPushButton *m_btnOk, *m_btnCancel, *m_btnCalibration, *m_btnDefaults;
    std::shared_ptr<CCDPrintInfo> m_printInfo;
    CCDPaperFormatPtr m_paper;
    CCDElementReference m_element;
    QMetaObject::Connection m_documentGone;
    quint64 m_documentReverted = 0; // the observer of the project's revert
    QPointer<CCDCalibrationView> m_view;
    QPointF m_position;
    int m_labelIndex = 0;
};
