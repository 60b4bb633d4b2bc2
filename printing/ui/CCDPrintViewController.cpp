/*
 * Runs the print dialog: the user picks a medium, a printer or drive, a paper, copies and pages,
 * and sees the sheet in a live preview. A change of medium or paper ends in setPaperFormat, which
 * builds a new sheet and then refills the controls from it. The print info is the state shared
 * with the caller; the preview's flags are copied into it just before the dialog ends. The dialog
 * does not print by itself: it closes with a result code that names the kind of output. Drive
 * media add a drive list, a disc check and burn settings, and Next stays disabled until these
 * allow a print.
 */
#include "printing/ui/CCDPrintViewController.h"

#include "discprint/CCDDiscPrintHelpers.h"
#include "document/CADocument.h"
#include "formats/CCDLabelFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDPrintSupport.h"
#include "foundation/FTBundle.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "printing/CCDDefaultPaper.h"
#include "printing/CCDPrintInfo.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/ui/CCDDirectDiscOutput.h"
#include "discprint/ui/CCDPrintingAlertController.h"
#include "printing/ui/CCDCalibrationController.h"
#include "printing/ui/CCDDesignElementMatrix.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDPrintingOptionsController.h"
#include "printing/ui/CCDPrintingView.h"
#include "printing/ui/CCDValueField.h"
#include "widgets/CCNumberFormatter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

QString caption(const char *key)
{
    return vosk(key) + QLatin1Char(':');
}

// One runner for the whole program, empty until setModalRunner fills it. It is returned by
// reference so that the setter can assign to it.
CCDPrintViewController::ModalRunner &modalRunner()
{
    static CCDPrintViewController::ModalRunner runner;
    return runner;
}

// Runs the installed runner when there is one, else the dialog's own exec(), and returns the
// result code either way. The tip, paper chooser, page setup, options and calibration dialogs are
// run through here; the panel that asks for a PDF file is not.
int runModal(QDialog *dialog)
{
    return modalRunner() ? modalRunner()(dialog) : dialog->exec();
}

// Disc-only kinds that print as a disc label on paper.
bool isDiscOnlyType(int type)
{
    // Both ends are included. On the paper medium mediaTypeChange replaces these types with 3, the
    // type also used when there is no current element.
    return type >= 25 && type <= 29;
}

// For these types, 41 to 43, designElementChanged looks up a paper again even when the present
// paper already has a label for them.
bool isBookletType(int type)
{
    return type >= 41 && type <= 43;
}

// The label trash as the print dialog shows it: a dashed box with the trash icon under the
// preview.
class PrintLabelTrash : public CCDLabelTrashView
{
public:
    explicit PrintLabelTrash(QWidget *parent) : CCDLabelTrashView(parent)
    {
        setObjectName(QStringLiteral("labelTrash"));
        setToolTip(vosk("To delete an element, drag it away from Preview."));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {160, 40}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Mid), 1, Qt::DashLine);
        painter.setPen(pen);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        // The icon is at most 24 pixels and keeps 6 pixels free above and below: at the hinted
        // height of 40 it is 24 pixels high and starts at y = 8.
        const int side = qMin(24, height() - 12);
        const QRect icon(8, (height() - side) / 2, side, side);
        style()->standardIcon(QStyle::SP_TrashIcon).paint(&painter, icon);
        painter.setPen(palette().color(QPalette::WindowText));
        // QRect::right() is the last column inside the rect, here 31, so the text starts at 39. At
        // a width of 160 it is 115 wide and ends 6 pixels before the widget's edge.
        painter.drawText(QRect(icon.right() + 8, 0, width() - icon.right() - 14, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, vosk("Drop here to remove"));
    }
};

// The medium pop-up, which looks at what can be chosen again each time it opens.
class MediaPopup : public QComboBox
{
public:
    MediaPopup(QWidget *parent, std::function<void()> aboutToShow)
        : QComboBox(parent)
        , m_aboutToShow(std::move(aboutToShow))
    {
    }
    // The callback runs before the list opens, so that items it enables or disables are already
    // right when the user sees them.
    void showPopup() override
    {
        m_aboutToShow();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_aboutToShow;
};

// Each item's number equals its row. The two quality pop-ups rely on this: the LightScribe one is
// read by row, the Labelflash one by item data.
QComboBox *makeQualityPopup(QWidget *parent)
{
    auto *popup = new QComboBox(parent);
    popup->addItem(vosk("Draft"), 0);
    popup->addItem(vosk("Normal"), 1);
    popup->addItem(vosk("Best"), 2);
    return popup;
}

// The Labelflash alert's texts.
QString labelFlashTitle()
{
    return InitLabelFlashAlertString(QStringLiteral("LF Title"));
}

QString labelFlashMessage(bool discT2)
{
    return InitLabelFlashAlertString(discT2 ? QStringLiteral("D2T Message") : QStringLiteral("LF Message"));
}

using CCDDirectDiscOutput::Labelflash;
using CCDDirectDiscOutput::LightScribe;

// A spin box narrowed to its arrows: the line edit is hidden because the number is typed in the
// value field beside it. Field and stepper are kept equal by copiesChanged and currentPageChanged.
QSpinBox *makeStepper(QWidget *parent)
{
    auto *stepper = new QSpinBox(parent);
    stepper->setKeyboardTracking(false);
    stepper->setFixedWidth(20);
    if (QLineEdit *edit = stepper->findChild<QLineEdit *>())
        edit->setVisible(false);
    return stepper;
}

} // namespace

// These titles also serve as identifiers: the pop-ups are compared with them by text to tell plain
// papers and commands from paper names. Adding an item and testing for it must therefore both go
// through these functions, or a translation would break the match.
QString CCDPrintViewController::usPlainTitle() { return vosk("US Plain"); }
QString CCDPrintViewController::a4PlainTitle() { return vosk("A4 Plain"); }
QString CCDPrintViewController::allPapersTitle() { return vosk("All Paper or CD Tray Formats") + QChar(0x2026); }
QString CCDPrintViewController::pageSetupTitle() { return vosk("Page Setup") + QChar(0x2026); }
QString CCDPrintViewController::saveAsPdfTitle() { return vosk("Save as PDF") + QChar(0x2026); }

// An empty runner brings back the dialogs' own exec().
void CCDPrintViewController::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

