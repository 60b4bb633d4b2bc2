/*
 * Lets the user measure how far a printer prints off centre and stores the correction for that
 * printer, separately for disc trays and other papers. The dialog owns the position in
 * millimetres, and changes to it go through setTopImagePosition, which brings fields, steppers and
 * sheet view into line. The view draws the sheet in points, reads the position from the dialog and
 * sends drags back to it. Picking another printer or paper reloads the stored position. OK and
 * Restore Defaults write it, while the printed test sheet leaves it out.
 */
#include "printing/ui/CCDCalibrationController.h"

#include "document/CADocument.h"
#include "formats/CCDLabelFormat.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDPrintSupport.h"
#include "foundation/FTBundle.h"
#include "model/CFTADocument.h"
#include "platform/NotificationCenter.h"
#include "printing/CCDPrintInfo.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDPrintRun.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/ui/CCDValueField.h"
#include "widgets/CCNumberFormatter.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>
#include <memory>

namespace {

// One millimetre is about 2.8346 points.
constexpr double kPointsPerMillimetre = 1.0 / 0.3527777778;
// Points by which the design shifts on the screen for one unit of the position: a position of 2
// moves it by 5.7.
constexpr double kCalibrationFactor = 2.85;

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// popUpPaper recognises this command by comparing the list's text with this string, so the list
// and the comparison must both take it from here.
QString allPapersTitle()
{
    return vosk("All Paper or CD Tray Formats") + QChar(0x2026);
}

QString pageSetupTitle()
{
    return vosk("Page Setup") + QChar(0x2026);
}

// A QPointer clears itself when the dialog is deleted, so the next request makes a new one instead
// of using a dead pointer.
QPointer<CCDCalibrationController> &shared()
{
    static QPointer<CCDCalibrationController> dialog;
    return dialog;
}

// A ruler of ±10 mm with a tick every millimetre, centred on the origin, along x (horizontal)
// or y; the numbers read the millimetres from the centre.
void drawRuler(QPainter *painter, bool horizontal)
{
    painter->save();
    // Turning by 90 degrees points the x axis down the page, so the code below serves both
    // directions and the numbers grow downwards.
    if (!horizontal)
        painter->rotate(90);
    const double mm = kPointsPerMillimetre;
    painter->setPen(QPen(Qt::black, 0.3));
    painter->setBrush(QColor(255, 255, 255, 200));
    // Half a millimetre more than the scale at both ends keeps the outermost ticks inside the box.
    painter->drawRect(QRectF(-10.5 * mm, -4, 21 * mm, 10));
    QFont font;
    font.setPointSizeF(3);
    painter->setFont(font);
    for (int i = -10; i <= 10; ++i) {
        const double x = i * mm;
        // Every fifth tick is longer and carries its number: 5 sits at x = 14.17 with length 4,
        // while 3 has length 2 and no number.
        const double length = i % 5 == 0 ? 4 : 2;
        painter->drawLine(QPointF(x, -4), QPointF(x, -4 + length));
        if (i % 5 == 0)
            painter->drawText(QRectF(x - 4, 1, 8, 4), Qt::AlignCenter, QString::number(i));
    }
    painter->setPen(QPen(Qt::red, 0.4));
    painter->drawLine(QPointF(0, -4), QPointF(0, 6));
    painter->restore();
}

} // namespace

// ---- The element --------------------------------------------------------------------------------

CCDElementReference::CCDElementReference(CADocument *document, CFTADocument *element)
    : m_document(document)
    , m_element(document ? element : nullptr)
{
}

// The stored pointer may belong to an element that has since been deleted, so it is only compared
// with the document's present elements and not followed. Callers get null once it is gone and must
// ask again for each use.
CFTADocument *CCDElementReference::get() const
{
    if (!m_document || !m_element)
        return nullptr;
    for (unsigned i = 0; i < m_document->designElementsCount(); ++i)
        if (m_document->designByIndex(i) == m_element)
            return m_element;
    return nullptr;
}

// ---- The sheet ----------------------------------------------------------------------------------

CCDCalibrationView::CCDCalibrationView(const CCDPaperFormatPtr &paper, int labelIndex,
                                       const std::shared_ptr<CCDPrintInfo> &printInfo, const CCDElementReference &element,
                                       CCDCalibrationController *controller, QWidget *parent)
    : QWidget(parent)
    , m_paper(paper)
    , m_labelIndex(labelIndex)
    , m_printInfo(printInfo)
    , m_element(element)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("calibrationView"));
    setCursor(Qt::OpenHandCursor);
    // Gives the widget its size straight away, so it needs the print info stored above.
    setZoom(1.0);
}

