#include "shell/CCApplicationStyle.h"

#include "widgets/CCIconLooks.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Two chevrons pointing along the bar: right (or left, right to left) for a horizontal bar,
// down for a vertical one. Drawn at the size asked for, when first shown: every tool bar asks
// for its extension button's icon when it is made, and most never show that button.
class ChevronIconEngine final : public QIconEngine
{
public:
    ChevronIconEngine(bool horizontal, bool rightToLeft, const QColor &colour)
        : m_horizontal(horizontal)
        , m_rightToLeft(rightToLeft)
        , m_colour(colour)
    {
    }

    QIconEngine *clone() const override { return new ChevronIconEngine(*this); }

    QString key() const override { return QStringLiteral("CCChevrons"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty())
            return QPixmap();
        QPixmap drawn(actual);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            draw(painter, actual.width());
        }
        return CCStyledIconLook(mode, drawn);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        CCPaintIconPixmap(this, painter, rect, mode, state);
    }

private:
    ChevronIconEngine(const ChevronIconEngine &other) = default;

    void draw(QPainter &painter, int side) const
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 16.0, side / 16.0);
        if (!m_horizontal) {
            painter.translate(16, 0);
            painter.rotate(90);
        } else if (m_rightToLeft) {
            painter.translate(16, 0);
            painter.scale(-1, 1);
        }
        QPainterPath path;
        for (const double x : {4.0, 8.5}) {
            path.moveTo(x, 4.5);
            path.lineTo(x + 3.5, 8);
            path.lineTo(x, 11.5);
        }
        painter.setPen(QPen(m_colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }

    bool m_horizontal;
    bool m_rightToLeft;
    QColor m_colour;
};

// The longest stretch of a strip, in pixels: a line along it is fewer spans than Qt hands out.
constexpr int kStripPixels = 90;

// The painter's pixels a point, where it draws on the raster engine moved by whole pixels,
// neither scaled nor turned, onto a device of a whole number of pixels a point; else 0.
int wholePixelRatio(const QPainter *painter)
{
    const QPaintEngine *engine = painter ? painter->paintEngine() : nullptr;
    const QPaintDevice *device = painter ? painter->device() : nullptr;
    if (!engine || !device || engine->type() != QPaintEngine::Raster)
        return 0;
    const QTransform transform = painter->transform();
    const qreal ratio = device->devicePixelRatioF();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()) || ratio < 1 || ratio != std::floor(ratio))
        return 0;
    return int(ratio);
}

// Draws `draw` in strips across the longer side of `rect`, each under a clip of its own; the
// first and last strips reach out to anything drawn beyond the rectangle. Only for a painter
// whose strips' edges fall on whole pixels (wholePixelRatio()).
template<class Draw>
void drawInStrips(QPainter *painter, const QRect &rect, const Draw &draw)
{
    const int ratio = wholePixelRatio(painter);
    const bool alongX = rect.width() >= rect.height();
    const int length = alongX ? rect.width() : rect.height();
    if (!ratio || length * ratio <= kStripPixels) {
        draw();
        return;
    }
    constexpr int kFar = 1 << 20;
    const int step = std::max(1, kStripPixels / ratio);
    const int start = alongX ? rect.left() : rect.top();
    for (int at = 0; at < length; at += step) {
        const int from = at == 0 ? -kFar : start + at;
        const int to = at + step >= length ? kFar : start + at + step;
        const QRect strip = alongX ? QRect(from, -kFar, to - from, 2 * kFar) : QRect(-kFar, from, 2 * kFar, to - from);
        painter->save();
        painter->setClipRect(strip, Qt::IntersectClip);
        draw();
        painter->restore();
    }
}

// The most rows of a band: the outlines of a bar's parts in a band are fewer spans than Qt hands
// out, at one and at two pixels a point.
constexpr int kBandPixels = 32;

// Draws `draw`, a drawing of `rect` that sets a clip of its own (which strips under clips of their
// own cannot bound), onto pictures of at most kBandPixels rows, each put onto the painter in turn:
// a picture's edges are its clip. Rows only: cut into columns, the outline of a translucent shape
// loses or doubles a corner pixel where its edge along the rows is clipped. Only for a painter
// drawing over what is there, whose bands fall on whole pixels (wholePixelRatio()).
template<class Draw>
void drawInBands(QPainter *painter, const QRect &rect, const Draw &draw)
{
    const int ratio = wholePixelRatio(painter);
    if (!ratio || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1
        || rect.width() <= 0 || rect.height() * ratio <= kBandPixels) {
        draw(painter);
        return;
    }
    // The base style draws a little beyond the rectangle: the bands reach out by a margin on both
    // sides, and the first and last of them beyond its ends.
    constexpr int kMargin = 4;
    const int rows = std::max(1, kBandPixels / ratio);
    const int left = rect.left() - kMargin;
    const int width = rect.width() + 2 * kMargin;
    QImage band((QSizeF(width, rows + kMargin) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    for (int at = 0; at < rect.height(); at += rows) {
        const int from = at == 0 ? -kMargin : at;
        const int to = at + rows >= rect.height() ? rect.height() + kMargin : at + rows;
        const QRect part(left, rect.top() + from, width, to - from);
        band.fill(Qt::transparent);
        {
            QPainter bandPainter(&band);
            bandPainter.setRenderHints(painter->renderHints());
            bandPainter.translate(-part.topLeft());
            draw(&bandPainter);
        }
        painter->drawImage(part, band, QRect(QPoint(0, 0), (QSizeF(part.size()) * ratio).toSize()));
    }
}

} // namespace

void CCApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar || bar->orientation != Qt::Vertical)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    drawInBands(painter, option->rect,
                [&](QPainter *onto) { QProxyStyle::drawComplexControl(control, option, onto, widget); });
}

void CCApplicationStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element != CE_ToolBar || !option)
        return QProxyStyle::drawControl(element, option, painter, widget);
    drawInStrips(painter, option->rect, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}

QIcon CCApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                       const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const bool rightToLeft = widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
        const QColor colour = (widget ? widget->palette() : QGuiApplication::palette()).color(QPalette::ButtonText);
        return QIcon(new ChevronIconEngine(standardIcon == SP_ToolBarHorizontalExtensionButton, rightToLeft, colour));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
