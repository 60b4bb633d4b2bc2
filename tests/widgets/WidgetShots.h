#pragma once

#include "tests/common/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

// Renders a widget (and its children) into an image at a device pixel ratio, on a plain
// window-coloured background, for a person to look at.
inline QImage renderWidget(QWidget *widget, qreal dpr)
{
    QImage image(widget->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(236, 237, 239));
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Saves the widget at 1x and 2x as <name>@1x.png and <name>@2x.png.
inline void saveWidgetShots(QWidget *widget, const QString &name)
{
    for (int dpr : {1, 2})
        lumora::test::saveArtifact(renderWidget(widget, dpr), QStringLiteral("%1@%2x.png").arg(name).arg(dpr));
}