// The widget takes the size of the whole sheet at the zoom, so the scroll area can scroll it. A
// sheet of 612 x 792 at zoom 0.5 becomes 306 x 396 pixels.
void CCDCalibrationView::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    const QSizeF size = m_printInfo ? m_printInfo->paperSize() : QSizeF(612, 792);
    setFixedSize((size * m_zoom).toSize());
    update();
}

// The place of the calibrated label on the sheet in points, or an empty rectangle when there is no
// paper or no such label.
QRectF CCDCalibrationView::labelBox() const
{
    const CCDLabelFormat *label = m_paper ? m_paper->labelAtIndex(m_labelIndex) : nullptr;
    if (!label)
        return {};
    // On a disc paper the label's x and y are its centre, and the size comes from the design. A
    // label at (300, 400) with a 340 x 340 design gives a box starting at (130, 230).
    if (CFTADocument *element = m_element.get(); m_paper->directToDisc() && element) {
        const double w = element->getDocumentSizeX(0, false);
        const double h = element->getDocumentSizeY(0, false);
        return {label->x() - w / 2, label->y() - h / 2, w, h};
    }
    return {label->x(), label->y(), label->width(), label->height()};
}

// The path starts at the origin, so the painter must already be moved to the box's corner. The
// choices go from the element's own outline on a disc paper, to the label's outline, to a plain
// rectangle.
QPainterPath CCDCalibrationView::outline(const QRectF &box) const
{
    const QRectF rect(0, 0, box.width(), box.height());
    if (CFTADocument *element = m_element.get(); m_paper && element && m_paper->directToDisc())
        return CADocument::documentSurfacePathForRect(rect, element, 0);
    if (const CCDLabelFormat *label = m_paper ? m_paper->labelAtIndex(m_labelIndex) : nullptr)
        if (std::optional<QPainterPath> path = label->labelSurfacePathForRect(rect, 0))
            return *path;
    QPainterPath path;
    path.addRect(rect);
    return path;
}

const QImage &CCDCalibrationView::componentsImage()
{
    // Drawn at the zoom shown (at least 1, at most 4), made again only when it grows.
    const double wanted = qBound(1.0, std::ceil(m_zoom), 4.0);
    // When the element is gone the picture is dropped as well, so an old design is not shown.
    CFTADocument *element = m_element.get();
    if (!element)
        m_componentsImage = QImage();
    else if (m_componentsImage.isNull() || wanted > m_imageZoom) {
        // A zoom of 2.3 is rounded up to 3 and passes 216 as the resolution; going back to 1 then
        // keeps the larger picture.
        m_imageZoom = wanted;
        m_componentsImage = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), qRound(72 * wanted), true, false);
    }
    return m_componentsImage;
}

void CCDCalibrationView::drawTopImage(QPainter *painter, const QPointF &at)
{
    // Asked first because a box with a size proves that both the paper and the label exist, so
    // neither is checked again below.
    const QRectF box = labelBox();
    if (box.isEmpty())
        return;
    const CCDLabelFormat *label = m_paper->labelAtIndex(m_labelIndex);
    painter->save();
    painter->translate(at + box.topLeft());
    const QPainterPath path = outline(box);
    CFTADocument *element = m_element.get();
    // A design of another type than the label is left out, except on a disc paper; the outline and
    // the rulers are drawn either way.
    const bool shown = element && (element->getDocumentType() == label->labelType() || m_paper->directToDisc());
    // The call also refreshes m_componentsImage, which is what gets drawn further down.
    if (shown && !componentsImage().isNull()) {
        painter->save();
        painter->setClipPath(path);
        // Flipping alone would throw the picture to the left of the box; the shift by the width
        // first makes x land at width - x.
        if (m_printInfo && m_printInfo->flag(QStringLiteral("MirrorImage"))) {
            painter->translate(box.width(), 0);
            painter->scale(-1, 1);
        }
        const double ew = element->getDocumentSizeX(0, false);
        const double eh = element->getDocumentSizeY(0, false);
        QRectF target(0, 0, box.width(), box.height());
        // Design and label lie in different directions, so the design is turned by a quarter. In a
        // 100 x 200 box the target is 200 x 100, and its far corner lands at (0, 200). A square
        // counts as not upright on both sides.
        if ((eh > ew) != (box.height() > box.width())) {
            painter->translate(box.width(), 0);
            painter->rotate(90);
            target = QRectF(0, 0, box.height(), box.width());
        }
        // Half opacity applies to the design alone; the restore below brings full strength back
        // for the outline and rulers.
        painter->setOpacity(0.5);
        painter->drawImage(target, m_componentsImage);
        painter->restore();
    }
    QPen pen(QColor(128, 128, 128), 0.5);
    // Qt counts dashes in pen widths, so dividing by 0.5 gives dashes of 5 points and gaps of 2.
    pen.setDashPattern({5 / 0.5, 2 / 0.5});
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->save();
    // The vertical ruler has its zero at the middle of the right edge and the horizontal one at
    // the middle of the top edge, so the label's real edges can be read off against them.
    painter->translate(box.width(), box.height() / 2);
    drawRuler(painter, false);
    painter->restore();
    painter->save();
    painter->translate(box.width() / 2, 0);
    drawRuler(painter, true);
    painter->restore();
    painter->restore();
}