// The paper is copied, so nothing the dialog does to it reaches the caller's. The print info is
// shared with the caller instead, which is how the choices get out; a null one is replaced by a
// fresh one. Without a paper the dialog counts as plain, whatever `plainPaper` says. Controls are
// created in the initialiser list, laid out and connected in the body, and filled last, when the
// medium is known.
CCDPrintViewController::CCDPrintViewController(CADocument *document, const std::shared_ptr<CCDPrintInfo> &printInfo,
                                               const CCDPaperFormatPtr &paper, bool plainPaper, int printSide,
                                               QWidget *parent)
    : QDialog(parent)
    , m_document(document)
    , m_printInfo(printInfo ? printInfo : std::make_shared<CCDPrintInfo>())
    , m_paperFormat(paper ? std::make_shared<CCDPaperFormat>(paper->copy()) : nullptr)
    , m_plainPaper(plainPaper || !paper)
    , m_printSide(printSide)
    , m_designElementMatrix(new CCDDesignElementMatrix(this))
    , m_scrollView(new QScrollArea(this))
    , m_dragAndDropText(new QLabel(this))
    , m_selectText(new QLabel(this))
    , m_mediaText(new QLabel(this))
    , m_mediaTypePopup(new MediaPopup(this, [this] { reviewMediaAvailability(); }))
    , m_paperList(new QComboBox(this))
    , m_printerList(new QComboBox(this))
    , m_btnCalibrate(new QPushButton(vosk("Calibrate") + QChar(0x2026), this))
    , m_copies(CCDMakeIntegerField(1, kMaximumCopies, this))
    , m_currentPage(CCDMakeIntegerField(1, 1, this))
    , m_copiesStepper(makeStepper(this))
    , m_currentPageStepper(makeStepper(this))
    , m_currentPageTotalText(new QLabel(QStringLiteral("1"), this))
    , m_printSideLabel(new QLabel(caption("Print Side"), this))
    , m_sidePopUpButton(new QComboBox(this))
    , m_reverseOrderCheck(new QCheckBox(vosk("Reverse Order"), this))
    , m_printButton(new QPushButton(vosk("Next"), this))
    , m_printPanelButton(new QPushButton(vosk("Print") + QChar(0x2026), this))
    , m_cancelButton(new QPushButton(vosk("Cancel"), this))
    , m_optionsButton(new QPushButton(vosk("Options") + QChar(0x2026), this))
    , m_zoom(new QSlider(Qt::Horizontal, this))
    , m_btnZoomIn(new QToolButton(this))
    , m_btnZoomOut(new QToolButton(this))
    , m_labelTrash(new PrintLabelTrash(this))
    , m_printingPropertiesTabView(new QStackedWidget(this))
    , m_contrastLevel(makeQualityPopup(this))
    , m_LFContrastLevel(makeQualityPopup(this))
    , m_LFSpeed(new QComboBox(this))
    , m_lightScribeDiagnosticButton(new QPushButton(vosk("LightScribe Diagnostics") + QChar(0x2026), this))
    , m_logoBigImageView(new QLabel(QStringLiteral("LightScribe"), this))
    , m_zoomRow(new QWidget(this))
{
    setObjectName(QStringLiteral("PrintingView"));
    // Must be set before loadImageView creates the first sheet below. It is a static setting of
    // the sheet class, not one of this dialog.
    CCDPrintingSheet::setCalibrationProvider(&CCDCalibration::calibrationVectorForPrinter);
    if (m_document)
        setWindowTitle(m_document->filePath().isEmpty() ? vosk("Print") : QFileInfo(m_document->filePath()).completeBaseName());
    // Matches the copies field, which starts at its minimum of 1. The sheet receives this
    // dictionary when loadImageView makes it.
    m_printInfo->dictionary().insert(QStringLiteral("CopiesCount"), 1);
    if (m_paperFormat)
        m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paperFormat));
    setDefaultPrintSide();

    // The item data, not the row, is the medium's number: 0 for paper, 1 for a disc tray, and the
    // drive kinds' own values for the other two. Code that needs the medium uses mediaType() and
    // selectMedium(), so rows could be reordered.
    m_mediaTypePopup->addItem(vosk("Paper"), 0);
    m_mediaTypePopup->addItem(vosk("Direct to CD/DVD"), 1);
    m_mediaTypePopup->addItem(QStringLiteral("LightScribe"), LightScribe);
    m_mediaTypePopup->addItem(QString::fromUtf8("Labelflash\u2122"), Labelflash);
    // Needed before updateMediaAvailability, which offers the tray medium only when this list has
    // an entry. It is read once, so a tray printer added while the dialog is open does not appear.
    m_trayPrinters = CCDTrayPrinters::trayPrinters(CCDPrinters::names());
    // A Labelflash design is burnt on a disc the desktop may have mounted: unmounted before its
    // drive is looked for (a mounted disc keeps the drive from being held), once for the print
    // (File > Print… has tried it already). A failure is told when the drives are listed.
    if (m_paperFormat && m_paperFormat->isLabelFlash() && !CCDDirectDiscOutput::isPrinting(Labelflash))
        CCDDirectDiscOutput::unmountDiscsForPrint();
    updateMediaAvailability();
    m_copies->setObjectName(QStringLiteral("copies"));
    m_currentPage->setObjectName(QStringLiteral("currentPage"));
    m_copiesStepper->setRange(1, kMaximumCopies);
    m_currentPageStepper->setRange(1, 1);
    // Set before the signals are connected; otherwise reverseOrderChanged would run and write the
    // value of this print into the user's settings.
    m_reverseOrderCheck->setChecked(m_printInfo->flag(QStringLiteral("ReverseOrder")));
    m_dragAndDropText->setWordWrap(true);
    m_dragAndDropText->setText(vosk("Drag the design elements into the Preview area. To delete an element, drag it away from Preview."));
    m_scrollView->setAlignment(Qt::AlignCenter);
    m_scrollView->setMinimumSize(460, 460);
    m_scrollView->setBackgroundRole(QPalette::Dark);
    // Percent of the size at which the whole sheet fits the preview, so 100 is the whole sheet and
    // not its real size.
    m_zoom->setRange(100, 400);
    m_btnZoomIn->setText(QStringLiteral("+"));
    m_btnZoomOut->setText(QStringLiteral("\u2212"));
    m_printButton->setDefault(true);

    // Left: the sheet and its zoom. Right: output, elements, copies and pages.
    auto *zoomRow = new QHBoxLayout(m_zoomRow);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->addWidget(m_btnZoomOut);
    zoomRow->addWidget(m_zoom, 1);
    zoomRow->addWidget(m_btnZoomIn);
    auto *left = new QVBoxLayout;
    left->addWidget(m_scrollView, 1);
    left->addWidget(m_zoomRow);
    // Dragging a label's design here empties the label.
    left->addWidget(m_labelTrash);

    auto *output = new QFormLayout;
    output->addRow(caption("Media"), m_mediaTypePopup);
    output->addRow(m_mediaText, m_printerList);
    output->addRow(m_selectText, m_paperList);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->setSpacing(2);
    copiesRow->addWidget(m_copies);
    copiesRow->addWidget(m_copiesStepper);
    output->addRow(caption("Number of Copies"), copiesRow);
    auto *pageRow = new QHBoxLayout;
    pageRow->setSpacing(2);
    pageRow->addWidget(m_currentPage);
    pageRow->addWidget(m_currentPageStepper);
    pageRow->addWidget(new QLabel(vosk("of"), this));
    pageRow->addWidget(m_currentPageTotalText);
    pageRow->addStretch();
    output->addRow(caption("Page"), pageRow);
    output->addRow(m_printSideLabel, m_sidePopUpButton);
    output->addRow(QString(), m_reverseOrderCheck);
    // The medium's own settings: nothing for paper and trays, the quality of a burnt disc.
    m_printingPropertiesTabView->addWidget(new QWidget(this));
    auto *lightScribeTab = new QWidget(this);
    auto *lightScribeForm = new QFormLayout(lightScribeTab);
    lightScribeForm->setContentsMargins(0, 0, 0, 0);
    lightScribeForm->addRow(caption("Contrast Level"), m_contrastLevel);
    lightScribeForm->addRow(QString(), m_lightScribeDiagnosticButton);
    // The order of the pages matters: updateControls shows page 0 for paper and trays, 1 for
    // LightScribe and 2 for Labelflash.
    m_printingPropertiesTabView->addWidget(lightScribeTab);
    auto *labelFlashTab = new QWidget(this);
    auto *labelFlashForm = new QFormLayout(labelFlashTab);
    labelFlashForm->setContentsMargins(0, 0, 0, 0);
    labelFlashForm->addRow(caption("Contrast Level"), m_LFContrastLevel);
    labelFlashForm->addRow(caption("Speed"), m_LFSpeed);
    m_printingPropertiesTabView->addWidget(labelFlashTab);
    m_printingPropertiesTabView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    QFont logoFont = m_logoBigImageView->font();
    logoFont.setPointSizeF(logoFont.pointSizeF() * 2.4);
    logoFont.setBold(true);
    m_logoBigImageView->setFont(logoFont);
    m_logoBigImageView->setAlignment(Qt::AlignCenter);
    m_contrastLevel->setObjectName(QStringLiteral("contrastLevel"));
    m_LFContrastLevel->setObjectName(QStringLiteral("labelFlashContrastLevel"));
    m_LFSpeed->setObjectName(QStringLiteral("labelFlashSpeed"));
    // Stays off until a disc check has delivered the drive's speeds.
    m_LFSpeed->setEnabled(false);
    // The LightScribe quality of the last print, Normal at first.
    m_contrastLevel->setCurrentIndex(qBound(0, QSettings().value(QStringLiteral("ContrastLevel"), 1).toInt(), 2));
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_optionsButton);
    tools->addWidget(m_btnCalibrate);
    auto *right = new QVBoxLayout;
    right->addLayout(output);
    right->addWidget(m_printingPropertiesTabView);
    right->addWidget(m_logoBigImageView);
    right->addLayout(tools);
    right->addWidget(m_dragAndDropText);
    auto *pickerScroll = new QScrollArea(this);
    pickerScroll->setWidget(m_designElementMatrix);
    pickerScroll->setFixedWidth(m_designElementMatrix->width() + 20);
    right->addWidget(pickerScroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_printPanelButton);
    buttons->addWidget(m_printButton);
    auto *grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    // The pop-ups are connected by `activated`, which Qt sends only for a choice made by the user.
    // Code can therefore set their current row, as selectMedium and updatePopUpPaper do, without
    // starting these handlers again.
    connect(m_mediaTypePopup, &QComboBox::activated, this, [this] { mediaTypeChange(); });
    connect(m_printerList, &QComboBox::activated, this, [this] { setPrinter(); });
    connect(m_paperList, &QComboBox::activated, this, [this] { popUpPaper(); });
    connect(m_copies, &CCDValueField::committed, this, [this] { copiesChanged(); });
    // Unlike `activated`, valueChanged also comes when code sets the value. That is why
    // copiesChanged and currentPageChanged block the stepper's signals while they write to it.
    connect(m_copiesStepper, &QSpinBox::valueChanged, this, [this](int value) {
        m_copies->setValue(value);
        copiesChanged();
    });
    connect(m_currentPage, &CCDValueField::committed, this, [this] { currentPageChanged(); });
    connect(m_currentPageStepper, &QSpinBox::valueChanged, this, [this](int value) {
        m_currentPage->setValue(value);
        currentPageChanged();
    });
    connect(m_sidePopUpButton, &QComboBox::activated, this, [this] { sidePopUpChanged(); });
    connect(m_reverseOrderCheck, &QCheckBox::toggled, this, [this] { reverseOrderChanged(); });
    connect(m_printButton, &QPushButton::clicked, this, &CCDPrintViewController::print);
    connect(m_printPanelButton, &QPushButton::clicked, this, &CCDPrintViewController::printShowingPrintPanel);
    connect(m_cancelButton, &QPushButton::clicked, this, &CCDPrintViewController::cancel);
    connect(m_optionsButton, &QPushButton::clicked, this, &CCDPrintViewController::optionsButton);
    connect(m_btnCalibrate, &QPushButton::clicked, this, &CCDPrintViewController::calibratePrinter);
    connect(m_contrastLevel, &QComboBox::activated, this, [this] { contrastLevelPopup(); });
    connect(m_LFContrastLevel, &QComboBox::activated, this, [this] { labelFlashQualityPopup(); });
    connect(m_LFSpeed, &QComboBox::activated, this, [this] { labelFlashSpeedPopup(); });
    connect(m_lightScribeDiagnosticButton, &QPushButton::clicked, this, [this] { lightScribeDiagnostic(); });
    connect(m_zoom, &QSlider::valueChanged, this, [this] { applyZoom(); });
    // Each press multiplies the zoom by 1.5, cut to a whole number and held at the maximum: 100,
    // 150, 225, 337, 400. Going back divides, so it passes other values: 400, 266, 177, 118, 100.
    connect(m_btnZoomIn, &QToolButton::clicked, this, [this] { m_zoom->setValue(qMin(m_zoom->maximum(), int(m_zoom->value() * 1.5))); });
    connect(m_btnZoomOut, &QToolButton::clicked, this, [this] { m_zoom->setValue(qMax(m_zoom->minimum(), int(m_zoom->value() / 1.5))); });
    connect(m_designElementMatrix, &CCDDesignElementMatrix::designElementChanged, this, [this] { designElementChanged(); });

    // The picker is loaded before the paper and the sheet are set up, because
    // updateDesignElementsMatrix at the end goes through its elements.
    m_designElementMatrix->loadDesignElements(m_document);
    int medium = 0;
    if (m_paperFormat && m_paperFormat->isLightScribe())
        medium = LightScribe;
    else if (m_paperFormat && m_paperFormat->isLabelFlash())
        medium = Labelflash;
    else if (m_paperFormat && m_paperFormat->directToDisc())
        medium = 1;
    // The medium comes first: updatePopUpPaper, updateControls and fillControls all read it back
    // through mediaType(). The mirror flag must be set before loadImageView, which hands the print
    // info's flags to the sheet, and the sheet must exist before the controls push copies and page
    // into it.
    selectMedium(medium);
    CCDPrintDefaults::setMediaType(medium);
    applyMirrorForPaper();
    updatePopUpPaper();
    loadImageView();
    updateControls();
    fillControls();
    updateDesignElementsMatrix();
}

