#include "printing/ui/CCDPrintViewController.h"

#include "document/CADocument.h"
#include "formats/CCDLabelFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/FTPaperChoice.h"
#include "foundation/FTBundle.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "printing/CCDDefaultPaper.h"
#include "printing/CCDPrintInfo.h"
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
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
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

CCDPrintViewController::ModalRunner &modalRunner()
{
    static CCDPrintViewController::ModalRunner runner;
    return runner;
}

int runModal(QDialog *dialog)
{
    return modalRunner() ? modalRunner()(dialog) : dialog->exec();
}

// Disc-only kinds that print as a disc label on paper.
bool isDiscOnlyType(int type)
{
    return type >= 25 && type <= 29;
}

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
        const int side = qMin(24, height() - 12);
        const QRect icon(8, (height() - side) / 2, side, side);
        style()->standardIcon(QStyle::SP_TrashIcon).paint(&painter, icon);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(icon.right() + 8, 0, width() - icon.right() - 14, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, vosk("Drop here to remove"));
    }
};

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

QString CCDPrintViewController::usPlainTitle() { return vosk("US Plain"); }
QString CCDPrintViewController::a4PlainTitle() { return vosk("A4 Plain"); }
QString CCDPrintViewController::allPapersTitle() { return vosk("All Paper or CD Tray Formats") + QChar(0x2026); }
QString CCDPrintViewController::pageSetupTitle() { return vosk("Page Setup") + QChar(0x2026); }
QString CCDPrintViewController::saveAsPdfTitle() { return vosk("Save as PDF") + QChar(0x2026); }

void CCDPrintViewController::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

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
    , m_mediaTypePopup(new QComboBox(this))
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
{
    setObjectName(QStringLiteral("PrintingView"));
    CCDPrintingSheet::setCalibrationProvider(&CCDCalibration::calibrationVectorForPrinter);
    if (m_document)
        setWindowTitle(m_document->filePath().isEmpty() ? vosk("Print") : QFileInfo(m_document->filePath()).completeBaseName());
    m_printInfo->dictionary().insert(QStringLiteral("CopiesCount"), 1);
    if (m_paperFormat)
        m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paperFormat));
    setDefaultPrintSide();

    m_mediaTypePopup->addItem(vosk("Paper"), 0);
    m_mediaTypePopup->addItem(vosk("Direct to CD/DVD"), 1);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_currentPage->setObjectName(QStringLiteral("currentPage"));
    m_copiesStepper->setRange(1, kMaximumCopies);
    m_currentPageStepper->setRange(1, 1);
    m_reverseOrderCheck->setChecked(m_printInfo->flag(QStringLiteral("ReverseOrder")));
    m_dragAndDropText->setWordWrap(true);
    m_dragAndDropText->setText(vosk("Drag the design elements into the Preview area. To delete an element, drag it away from Preview."));
    m_scrollView->setAlignment(Qt::AlignCenter);
    m_scrollView->setMinimumSize(460, 460);
    m_scrollView->setBackgroundRole(QPalette::Dark);
    m_zoom->setRange(100, 400);
    m_btnZoomIn->setText(QStringLiteral("+"));
    m_btnZoomOut->setText(QStringLiteral("\u2212"));
    m_printButton->setDefault(true);

    // Left: the sheet and its zoom. Right: output, elements, copies and pages.
    auto *zoomRow = new QHBoxLayout;
    zoomRow->addWidget(m_btnZoomOut);
    zoomRow->addWidget(m_zoom, 1);
    zoomRow->addWidget(m_btnZoomIn);
    auto *left = new QVBoxLayout;
    left->addWidget(m_scrollView, 1);
    left->addLayout(zoomRow);
    // Dragging a label's design here empties the label.
    left->addWidget(m_labelTrash);

    auto *output = new QFormLayout;
    output->addRow(new QLabel(caption("Output"), this));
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
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_optionsButton);
    tools->addWidget(m_btnCalibrate);
    auto *right = new QVBoxLayout;
    right->addLayout(output);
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

    connect(m_mediaTypePopup, &QComboBox::activated, this, [this] { mediaTypeChange(); });
    connect(m_printerList, &QComboBox::activated, this, [this] { setPrinter(); });
    connect(m_paperList, &QComboBox::activated, this, [this] { popUpPaper(); });
    connect(m_copies, &CCDValueField::committed, this, [this] { copiesChanged(); });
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
    connect(m_zoom, &QSlider::valueChanged, this, [this] { applyZoom(); });
    connect(m_btnZoomIn, &QToolButton::clicked, this, [this] { m_zoom->setValue(qMin(m_zoom->maximum(), int(m_zoom->value() * 1.5))); });
    connect(m_btnZoomOut, &QToolButton::clicked, this, [this] { m_zoom->setValue(qMax(m_zoom->minimum(), int(m_zoom->value() / 1.5))); });
    connect(m_designElementMatrix, &CCDDesignElementMatrix::designElementChanged, this, [this] { designElementChanged(); });

    m_designElementMatrix->loadDesignElements(m_document);
    int medium = 0;
    if (m_paperFormat && m_paperFormat->directToDisc())
        medium = 1;
    selectMedium(medium);
    CCDPrintDefaults::setMediaType(medium);
    applyMirrorForPaper();
    updatePopUpPaper();
    loadImageView();
    updateControls();
    fillControls();
    updateDesignElementsMatrix();
}