// Draws in points from the sheet's top left corner; the caller sets the scale for the screen or
// the printer.
void CCDCalibrationView::drawSheet(QPainter *painter, bool printing)
{
    const QSizeF size = m_printInfo ? m_printInfo->paperSize() : QSizeF(612, 792);
    painter->fillRect(QRectF(QPointF(), size), Qt::white);
    painter->setRenderHint(QPainter::Antialiasing);
    // The printed sheet carries the design at its nominal place without the position applied, so
    // the rulers show the printer's full offset. Applying the position would mix the old
    // correction into the reading.
    if (printing) {
        drawTopImage(painter, QPointF());
        return;
    }
    painter->setPen(QPen(Qt::black, 0));
    painter->drawRect(QRectF(QPointF(), size));
    // A position of (2, 1) puts the design 5.7 points to the left and 2.85 points down on the
    // screen.
    const QPointF position = m_controller ? m_controller->topImagePosition() : QPointF();
    // The design moves opposite to the correction printing applies (right and up).
    drawTopImage(painter, QPointF(position.x() * -kCalibrationFactor, position.y() * kCalibrationFactor));
    if (!m_paper)
        return;
    CFTADocument *element = m_element.get();
    const bool discOfElement = m_paper->directToDisc() && element;
    // All label outlines stay in place and are drawn after the design, so the shift of the design
    // can be seen against them.
    for (int i = 0; i < m_paper->labelCount(); ++i) {
        const CCDLabelFormat *label = m_paper->labelAtIndex(i);
        QRectF box(label->x(), label->y(), label->width(), label->height());
        if (discOfElement) {
            const double w = element->getDocumentSizeX(0, false), h = element->getDocumentSizeY(0, false);
            // Same rule as in labelBox: on a disc paper the label gives the centre and the element
            // the size.
            box = QRectF(label->x() - w / 2, label->y() - h / 2, w, h);
        }
        painter->save();
        painter->translate(box.topLeft());
        const std::optional<QPainterPath> path = discOfElement
            ? std::optional<QPainterPath>(CADocument::documentSurfacePathForRect(QRectF(0, 0, box.width(), box.height()), element, 0))
            : label->labelSurfacePathForRect(QRectF(0, 0, box.width(), box.height()), 0);
        painter->setPen(QPen(Qt::black, 0.5));
        // A label format may have no outline to give; then nothing is stroked for it.
        if (path)
            painter->drawPath(*path);
        if (!discOfElement)
            CCDLabelFormat::drawFoldLinesForRect(painter, QRectF(0, 0, box.width(), box.height()), *label, 1.0, 1.0);
        painter->restore();
    }
}

void CCDCalibrationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.scale(m_zoom, m_zoom);
    drawSheet(&painter, false);
}