// The paper chooser is shared and can outlive this dialog, so its pointer to the dialog is cleared
// here; left in place it would dangle. Drives still held for a print are let go as well.
CCDPrintViewController::~CCDPrintViewController()
{
    CCDDirectDiscOutput::releaseDrives();
    if (CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController())
        chooser->setPrintViewDelegate(nullptr);
}

void CCDPrintViewController::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog can be shown more than once, but only the first show asks for the tip.
    // m_windowLoaded also tells setPaperFormat that later paper changes come from a dialog in use
    // and not from its construction.
    const bool first = !m_windowLoaded;
    m_windowLoaded = true;
    // Opened on a tray paper: the tip comes over the dialog, where Next and Print… are chosen.
    if (first)
        QTimer::singleShot(0, this, [this] { showTrayTipIfWanted(); });
}

// True only for a real disc tray paper of the two makers named here, compared by their exact
// manufacturer strings.
bool CCDPrintViewController::isTrayTipPaper() const
{
    return m_paperFormat && !m_plainPaper && m_paperFormat->directToDisc()
        && (m_paperFormat->manufacturer() == QLatin1String("Epson (CD Tray)")
            || m_paperFormat->manufacturer() == QLatin1String("Canon (CD Tray)"));
}

void CCDPrintViewController::showTrayTipIfWanted()
{
    // Once a print: when the dialog shows with a tray paper of an Epson or Canon printer, or
    // when such a paper is chosen in it, while "Don't show next time" is off.
    if (m_trayTipShown || !isVisible() || !isTrayTipPaper())
        return;
    // Set before the tip runs, because its event loop may deliver a second timer that calls this
    // method again. It is also set when the tip is switched off, so the start-up check is made
    // once for each dialog.
    m_trayTipShown = true;
    CCDPrintingAlertController *tip = CCDPrintingAlertController::printingAlert();
    if (tip->showDialogAtStartupCheck())
        runModal(tip);
}

// An empty selection has no item data and so reads as 0, the paper medium.
int CCDPrintViewController::mediaType() const
{
    return m_mediaTypePopup->currentData().toInt();
}

// An unknown medium falls back to row 0, which is paper. Only the pop-up changes; paper and sheet
// must be brought in line by the caller.
void CCDPrintViewController::selectMedium(int medium)
{
    m_mediaTypePopup->setCurrentIndex(qMax(0, m_mediaTypePopup->findData(medium)));
}

// The element picked in the dialog's list goes before the one current in the document window.
CFTADocument *CCDPrintViewController::currentElement() const
{
    if (!m_document)
        return nullptr;
    const int picked = selectedDesignElement();
    if (picked >= 0)
        return m_document->designByIndex(unsigned(picked));
    return m_document->currentElement();
}

// Looks at the document's current element only, not at the picker as currentElement does, and
// answers 3 when there is none.
int CCDPrintViewController::currentElementType() const
{
    const CFTADocument *element = m_document ? m_document->currentElement() : nullptr;
    return element ? element->getDocumentType() : 3;
}

int CCDPrintViewController::copies() const
{
    return m_copies->intValue();
}

int CCDPrintViewController::currentPage() const
{
    return m_currentPage->intValue();
}

// Before a sheet exists each copy is counted as one page.
int CCDPrintViewController::pageCount() const
{
    return m_imageView ? m_imageView->sheet()->pageCount() : copies();
}

CCDPrintingSheet *CCDPrintViewController::printView() const
{
    return m_imageView ? m_imageView->sheet() : nullptr;
}

int CCDPrintViewController::selectedDesignElement() const
{
    return m_designElementMatrix->selectedIndex();
}

// Papers are listed under their ID strings, so the text shown doubles as the ID. On plain paper it
// is the translated plain title instead.
QString CCDPrintViewController::paperFormatID() const
{
    return m_paperList->currentText();
}

// Moves the pop-up only; the paper and the sheet stay as they are. An empty title, or one that is
// not listed, leaves the selection alone.
void CCDPrintViewController::selectPaperPopupItemWithTitle(const QString &title)
{
    if (title.isEmpty())
        return;
    const int index = m_paperList->findText(title);
    if (index >= 0)
        m_paperList->setCurrentIndex(index);
}

bool CCDPrintViewController::isEpsonDirectCDPrinting() const
{
    return m_paperFormat && m_paperFormat->directToDisc() && m_paperFormat->manufacturer() == QLatin1String("Epson (CD Tray)");
}

bool CCDPrintViewController::isMultipageBookletSelected() const
{
    return m_paperFormat && m_paperFormat->isMultipageBooklet();
}

// ---- Medium, printer and paper ------------------------------------------------------------------

void CCDPrintViewController::mediaTypeChange()
{
    // A medium chosen anew tries the discs' unmount again (the user may have ended what held
    // them) and tells its failure again.
    CCDDirectDiscOutput::forgetUnmount();
    const int medium = mediaType();
    // The type decides which paper is looked up. A disc-only type has its own papers on the drive
    // media, but on the paper medium it is looked up as type 3.
    int type = currentElementType();
    if (medium == 0 && isDiscOnlyType(type))
        type = 3;
    CCDPaperFormatPtr paper = FTPaperChoice::paperFormatWithDesignElementType(type, QString(), {}, QString(), medium);
    // A drive burns its own disc labels only.
    if (medium == LightScribe && (!paper || !paper->isLightScribe()))
        paper = discPaper(QStringLiteral("LightScribe Full Label"));
    else if (medium == Labelflash && (!paper || !paper->isLabelFlash()))
        paper = discPaper(type == 29 ? QString::fromUtf8("DiscT@2\u2122 Label") : QString::fromUtf8("Labelflash\u2122 Full Label"));
    // When no paper was found this sets plain A4, and setPaperFormat then puts the medium back to
    // paper. Choosing the tray medium without a tray paper for the type therefore ends on plain
    // paper.
    setPaperFormat(paper, QStringLiteral("A4"), true);
    updateDesignElementsMatrix();
}

// The printers or drives come first, since updateEnabling depends on the chosen drive and on the
// result of its disc check.
void CCDPrintViewController::fillControls()
{
    fillPrintersPopup();
    updatePopUpPaper();
    updateEnabling();
}

// Fills the list with queues or, for a drive medium, with drives, and writes the queue it selects
// back to the print info. The print then goes to what the list shows, even if the user never
// touches it.
void CCDPrintViewController::fillPrintersPopup()
{
    if (mediaType() == LightScribe || mediaType() == Labelflash)
        return fillDrivesPopup(mediaType());
    // Drops the drives of an earlier medium, as the rows below are queues and no longer entries of
    // m_drives.
    m_drives.clear();
    // A disc tray prints on the printers whose driver offers one.
    const QStringList queues = mediaType() == 1 ? m_trayPrinters : CCDPrinters::names();
    m_printerList->clear();
    // The queues come first, so a queue's position in the list is also its row. With two queues
    // the rows are 0 and 1, the separator is row 2 and "Save as PDF…" is row 3.
    m_printerList->addItems(queues);
    if (!queues.isEmpty())
        m_printerList->insertSeparator(m_printerList->count());
    m_printerList->addItem(saveAsPdfTitle());
    // The printer of this print, else the system's default, else the first queue; never the
    // separator (whose text is empty, like the name of a missing default).
    int index = m_printerList->count() - 1;
    // With a PDF path set, or without any queue, the index stays on the last row, "Save as PDF…".
    if (m_printInfo->pdfPath().isEmpty() && !queues.isEmpty()) {
        index = queues.indexOf(m_printInfo->printerName());
        if (index < 0)
            index = queues.indexOf(CCDPrinters::defaultName());
        if (index < 0)
            index = 0;
    }
    m_printerList->setCurrentIndex(index);
    // The printer's name is stored before the Epson page setup is applied, because that call works
    // on the print info it is given. With "Save as PDF…" shown nothing is stored here; endPrinting
    // asks for the file if there is still none.
    if (m_printerList->currentText() != saveAsPdfTitle()) {
        m_printInfo->setPrinterName(m_printerList->currentText());
        CCDTrayPrinters::setEpsonDirectPrintingPageSetup(*m_printInfo, m_plainPaper ? nullptr : m_paperFormat.get());
    }
}

