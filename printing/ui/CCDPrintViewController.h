#pragma once

#include "formats/CCDPaperFormat.h"
#include "formats/ui/CCDPaperSelectionController.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/ui/CCDPrintingView.h"
#include "printing/ui/CCDDirectDiscOutput.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class CADocument;
class CCDDesignElementMatrix;
class CCDLabelTrashView;
class CCDPrintInfo;
class CCDPrintingView;
class CCDValueField;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// The print dialog: the medium ("Paper", "Direct to CD/DVD" on a printer's disc tray,
// "LightScribe" and "Labelflash™" discs burnt in a drive), the printer or drive (ending with
// "Save as PDF…" for paper and trays), the paper (plain US or A4, the recent papers of the
// medium, the disc labels of a drive, the paper chooser, the page setup of a disc tray), the
// project's design elements to drag onto the sheet, copies, the page shown, the print side of
// booklets, the quality of a disc burnt in a drive, options and calibration. It ends with 0
// (Cancel), 1 (print on paper or a tray), 3 (a LightScribe disc) or 4 (a Labelflash disc); the
// print start reads the choices and prints.
class CCDPrintViewController : public QDialog, public CCDPaperChoiceDelegate, public CCDPrintingSheetHost
{
    Q_OBJECT
public:
    enum EndCode { Cancelled = 0, PrintOnPaper = 1, PrintOnLightScribe = 3, PrintOnLabelflash = 4 };
    static constexpr int kMaximumCopies = 999;

    CCDPrintViewController(CADocument *document, const std::shared_ptr<CCDPrintInfo> &printInfo,
                           const CCDPaperFormatPtr &paper, bool plainPaper, int printSide, QWidget *parent = nullptr);
    ~CCDPrintViewController() override;

    CADocument *document() const { return m_document; }
    const std::shared_ptr<CCDPrintInfo> &printInfo() const { return m_printInfo; }
    // The paper chosen; null for plain paper.
    CCDPaperFormatPtr paperFormat() const { return m_paperFormat; }
    bool isPlainPaper() const { return m_plainPaper; }
    int mediaType() const;
    int printSide() const { return m_printSide; }
    int copies() const;
    int currentPage() const;
    int pageCount() const;

    void selectPaperPopupItemWithTitle(const QString &title);
    // The title of the selected paper item (the project's preferred paper afterwards).
    QString paperFormatID() const;
    bool isEpsonDirectCDPrinting() const;
    bool isMultipageBookletSelected() const;
    bool isDuplexPrintingMode() const { return m_printSide == 2; }
    // CCDPrintingSheetHost: the picker's element (-1 when none), whether the window was shown.
    int selectedDesignElement() const override;
    bool isWindowLoaded() const override { return m_windowLoaded; }

    // Discs burnt in a drive.
    bool isLightScribeMediaSelected() const override { return mediaType() == CCDDirectDiscOutput::LightScribe; }
    bool isLabelFlashMediaSelected() const override { return mediaType() == CCDDirectDiscOutput::Labelflash; }
    bool isLightScribeSelected() const;
    bool isLabelFlashSelected() const;
    CCDDirectDiscOutput::LightScribeOptions lightScribeOptions() const;
    // The design element burnt on copy n (from 1); -1 when none.
    int lightScribeImageIndexForPage(int n) const;
    int labelFlashImageIndexForPage(int n) const;
    // The label area of the disc, (0, 0, width, height) in points; empty when the paper is missing.
    QRectF lightScribeImageRect() const;
    QRectF labelFlashImageRect() const;
    // The selected Labelflash drive is ready with a disc that passed the checks.
    bool isLabelFlashDiscPresent() const { return m_labelFlashDiscPresent; }
    // Passes over each turn chosen by the Labelflash quality, and where the label starts (mm).
    unsigned labelFlashPasses() const { return m_labelFlashPasses; }
    double labelFlashInnerRadius() const { return m_labelFlashInnerRadius; }
    // The selected drive of the current medium (LightScribe or Labelflash), null otherwise.
    const CCDDirectDiscOutput::Drive *selectedDrive() const;
    // The preview's sheet, which the print start prints (its settings are the dialog's).
    CCDPrintingSheet *printView() const;
    CCDPrintingView *imageView() const { return m_imageView; }

    // CCDPaperChoiceDelegate: switches to a paper (null: plain paper of `paperSize`).
    void setPaperFormat(const CCDPaperFormatPtr &paper, const QString &paperSize, bool changePageSize) override;

    // The end actions.
    void print();
    void printShowingPrintPanel();
    void cancel();
    void optionsButton();
    void calibratePrinter();

    // How the print options and calibration windows are run (modally by default); tests replace it.
    using ModalRunner = std::function<int(QDialog *dialog)>;
    static void setModalRunner(ModalRunner runner);

