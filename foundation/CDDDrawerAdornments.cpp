// Marks of the editing interface: handles, ports of linked boxes, frames, the guideline
// tooltip and the loading band. Their sizes are device pixels (lengths divided by the scale).

#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <cmath>

// Draws editing marks through the drawer's painter, doing nothing when there is none. Lengths
// divided by the scale keep their device size at any zoom, though dots, frames and the loading
// band take their box from the caller in drawing units. The painting methods save the painter's
// state, add any rotation to the current transform, and restore it afterwards. Dots share one
// routine that paints a shadow under a face, and the loading band uses a caption image built once
// and kept.
QColor CDDDrawer::knobColor()
{
    // The palette belongs to a GUI application; with none, or only a core application, the cast
    // gives null and a fixed grey is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Button);
    return QColor(239, 239, 239);
}

QColor CDDDrawer::controlDarkShadowColor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Shadow);
    return QColor(0, 0, 0);
}

void CDDDrawer::DrawColorDot(double x, double y, double w, double h, const CDDColor &color) const
{
    if (!m_painter)
        return;
    // One device pixel in drawing units: at scale 2 it is 0.5, so the 0.8 px pen is 0.4 units
    // wide.
    const double px = 1 / scale;
    m_painter->save();
    QPen pen(controlDarkShadowColor(), 0.8 * px);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(pen);
    m_painter->setBrush(controlDarkShadowColor());
    // The shadow goes first, one pixel along both axes, so that the face covers all but its far
    // edges.
    m_painter->drawRect(QRectF(x + px, y + px, w, h));
    pen.setColor(knobColor());
    m_painter->setPen(pen);
    // A nil colour leaves the face unfilled, so the dark shadow shows inside the border.
    m_painter->setBrush(color.isNil() ? QBrush(Qt::NoBrush) : QBrush(color.color()));
    m_painter->drawRect(QRectF(x, y, w, h));
    m_painter->restore();
}

void CDDDrawer::DrawDot(double x, double y, double w, double h) const
{
    DrawColorDot(x, y, w, h, CDDColor(0.75f, 0.75f, 0.83203125f, 1.f));
}

void CDDDrawer::DrawCropDot(double x, double y, double w, double h) const
{
    DrawColorDot(x, y, w, h, CDDColor(1.f, 0.f, 0.f, 1.f));
}

void CDDDrawer::DrawSpecialDot(double x, double y, double cx, double cy, double angle, int state) const
{
    if (!m_painter)
        return;
    const double s = scale, px = 1 / s;
    m_painter->save();
    // The last transform call acts on a point first: it moves the pivot to the origin, rotates by
    // radians, and moves it back.
    if (angle != 0) {
        QTransform t;
        t.translate(cx, cy);
        t.rotateRadians(angle);
        t.translate(-cx, -cy);
        m_painter->setTransform(t, true);
    }
    // Puts the corner on a whole device pixel. At scale 2 and x = 10, 20 - 3.5 = 16.5 floors to
    // 16, so X is 8 and the square spans pixels 16 to 24.
    const double X = std::floor(s * x - 3.5) / s, Y = std::floor(s * y - 3.5) / s, S = 8 * px;
    const QRectF square(X, Y, S, S);
    m_painter->fillRect(square, Qt::white);
    const double mx = X + S / 2, my = Y + S / 2;
    const QColor red(255, 0, 0);
    // This pen also draws the closing frame, so states 1 and 3 get a red border. Flat caps make
    // the strokes end exactly at their insets.
    QPen pen(state == 1 || state == 3 ? red : knobColor(), 0.8 * px);
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
    switch (state) {
    case 1:
        m_painter->drawLine(QPointF(X + 1.5 * px, my), QPointF(X + S - 1.5 * px, my));
        m_painter->drawLine(QPointF(mx, Y + 1.5 * px), QPointF(mx, Y + S - 1.5 * px));
        break;
    case 2:
        m_painter->drawLine(QPointF(mx - px, Y + 1.5 * px), QPointF(mx - px, Y + S - 1.5 * px));
        m_painter->drawLine(QPointF(mx, Y + 2.5 * px), QPointF(mx, Y + S - 2.5 * px));
        m_painter->drawLine(QPointF(mx - px, my), QPointF(mx + 1.5 * px, my));
        break;
    case 3: {
        QPainterPath tri;
        tri.moveTo(X + px, Y + 2 * px);
        tri.lineTo(X + 7 * px, Y + 2 * px);
        tri.lineTo(X + 4 * px, Y + 7 * px);
        tri.closeSubpath();
        m_painter->fillPath(tri, red);
        break;
    }
    default:
        break;
    }
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(square);
    m_painter->restore();
}

namespace {

// Adds a rotation in radians to the painter's current transform; callers must save before and
// restore after, or the rotation leaks into later drawing.
void rotateAboutBoxCentre(QPainter *p, double x, double y, double w, double h, double angle)
{
    if (angle == 0)
        return;
    QTransform t;
    t.translate(x + w / 2, y + h / 2);
    t.rotateRadians(angle);
    t.translate(-(x + w / 2), -(y + h / 2));
    p->setTransform(t, true);
}

} // namespace