// Rebuilds the drive list and, for Labelflash, checks the disc in the selected drive. Each early
// return leaves the state in such a way that updateEnabling keeps Next disabled or, for
// LightScribe, follows whether a drive is listed.
void CCDPrintViewController::fillDrivesPopup(int medium)
{
    const auto kind = CCDDirectDiscOutput::Kind(medium);
    // The drive chosen stays chosen while it is there (the list is read again before printing).
    const QString chosen = m_printerList->currentText();
    m_printerList->clear();
    // The discs are unmounted before the Labelflash drives are looked for and held, once for the
    // print; a disc that stays mounted is told once, and its drive is not looked for.
    if (QString why; kind == Labelflash && !CCDDirectDiscOutput::isPrinting(Labelflash)
                     && !CCDDirectDiscOutput::unmountDiscsForPrint(&why)) {
        // No drive and no disc: without this reset a disc that passed an earlier check would still
        // seem ready to print.
        m_drives.clear();
        m_labelFlashDiscPresent = false;
        m_LFContrastLevel->setEnabled(false);
        m_LFSpeed->setEnabled(false);
        if (CCDDirectDiscOutput::takeUntoldUnmountFailure())
            showLabelFlashAlert(labelFlashTitle(), why);
        return;
    }
    // Rows and entries of m_drives run in parallel, and selectedDrive uses the row as an index.
    // Nothing else may be put into the pop-up for a drive medium.
    m_drives = CCDDirectDiscOutput::drives(kind);
    for (const CCDDirectDiscOutput::Drive &drive : std::as_const(m_drives))
        m_printerList->addItem(drive.name);
    // Falls back to the first row when the former text is no longer listed, for instance because
    // it was the name of a printer.
    const int first = qMax(0, m_printerList->findText(chosen));
    if (kind == LightScribe) {
        if (m_drives.isEmpty())
            showLightScribeAlert();
        else
            m_printerList->setCurrentIndex(first);
        return;
    }
    if (m_drives.isEmpty()) {
        m_labelFlashDiscPresent = false;
        showLabelFlashUnavailable();
        return;
    }
    m_printerList->setCurrentIndex(first);
    if (CCDDirectDiscOutput::isPrinting(Labelflash)) {
        // The drive is burning a label: nothing is checked or chosen until it has finished.
        m_labelFlashDiscPresent = false;
        showLabelFlashUnavailable();
        return;
    }
    {
        const QSignalBlocker block(m_LFContrastLevel);
        // Reads the quality stored by labelFlashQualityPopup: 1 (Normal) when nothing is stored,
        // and values outside 0 to 2 are pulled back to the nearest one.
        m_LFContrastLevel->setCurrentIndex(qBound(0, QSettings().value(QStringLiteral("FTLFPrintQuality"), 1).toInt(), 2));
    }
    // The check must come before the quality, since it delivers the base count that
    // labelFlashQualityPopup multiplies into passes.
    updateLabelFlashDeviceInfo();
    labelFlashQualityPopup();
}

// The pointer leads into m_drives, so it must not be kept across a call that refills the drive
// list. It is null for paper and trays, and when no listed row is selected.
const CCDDirectDiscOutput::Drive *CCDPrintViewController::selectedDrive() const
{
    const int index = m_printerList->currentIndex();
    if (mediaType() != LightScribe && mediaType() != Labelflash)
        return nullptr;
    return index >= 0 && index < m_drives.size() ? &m_drives.at(index) : nullptr;
}

bool CCDPrintViewController::isLightScribeSelected() const
{
    return isLightScribeMediaSelected() && selectedDrive();
}

// Says only that a drive is chosen. Whether its disc passed the check is held in
// m_labelFlashDiscPresent, and a print needs both.
bool CCDPrintViewController::isLabelFlashSelected() const
{
    return isLabelFlashMediaSelected() && selectedDrive();
}

CCDDirectDiscOutput::LightScribeOptions CCDPrintViewController::lightScribeOptions() const
{
    CCDDirectDiscOutput::LightScribeOptions options;
    // The row is only a fallback; a listed drive replaces it with its own number, which need not
    // equal the row.
    options.driveIndex = m_printerList->currentIndex();
    if (const CCDDirectDiscOutput::Drive *drive = selectedDrive())
        options.driveIndex = drive->index;
    const QString id = m_paperFormat ? m_paperFormat->idString() : QString();
    // 0 stands for the full label and 1 for the title label. Every other paper, the content label
    // among them and also no paper, gives 2.
    options.labelMode = id == QLatin1String("LightScribe Full Label") ? 0 : id == QLatin1String("LightScribe Title Label") ? 1 : 2;
    const int quality = m_contrastLevel->currentIndex();
    // The order is turned round: Draft (row 0) becomes 2, Normal (row 1) stays 1 and Best (row 2)
    // becomes 0.
    options.quality = quality == 1 ? 1 : quality == 2 ? 0 : 2;
    options.optimizationLevel = 0;
    options.copiesNumber = copies();
    return options;
}

// The sheet knows which image a page holds; without a sheet the answer is -1.
// labelFlashImageIndexForPage below works the same way.
int CCDPrintViewController::lightScribeImageIndexForPage(int n) const
{
    return printView() ? printView()->lightScribeImageIndexForPage(n) : -1;
}

int CCDPrintViewController::labelFlashImageIndexForPage(int n) const
{
    return printView() ? printView()->labelFlashImageIndexForPage(n) : -1;
}

CCDPaperFormatPtr CCDPrintViewController::discPaper(const QString &id) const
{
    return CCDRecentPapers::lookUp(id);
}

// The size comes from the full label even when the content or title label is chosen. The origin is
// 0, so only width and height carry meaning, and an empty rect results when the paper or its label
// cannot be found.
QRectF CCDPrintViewController::lightScribeImageRect() const
{
    const CCDPaperFormatPtr paper = discPaper(QStringLiteral("LightScribe Full Label"));
    const CCDLabelFormat *label = paper ? paper->labelAtIndex(0) : nullptr;
    return label ? QRectF(0, 0, label->width(), label->height()) : QRectF();
}

QRectF CCDPrintViewController::labelFlashImageRect() const
{
    // A DiscT@2 paper is measured by its own label, any other by the full Labelflash label. When
    // the paper is not found the rect is empty, and CCDPrintStart::discImage answers an empty rect
    // with a null image.
    const bool discT2 = m_paperFormat && m_paperFormat->isLabelFlashDiscTatoo();
    const CCDPaperFormatPtr paper = discPaper(discT2 ? QString::fromUtf8("DiscT@2\u2122 Label")
                                                     : QString::fromUtf8("Labelflash\u2122 Full Label"));
    const CCDLabelFormat *label = paper ? paper->labelAtIndex(0) : nullptr;
    return label ? QRectF(0, 0, label->width(), label->height()) : QRectF();
}

// Stored as soon as it is chosen, so the choice is kept even if the dialog is then cancelled.
void CCDPrintViewController::contrastLevelPopup()
{
    QSettings().setValue(QStringLiteral("ContrastLevel"), m_contrastLevel->currentIndex());
}

void CCDPrintViewController::labelFlashQualityPopup()
{
    // Passes over each turn: the drive mode's own count for Draft, 2.5 times it for Normal,
    // four times for Best.
    const unsigned base = m_labelFlashBaseOverwrite;
    // The product for Normal is cut to a whole number: a base of 3 gives 3 passes for Draft, 7 for
    // Normal (from 7.5) and 12 for Best. A base of 0, as after a failed check, gives 0 for all
    // three.
    const int tag = m_LFContrastLevel->currentData().toInt();
    unsigned passes = 5;
    if (tag == 0)
        passes = base;
    else if (tag == 1)
        passes = unsigned(base * 2.5);
    else if (tag == 2)
        passes = base * 4;
    m_labelFlashPasses = passes;
    QSettings settings;
    // The item's number is stored, not the passes, because the passes depend on the drive's mode
    // and are worked out anew for each disc.
    settings.setValue(QStringLiteral("FTLFPrintQuality"), tag);
    settings.sync();
}

void CCDPrintViewController::lightScribeDiagnostic()
{
    if (const CCDDirectDiscOutput::Drive *drive = isLightScribeSelected() ? selectedDrive() : nullptr)
        CCDDirectDiscOutput::runLightScribeDiagnostic(drive->index, this);
}

// Asks the selected drive about its disc and takes over the answer: whether the disc can be used,
// its inner radius, and the speeds with their base pass counts. Callers run labelFlashQualityPopup
// afterwards, because the passes follow from the base count set here.
void CCDPrintViewController::updateLabelFlashDeviceInfo()
{
    const CCDDirectDiscOutput::Drive *drive = selectedDrive();
    const bool discT2 = m_paperFormat && m_paperFormat->isLabelFlashDiscTatoo();
    const CCDDirectDiscOutput::DiscCheck check = drive ? CCDDirectDiscOutput::checkLabelFlashDisc(drive->index, discT2)
                                                       : CCDDirectDiscOutput::DiscCheck();
    // This flag decides in updateEnabling and endPrinting whether a Labelflash print may start.
    m_labelFlashDiscPresent = check.ok;
    m_LFContrastLevel->setEnabled(check.ok);
    // Both lists are indexed by spindle mode. They are emptied after a failed check, so that
    // speeds of an earlier disc cannot be chosen.
    m_labelFlashSpeeds = check.ok ? check.speeds : QList<double>();
    m_labelFlashBaseOverwrites = check.ok ? check.baseOverwrites : QList<unsigned>();
    if (!check.ok) {
        fillLabelFlashSpeeds();
        m_labelFlashBaseOverwrite = 0;
        // A check without a title gets the general alert. With a title but no message, the general
        // message for this kind of label stands in.
        if (check.title.isEmpty())
            showLabelFlashUnavailable();
        else
            showLabelFlashAlert(check.title, check.message.isEmpty() ? labelFlashMessage(discT2) : check.message);
        return;
    }
    m_labelFlashInnerRadius = check.innerRadius;
    if (discT2)
        m_labelFlashDictTatooInnerRadius = check.innerRadius;
    // Set before the speeds are filled in, as fillLabelFlashSpeeds selects the item by this mode.
    m_LFSelectedSpeed = check.spindleMode;
    m_labelFlashBaseOverwrite = check.baseOverwrite;
    fillLabelFlashSpeeds();
}