CCDPrintViewController::~CCDPrintViewController()
{
    if (CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController())
        chooser->setPrintViewDelegate(nullptr);
}

void CCDPrintViewController::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_windowLoaded = true;
}

int CCDPrintViewController::mediaType() const
{
    return m_mediaTypePopup->currentData().toInt();
}

void CCDPrintViewController::selectMedium(int medium)
{
    m_mediaTypePopup->setCurrentIndex(qMax(0, m_mediaTypePopup->findData(medium)));
}

CFTADocument *CCDPrintViewController::currentElement() const
{
    if (!m_document)
        return nullptr;
    const int picked = selectedDesignElement();
    if (picked >= 0)
        return m_document->designByIndex(unsigned(picked));
    return m_document->currentElement();
}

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

QString CCDPrintViewController::paperFormatID() const
{
    return m_paperList->currentText();
}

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
    const int medium = mediaType();
    int type = currentElementType();
    if (medium == 0 && isDiscOnlyType(type))
        type = 3;
    const CCDPaperFormatPtr paper = FTPaperChoice::paperFormatWithDesignElementType(type, QString(), {}, QString(), medium);
    setPaperFormat(paper, QStringLiteral("A4"), true);
    updateDesignElementsMatrix();
}

void CCDPrintViewController::fillControls()
{
    fillPrintersPopup();
    updatePopUpPaper();
}

void CCDPrintViewController::fillPrintersPopup()
{
    const QStringList queues = CCDPrinters::names();
    m_printerList->clear();
    m_printerList->addItems(queues);
    if (!queues.isEmpty())
        m_printerList->insertSeparator(m_printerList->count());
    m_printerList->addItem(saveAsPdfTitle());
    // The printer of this print, else the system's default, else the first queue; never the
    // separator (whose text is empty, like the name of a missing default).
    int index = m_printerList->count() - 1;
    if (m_printInfo->pdfPath().isEmpty() && !queues.isEmpty()) {
        index = queues.indexOf(m_printInfo->printerName());
        if (index < 0)
            index = queues.indexOf(CCDPrinters::defaultName());
        if (index < 0)
            index = 0;
    }
    m_printerList->setCurrentIndex(index);
    if (m_printerList->currentText() != saveAsPdfTitle())
        m_printInfo->setPrinterName(m_printerList->currentText());
}

void CCDPrintViewController::setPrinter()
{
    const QString title = m_printerList->currentText();
    if (title == saveAsPdfTitle()) {
        const QString path = QFileDialog::getSaveFileName(this, saveAsPdfTitle(), QString(), QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty()) {
            fillPrintersPopup();
            return;
        }
        m_printInfo->setPdfPath(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QLatin1String(".pdf"));
        m_printInfo->setPrinterName(QString());
        return;
    }
    if (!CCDPrinters::names().contains(title))
        return;
    m_printInfo->setPdfPath(QString());
    m_printInfo->setPrinterName(title);
    if (m_paperFormat)
        m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paperFormat));
}