void CCDCalibrationView::print(QPrinter *printer)
{
    // The design is drawn at least at twice its size for the printer.
    if (CFTADocument *element = m_element.get(); m_imageZoom < 2 && element) {
        // Recording the larger size keeps drawSheet from replacing this picture: at a screen zoom
        // of 1 the wanted size of 1 is not above 2. The 144 is 72 * 2.
        m_imageZoom = 2;
        m_componentsImage = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 144, true, false);
    }
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    QPainter painter(printer);
    // The painter is inactive when printing could not be started on the printer, and then there is
    // nothing to draw on.
    if (!module || !painter.isActive())
        return;
    // Turns points into printer dots; at 600 dots per inch the factor is 8.33.
    const double scale = module->resolution(printer) / 72.0;
    painter.scale(scale, scale);
    drawSheet(&painter, true);
}

void CCDCalibrationView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    // Dividing by the zoom gives sheet points, so a drag means the same at any zoom.
    m_lastDrag = event->position() / m_zoom;
    setCursor(Qt::ClosedHandCursor);
}

void CCDCalibrationView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !m_controller)
        return;
    const QPointF now = event->position() / m_zoom;
    // In the sheet's upward coordinates; a small move counts as one step.
    double dx = now.x() - m_lastDrag.x();
    // Widget y grows downwards, so the difference is taken the other way round to make upward
    // moves positive.
    double dy = m_lastDrag.y() - now.y();
    // Turns a distance into whole steps. 3 points are lifted to 10 and give 1 step, 12 give 1, 25
    // give 3, and 0.3 gives none.
    auto step = [](double d) {
        if (std::abs(d) > 0.5 && std::abs(d) < 5)
            d = d > 0 ? 10 : -10;
        return std::round(d / 10); // halves away from zero
    };
    const QPointF position = m_controller->topImagePosition();
    // One step is half a millimetre, subtracted because the design is shown opposite to the
    // position. Dragging 12 points to the right lowers x by 0.5, which moves the design 1.425
    // points to the right.
    m_controller->setTopImagePosition(QPointF(position.x() - 0.5 * step(dx), position.y() - 0.5 * step(dy)));
    // The next move is measured from here even when this one gave no step, so tiny moves do not
    // add up.
    m_lastDrag = now;
}

void CCDCalibrationView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

// ---- The dialog ---------------------------------------------------------------------------------

CCDCalibrationController *CCDCalibrationController::sharedCalibrationDialog(const CCDPaperFormatPtr &paper, int labelIndex,
                                                                            const QString &printer, CADocument *document,
                                                                            CFTADocument *element,
                                                                            const std::shared_ptr<CCDPrintInfo> &printInfo)
{
    if (!shared())
        shared() = new CCDCalibrationController;
    CCDCalibrationController *dialog = shared();
    // The order matters. The print info comes first because the printer and paper are written into
    // it, and the label index and element come before the paper because setPaperFormat checks the
    // one and builds the view from both.
    dialog->setPrintInfo(printInfo);
    dialog->setLabelIndex(labelIndex);
    dialog->setDocument(document, element);
    dialog->setPrinter(printer);
    dialog->setPaperFormat(paper, paper ? paper->paperSize() : QString(), false);
    dialog->updatePopUpPaper();
    // setPrinter may have loaded a position while the previous paper was still set, or skipped
    // loading for an unknown name. Loading again uses the printer and paper now in force.
    dialog->loadCalibrationVector();
    return dialog;
}

CCDCalibrationController *CCDCalibrationController::existingDialog()
{
    return shared();
}

// Deleting clears the shared pointer by itself, and deleting null does nothing, so this can be
// called at any time.
void CCDCalibrationController::resetForTesting()
{
    delete shared().data();
}