void CCDPrintViewController::fillLabelFlashSpeeds()
{
    // One item per spindle mode of the drive, by its number; a mode the drive cannot use is
    // offered disabled.
    const QSignalBlocker block(m_LFSpeed);
    m_LFSpeed->clear();
    // A QComboBox uses a QStandardItemModel unless given another model, and single items can be
    // disabled only through it. If the cast failed, every speed would simply stay selectable.
    auto *model = qobject_cast<QStandardItemModel *>(m_LFSpeed->model());
    for (int mode = 0; mode < m_labelFlashSpeeds.size(); ++mode) {
        // A speed of 0 or less marks a mode that cannot be used. It still gets an item, shown as a
        // dash, so that rows and mode numbers stay equal.
        const double rpm = m_labelFlashSpeeds.at(mode);
        m_LFSpeed->addItem(rpm > 0 ? vosk("%1 rpm").arg(rpm, 0, 'f', 0) : QStringLiteral("\u2014"), mode);
        if (QStandardItem *item = model ? model->item(mode) : nullptr; item && !(rpm > 0))
            item->setEnabled(false);
    }
    // A mode that is not in the list clears the selection, since findData then returns -1.
    m_LFSpeed->setCurrentIndex(m_LFSpeed->findData(int(m_LFSelectedSpeed)));
    m_LFSpeed->setEnabled(m_labelFlashDiscPresent && m_LFSpeed->count() > 0);
}

void CCDPrintViewController::labelFlashSpeedPopup()
{
    // The speed goes to the drive at once (its mode page); the passes follow the new mode.
    const CCDDirectDiscOutput::Drive *drive = isLabelFlashSelected() ? selectedDrive() : nullptr;
    // The mode is checked against the speeds of the last disc check, because it is used as an
    // index below and is also sent to the drive.
    const int mode = m_LFSpeed->currentData().toInt();
    if (!drive || !m_labelFlashDiscPresent || mode < 0 || mode >= m_labelFlashSpeeds.size())
        return;
    // When the drive refuses, m_LFSelectedSpeed still holds the former mode, so refilling the
    // pop-up moves its selection back to it.
    if (!CCDDirectDiscOutput::setLabelFlashSpeed(drive->index, mode)) {
        fillLabelFlashSpeeds(); // the drive keeps its speed
        showLabelFlashUnavailable();
        return;
    }
    // The dialog's state changes only after the drive has accepted the mode. The base count
    // belongs to the mode, so it changes too, and the passes are worked out again from it.
    m_LFSelectedSpeed = unsigned(mode);
    m_labelFlashBaseOverwrite = mode < m_labelFlashBaseOverwrites.size() ? m_labelFlashBaseOverwrites.at(mode) : 0;
    labelFlashQualityPopup();
}

void CCDPrintViewController::showLightScribeAlert()
{
    const QString text = vosk("Please check the following:\n- The device is connected and ready for use\n- The latest version "
                              "of LightScribe software is installed\n\nLightScribe system software can be found here:")
        + QLatin1Char('\n') + QStringLiteral("https://www.lightscribe.com/downloadSection/mac/index.aspx");
    CCDDirectDiscOutput::showAlert(vosk("No LightScribe device available"), text);
}

void CCDPrintViewController::showLabelFlashAlert(const QString &title, const QString &message)
{
    CCDDirectDiscOutput::showAlert(title, message);
}

void CCDPrintViewController::showLabelFlashUnavailable()
{
    showLabelFlashAlert(labelFlashTitle(), labelFlashMessage(m_paperFormat && m_paperFormat->isLabelFlashDiscTatoo()));
}

void CCDPrintViewController::updateMediaAvailability()
{
    auto *model = qobject_cast<QStandardItemModel *>(m_mediaTypePopup->model());
    if (!model)
        return;
    // Enables or disables one medium and keeps the reason in the item's tool tip. That tool tip is
    // also the store that mediumUnavailableReason reads, so a disabled medium needs a reason that
    // is not empty.
    const auto offer = [&](int medium, bool available, const QString &reason) {
        const int row = m_mediaTypePopup->findData(medium);
        if (QStandardItem *item = row >= 0 ? model->item(row) : nullptr) {
            item->setEnabled(available);
            item->setToolTip(available ? QString() : reason);
        }
    };
    offer(1, !m_trayPrinters.isEmpty(), vosk("No printer with a CD/DVD tray was found."));
    for (const CCDDirectDiscOutput::Kind kind : {LightScribe, Labelflash}) {
        // An empty reason means that the medium can be used.
        const QString reason = CCDDirectDiscOutput::unavailableReason(kind);
        offer(kind, reason.isEmpty(), reason);
    }
    // Looking for drives holds them; a Labelflash print chosen takes them again (those the
    // dialog works with stay held).
    if (mediaType() != Labelflash || m_drives.isEmpty())
        CCDDirectDiscOutput::releaseDrives();
}

// Called by the medium pop-up just before it opens, so that a drive which has become usable can be
// chosen without reopening the dialog.
void CCDPrintViewController::reviewMediaAvailability()
{
    // With both drive media on offer there is nothing to gain, and the search for drives is
    // skipped.
    if (mediumUnavailableReason(LightScribe).isEmpty() && mediumUnavailableReason(Labelflash).isEmpty())
        return;
    // A disc medium nothing could print on may be usable now: a drive was plugged in, or the
    // user unmounted the disc this print's unmount left mounted (tried again here; a failure
    // is told again when the medium is chosen).
    if (!CCDDirectDiscOutput::isPrinting(Labelflash) && CCDDirectDiscOutput::forgetUnmountFailure())
        CCDDirectDiscOutput::unmountDiscsForPrint();
    updateMediaAvailability();
}

// Empty for a medium that is enabled or not listed. It repeats the last result of
// updateMediaAvailability and does not look for drives itself.
QString CCDPrintViewController::mediumUnavailableReason(int medium) const
{
    auto *model = qobject_cast<QStandardItemModel *>(m_mediaTypePopup->model());
    const int row = m_mediaTypePopup->findData(medium);
    const QStandardItem *item = model && row >= 0 ? model->item(row) : nullptr;
    return item && !item->isEnabled() ? item->toolTip() : QString();
}

// Takes over a choice made in the printer list. For the paper media it leaves the print info with
// either a PDF path or a printer name, never both; for Labelflash it checks the disc in the newly
// chosen drive.
void CCDPrintViewController::setPrinter()
{
    if (mediaType() == LightScribe)
        return; // the drive is read when printing
    if (mediaType() == Labelflash) {
        // Check, passes, controls: each step uses what the one before it has set.
        updateLabelFlashDeviceInfo();
        labelFlashQualityPopup();
        updateEnabling();
        return;
    }
    const QString title = m_printerList->currentText();
    if (title == saveAsPdfTitle()) {
        const QString path = QFileDialog::getSaveFileName(this, saveAsPdfTitle(), QString(), QStringLiteral("PDF (*.pdf)"));
        // The file panel was cancelled. Refilling the list moves the selection from "Save as PDF…"
        // back to the printer or file the print info still holds, if there is one.
        if (path.isEmpty()) {
            fillPrintersPopup();
            return;
        }
        // The ending is added only when it is missing, in either case of letters: "label" becomes
        // "label.pdf" while "Label.PDF" stays as it is.
        m_printInfo->setPdfPath(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QLatin1String(".pdf"));
        m_printInfo->setPrinterName(QString());
        return;
    }
    // A queue that has disappeared since the list was filled changes nothing in the print info.
    if (!CCDPrinters::names().contains(title))
        return;
    // The path must be cleared, because fillPrintersPopup lets a PDF path win over the printer's
    // name.
    m_printInfo->setPdfPath(QString());
    m_printInfo->setPrinterName(title);
    if (m_paperFormat)
        m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paperFormat));
    CCDTrayPrinters::setEpsonDirectPrintingPageSetup(*m_printInfo, m_plainPaper ? nullptr : m_paperFormat.get());
}

// Rebuilds the paper list for the current medium and selects the paper in use. Signals are blocked
// and the format is left alone, so it can be called after any change and also to take the
// selection off a command entry.
void CCDPrintViewController::updatePopUpPaper()
{
    const int medium = mediaType();
    // Papers are listed from the recent ones. The paper in use is recorded first if it is missing
    // there, or the search for its ID further down would not find it.
    if (!m_plainPaper && m_paperFormat && !CCDRecentPapers::recentArrayWithMediaType(medium).contains(m_paperFormat->idString()))
        CCDRecentPapers::record(m_paperFormat->idString());
    // Must be read before the list is cleared, as the text shown is one of the two signs of A4.
    // The other is the print info's size, which decides when the list has no plain title selected
    // yet.
    const bool wasA4 = m_paperList->currentText() == a4PlainTitle() || (m_plainPaper && m_printInfo->paperSize() == CCDPageSizeFormats::getSizeById(QStringLiteral("A4")));
    const QSignalBlocker block(m_paperList);
    m_paperList->clear();
    // Read again and not reused from above, since recording the paper may have changed the list.
    const QStringList recent = CCDRecentPapers::recentArrayWithMediaType(medium);
    // US plain is row 0 and A4 plain row 1; the selection at the end of this method relies on
    // these two rows.
    if (medium == 0) {
        m_paperList->addItem(usPlainTitle());
        m_paperList->addItem(a4PlainTitle());
        if (!recent.isEmpty()) {
            m_paperList->insertSeparator(m_paperList->count());
            m_paperList->addItems(recent);
        }
    } else if (medium == LightScribe) {
        m_paperList->addItems({vosk("LightScribe Full Label"), vosk("LightScribe Content Label"), vosk("LightScribe Title Label")});
    } else if (medium == Labelflash) {
        m_paperList->addItems({vosk("Labelflash\u2122 Full Label"), vosk("DiscT@2\u2122 Label")});
    } else {
        m_paperList->addItems(recent);
    }
    m_paperList->insertSeparator(m_paperList->count());
    m_paperList->addItem(allPapersTitle());
    if (medium == 1) {
        m_paperList->insertSeparator(m_paperList->count());
        m_paperList->addItem(pageSetupTitle());
    }
    // A paper whose ID is not in the list falls back to the first row.
    if (m_paperFormat && !m_plainPaper)
        m_paperList->setCurrentIndex(qMax(0, m_paperList->findText(m_paperFormat->idString())));
    else
        m_paperList->setCurrentIndex(wasA4 && medium == 0 ? 1 : 0);
}