    // Controls, for the print start and tests.
    QComboBox *mediaTypePopup() const { return m_mediaTypePopup; }
    QComboBox *printerList() const { return m_printerList; }
    QComboBox *paperList() const { return m_paperList; }
    CCDDesignElementMatrix *designElementMatrix() const { return m_designElementMatrix; }
    CCDValueField *copiesField() const { return m_copies; }
    QSpinBox *copiesStepper() const { return m_copiesStepper; }
    CCDValueField *currentPageField() const { return m_currentPage; }
    QSpinBox *currentPageStepper() const { return m_currentPageStepper; }
    QLabel *currentPageTotalText() const { return m_currentPageTotalText; }
    QComboBox *sidePopUpButton() const { return m_sidePopUpButton; }
    QCheckBox *reverseOrderCheck() const { return m_reverseOrderCheck; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *printPanelButton() const { return m_printPanelButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *optionsButtonWidget() const { return m_optionsButton; }
    QPushButton *calibrateButton() const { return m_btnCalibrate; }
    QScrollArea *scrollView() const { return m_scrollView; }
    QSlider *zoomSlider() const { return m_zoom; }
    CCDLabelTrashView *labelTrash() const { return m_labelTrash; }
    QComboBox *contrastLevel() const { return m_contrastLevel; }
    QComboBox *labelFlashContrastLevel() const { return m_LFContrastLevel; }
    // The Labelflash drive's speeds (its spindle modes, by index) and the one selected.
    QComboBox *labelFlashSpeed() const { return m_LFSpeed; }
    unsigned labelFlashSelectedSpeed() const { return m_LFSelectedSpeed; }
    QPushButton *lightScribeDiagnosticButton() const { return m_lightScribeDiagnosticButton; }
    // The medium's own settings: 0 paper and tray, 1 LightScribe, 2 Labelflash.
    QStackedWidget *printingPropertiesTabView() const { return m_printingPropertiesTabView; }
    QLabel *logoBigImageView() const { return m_logoBigImageView; }
    QLabel *selectText() const { return m_selectText; }
    QLabel *mediaText() const { return m_mediaText; }

    // The paper pop-up's fixed items.
    static QString usPlainTitle();
    static QString a4PlainTitle();
    static QString allPapersTitle();
    static QString pageSetupTitle();
    static QString saveAsPdfTitle();
    // Why a medium cannot be chosen (no tray printer, no drive); empty when it can.
    QString mediumUnavailableReason(int medium) const;
    // The printers whose driver offers a CD/DVD tray (the "Direct to CD/DVD" medium's printers).
    const QStringList &trayPrinters() const { return m_trayPrinters; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The tip on printing on a disc tray, shown where the choice between Next and Print… is made.
    bool isTrayTipPaper() const;
    void showTrayTipIfWanted();
    void endPrinting(bool showPrintPanel);
    void mediaTypeChange();
    void fillControls();
    void fillPrintersPopup();
    void updateMediaAvailability();
    void reviewMediaAvailability();
    void fillDrivesPopup(int medium);
    void contrastLevelPopup();
    void labelFlashQualityPopup();
    void labelFlashSpeedPopup();
    void fillLabelFlashSpeeds();
    void lightScribeDiagnostic();
    void updateLabelFlashDeviceInfo();
    void showLightScribeAlert();
    void showLabelFlashAlert(const QString &title, const QString &message);
    void showLabelFlashUnavailable();
    CCDPaperFormatPtr discPaper(const QString &id) const;
    void setPrinter();
    void updatePopUpPaper();
    void popUpPaper();
    void showPaperTab();
    void showPageSetupDialog();
    void updateControls();
    void updateEnabling();
    void loadImageView();
    void updatePageCount();
    void applyZoom();
    void syncPrintSettings();
    void setDefaultPrintSide();
    void copiesChanged();
    void currentPageChanged();
    void sidePopUpChanged();
    void reverseOrderChanged();
    void designElementChanged();
    void updateDesignElementsMatrix();
    void selectMedium(int medium);
    void applyMirrorForPaper();
    CFTADocument *currentElement() const;
    int currentElementType() const;
    int bookletSides() const;

    CADocument *m_document;
    std::shared_ptr<CCDPrintInfo> m_printInfo;
    CCDPaperFormatPtr m_paperFormat;
    bool m_plainPaper;
    int m_printSide = 0;
    bool m_windowLoaded = false;
    QStringList m_trayPrinters;
    QList<CCDDirectDiscOutput::Drive> m_drives;
    bool m_labelFlashDiscPresent = false;
    bool m_trayTipShown = false;
    double m_labelFlashInnerRadius = 25;
    double m_labelFlashDictTatooInnerRadius = 0;
    unsigned m_LFSelectedSpeed = 0;
    unsigned m_labelFlashBaseOverwrite = 0;
    unsigned m_labelFlashPasses = 1;

    CCDDesignElementMatrix *m_designElementMatrix;
    QScrollArea *m_scrollView;
    QPointer<CCDPrintingView> m_imageView;
    QLabel *m_dragAndDropText, *m_selectText, *m_mediaText;
    QComboBox *m_mediaTypePopup, *m_paperList, *m_printerList;
    QPushButton *m_btnCalibrate;
    CCDValueField *m_copies, *m_currentPage;
    QSpinBox *m_copiesStepper, *m_currentPageStepper;
    QLabel *m_currentPageTotalText, *m_printSideLabel;
    QComboBox *m_sidePopUpButton;
    QCheckBox *m_reverseOrderCheck;
    QPushButton *m_printButton, *m_printPanelButton, *m_cancelButton, *m_optionsButton;
    QSlider *m_zoom;
    QToolButton *m_btnZoomIn, *m_btnZoomOut;
    CCDLabelTrashView *m_labelTrash;
    QStackedWidget *m_printingPropertiesTabView;
    QComboBox *m_contrastLevel, *m_LFContrastLevel;
    QComboBox *m_LFSpeed;
    QList<double> m_labelFlashSpeeds;
    QList<unsigned> m_labelFlashBaseOverwrites;
    QPushButton *m_lightScribeDiagnosticButton;
    QLabel *m_logoBigImageView;
    QWidget *m_zoomRow;
};
