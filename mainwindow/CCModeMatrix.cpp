/*
 * Paints a row of segmented tool buttons and turns their clicks into signals. A cell derives one
 * index from its tag, reported state and pressed state; paintEvent reads the shades back out of
 * it, takes the outline from segmentPath and the picture from drawGlyph. The matrix puts its cells
 * into one QButtonGroup, whose exclusivity separates a radio row from a row of push buttons.
 * Single clicks come through that group, double clicks through an event filter on each cell, and
 * m_afterDoubleClick ties the two paths together.
 */
#include "mainwindow/CCModeMatrix.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

CCModeCell::CCModeCell(int tag, const QString &glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_tag(tag)
    , m_glyph(glyph)
{
    // The same 33 by 32 as sizeHint() and as the step by which addCell widens the matrix, so the
    // three have to change together.
    setFixedSize(33, 32);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(glyph);
}

void CCModeCell::setBindToolMode(bool bind)
{
    if (m_bindToolMode == bind)
        return;
    m_bindToolMode = bind;
    update();
}

void CCModeCell::setStateAlwaysOff(bool off)
{
    m_stateAlwaysOff = off;
    // selectCell passes over a cell that is not checkable, so one that always reports off cannot
    // be switched on from there.
    setCheckable(!off);
    update();
}

int CCModeCell::backgroundIndex() const
{
    // A pressed middle cell that is on gives 1 * 4 + 2 + 1 = 7, "mid_s2b_mouse".
    return m_tag * 4 + (state() ? 2 : 0) + (isDown() ? 1 : 0);
}

QString CCModeCell::backgroundName(int index)
{
    static const char *const names[] = {"left_normal", "left_mouse", "left_s2b", "left_s2b_mouse",
                                        "mid_normal",  "mid_mouse",  "mid_s2b",  "mid_s2b_mouse",
                                        "right_normal", "right_mouse", "right_s2b", "right_s2b_mouse"};
    // Tag 3 would start at index 12 and get an empty name, on which paintEvent leaves the
    // background out.
    return index >= 0 && index < 12 ? QString::fromLatin1(names[index]) : QString();
}

namespace {

// The segment outline: rounded on the outer side of the first and last segment.
QPainterPath segmentPath(const QRectF &r, int tag)
{
    const double radius = 5;
    QPainterPath path;
    if (tag == 1) {
        path.addRect(r);
        return path;
    }
    // The outer end rounded, the end that meets the next segment square: drawn as such rather
    // than as a rounded rectangle united with a square (a path operation at every paint).
    const double d = 2 * radius;
    if (tag == 0) {
        path.moveTo(r.right(), r.top());
        path.lineTo(r.left() + radius, r.top());
        // Qt counts arc angles in degrees anticlockwise from three o'clock: this corner runs from
        // 90 to 180, the lower one from 180 to 270, each ending where the next straight line
        // starts.
        path.arcTo(QRectF(r.left(), r.top(), d, d), 90, 90);
        path.lineTo(r.left(), r.bottom() - radius);
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 180, 90);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - radius, r.top());
        // Negative sweeps run clockwise, since this outline is traced from left to right along the
        // top.
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
        path.lineTo(r.left(), r.bottom());
    }
    path.closeSubpath();
    return path;
}

// Each picture is laid out as offsets from the centre of the box. A name that matches no branch
// draws no picture, though the bind mark still appears.
void drawGlyph(QPainter &p, const QString &glyph, const QRectF &box, bool bind)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    QPen pen(QColor(40, 40, 40), 1.4);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (glyph == QLatin1String("arrow")) {
        QPainterPath arrow;
        arrow.moveTo(c + QPointF(-4, -8));
        arrow.lineTo(c + QPointF(-4, 6));
        arrow.lineTo(c + QPointF(-0.5, 2.5));
        arrow.lineTo(c + QPointF(2.5, 8));
        arrow.lineTo(c + QPointF(4.5, 7));
        arrow.lineTo(c + QPointF(1.5, 1.5));
        arrow.lineTo(c + QPointF(6, 1.5));
        arrow.closeSubpath();
        p.setBrush(QColor(40, 40, 40));
        p.drawPath(arrow);
    } else if (glyph == QLatin1String("box")) {
        p.drawRect(QRectF(c.x() - 7, c.y() - 5, 14, 10));
    } else if (glyph == QLatin1String("circle")) {
        p.drawEllipse(c, 7, 7);
    } else if (glyph == QLatin1String("line")) {
        p.drawLine(c + QPointF(-7, 6), c + QPointF(7, -6));
    } else if (glyph == QLatin1String("textbox") || glyph == QLatin1String("vtextbox")) {
        // A frame with lines of text, across or down.
        p.drawRect(QRectF(c.x() - 7, c.y() - 6, 14, 12));
        // Three lines, at -3.5, 0 and 3.5 from the centre.
        for (int i = -1; i <= 1; ++i) {
            if (glyph == QLatin1String("textbox"))
                p.drawLine(c + QPointF(-4, 3.5 * i), c + QPointF(4, 3.5 * i));
            else
                p.drawLine(c + QPointF(3.5 * i, -3.5), c + QPointF(3.5 * i, 3.5));
        }
    } else if (glyph == QLatin1String("circletext")) {
        // drawArc takes sixteenths of a degree: the arch starts at 20 degrees and spans 140, over
        // the letter.
        p.drawArc(QRectF(c.x() - 7, c.y() - 7, 14, 14), 20 * 16, 140 * 16);
        p.drawText(QRectF(c.x() - 5, c.y() - 3, 10, 10), Qt::AlignCenter, QStringLiteral("T"));
    } else if (glyph == QLatin1String("zoom_in") || glyph == QLatin1String("zoom_out")) {
        p.drawEllipse(c + QPointF(-1.5, -1.5), 5.5, 5.5);
        p.drawLine(c + QPointF(2.5, 2.5), c + QPointF(7, 7));
        p.drawLine(c + QPointF(-4.5, -1.5), c + QPointF(1.5, -1.5));
        if (glyph == QLatin1String("zoom_in"))
            p.drawLine(c + QPointF(-1.5, -4.5), c + QPointF(-1.5, 1.5));
    } else if (glyph == QLatin1String("import_icon")) {
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, 4));
        p.drawLine(c + QPointF(-4, 0), c + QPointF(0, 4));
        p.drawLine(c + QPointF(4, 0), c + QPointF(0, 4));
        p.drawLine(c + QPointF(-7, 7), c + QPointF(7, 7));
    } else if (glyph == QLatin1String("gallery_icon")) {
        p.drawRect(QRectF(c.x() - 7, c.y() - 6, 14, 12));
        p.drawLine(c + QPointF(-7, 5), c + QPointF(-2, -1));
        p.drawLine(c + QPointF(-2, -1), c + QPointF(2, 3));
        p.drawLine(c + QPointF(2, 3), c + QPointF(7, -3));
    } else if (glyph == QLatin1String("clipart_icon")) {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, the first straight up because y grows downwards. Even
            // ones lie at 7.5 and odd ones at 3.2, which makes five points.
            const double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2) ? 3.2 : 7.5;
            const QPointF v = c + QPointF(r * std::cos(a), r * std::sin(a));
            i ? star.lineTo(v) : star.moveTo(v);
        }
        star.closeSubpath();
        p.drawPath(star);
    }
    if (bind) {
        // The lock mark of a tool bound to repeated use.
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QPointF(box.right() - 6, box.bottom() - 6), 2, 2);
    }
    p.restore();
}

} // namespace

void CCModeCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int index = backgroundIndex();
    // The half pixels centre the one pixel outline on whole pixels. A 33 by 32 cell gets a
    // background from 0.5 to 32.5 across and 3.5 to 28.5 down.
    const QRectF r = QRectF(rect()).adjusted(0.5, 3.5, -0.5, -3.5);
    if (!backgroundName(index).isEmpty()) {
        const bool on = index % 4 >= 2, down = index % 2 == 1;
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        // The gradient falls by 28 from top to bottom: 248 to 220 at rest, 160 to 132 when on and
        // pressed.
        const int base = on ? 190 : 248;
        const int shade = down ? 30 : 0;
        fill.setColorAt(0, QColor(base - shade, base - shade, base - shade));
        fill.setColorAt(1, QColor(base - 28 - shade, base - 28 - shade, base - 28 - shade));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.setBrush(fill);
        p.drawPath(segmentPath(r, m_tag));
    }
    // Set after the background is painted, so a disabled cell fades its picture only.
    if (!isEnabled())
        p.setOpacity(0.4);
    drawGlyph(p, m_glyph, QRectF(rect()), m_bindToolMode);
}

CCModeMatrix::CCModeMatrix(bool radio, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(radio);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The group reports clicks by the user, not setChecked(), so selectCell and deselectAllCells
    // do not raise cellClicked.
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        // The release that ends a double click is not a click of its own.
        if (m_afterDoubleClick) {
            m_afterDoubleClick = false;
            return;
        }
        Q_EMIT cellClicked(static_cast<CCModeCell *>(button));
    });
}

CCModeCell *CCModeMatrix::addCell(int tag, const QString &glyph, const QString &toolTip, const QVariant &represented)
{
    auto *cell = new CCModeCell(tag, glyph, this);
    cell->setToolTip(toolTip);
    cell->setRepresentedObject(represented);
    cell->setCheckable(m_group->exclusive());
    cell->installEventFilter(this);
    // The id is the cell's column, because the size is read before the cell is appended;
    // cellAt(id) finds the same cell.
    m_group->addButton(cell, int(m_cells.size()));
    layout()->addWidget(cell);
    m_cells.append(cell);
    setFixedSize(33 * int(m_cells.size()), 32);
    return cell;
}

CCModeCell *CCModeMatrix::selectedCell() const
{
    // Hidden cells are passed over while the matrix shows. When the matrix itself is hidden no
    // cell counts as visible, so then they are all asked.
    for (CCModeCell *cell : m_cells)
        if (cell->isVisible() || !isVisible())
            if (cell->state())
                return cell;
    return nullptr;
}

void CCModeMatrix::selectCell(CCModeCell *cell)
{
    if (cell && cell->isCheckable())
        cell->setChecked(true);
}

void CCModeMatrix::deselectAllCells()
{
    const bool exclusive = m_group->exclusive();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and put back after it.
    m_group->setExclusive(false);
    for (CCModeCell *cell : m_cells)
        cell->setChecked(false);
    m_group->setExclusive(exclusive);
}

bool CCModeMatrix::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto *cell = qobject_cast<CCModeCell *>(watched)) {
            // A double click arrives as press, release, double click, release. The flag set here
            // makes the group's handler swallow the click of that last release.
            m_afterDoubleClick = true;
            Q_EMIT cellDoubleClicked(cell);
        }
    // Clears a flag left over when the double click ended without a click, for example with the
    // release outside the cell; the next real click would be lost otherwise.
    if (event->type() == QEvent::MouseButtonPress)
        m_afterDoubleClick = false;
    return QWidget::eventFilter(watched, event);
}