void CCDPrintViewController::popUpPaper()
{
    const QString title = m_paperList->currentText();
    // The two command entries name no paper, so each opens its dialog and returns here before any
    // text is looked up. After the dialog closes the list is rebuilt, which takes the selection
    // off the command.
    if (title == allPapersTitle())
        return showPaperTab();
    if (title == pageSetupTitle())
        return showPageSetupDialog();
    // Anything that is neither a plain title nor a known paper ends as plain A4. The size string
    // given along with a real paper has no effect, because setPaperFormat reads the size from the
    // format itself.
    if (title == usPlainTitle())
        setPaperFormat(nullptr, QStringLiteral("Letter"), true);
    else if (title == a4PlainTitle())
        setPaperFormat(nullptr, QStringLiteral("A4"), true);
    else if (const CCDPaperFormatPtr paper = CCDRecentPapers::lookUp(title))
        setPaperFormat(paper, paper->paperSize(), true);
    else
        setPaperFormat(nullptr, QStringLiteral("A4"), true);
    updateDesignElementsMatrix();
}

void CCDPrintViewController::applyMirrorForPaper()
{
    // A tattoo paper prints mirrored; leaving it brings back the user's own setting.
    const bool tattoos = m_paperFormat && !m_plainPaper
        && m_paperFormat->idString().contains(QLatin1String("Tattoos"), Qt::CaseInsensitive);
    // Only the print info is changed for a tattoo paper. The user's stored setting stays
    // untouched, and that is what makes the return to it below possible.
    if (tattoos) {
        m_printInfo->setFlag(QStringLiteral("MirrorImage"), true);
    } else if (m_printInfo->dictionary().value(QStringLiteral("MirrorImageForced")).toBool() || m_printInfo->flag(QStringLiteral("MirrorImage"))) {
        m_printInfo->setFlag(QStringLiteral("MirrorImage"), QSettings().value(QStringLiteral("MirrorImage"), false).toBool());
    }
}

// Every change of paper goes through here: it sets format, size and medium, then rebuilds sheet
// and controls in the order used at construction. A null paper means plain paper, and only then
// does `paperSize` count. Copies and page start again at 1, so it should not be called when the
// paper has not changed.
void CCDPrintViewController::setPaperFormat(const CCDPaperFormatPtr &paper, const QString &paperSize, bool)
{
    if (paper) {
        m_plainPaper = false;
        // A copy of its own, so the caller's format may change or go away.
        m_paperFormat = std::make_shared<CCDPaperFormat>(paper->copy());
        m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paperFormat));
        // The medium follows the paper: a tray paper chosen from the list of all papers also
        // switches the medium pop-up.
        selectMedium(m_paperFormat->directToDisc()  ? 1
                     : m_paperFormat->isLightScribe() ? int(LightScribe)
                     : m_paperFormat->isLabelFlash()  ? int(Labelflash)
                                                      : 0);
    } else {
        m_plainPaper = true;
        m_paperFormat = nullptr;
        // Only "A4" gives A4; any other size string, an empty one included, gives Letter.
        const bool a4 = paperSize == QLatin1String("A4");
        m_printInfo->setPaperSize(CCDPageSizeFormats::getSizeById(a4 ? QStringLiteral("A4") : QStringLiteral("Letter")));
        selectMedium(0);
        // The list must already hold the plain titles of the paper medium before one can be
        // selected. This selection also matters later: fillControls rebuilds the list once more
        // and learns from the text shown whether the plain paper is A4.
        updatePopUpPaper();
        m_paperList->setCurrentIndex(qMax(0, m_paperList->findText(a4 ? a4PlainTitle() : usPlainTitle())));
    }
    // Mirror flag and print side go first because loadImageView passes both to the new sheet.
    // updateControls then works on that sheet, and fillControls reads printers or drives for the
    // medium now set.
    applyMirrorForPaper();
    setDefaultPrintSide();
    loadImageView();
    updateControls();
    fillControls();
    // A tray paper chosen in the shown dialog: its tip now, before Next or Print… is chosen.
    if (m_windowLoaded)
        QTimer::singleShot(0, this, [this] { showTrayTipIfWanted(); });
}

void CCDPrintViewController::showPaperTab()
{
    CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    CCDPaperFormatPtr paper = m_paperFormat;
    CFTADocument *element = currentElement();
    const int type = element ? element->getDocumentType() : 3;
    // On plain paper the chooser needs a format to open on. It is looked up from the element's
    // type and paper name and the project's preferred paper, for the current medium.
    if (!paper) {
        const QString preferred = m_document && m_document->ftDocumentController()
            ? m_document->ftDocumentController()->preferredPaperID.getData() : QString();
        paper = FTPaperChoice::paperFormatWithDesignElementType(type, element ? element->mPaperFormatName.getData() : QString(),
                                                                {}, preferred, mediaType());
    }
    chooser->setSelectable(false);
    chooser->setAddElements(true);
    chooser->setDialogMode(true);
    chooser->setCurrentFormat(paper ? paper->idString() : QString(), type, element, true);
    // The chooser is shared, so it is tied to this dialog only while it runs and released right
    // after.
    chooser->setPrintViewDelegate(this);
    runModal(chooser);
    chooser->setPrintViewDelegate(nullptr);
    // Done on cancel too: otherwise the pop-up would go on showing the entry that opened the
    // chooser.
    updatePopUpPaper();
    updateDesignElementsMatrix();
}

void CCDPrintViewController::showPageSetupDialog()
{
    // The printer exists only to carry the settings in and out of the page setup dialog. Without
    // one the method ends here, and makePrinterOrWarn has been given this dialog as the parent for
    // its warning.
    const CCDPrintSupport::Printer printer = CCDPrintSupport::makePrinterOrWarn(QPrinter::ScreenResolution, this);
    if (!printer)
        return;
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!m_printInfo->printerName().isEmpty())
        module->setPrinterName(printer.get(), m_printInfo->printerName());
    printer->setPageSize(QPageSize(m_printInfo->paperSize(), QPageSize::Point));
    // Declared after the printer and so destroyed before it, which matters because the dialog
    // works on that printer. The unique_ptr deletes it when the method ends instead of leaving it
    // to the parent.
    const std::unique_ptr<QDialog> setup(module->makePageSetupDialog(printer.get(), this));
    const bool confirmed = runModal(setup.get()) == QDialog::Accepted;
    updatePopUpPaper();
    if (confirmed) {
        const QPageSize chosen = printer->pageLayout().pageSize();
        // The full rect follows the orientation chosen in the dialog, so a landscape sheet has its
        // width and height swapped. A custom size has no standard name, and the paper name is then
        // left as it was.
        m_printInfo->setPaperSize(printer->pageLayout().fullRect(QPageLayout::Point).size());
        if (chosen.isValid() && chosen.id() != QPageSize::Custom)
            m_printInfo->setPaperName(chosen.key());
        // The paper chosen by hand for an Epson tray is this printer's tray paper from now on.
        if (CCDTrayPrinters::isEpsonTrayPaper(m_paperFormat.get()) && !m_printInfo->printerName().isEmpty())
            CCDTrayPrinters::rememberManualPaper(m_printInfo->printerName(), chosen.key(), m_printInfo->paperSize());
        // The sheet is built for a fixed paper size, so a new size needs a new sheet. Copies and
        // current page are then handed on to it; unlike setPaperFormat this keeps both numbers.
        loadImageView();
        copiesChanged();
        currentPageChanged();
    }
}

// ---- Layout, copies, pages and sides ------------------------------------------------------------

int CCDPrintViewController::bookletSides() const
{
    // The sheet answers -1 when it holds no multipage booklet. The result is then 1, as it is for
    // an element that reports no sides, so callers can test for more than one.
    const int booklet = printView() ? printView()->designElementForMultipageBooklet() : -1;
    const CFTADocument *element = booklet >= 0 && m_document ? m_document->designByIndex(unsigned(booklet)) : nullptr;
    return element ? std::max(1, element->getSidesCount(false)) : 1;
}

// Front (0), unless a multipage booklet is chosen and a side was stored by sidePopUpChanged. A
// stored number outside 0 to 2 is pulled into that range, because the pop-up has only these three
// items.
void CCDPrintViewController::setDefaultPrintSide()
{
    m_printSide = 0;
    if (isMultipageBookletSelected()) {
        const QVariant recent = QSettings().value(QStringLiteral("RecentPrintSide"));
        if (recent.isValid())
            m_printSide = qBound(0, recent.toInt(), 2);
    }
}