CCDCalibrationController::CCDCalibrationController(QWidget *parent)
    : QDialog(parent)
    , m_scrollView(new QScrollArea(this))
    , m_zoomSlider(new QSlider(Qt::Horizontal, this))
    , m_paperList(new QComboBox(this))
    , m_printerList(new QComboBox(this))
    , m_calibrationAlertField(new QLabel(this))
    , m_hStepper(new QDoubleSpinBox(this))
    , m_vStepper(new QDoubleSpinBox(this))
{
    setObjectName(QStringLiteral("CalibrationDialog"));
    setWindowTitle(vosk("Printer Calibration"));
    auto makeField = [this] {
        // The field works in points, so the limits of 50 millimetres are given as about 141.73
        // points.
        CCMeasurementUnitsFormatter *millimetres = CCMeasurementUnitsFormatter::withUnits(0);
        millimetres->setMinimum(-50 * kPointsPerMillimetre);
        millimetres->setMaximum(50 * kPointsPerMillimetre);
        auto *field = new CCDValueField(millimetres, this);
        field->setValue(0);
        return field;
    };
    m_hField = makeField();
    m_vField = makeField();
    m_hField->setObjectName(QStringLiteral("hPositionField"));
    m_vField->setObjectName(QStringLiteral("vPositionField"));
    // The steppers hold millimetres, unlike the fields beside them. Hiding their text box and
    // narrowing them leaves just the arrows.
    for (QDoubleSpinBox *stepper : {m_hStepper, m_vStepper}) {
        stepper->setRange(-50, 50);
        stepper->setSingleStep(0.5);
        stepper->setDecimals(2);
        stepper->setKeyboardTracking(false);
        stepper->setFixedWidth(20);
        if (QLineEdit *edit = stepper->findChild<QLineEdit *>())
            edit->setVisible(false);
    }
    m_calibrationAlertField->setWordWrap(true);
    m_calibrationAlertField->setText(vosk("Click the \"Print Calibration Sheet...\" button. If the printed design is off "
                                          "center, check where the horizontal and vertical rulers cross the edges of "
                                          "the label. Enter those values in the corresponding fields below."));
    m_btnOk = new QPushButton(vosk("OK"), this);
    m_btnCancel = new QPushButton(vosk("Cancel"), this);
    m_btnCalibration = new QPushButton(vosk("Print Calibration Sheet") + QChar(0x2026), this);
    m_btnDefaults = new QPushButton(vosk("Restore Defaults"), this);
    m_btnOk->setDefault(true);

    m_scrollView->setAlignment(Qt::AlignCenter);
    m_scrollView->setMinimumSize(420, 420);
    // The slider counts in percent, which matches the view's limits of 0.25 to 4.
    m_zoomSlider->setRange(25, 400);
    m_zoomSlider->setValue(100);

    auto pair = [](QWidget *field, QWidget *stepper) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(field);
        row->addWidget(stepper);
        return row;
    };
    auto *form = new QFormLayout;
    form->addRow(vosk("Paper or CD Tray") + QLatin1Char(':'), m_paperList);
    form->addRow(vosk("Printer") + QLatin1Char(':'), m_printerList);
    form->addRow(m_calibrationAlertField);
    form->addRow(vosk("Horizontal") + QLatin1Char(':'), pair(m_hField, m_hStepper));
    form->addRow(vosk("Vertical") + QLatin1Char(':'), pair(m_vField, m_vStepper));
    form->addRow(m_btnCalibration);
    form->addRow(m_btnDefaults);
    auto *left = new QVBoxLayout;
    left->addWidget(m_scrollView, 1);
    left->addWidget(m_zoomSlider);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOk);
    auto *grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(form, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    // Points are turned back into millimetres, and the other axis keeps its value from m_position.
    connect(m_hField, &CCDValueField::committed, this, [this] {
        setTopImagePosition(QPointF(m_hField->value() / kPointsPerMillimetre, m_position.y()));
    });
    connect(m_vField, &CCDValueField::committed, this, [this] {
        setTopImagePosition(QPointF(m_position.x(), m_vField->value() / kPointsPerMillimetre));
    });
    connect(m_hStepper, &QDoubleSpinBox::valueChanged, this, [this](double x) { setTopImagePosition(QPointF(x, m_position.y())); });
    connect(m_vStepper, &QDoubleSpinBox::valueChanged, this, [this](double y) { setTopImagePosition(QPointF(m_position.x(), y)); });
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_view)
            m_view->setZoom(value / 100.0);
    });
    // The activated signal comes from the user's choice alone, so filling the lists or selecting
    // an entry in code does not start these handlers.
    connect(m_paperList, &QComboBox::activated, this, [this] { popUpPaper(); });
    connect(m_printerList, &QComboBox::activated, this, [this] { popUpPrinter(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] {
        // Text still being typed has not reached the position yet, so both fields are committed
        // before it is saved.
        m_hField->commit();
        m_vField->commit();
        saveCalibrationVector();
        done(1);
    });
    // Closes without saving. A Restore Defaults clicked earlier has already been stored and stays.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_btnDefaults, &QPushButton::clicked, this, &CCDCalibrationController::restoreDefaults);
    connect(m_btnCalibration, &QPushButton::clicked, this, &CCDCalibrationController::printCalibrationSheet);

    fillPrinters();
}