void CCDPrintViewController::updatePopUpPaper()
{
    const int medium = mediaType();
    if (!m_plainPaper && m_paperFormat && !CCDRecentPapers::recentArrayWithMediaType(medium).contains(m_paperFormat->idString()))
        CCDRecentPapers::record(m_paperFormat->idString());
    const bool wasA4 = m_paperList->currentText() == a4PlainTitle() || (m_plainPaper && m_printInfo->paperSize() == CCDPageSizeFormats::getSizeById(QStringLiteral("A4")));
    const QSignalBlocker block(m_paperList);
    m_paperList->clear();
    const QStringList recent = CCDRecentPapers::recentArrayWithMediaType(medium);
    if (medium == 0) {
        m_paperList->addItem(usPlainTitle());
        m_paperList->addItem(a4PlainTitle());
        if (!recent.isEmpty()) {
            m_paperList->insertSeparator(m_paperList->count());
            m_paperList->addItems(recent);
        }
    } else {
        m_paperList->addItems(recent);
    }
    m_paperList->insertSeparator(m_paperList->count());
    m_paperList->addItem(allPapersTitle());
    if (medium == 1) {
        m_paperList->insertSeparator(m_paperList->count());
        m_paperList->addItem(pageSetupTitle());
    }
    if (m_paperFormat && !m_plainPaper)
        m_paperList->setCurrentIndex(qMax(0, m_paperList->findText(m_paperFormat->idString())));
    else
        m_paperList->setCurrentIndex(wasA4 && medium == 0 ? 1 : 0);
}

void CCDPrintViewController::popUpPaper()
{
    const QString title = m_paperList->currentText();
    if (title == allPapersTitle())
        return showPaperTab();
    if (title == pageSetupTitle())
        return showPageSetupDialog();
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
    if (tattoos) {
        m_printInfo->setFlag(QStringLiteral("MirrorImage"), true);
    } else if (m_printInfo->dictionary().value(QStringLiteral("MirrorImageForced")).toBool() || m_printInfo->flag(QStringLiteral("MirrorImage"))) {
        m_printInfo->setFlag(QStringLiteral("MirrorImage"), QSettings().value(QStringLiteral("MirrorImage"), false).toBool());
    }
}

void CCDPrintViewController::setPaperFormat(const CCDPaperFormatPtr &paper, const QString &paperSize, bool)
{
    if (paper) {
        m_plainPaper = false;
        m_paperFormat = std::make_shared<CCDPaperFormat>(paper->copy());
        m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paperFormat));
        selectMedium(m_paperFormat->directToDisc() ? 1 : 0);
    } else {
        m_plainPaper = true;
        m_paperFormat = nullptr;
        const bool a4 = paperSize == QLatin1String("A4");
        m_printInfo->setPaperSize(CCDPageSizeFormats::getSizeById(a4 ? QStringLiteral("A4") : QStringLiteral("Letter")));
        selectMedium(0);
        updatePopUpPaper();
        m_paperList->setCurrentIndex(qMax(0, m_paperList->findText(a4 ? a4PlainTitle() : usPlainTitle())));
    }
    applyMirrorForPaper();
    setDefaultPrintSide();
    loadImageView();
    updateControls();
    fillControls();
}

void CCDPrintViewController::showPaperTab()
{
    CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    CCDPaperFormatPtr paper = m_paperFormat;
    CFTADocument *element = currentElement();
    const int type = element ? element->getDocumentType() : 3;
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
    chooser->setPrintViewDelegate(this);
    runModal(chooser);
    chooser->setPrintViewDelegate(nullptr);
    updatePopUpPaper();
    updateDesignElementsMatrix();
}

void CCDPrintViewController::showPageSetupDialog()
{
    QPrinter printer;
    if (!m_printInfo->printerName().isEmpty())
        printer.setPrinterName(m_printInfo->printerName());
    printer.setPageSize(QPageSize(m_printInfo->paperSize(), QPageSize::Point));
    QPageSetupDialog setup(&printer, this);
    const bool confirmed = runModal(&setup) == QDialog::Accepted;
    updatePopUpPaper();
    if (confirmed) {
        m_printInfo->setPaperSize(printer.pageLayout().fullRect(QPageLayout::Point).size());
        loadImageView();
        copiesChanged();
        currentPageChanged();
    }
}

// ---- Layout, copies, pages and sides ------------------------------------------------------------

