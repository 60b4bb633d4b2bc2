#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The pictures of the image-drawn controls, by name ("search_white_left", "HUDButtonFillN",
// "tab_foreground", ...). They are vector pictures embedded in the application, so they stay
// crisp at every device pixel ratio; sizes are in points.

// The picture's size in points; an empty size when there is no picture of that name.
QSizeF CCWidgetImageSize(const QString &name);

// Whether a picture of that name exists.
bool CCWidgetImageExists(const QString &name);

// Draws the whole picture into `target` (stretched to it).
void CCDrawWidgetImage(QPainter &painter, const QString &name, const QRectF &target);

// Draws the part `source` of the picture (in the picture's points) into `target`.
void CCDrawWidgetImage(QPainter &painter, const QString &name, const QRectF &target, const QRectF &source);

// The picture as a bitmap at a device pixel ratio (its devicePixelRatio set accordingly).
QImage CCWidgetImage(const QString &name, qreal devicePixelRatio = 2.0);

class QIcon;
// The picture of a text alignment cell, drawn as lines of text: flush left (0), centred (1),
// flush right (2) or justified (3).
QIcon CCTextAlignmentIcon(int which);