CCDCalibrationController::~CCDCalibrationController()
{
    // The chooser is shared and may outlive this dialog, so it must not keep a pointer to it.
    if (CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController())
        chooser->setPrintViewDelegate(nullptr);
}

void CCDCalibrationController::show()
{
    // Ends an earlier showing as cancelled first, so whoever waits for that one gets its answer
    // before the dialog opens again.
    if (isVisible())
        done(0);
    QDialog::show();
    raise();
    activateWindow();
}

void CCDCalibrationController::fillPrinters()
{
    // Refilling loses the selection and leaves the first printer current, so the wanted printer
    // has to be set afterwards.
    m_printerList->clear();
    m_printerList->addItems(CCDPrinters::names());
}

void CCDCalibrationController::setPrintInfo(const std::shared_ptr<CCDPrintInfo> &printInfo)
{
    // A copy: what is picked here calibrates, it does not choose the job's printer or paper.
    m_printInfo = printInfo ? std::make_shared<CCDPrintInfo>(*printInfo) : std::make_shared<CCDPrintInfo>();
    // From here on m_printInfo is not null, even when none was given; setPrinter, popUpPrinter and
    // loadImageView rely on that.
    fillPrinters();
}

// May be called again for another project or with null. The watches on the previous document are
// removed first, so that its later events do not touch the new element.
void CCDCalibrationController::setDocument(CADocument *document, CFTADocument *element)
{
    disconnect(m_documentGone);
    if (m_documentReverted) {
        NotificationCenter::defaultCenter()->removeObserver(m_documentReverted);
        m_documentReverted = 0;
    }
    m_element = CCDElementReference(document, element);
    if (!document)
        return;
    // A revert replaces the project's elements (and then announces "Page Count Changed"): the
    // window shows the element that now stands where the calibrated one stood (else the
    // current one).
    int index = -1;
    // The place is noted now, because after a revert the old element is no longer in the list to
    // be found. It stays -1 when the element is not part of the project.
    for (unsigned i = 0; i < document->designElementsCount(); ++i)
        if (document->designByIndex(i) == element)
            index = int(i);
    // The handler holds a guarded pointer, so a late notice after the project is gone is ignored.
    QPointer<CADocument> project(document);
    m_documentReverted = NotificationCenter::defaultCenter()->addObserver(
        this, QStringLiteral("Page Count Changed"), static_cast<const CCDocument *>(document), [this, project, index](const Notification &) {
            // The notice also comes when pages merely change; as long as the element is still in
            // the project, the view is kept.
            if (!project || m_element.get())
                return;
            // An element that was at index 2 in a project that now has two elements falls back to
            // the current one.
            CFTADocument *now = index >= 0 && unsigned(index) < project->designElementsCount() ? project->designByIndex(unsigned(index))
                                                                                              : project->currentElement();
            m_element = CCDElementReference(project, now);
            if (m_printInfo)
                loadImageView();
        });
    // The window shows the project's design: it goes with the project.
    m_documentGone = connect(document, &QObject::destroyed, this, [this] {
        // By the time this signal arrives the document is already being torn down, so the
        // reference is cleared before anything can ask for the element.
        m_element = CCDElementReference();
        if (isVisible())
            done(0);
        if (m_printInfo)
            loadImageView();
    });
}

// An empty or unknown name leaves the present printer and its position in place. The print info
// must have been set before.
void CCDCalibrationController::setPrinter(const QString &name)
{
    if (name.isEmpty())
        return;
    const int index = m_printerList->findText(name);
    if (index < 0)
        return;
    m_printerList->setCurrentIndex(index);
    m_printInfo->setPrinterName(name);
    loadCalibrationVector();
}

QString CCDCalibrationController::printerName() const
{
    return m_printerList->currentText();
}

// The stored positions are kept apart by this answer, so it must reflect the present paper before
// a position is loaded or saved.
bool CCDCalibrationController::isDirect() const
{
    return m_paper && m_paper->directToDisc();
}

