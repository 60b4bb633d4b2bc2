/*
 * Draws one custom paper with its labels and turns mouse, keyboard and drop events into calls on
 * the editor. The view changes no label itself: it keeps the selected index, the zoom and the drag
 * state, while updateView() fetches the paper from the editor and must run again after the paper
 * or its labels change. Labels are stored and painted in points with y growing downwards, whereas
 * hit tests, drags and drops use points with y growing upwards, so toViewPoint() and
 * labelIndexContainingPoint() each flip y. Screen and printer share drawSheet(), which works in
 * points and relies on its caller to have scaled the painter.
 */
#include "formats/ui/CCDCustomPaperView.h"

#include "formats/ui/CCDCustomPaperFormatEditor.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDLabelMatrix.h"
#include "formats/ui/CCDPrintSupport.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/FTUnits.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

struct Ring
{
    // One is a radius and the other a diameter, so labelPath() halves only the second: type 26
    // gets an outer radius of about 103.46 and an inner one of about 71.01.
    double outerRadius, innerDiameter;
};
// Rings of the LightScribe kinds, and whether the disc outline lies behind them.
std::optional<Ring> ringOf(int type, bool *discBehind)
{
    *discBehind = type == 26 || type == 27;
    switch (type) {
    case 25:
        return Ring{166.3937007874016, 134.92913385826773};
    case 26:
        return Ring{103.46456692913387, 142.0157480314961};
    case 27:
        return Ring{103.46456692913387, 178.01574803149606};
    default:
        return std::nullopt;
    }
}

// The label's path in its own frame (origin at its top-left corner, y down), and the disc
// outline behind a ring.
QPainterPath labelPath(const CCDLabelFormat &l, std::optional<QPainterPath> *disc)
{
    bool discBehind = false;
    const double w = l.width(), h = l.height();
    if (const auto ring = ringOf(l.labelType(), &discBehind)) {
        QPainterPath path;
        // The centre falls on whole points: a label 333.5 wide gets its centre at x = 166.
        const QPointF c(std::floor(w / 2), std::floor(h / 2));
        path.addEllipse(c, ring->outerRadius, ring->outerRadius);
        path.addEllipse(c, ring->innerDiameter / 2, ring->innerDiameter / 2);
        // Odd-even filling leaves the inner circle open, so whatever was painted beneath shows
        // through the hole.
        path.setFillRule(Qt::OddEvenFill);
        if (discBehind && disc)
            *disc = l.labelSurfacePathForRect(QRectF(0, 0, std::floor(w), std::floor(h)), 0);
        return path;
    }
    // A label without a surface path yields an empty path, which draws nothing.
    QPainterPath path = l.labelSurfacePathForRect(QRectF(0, 0, w, h), 0).value_or(QPainterPath());
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

} // namespace

CCDCustomPaperView::CCDCustomPaperView(CCDCustomPaperFormatEditor *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(8))
        setCursor(*c);
}

QSizeF CCDCustomPaperView::sheetSize() const
{
    return m_paper ? CCDPaperFormat::paperSizeForPaperFormat(*m_paper) : QSizeF(0, 0);
}

void CCDCustomPaperView::selectLabelWithIndex(int index)
{
    // -1 passes and clears the selection, but without a paper every index is ignored, -1 included.
    if (index < -1 || !m_paper || index >= m_paper->labelCount())
        return;
    m_selected = index;
    update();
}

void CCDCustomPaperView::updateView()
{
    const CCDPaperFormatPtr paper = m_editor->paperFormat();
    // The same paper keeps its selection, unless labels were removed and the index now lies past
    // the end.
    if (paper != m_paper)
        m_selected = -1;
    m_paper = paper;
    if (!m_paper || m_selected >= m_paper->labelCount())
        m_selected = -1;
    // The zoom is unchanged, but the sheet may have a new size, and setZoom() refits the widget to
    // it and repaints.
    setZoom(m_zoom);
}