void CDDDrawer::DrawSelectTextRect(double x, double y, double w, double h, double angle) const
{
    if (!m_painter)
        return;
    m_painter->save();
    rotateAboutBoxCentre(m_painter, x, y, w, h, angle);
    m_painter->setPen(QPen(QColor::fromRgbF(0.5372549, 0.6901961, 0.8823529, 0.8), 1.5 / scale));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(x, y, w, h));
    m_painter->restore();
}

void CDDDrawer::DrawSelectionBox(double x, double y, double w, double h, double angle) const
{
    if (!m_painter)
        return;
    m_painter->save();
    rotateAboutBoxCentre(m_painter, x, y, w, h, angle);
    m_painter->setPen(QPen(knobColor(), 0.8 / scale));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(x, y, w, h));
    m_painter->restore();
}

void CDDDrawer::DrawSelectionDropBox(double x, double y, double w, double h, double angle) const
{
    if (!m_painter)
        return;
    m_painter->save();
    rotateAboutBoxCentre(m_painter, x, y, w, h, angle);
    // The rotation is already set, so its centre comes from the caller's box and not from the
    // values SnapRect leaves behind.
    SnapRect(&x, &y, &w, &h);
    // A focus ring: the highlight colour, a soft outer ring and a crisp inner line.
    QColor ring = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::palette().color(QPalette::Highlight) : QColor(48, 140, 198);
    QColor soft = ring;
    soft.setAlphaF(0.45);
    const double px = 1 / scale;
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setPen(QPen(soft, 3 * px));
    // Moving the rectangle out by half the 3 px pen makes the soft ring cover the band from the
    // box edge to 3 px outside it.
    m_painter->drawRect(QRectF(x - 1.5 * px, y - 1.5 * px, w + 3 * px, h + 3 * px));
    m_painter->setPen(QPen(ring, px));
    m_painter->drawRect(QRectF(x, y, w, h));
    m_painter->restore();
}

void CDDDrawer::DrawHintBox(double x, double y, const QString &text) const
{
    if (!m_painter)
        return;
    const double s = scale, px = 1 / s;
    QFont font = QGuiApplication::font();
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width this large keeps the text from wrapping; the box is sized from the natural width
    // instead.
    if (line.isValid())
        line.setLineWidth(1000000);
    layout.endLayout();
    const double tw = text.isEmpty() ? 0 : line.naturalTextWidth();
    const double th = text.isEmpty() ? 0 : line.height();
    // Padding is 10 by 6 pixels in total. Text of 80 by 16 pixels at scale 2 gives 45 by 11 units,
    // and empty text leaves just the padding.
    const QRectF box(x, y, tw / s + 10 * px, th / s + 6 * px);
    m_painter->save();
    m_painter->setPen(QPen(Qt::black, px));
    m_painter->setBrush(QColor::fromRgbF(1, 1, 0.88, 1));
    m_painter->drawRect(box);
    if (!text.isEmpty()) {
        // The text as outlines at screen size, whatever the zoom.
        QPainterPath glyphs;
        QFont small = font;
        // A font sized in pixels reports a point size of -1, which cannot be set, so 12 stands in.
        small.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() : 12);
        glyphs.addText(QPointF(0, line.ascent()), small, text);
        QTransform t;
        t.translate(x + 0.5 * px + 5 * px, y + 0.5 * px + 3 * px);
        // Scaling acts on the glyphs before the move, which clears the inner half of the border
        // plus 5 px of side and 3 px of top padding.
        t.scale(px, px);
        m_painter->fillPath(t.map(glyphs), Qt::black);
    }
    m_painter->restore();
}

QImage CDDDrawer::loadingImage()
{
    static QMutex mutex;
    static QImage image;
    static bool made = false;
    QMutexLocker lock(&mutex);
    if (made)
        return image;
    // Set before the work, so an empty caption is not tried again. The lock covers both the check
    // and the building, so concurrent callers share one image.
    made = true;
    const QString text = FTLocalizedString("Loading", "cc") + QChar(0x2026);
    QFont font = QGuiApplication::font();
    font.setPointSizeF(15);
    const QFontMetricsF fm(font);
    const QSize size(int(std::ceil(fm.horizontalAdvance(text))), int(std::ceil(fm.height())));
    if (size.isEmpty())
        return image;
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    p.drawText(QPointF(0, fm.ascent()), text);
    return image;
}

void CDDDrawer::DrawLoadingText(double x, double y, double w, double h) const
{
    if (!m_painter)
        return;
    const double px = 1 / scale;
    m_painter->save();
    m_painter->fillRect(QRectF(x, y + h - 20 * px, w, 20 * px), QColor::fromRgbF(1, 1, 1, 0.5));
    const QImage img = loadingImage();
    // The caption is dropped unless the box is wider than it: an 80-pixel image at scale 2 needs w
    // above 40.
    if (!img.isNull() && w > img.width() * px) {
        const double iw = img.width() * px;
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->drawImage(QRectF(x + w / 2 - iw / 2, y + h - 20 * px, iw, 20 * px), img);
    }
    m_painter->restore();
}