void CCDCalibrationController::setPaperFormat(const CCDPaperFormatPtr &paper, const QString &, bool)
{
    // The dialog works on its own copy, so later changes to the caller's format do not reach it.
    m_paper = paper ? std::make_shared<CCDPaperFormat>(paper->copy()) : nullptr;
    if (m_paper) {
        // The index was chosen for another paper perhaps; one that this paper lacks falls back to
        // the first label.
        if (m_paper->labelAtIndex(m_labelIndex) == nullptr)
            m_labelIndex = 0;
        if (m_printInfo)
            m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paper));
        // A paper that is not in the list yet leaves the selection alone; updatePopUpPaper adds it
        // and selects it.
        const int item = m_paperList->findText(m_paper->idString());
        if (item >= 0)
            m_paperList->setCurrentIndex(item);
    } else {
        m_paperList->setCurrentIndex(0);
    }
    // Nothing to calibrate without a paper.
    m_btnOk->setEnabled(m_paper != nullptr);
    loadImageView();
}

void CCDCalibrationController::loadImageView()
{
    // The view takes paper, label and element at construction, so a change to one of them means a
    // new view.
    auto *view = new CCDCalibrationView(m_paper, m_labelIndex, m_printInfo, m_element, this);
    if (m_view)
        m_view->deleteLater();
    m_view = view;
    // The scroll area becomes the owner of the view.
    m_scrollView->setWidget(view);
    // The whole sheet fits at first.
    const QSizeF sheet = m_printInfo->paperSize();
    // Before the dialog is first shown the viewport has no useful size, so at least 400 x 400 is
    // assumed.
    const QSize room = m_scrollView->viewport()->size().expandedTo(QSize(400, 400));
    // The smaller ratio wins so that both directions fit. For 612 x 792 in 400 x 400 they are 392
    // / 612 = 0.64 and 392 / 792 = 0.49, which sets the slider to 49.
    const double fit = std::min((room.width() - 8) / sheet.width(), (room.height() - 8) / sheet.height());
    // The zoom is set directly below, since the slider sends no signal when its value happens to
    // stay the same; blocking avoids doing it twice.
    const QSignalBlocker block(m_zoomSlider);
    m_zoomSlider->setValue(qBound(m_zoomSlider->minimum(), int(fit * 100), m_zoomSlider->maximum()));
    view->setZoom(m_zoomSlider->value() / 100.0);
}

void CCDCalibrationController::updatePopUpPaper()
{
    // Recorded before the list is filled, so that the present paper appears among the recent ones
    // and can be selected.
    if (m_paper && !CCDRecentPapers::recentArray().contains(m_paper->idString()))
        CCDRecentPapers::record(m_paper->idString());
    m_paperList->clear();
    m_paperList->addItems(CCDRecentPapers::recentArray());
    m_paperList->insertSeparator(m_paperList->count());
    // This entry and the page setup one are commands, not papers; popUpPaper must put the
    // selection back after they are used.
    m_paperList->addItem(allPapersTitle());
    m_paperList->insertSeparator(m_paperList->count());
    m_paperList->addItem(pageSetupTitle());
    if (m_paper)
        m_paperList->setCurrentIndex(qMax(0, m_paperList->findText(m_paper->idString())));
}

void CCDCalibrationController::popUpPaper()
{
    const QString title = m_paperList->currentText();
    if (title == allPapersTitle())
        return showPaperTab();
    if (title == pageSetupTitle()) {
        const CCDPrintSupport::Printer printer = CCDPrintSupport::makePrinterOrWarn(QPrinter::ScreenResolution, this);
        if (!printer) {
            // The list still shows the command the user picked, so it returns to the paper in use.
            if (m_paper)
                m_paperList->setCurrentIndex(qMax(0, m_paperList->findText(m_paper->idString())));
            return;
        }
        printer->setPageSize(QPageSize(m_printInfo->paperSize(), QPageSize::Point));
        const std::unique_ptr<QDialog> setup(CCDPrintSupport::module()->makePageSetupDialog(printer.get(), this));
        const bool confirmed = setup->exec() == QDialog::Accepted;
        // Done whether the setup was confirmed or not, as the command itself is not a paper.
        if (m_paper)
            m_paperList->setCurrentIndex(qMax(0, m_paperList->findText(m_paper->idString())));
        if (confirmed) {
            // This changes the sheet's size alone; the paper format and its labels stay, and the
            // new view lays them out on the new sheet.
            m_printInfo->setPaperSize(printer->pageLayout().fullRect(QPageLayout::Point).size());
            loadImageView();
        }
        return;
    }
    setPaperFormat(CCDRecentPapers::lookUp(title), QString(), false);
    // Disc papers and others have separate stored positions, so a change of paper may need another
    // one. Unsaved changes to the position are lost here.
    loadCalibrationVector();
}