int CCDPrintViewController::bookletSides() const
{
    const int booklet = printView() ? printView()->designElementForMultipageBooklet() : -1;
    const CFTADocument *element = booklet >= 0 && m_document ? m_document->designByIndex(unsigned(booklet)) : nullptr;
    return element ? std::max(1, element->getSidesCount(false)) : 1;
}

void CCDPrintViewController::setDefaultPrintSide()
{
    m_printSide = 0;
    if (isMultipageBookletSelected()) {
        const QVariant recent = QSettings().value(QStringLiteral("RecentPrintSide"));
        if (recent.isValid())
            m_printSide = qBound(0, recent.toInt(), 2);
    }
}

void CCDPrintViewController::updateControls()
{
    const int medium = mediaType();
    m_selectText->setText(caption(medium == 1 ? "Tray Type" : "Paper Type"));
    m_mediaText->setText(caption("Printer"));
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
    m_copies->setValue(1);
    copiesChanged();
    m_currentPage->setValue(1);
    currentPageChanged();
    updateEnabling();
}

void CCDPrintViewController::updateEnabling()
{
    m_printButton->setEnabled(printView() && printView()->notEmpty());
    m_printPanelButton->setEnabled(m_printButton->isEnabled());
    m_btnCalibrate->setEnabled(!m_plainPaper);
}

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
    const int total = std::max(1, pageCount());
    m_currentPageTotalText->setText(QString::number(total));
    m_currentPage->formatter()->setMaximum(total);
    {
        const QSignalBlocker block(m_currentPageStepper);
        m_currentPageStepper->setMaximum(total);
    }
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
    if (printView() && printView()->curPage() != currentPage()) {
        printView()->setCurPage(currentPage());
        updateDesignElementsMatrix();
    }
}

void CCDPrintViewController::sidePopUpChanged()
{
    const int side = m_sidePopUpButton->currentData().toInt();
    if (side == m_printSide)
        return;
    m_printSide = side;
    if (printView())
        printView()->setPrintSide(side);
    updatePageCount();
    m_reverseOrderCheck->setEnabled(side == 1);
    if (printView())
        printView()->renewDesignElementsMap();
    QSettings settings;
    settings.setValue(QStringLiteral("RecentPrintSide"), side);
}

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
    auto *sheet = new CCDPrintingSheet(this, m_document, m_printInfo->dictionary(), m_plainPaper ? nullptr : m_paperFormat.get(),
                                       m_printInfo->paperSize(), vector, m_plainPaper, CCDPrintDefaults::customDpi(),
                                       CCDPrintingSheet::PreviewMode, m_printSide);
    sheet->setCopies(copies());
    auto *view = new CCDPrintingView(sheet);
    connect(view, &CCDPrintingView::mapChanged, this, [this] {
        updatePageCount();
        updateEnabling();
    });
    if (m_imageView)
        m_imageView->deleteLater();
    m_imageView = view;
    m_labelTrash->setTarget(view);
    m_scrollView->setWidget(view);
    {
        const QSignalBlocker block(m_zoom);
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
    const QSize room = m_scrollView->viewport()->size().expandedTo(QSize(440, 440));
    const double fit = std::min((room.width() - 12) / sheet.width(), (room.height() - 12) / sheet.height());
    m_imageView->setZoom(fit * m_zoom->value() / 100.0);
}

void CCDPrintViewController::syncPrintSettings()
{
    // The preview's setters keep the flags it draws with; the print takes the same ones.
    if (!printView())
        return;
    const QVariantMap shown = printView()->printSettings();
    for (auto it = shown.begin(); it != shown.end(); ++it)
        m_printInfo->dictionary().insert(it.key(), it.value());
    m_printInfo->dictionary().insert(QStringLiteral("CopiesCount"), copies());
}

// ---- Picker -------------------------------------------------------------------------------------

void CCDPrintViewController::designElementChanged()
{
    const int index = selectedDesignElement();
    if (index < 0 || !m_document)
        return;
    CFTADocument *element = m_document->designByIndex(unsigned(index));
    if (!element)
        return;
    const int type = element->getDocumentType();
    const bool booklet = isBookletType(type);
    const bool needsPaper = m_plainPaper || !m_paperFormat || m_paperFormat->labelIndexWithType(type) < 0;
    if (!needsPaper && !booklet)
        return;
    QVariantMap settings;
    const CCDPaperFormatPtr paper = CCDDefaultPaper::defaultPaperFormatForFTDocument(element, m_document, &settings, true);
    if (booklet)
        CCDPrintingSheet::saveLastPaperPreferencesWithDesignElementIndex(index, paper.get());
    setPaperFormat(paper, settings.value(QStringLiteral("Default Paper Size")).toString(), true);
    m_designElementMatrix->selectIndex(index);
}