void CCDCustomPaperView::setZoom(float zoom)
{
    // Inside a scroll area the direct parent is the viewport, and the area itself is one level
    // further up.
    auto *area = parentWidget() ? qobject_cast<QScrollArea *>(parentWidget()->parentWidget()) : nullptr;
    // Keep the top-left corner of what was visible in place.
    QPointF topLeft;
    // This must use the old zoom, before it is replaced. A bar at 300 with zoom 1.5 stands for
    // point 200, and at zoom 2 the bar goes to 400.
    if (area && m_zoom > 0)
        topLeft = QPointF(area->horizontalScrollBar()->value() / m_zoom, area->verticalScrollBar()->value() / m_zoom);
    // The zoom stays above zero because toViewPoint() divides by it.
    m_zoom = zoom > 0 ? zoom : 1;
    const QSizeF s = sheetSize();
    // Rounded up so that no part of the sheet is cut off, and at least one pixel each way even
    // without a paper.
    setFixedSize(std::max(1, int(std::ceil(s.width() * m_zoom))), std::max(1, int(std::ceil(s.height() * m_zoom))));
    if (area) {
        // A scroll bar clamps its value to its range, so the widget is resized first.
        area->horizontalScrollBar()->setValue(int(topLeft.x() * m_zoom));
        area->verticalScrollBar()->setValue(int(topLeft.y() * m_zoom));
    }
    update();
}

// With zoom 2 and a sheet 800 points high, widget point (100, 200) becomes (50, 700).
// toWidgetPoint() is the exact inverse.
QPointF CCDCustomPaperView::toViewPoint(const QPointF &w) const
{
    return QPointF(w.x() / m_zoom, sheetSize().height() - w.y() / m_zoom);
}

QPointF CCDCustomPaperView::toWidgetPoint(const QPointF &v) const
{
    return QPointF(v.x() * m_zoom, (sheetSize().height() - v.y()) * m_zoom);
}

namespace {
// The label's left and top edges on the sheet (y down).
QPointF topLeftOf(const CCDPaperFormat &paper, const CCDLabelFormat &l)
{
    // On direct-to-disc papers x and y hold the label's centre, on others its top-left corner.
    // With x = 100 and a width of 40, the left edge is at 80 on the former and at 100 on the
    // latter.
    if (paper.directToDisc())
        return QPointF(l.x() - l.width() / 2, l.y() - l.height() / 2);
    return QPointF(l.x(), l.y());
}
} // namespace

int CCDCustomPaperView::labelIndexContainingPoint(const QPointF &point) const
{
    if (!m_paper)
        return -1;
    const QPointF sheetPoint(point.x(), sheetSize().height() - point.y());
    // Runs backwards because later labels are painted over earlier ones.
    for (int i = m_paper->labelCount() - 1; i >= 0; --i) {
        const CCDLabelFormat &l = m_paper->labelArray().at(i);
        const QPointF origin = topLeftOf(*m_paper, l);
        const auto outline = l.labelSurfacePathForRect(QRectF(0, 0, l.width(), l.height()), 0);
        if (outline && outline->contains(sheetPoint - origin))
            return i;
    }
    return -1;
}

