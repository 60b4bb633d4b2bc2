#include "shell/CCApplicationStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace {

// Two chevrons pointing along the bar: right (or left, right to left) for a horizontal bar,
// down for a vertical one.
QIcon chevrons(bool horizontal, bool rightToLeft, const QColor &colour)
{
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 16.0, side / 16.0);
        if (!horizontal) {
            painter.translate(16, 0);
            painter.rotate(90);
        } else if (rightToLeft) {
            painter.translate(16, 0);
            painter.scale(-1, 1);
        }
        QPainterPath path;
        for (const double x : {4.0, 8.5}) {
            path.moveTo(x, 4.5);
            path.lineTo(x + 3.5, 8);
            path.lineTo(x, 11.5);
        }
        painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon CCApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                       const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const bool rightToLeft = widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
        const QColor colour = (widget ? widget->palette() : QGuiApplication::palette()).color(QPalette::ButtonText);
        return chevrons(standardIcon == SP_ToolBarHorizontalExtensionButton, rightToLeft, colour);
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