void CCDPrintViewController::updateDesignElementsMatrix()
{
    // The first element shown on the current page, else the first cell.
    int chosen = m_designElementMatrix->elementCount() > 0 ? 0 : -1;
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

void CCDPrintViewController::endPrinting(bool showPrintPanel)
{
    // "Save as PDF…" shown without a file (no printer installed): the file is asked for first.
    if (m_printerList->currentText() == saveAsPdfTitle() && m_printInfo->pdfPath().isEmpty()) {
        setPrinter();
        if (m_printInfo->pdfPath().isEmpty())
            return;
    }
    if (printView())
        printView()->saveLastPaperPreferences();
    syncPrintSettings();
    if (m_plainPaper)
        m_printInfo->setPaperSize(CCDPageSizeFormats::getSizeById(m_paperList->currentText() == usPlainTitle()
                                                                      ? QStringLiteral("Letter") : QStringLiteral("A4")));
    // The print starts while the dialog ends: everything it reads is set first.
    m_printInfo->setShowsPrintPanel(showPrintPanel);
    done(PrintOnPaper);
}

void CCDPrintViewController::cancel()
{
    if (printView())
        printView()->saveLastPaperPreferences();
    done(Cancelled);
}

void CCDPrintViewController::optionsButton()
{
    QVariantMap options;
    options.insert(QStringLiteral("FTCustomDPI"), CCDPrintDefaults::customDpi());
    options.insert(QStringLiteral("Bleeds"), printView() ? printView()->bleeds() : QSettings().value(QStringLiteral("FTCustomBleeds"), 0.0).toDouble());
    for (const char *key : {"CutLines", "DottedMark", "MirrorImage"})
        options.insert(QLatin1String(key), m_printInfo->flag(QLatin1String(key)));
    CCDPrintingOptionsController *controller = CCDPrintingOptionsController::printingOptionsController();
    controller->initWithOptionsDictionary(options);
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
    if (controller->bleedsIsChanged())
        settings.setValue(QStringLiteral("FTCustomBleeds"), controller->bleeds());
    settings.sync();
    if (CCDPrintingSheet *sheet = printView()) {
        sheet->setResolution(CCDPrintDefaults::customDpi());
        sheet->setDrawCutMarkers(controller->cutLines());
        sheet->setDrawDotMarkers(controller->dotMarks());
        sheet->setMirrorImage(controller->mirrorImageCheck());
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
    const CCDPrintingPage page = printView() ? printView()->designElementsMap() : CCDPrintingPage();
    const CCDPrintingDesignElementContainer *largest = nullptr, *largestFilled = nullptr;
    auto area = [](const CCDPrintingDesignElementContainer *c) { return c->paperLabel.width() * c->paperLabel.height(); };
    for (const CCDPrintingDesignElementContainer &container : page) {
        if (!largest || area(&container) > area(largest))
            largest = &container;
        if (container.designElementIndex >= 0 && (!largestFilled || area(&container) > area(largestFilled)))
            largestFilled = &container;
    }
    if (const CCDPrintingDesignElementContainer *chosen = largestFilled ? largestFilled : largest) {
        if (m_document && chosen->designElementIndex >= 0)
            element = m_document->designByIndex(unsigned(chosen->designElementIndex));
        if (m_paperFormat)
            labelIndex = qMax(0, m_paperFormat->labelIndexWithLabel(chosen->paperLabel));
    }
    CCDCalibrationController *dialog = CCDCalibrationController::sharedCalibrationDialog(
        m_paperFormat, labelIndex, m_printInfo->printerName(), m_document, element, m_printInfo);
    if (runModal(dialog) != 1)
        return;
    const CCDPaperFormatPtr chosen = dialog->paperFormat();
    if (chosen && (!m_paperFormat || chosen->idString() != m_paperFormat->idString()))
        setPaperFormat(chosen, QStringLiteral("A4"), true);
}