void CCDCustomPaperView::drawSheet(QPainter &p, bool printing)
{
    const QSizeF s = sheetSize();
    p.save();
    p.fillRect(QRectF(QPointF(0, 0), s), Qt::white);
    // A pen of width 0 is cosmetic: it stays one pixel wide at any zoom.
    p.setPen(QPen(Qt::black, 0));
    if (!printing)
        p.drawRect(QRectF(QPointF(0, 0), s));
    const QColor selectedColour = palette().color(QPalette::Active, QPalette::Highlight);
    const int count = m_paper ? m_paper->labelCount() : 0;
    auto drawLabel = [&](const CCDLabelFormat &l, bool selected) {
        std::optional<QPainterPath> disc;
        const QPainterPath path = labelPath(l, &disc);
        // Printing draws bare outlines and leaves early, so disc outlines, fills and fold lines
        // appear only on screen. Dash lengths count in pen widths, here 1 point on and 5 off.
        if (printing) {
            QPen pen(Qt::black, 1.0);
            pen.setDashPattern({1, 5});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            return;
        }
        // Painted before the ring, which would otherwise be covered by the disc's white fill.
        if (disc) {
            disc->setFillRule(Qt::OddEvenFill);
            p.setPen(QPen(Qt::gray, 0.5));
            p.setBrush(Qt::white);
            p.drawPath(*disc);
        }
        p.setPen(QPen(Qt::black, 1.0));
        p.setBrush(selected ? selectedColour : QColor(Qt::white));
        p.drawPath(path);
        CCDLabelFormat::drawFoldLinesForRect(&p, QRectF(0, 0, l.width(), l.height()), l, 1.0, 1.0 / m_zoom);
    };
    for (int i = 0; i < count; ++i) {
        // The selected label is held back and drawn last, so no neighbour covers it or its guide
        // lines. In print the selection doesn't count.
        if (!printing && i == m_selected)
            continue;
        const CCDLabelFormat &l = m_paper->labelArray().at(i);
        p.save();
        p.translate(topLeftOf(*m_paper, l));
        drawLabel(l, false);
        p.restore();
    }
    if (!printing && m_selected >= 0 && m_selected < count) {
        const CCDLabelFormat &l = m_paper->labelArray().at(m_selected);
        const QPointF t = topLeftOf(*m_paper, l);
        const double w = l.width(), h = l.height();
        p.save();
        p.translate(t);
        drawLabel(l, true);
        p.restore();
        // The label's translation has been undone, so the guides are in sheet coordinates. They
        // end at the label's left and top edges, and the figures give the distance to those edges,
        // even where x and y hold the centre.
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(QPointF(0, t.y() + h / 2), QPointF(t.x(), t.y() + h / 2));
        p.drawLine(QPointF(t.x() + w / 2, 0), QPointF(t.x() + w / 2, t.y()));
        const auto unit = cardUnits(CCEnvironment::measurementUnits());
        // Factor from points to the chosen unit: were it 1/72, an edge at 144 would read 2.00.
        const double f = convertDotToMeasurementUnits(unit);
        const QString name = nameOfMeasurementUnit(unit, true);
        QFont font = CCEnvironment::defaultFont();
        font.setPointSizeF(15);
        p.setFont(font);
        p.drawText(QPointF(t.x() / 2 - 10, t.y() + h / 2), QString::asprintf("%.2f ", t.x() * f) + name);
        p.drawText(QPointF(t.x() + w / 2 + 5, t.y() / 2 + 10), QString::asprintf("%.2f ", t.y() * f) + name);
    }
    p.restore();
}

void CCDCustomPaperView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(m_zoom, m_zoom);
    drawSheet(p, false);
}

namespace {

CCDCustomPaperView::TrayPageSetup &trayPageSetup()
{
    // Created on first use, so setTrayPageSetup() works regardless of the order in which static
    // objects are initialised.
    static CCDCustomPaperView::TrayPageSetup setup;
    return setup;
}

} // namespace

void CCDCustomPaperView::setTrayPageSetup(TrayPageSetup setup)
{
    trayPageSetup() = std::move(setup);
}

void CCDCustomPaperView::printOutlines(QPrinter *printer)
{
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!module)
        return;
    const QSizeF s = sheetSize();
    module->setFullPage(printer, true);
    // ExactMatch keeps the sheet's own measurements instead of snapping to a standard size close
    // to them.
    printer->setPageSize(QPageSize(s, QPageSize::Point, QString(), QPageSize::ExactMatch));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // Runs after the sheet's size and margins are set, so it can replace them, and before painting
    // begins, so the first page has the final layout. It gets a null paper when the view has none.
    if (trayPageSetup())
        trayPageSetup()(printer, m_paper.get());
    QPainter p;
    if (!p.begin(printer))
        return;
    // Turns points into printer dots: at 600 dpi one point is about 8.33 dots.
    const double scale = module->resolution(printer) / 72.0;
    p.scale(scale, scale);
    drawSheet(p, true);
    p.end();
}