// Shows the controls that fit the medium and paper, and sets copies and page back to 1. It needs
// the sheet of the new paper, as the number of sides and pages comes from there.
void CCDPrintViewController::updateControls()
{
    const int medium = mediaType();
    const bool drive = medium == LightScribe || medium == Labelflash;
    m_selectText->setText(caption(medium == 1 ? "Tray Type" : drive ? "Type" : "Paper Type"));
    m_mediaText->setText(caption(drive ? "Device" : "Printer"));
    // A disc burnt in a drive is shown whole: no zoom, no calibration; its quality instead.
    m_zoomRow->setVisible(!drive);
    m_btnCalibrate->setVisible(!drive);
    // These numbers are the order in which the constructor added the pages.
    m_printingPropertiesTabView->setCurrentIndex(medium == LightScribe ? 1 : medium == Labelflash ? 2 : 0);
    m_printingPropertiesTabView->setVisible(drive);
    m_lightScribeDiagnosticButton->setVisible(medium == LightScribe && CCDDirectDiscOutput::hasLightScribeDiagnostic());
    m_logoBigImageView->setVisible(medium == LightScribe);
    // The print side means something only for a booklet printed on paper; on the other media the
    // three controls are hidden and disabled.
    const bool booklet = medium == 0 && isMultipageBookletSelected();
    if (booklet) {
        const QSignalBlocker block(m_sidePopUpButton);
        m_sidePopUpButton->clear();
        m_sidePopUpButton->addItem(vosk("Front"), 0);
        m_sidePopUpButton->addItem(vosk("Back"), 1);
        m_sidePopUpButton->addItem(vosk("Duplex"), 2);
        m_sidePopUpButton->setCurrentIndex(m_sidePopUpButton->findData(m_printSide));
        const int sides = bookletSides();
        m_sidePopUpButton->setEnabled(sides > 1);
        // Reversing applies to printing the backs alone (side 1), and only when the booklet has
        // more than one side.
        m_reverseOrderCheck->setEnabled(sides > 1 && m_printSide == 1);
    }
    m_sidePopUpButton->setVisible(booklet);
    m_printSideLabel->setVisible(booklet);
    m_reverseOrderCheck->setVisible(booklet);
    if (!booklet) {
        m_sidePopUpButton->setEnabled(false);
        m_reverseOrderCheck->setEnabled(false);
    }
    CCDPrintDefaults::setMediaType(medium);
    // Every new layout starts again at one copy and the first page.
    m_copiesStepper->setValue(1);
    // The stepper sends no signal when it already stands at 1. The field is therefore set and
    // copiesChanged called directly, so that a new sheet gets its count in that case too.
    m_copies->setValue(1);
    copiesChanged();
    m_currentPage->setValue(1);
    currentPageChanged();
    updateEnabling();
}

// The one place that decides whether a print can start. It has to run after each change to the
// sheet's contents, the drive or the disc check, as it only reads their state.
void CCDPrintViewController::updateEnabling()
{
    const int medium = mediaType();
    const bool drive = medium == LightScribe || medium == Labelflash;
    // A drive medium prints once a drive is usable: chosen, and for Labelflash its disc passed.
    const bool driveReady = medium == LightScribe ? isLightScribeSelected()
                          : medium == Labelflash  ? isLabelFlashSelected() && m_labelFlashDiscPresent
                                                  : true;
    // Next needs a sheet with at least one design on it and, for a drive medium, a drive that is
    // ready.
    m_printButton->setEnabled(printView() && printView()->notEmpty() && driveReady);
    // The system's print panel is for printers, not drives.
    m_printPanelButton->setEnabled(m_printButton->isEnabled() && !drive);
    m_optionsButton->setEnabled(!drive);
    // Plain paper has no label to calibrate on.
    m_btnCalibrate->setEnabled(!m_plainPaper);
    // A Labelflash drive burns one disc at a time, with its quality once the disc passed.
    const bool labelFlash = isLabelFlashSelected();
    m_copies->setEnabled(!labelFlash);
    m_copiesStepper->setEnabled(!labelFlash);
    m_LFContrastLevel->setEnabled(labelFlash && m_labelFlashDiscPresent);
    m_LFSpeed->setEnabled(labelFlash && m_labelFlashDiscPresent && m_LFSpeed->count() > 0);
    m_lightScribeDiagnosticButton->setEnabled(isLightScribeSelected());
}

// The copies field is the leading value; stepper, print info, sheet and page count are brought in
// line with it. The stepper's signals are blocked for this, since its handler writes to the field
// and calls this method again.
void CCDPrintViewController::copiesChanged()
{
    {
        const QSignalBlocker block(m_copiesStepper);
        m_copiesStepper->setValue(copies());
    }
    m_printInfo->dictionary().insert(QStringLiteral("CopiesCount"), copies());
    if (printView())
        printView()->setCopies(copies());
    updatePageCount();
}

void CCDPrintViewController::updatePageCount()
{
    // At least 1, so that the page field and stepper always have a valid range from 1 upwards.
    const int total = std::max(1, pageCount());
    m_currentPageTotalText->setText(QString::number(total));
    m_currentPage->formatter()->setMaximum(total);
    {
        const QSignalBlocker block(m_currentPageStepper);
        // Lowering the maximum can push the stepper's value down and send valueChanged, which is
        // why its signals are blocked here.
        m_currentPageStepper->setMaximum(total);
    }
    // Fewer copies can remove the page on view: on page 5 with 3 pages left, the dialog goes to
    // page 3.
    if (currentPage() > total) {
        m_currentPage->setValue(total);
        currentPageChanged();
    }
}

void CCDPrintViewController::currentPageChanged()
{
    {
        const QSignalBlocker block(m_currentPageStepper);
        m_currentPageStepper->setValue(currentPage());
    }
    // The comparison avoids laying the page out again when nothing has moved. The picker follows
    // the page, since it marks the first element shown there.
    if (printView() && printView()->curPage() != currentPage()) {
        printView()->setCurPage(currentPage());
        updateDesignElementsMatrix();
    }
}

void CCDPrintViewController::sidePopUpChanged()
{
    const int side = m_sidePopUpButton->currentData().toInt();
    // Choosing the same side again must not lay the sheet out anew.
    if (side == m_printSide)
        return;
    m_printSide = side;
    // The sheet learns of the side before the page count is read, because that count comes from
    // the sheet.
    if (printView())
        printView()->setPrintSide(side);
    updatePageCount();
    m_reverseOrderCheck->setEnabled(side == 1);
    if (printView())
        printView()->renewDesignElementsMap();
    QSettings settings;
    // setDefaultPrintSide reads this back for the next multipage booklet.
    settings.setValue(QStringLiteral("RecentPrintSide"), side);
}

// The flag goes to three places: the print info for this print, the sheet for the preview, and the
// settings for later prints. The sheet's map is renewed because the order decides which design
// stands on which page.
void CCDPrintViewController::reverseOrderChanged()
{
    const bool on = m_reverseOrderCheck->isChecked();
    m_printInfo->setFlag(QStringLiteral("ReverseOrder"), on);
    if (printView()) {
        printView()->setReverseOrder(on);
        printView()->renewDesignElementsMap();
    }
    QSettings().setValue(QStringLiteral("ReverseOrder"), on);
}

void CCDPrintViewController::loadImageView()
{
    if (!m_document)
        return;
    const bool vector = QSettings().value(QStringLiteral("FTVectorPrinting"), true).toBool();
    // The sheet is made from the state of this moment: flags, paper, size, resolution and side. A
    // later change must reach it through its setters or through a new call of this method.
    auto *sheet = new CCDPrintingSheet(this, m_document, m_printInfo->dictionary(), m_plainPaper ? nullptr : m_paperFormat.get(),
                                       m_printInfo->paperSize(), vector, m_plainPaper, CCDPrintDefaults::customDpi(),
                                       CCDPrintingSheet::PreviewMode, m_printSide);
    sheet->setCopies(copies());
    auto *view = new CCDPrintingView(sheet);
    // Designs dragged in or out change the number of pages, and also whether there is anything to
    // print at all.
    connect(view, &CCDPrintingView::mapChanged, this, [this] {
        updatePageCount();
        updateEnabling();
    });
    if (m_imageView)
        m_imageView->deleteLater();
    m_imageView = view;
    // The trash must point at the new view, as the former one is about to go.
    m_labelTrash->setTarget(view);
    m_scrollView->setWidget(view);
    {
        const QSignalBlocker block(m_zoom);
        // The slider is set back silently and applyZoom called once afterwards. It has to be
        // called anyway, because a slider already at its minimum sends no signal while the new
        // view still needs its zoom.
        m_zoom->setValue(m_zoom->minimum());
    }
    applyZoom();
    updatePageCount();
    updateEnabling();
}

void CCDPrintViewController::applyZoom()
{
    if (!m_imageView)
        return;
    // The slider's minimum shows the whole sheet in the preview area.
    const QSizeF sheet = m_printInfo->paperSize();
    // Before the dialog is laid out the viewport may still be small, so at least 440 by 440 pixels
    // are assumed.
    const QSize room = m_scrollView->viewport()->size().expandedTo(QSize(440, 440));
    // The tighter direction decides, with 12 pixels left free: an A4 sheet of 595 by 842 points in
    // 440 by 440 pixels gives the smaller of 0.72 and 0.51. With the slider at 200 the zoom is
    // then about 1.02.
    const double fit = std::min((room.width() - 12) / sheet.width(), (room.height() - 12) / sheet.height());
    m_imageView->setZoom(fit * m_zoom->value() / 100.0);
}

