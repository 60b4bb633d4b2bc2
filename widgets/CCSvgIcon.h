#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

// An icon drawn from an SVG file (usually a resource). The file is read the first time the icon
// is drawn or measured, once, and each size and mode drawn is kept: Qt's own SVG icons read the
// file when they are made and again for each size and look they draw, and load Qt's SVG icon
// plug-in. A file that cannot be read draws nothing.
QIcon CCSvgIcon(const QString &fileName);

// The same icon, its picture at `drawnAt` (the size it is first drawn at, in the primary
// screen's pixels) drawn ahead on a thread the icons share: a window being built finds the
// pictures of its tool bars drawn when it first paints. The file is then read there too. A
// picture asked for at another size, or a file that cannot be read, is drawn as by the icon above.
QIcon CCSvgIcon(const QString &fileName, const QSize &drawnAt);

// The same, drawn ahead at each of several sizes (a window icon, which the window system takes
// at several).
QIcon CCSvgIcon(const QString &fileName, const QList<QSize> &drawnAt);

// Waits for the pictures still being drawn ahead (called before the application goes).
void CCFinishSvgIconsAhead();