void CCDCalibrationController::popUpPrinter()
{
    m_printInfo->setPrinterName(printerName());
    loadCalibrationVector();
    // Puts the sheet back to the paper's own size, also after a different size was confirmed in
    // the page setup.
    if (m_paper)
        m_printInfo->setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*m_paper));
}

// The chooser is shared with other users, so its options are set anew for this run and the dialog
// is its delegate only while it is open.
void CCDCalibrationController::showPaperTab()
{
    CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    const CCDLabelFormat *label0 = m_paper ? m_paper->labelAtIndex(0) : nullptr;
    chooser->setCurrentFormat(m_paper ? m_paper->idString() : QString(), label0 ? label0->labelType() : 3, m_element.get(), true);
    chooser->setSelectable(false);
    chooser->setAddElements(false);
    chooser->setDialogMode(false);
    chooser->setPrintViewDelegate(this);
    chooser->exec();
    chooser->setPrintViewDelegate(nullptr);
    // Besides taking in a newly picked paper, this moves the selection from the command back to
    // the present paper when nothing was picked.
    updatePopUpPaper();
    loadCalibrationVector();
}

// The one place that changes the position, taking millimetres; it may be called from the fields,
// the steppers, a drag or a load.
void CCDCalibrationController::setTopImagePosition(const QPointF &position)
{
    // Typed values come back from points; a millionth of a millimetre is noise.
    const QPointF millimetres(std::round(position.x() * 1e6) / 1e6, std::round(position.y() * 1e6) / 1e6);
    m_position = millimetres;
    {
        // Unblocked, the steppers would call back into this method with their own value. They keep
        // two decimals, so a typed 1.234 would return as 1.23 and overwrite the exact position.
        const QSignalBlocker h(m_hStepper), v(m_vStepper);
        m_hStepper->setValue(millimetres.x());
        m_vStepper->setValue(millimetres.y());
    }
    // The fields hold points, so 2 millimetres are set as about 5.67.
    m_hField->setValue(millimetres.x() * kPointsPerMillimetre);
    m_vField->setValue(millimetres.y() * kPointsPerMillimetre);
    if (m_view)
        m_view->update();
}

// Replaces the shown position with the one stored for the present printer and kind of paper,
// without asking about unsaved changes.
void CCDCalibrationController::loadCalibrationVector()
{
    setTopImagePosition(CCDCalibration::storedPosition(printerName(), isDirect()));
}

void CCDCalibrationController::saveCalibrationVector()
{
    CCDCalibration::storePosition(printerName(), isDirect(), m_position);
}

void CCDCalibrationController::restoreDefaults()
{
    setTopImagePosition(QPointF());
    // Stored at once for the present printer and kind of paper, so a later Cancel does not bring
    // the old values back.
    saveCalibrationVector();
}

void CCDCalibrationController::printCalibrationSheet()
{
    if (!m_view)
        return;
    const CCDPrintSupport::Printer printer = CCDPrintSupport::makePrinterOrWarn(QPrinter::HighResolution, this);
    if (!printer)
        return;
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    module->setPrinterName(printer.get(), printerName());
    // Full page and zero margins put the origin at the paper's corner, so the sheet's coordinates
    // match the real paper; a margin would shift the design and spoil the measurement.
    module->setFullPage(printer.get(), true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    // An exact match keeps the given size from being swapped for a standard size close to it.
    printer->setPageSize(QPageSize(m_printInfo->paperSize(), QPageSize::Point, QString(), QPageSize::ExactMatch));
    // The size already has its width and height the way the sheet lies; landscape would swap them.
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!CCDSharedPrintSettings::runPrintPanel(printer.get(), this))
        return;
    // A tray paper's sheet goes on the printer's disc tray.
    CCDPrintInfo tray(*m_printInfo);
    // Works on the local copy, so the tray settings do not reach the dialog's own print info.
    tray.setPrinterName(printerName());
    // The page setup fills the tray settings first, because the driver options on the next line
    // are derived from them. Both must be done before print opens a painter on the printer.
    CCDTrayPrinters::setEpsonDirectPrintingPageSetup(tray, m_paper.get());
    CCDPrintRun::setDriverOptions(printer.get(), CCDPrintRun::trayJobOptions(printer.get(), tray, m_paper.get()));
    m_view->print(printer.get());
}