void CCDPrintViewController::syncPrintSettings()
{
    // The preview's setters keep the flags it draws with; the print takes the same ones.
    if (!printView())
        return;
    // A copy of the sheet's flags, written over those of the same name in the print info. Other
    // entries stay as they are.
    const QVariantMap shown = printView()->printSettings();
    for (auto it = shown.begin(); it != shown.end(); ++it)
        m_printInfo->dictionary().insert(it.key(), it.value());
    // Written last, so the number in the field wins over a count among the sheet's flags.
    m_printInfo->dictionary().insert(QStringLiteral("CopiesCount"), copies());
}

// ---- Picker -------------------------------------------------------------------------------------

void CCDPrintViewController::designElementChanged()
{
    // Runs when an element is picked, and changes the paper only when the present one cannot take
    // that element. A booklet looks up its default paper each time.
    const int index = selectedDesignElement();
    if (index < 0 || !m_document)
        return;
    CFTADocument *element = m_document->designByIndex(unsigned(index));
    if (!element)
        return;
    const int type = element->getDocumentType();
    const bool booklet = isBookletType(type);
    // A paper fits when it has a label for the element's type; the index is negative when it has
    // none.
    const bool needsPaper = m_plainPaper || !m_paperFormat || m_paperFormat->labelIndexWithType(type) < 0;
    if (!needsPaper && !booklet)
        return;
    QVariantMap settings;
    const CCDPaperFormatPtr paper = CCDDefaultPaper::defaultPaperFormatForFTDocument(element, m_document, &settings, true);
    // The paper is saved for this element before the sheet is replaced below.
    if (booklet)
        CCDPrintingSheet::saveLastPaperPreferencesWithDesignElementIndex(index, paper.get());
    setPaperFormat(paper, settings.value(QStringLiteral("Default Paper Size")).toString(), true);
    // Selected again because setPaperFormat can end in updateDesignElementsMatrix, through
    // currentPageChanged, and that may mark another element.
    m_designElementMatrix->selectIndex(index);
}

void CCDPrintViewController::updateDesignElementsMatrix()
{
    // The first element shown on the current page, else the first cell.
    int chosen = m_designElementMatrix->elementCount() > 0 ? 0 : -1;
    // The sheet answers -1 for an element that is not on the current page. The search stops at the
    // first hit, so with elements 1 and 3 on the page, 1 is selected.
    if (printView())
        for (int i = 0; i < m_designElementMatrix->elementCount(); ++i)
            if (printView()->isDesignElementOnPaper(i) != -1) {
                chosen = i;
                break;
            }
    m_designElementMatrix->selectIndex(chosen);
}

// ---- End actions, options and calibration -------------------------------------------------------

void CCDPrintViewController::print()
{
    endPrinting(false);
}

void CCDPrintViewController::printShowingPrintPanel()
{
    endPrinting(true);
}

// Brings everything the print reads into the print info and closes the dialog with the matching
// code. Each early return leaves the dialog open so that the user can put right what is missing.
// `showPrintPanel` has a meaning for printers only, and a drive medium ignores such a request.
void CCDPrintViewController::endPrinting(bool showPrintPanel)
{
    const int medium = mediaType();
    if (medium == LightScribe || medium == Labelflash) {
        if (showPrintPanel)
            return;
        if (printView())
            printView()->saveLastPaperPreferences();
        // The drives are looked for again (and a Labelflash disc checked again) right before.
        fillControls();
        // The new look at the drives may have found none, or a disc that fails the check. The
        // alerts were shown while the list was filled, so the method just returns here.
        if (medium == Labelflash && !(isLabelFlashSelected() && m_labelFlashDiscPresent))
            return;
        if (medium == LightScribe && !isLightScribeSelected())
            return;
        syncPrintSettings();
        // The code alone tells the caller which kind of drive prints.
        done(medium == LightScribe ? PrintOnLightScribe : PrintOnLabelflash);
        return;
    }
    // "Save as PDF…" shown without a file (no printer installed): the file is asked for first.
    if (m_printerList->currentText() == saveAsPdfTitle() && m_printInfo->pdfPath().isEmpty()) {
        // With "Save as PDF…" selected, setPrinter opens the file panel. If it is cancelled the
        // path stays empty and the dialog stays open.
        setPrinter();
        if (m_printInfo->pdfPath().isEmpty())
            return;
    }
    if (printView())
        printView()->saveLastPaperPreferences();
    syncPrintSettings();
    // On plain paper the size is taken from the title shown at the end: Letter for US plain, A4
    // for anything else.
    if (m_plainPaper)
        m_printInfo->setPaperSize(CCDPageSizeFormats::getSizeById(m_paperList->currentText() == usPlainTitle()
                                                                      ? QStringLiteral("Letter") : QStringLiteral("A4")));
    // The print starts while the dialog ends: everything it reads is set first.
    m_printInfo->setShowsPrintPanel(showPrintPanel);
    done(PrintOnPaper);
}

// Cancelling still keeps the paper preferences of the sheet, as both ways of printing do.
void CCDPrintViewController::cancel()
{
    if (printView())
        printView()->saveLastPaperPreferences();
    done(Cancelled);
}

// Opens the options with the values now in use and spreads a confirmed result over three places:
// the settings for later prints, the print info for this one, and the sheet for the preview.
void CCDPrintViewController::optionsButton()
{
    QVariantMap options;
    options.insert(QStringLiteral("FTCustomDPI"), CCDPrintDefaults::customDpi());
    // The bleed comes from the sheet when there is one, because its value can differ from the
    // stored one.
    options.insert(QStringLiteral("Bleeds"), printView() ? printView()->bleeds() : QSettings().value(QStringLiteral("FTCustomBleeds"), 0.0).toDouble());
    for (const char *key : {"CutLines", "DottedMark", "MirrorImage"})
        options.insert(QLatin1String(key), m_printInfo->flag(QLatin1String(key)));
    CCDPrintingOptionsController *controller = CCDPrintingOptionsController::printingOptionsController();
    controller->initWithOptionsDictionary(options);
    // Any result other than 1 counts as cancelled, and nothing is written.
    if (runModal(controller) != 1)
        return;
    QSettings settings;
    CCDPrintDefaults::setCustomDpi(controller->dpi());
    const std::pair<const char *, bool> flags[] = {{"CutLines", controller->cutLines()},
                                                   {"DottedMark", controller->dotMarks()},
                                                   {"MirrorImage", controller->mirrorImageCheck()}};
    for (const auto &[key, on] : flags) {
        m_printInfo->setFlag(QLatin1String(key), on);
        settings.setValue(QLatin1String(key), on);
    }
    // Stored only if the user changed it; otherwise a bleed that belongs to the present sheet
    // would become the user's general setting.
    if (controller->bleedsIsChanged())
        settings.setValue(QStringLiteral("FTCustomBleeds"), controller->bleeds());
    settings.sync();
    if (CCDPrintingSheet *sheet = printView()) {
        sheet->setResolution(CCDPrintDefaults::customDpi());
        sheet->setDrawCutMarkers(controller->cutLines());
        sheet->setDrawDotMarkers(controller->dotMarks());
        sheet->setMirrorImage(controller->mirrorImageCheck());
        // A new bleed changes the pictures themselves, so they are thrown away and made again, in
        // this order. The value is not passed along here: it was stored above, and the call
        // receives only the paper. The other options need no such rebuild from this method, just
        // the repaint below.
        if (controller->bleedsIsChanged()) {
            sheet->assignBleedsSizeWithPaperFormat(m_plainPaper ? nullptr : m_paperFormat.get());
            sheet->clearImageList();
            sheet->processDesignElementsMap();
        }
        m_imageView->update();
    }
}

void CCDPrintViewController::calibratePrinter()
{
    // The largest label of the page that holds a design, else the largest label.
    CFTADocument *element = nullptr;
    int labelIndex = 0;
    // A copy of the current page's labels. The pointers gathered below lead into this copy, so it
    // must live until the last of them has been used.
    const CCDPrintingPage page = printView() ? printView()->designElementsMap() : CCDPrintingPage();
    const CCDPrintingDesignElementContainer *largest = nullptr, *largestFilled = nullptr;
    auto area = [](const CCDPrintingDesignElementContainer *c) { return c->paperLabel.width() * c->paperLabel.height(); };
    for (const CCDPrintingDesignElementContainer &container : page) {
        // Strictly larger, so among labels of equal size the first one stays chosen.
        if (!largest || area(&container) > area(largest))
            largest = &container;
        // An index of 0 or more marks a label that holds a design. With an empty label of 340 by
        // 340 and a filled one of 200 by 300, the smaller filled one is chosen.
        if (container.designElementIndex >= 0 && (!largestFilled || area(&container) > area(largestFilled)))
            largestFilled = &container;
    }
    if (const CCDPrintingDesignElementContainer *chosen = largestFilled ? largestFilled : largest) {
        if (m_document && chosen->designElementIndex >= 0)
            element = m_document->designByIndex(unsigned(chosen->designElementIndex));
        // A label the format does not recognise falls back to its first label. Without a format
        // the index stays 0.
        if (m_paperFormat)
            labelIndex = qMax(0, m_paperFormat->labelIndexWithLabel(chosen->paperLabel));
    }
    // The calibration dialog is shared and is set up anew on each call with this paper, label,
    // printer and element. The element is null when the chosen label is empty.
    CCDCalibrationController *dialog = CCDCalibrationController::sharedCalibrationDialog(
        m_paperFormat, labelIndex, m_printInfo->printerName(), m_document, element, m_printInfo);
    if (runModal(dialog) != 1)
        return;
    // The user may have picked another paper in the calibration dialog. The paper is set only when
    // its ID differs, since setting it builds a new sheet and puts copies and page back to 1.
    const CCDPaperFormatPtr chosen = dialog->paperFormat();
    if (chosen && (!m_paperFormat || chosen->idString() != m_paperFormat->idString()))
        setPaperFormat(chosen, QStringLiteral("A4"), true);
}
