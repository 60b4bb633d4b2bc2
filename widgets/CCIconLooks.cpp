/*
 * Derives the non-normal looks of an icon from its normal pixmap through the application style,
 * and paints an engine's pixmap at the resolution of the target device.
 */
#include "widgets/CCIconLooks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

QPixmap CCStyledIconLook(QIcon::Mode mode, const QPixmap &normal)
{
    // QApplication::style() needs a widget application, so a plain QGuiApplication gets the normal
    // look back.
    if (mode == QIcon::Normal || normal.isNull() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return normal;
    QStyleOption option(0);
    option.palette = QGuiApplication::palette();
    const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, normal, &option);
    return styled.isNull() ? normal : styled;
}

void CCPaintIconPixmap(QIconEngine *engine, QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : qreal(1);
    // At a ratio of 2, a 16 by 16 rect asks the engine for 32 by 32 pixels, which keeps the icon
    // sharp.
    QPixmap drawn = engine->pixmap(rect.size() * ratio, mode, state);
    if (drawn.isNull())
        return;
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}