void CCDCustomPaperView::print()
{
    // The outlines change page size and margins: they are made on a copy, so later prints
    // keep the shared settings.
    const CCDPrintSupport::Printer copy = CCDPrintSupport::makePrinterOrWarn(QPrinter::HighResolution, window());
    const QPrinter *shared = CCDSharedPrintSettings::printer();
    if (!copy || !shared)
        return;
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    module->setPrinterName(copy.get(), module->printerName(shared));
    module->setOutputFormat(copy.get(), module->outputFormat(shared));
    // QPrinter takes an empty file name as turning file output off, so only a real name is passed
    // on.
    if (!module->outputFileName(shared).isEmpty())
        module->setOutputFileName(copy.get(), module->outputFileName(shared));
    module->setColorMode(copy.get(), module->colorMode(shared));
    module->setCopyCount(copy.get(), module->copyCount(shared));
    module->setDocName(copy.get(), m_paper ? m_paper->idString() : QString());
    if (!CCDSharedPrintSettings::runPrintPanel(copy.get(), this))
        return;
    printOutlines(copy.get());
}

void CCDCustomPaperView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // A click beside all labels gives -1, and the controls are updated for that too before the
    // method returns.
    m_selected = labelIndexContainingPoint(toViewPoint(event->position()));
    m_editor->updateControls();
    if (m_selected < 0)
        return;
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(9))
        setCursor(*c);
    m_dragging = true;
    m_lastPoint = toViewPoint(event->position());
}

void CCDCustomPaperView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPointF q = toViewPoint(event->position());
    // The editor takes dy as growing downwards, hence the minus sign. Dragging 20 pixels down at
    // zoom 2 lowers q.y by 10 and passes dy = 10. Only the step since the last event is sent, so
    // m_lastPoint must advance each time.
    m_editor->moveSelectedLabelDX(q.x() - m_lastPoint.x(), -(q.y() - m_lastPoint.y()));
    m_lastPoint = q;
}

void CCDCustomPaperView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(8))
        setCursor(*c);
}

void CCDCustomPaperView::keyPressEvent(QKeyEvent *event)
{
    // Handled keys return without reaching the base class, which would ignore the event and let it
    // go on to the parent; the arrows therefore move the label by one point and don't scroll the
    // sheet. Space without a selection does go on.
    switch (event->key()) {
    case Qt::Key_Space:
        if (m_selected < 0)
            break;
        m_editor->rotateSelectedLabel();
        return;
    case Qt::Key_Left:
        m_editor->moveSelectedLabelDX(-1, 0);
        return;
    case Qt::Key_Right:
        m_editor->moveSelectedLabelDX(1, 0);
        return;
    case Qt::Key_Up:
        m_editor->moveSelectedLabelDX(0, -1);
        return;
    case Qt::Key_Down:
        m_editor->moveSelectedLabelDX(0, 1);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        m_editor->removeSelectedLabel();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool CCDCustomPaperView::acceptsDrag(const QDropEvent *event) const
{
    // Only shapes from Lumora's own palette.
    return FTLabelDrag::isOurs(event->mimeData()) && event->mimeData()->hasFormat(FTLabelDrag::kLabelType);
}

void CCDCustomPaperView::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends move events only after the enter event was accepted, so both apply the same test.
    dragMoveEvent(event);
}

void CCDCustomPaperView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrag(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CCDCustomPaperView::dragLeaveEvent(QDragLeaveEvent *)
{
    update();
}

void CCDCustomPaperView::dropEvent(QDropEvent *event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    bool ok = false;
    // The type travels as decimal text: "26" with surrounding blanks gives 26, while empty or
    // non-numeric data clears ok and the drop is refused.
    const int type = QString::fromUtf8(event->mimeData()->data(FTLabelDrag::kLabelType)).trimmed().toInt(&ok);
    if (!ok) {
        event->ignore();
        return;
    }
    const QString name = QString::fromUtf8(event->mimeData()->data(FTLabelDrag::kLabelName));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drop point is handed over with y growing upwards, unlike the stored label positions.
    m_editor->addLabelWithType(type, name, toViewPoint(event->position()));
}
