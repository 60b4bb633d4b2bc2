#pragma once

#include <QIcon>
#include <QString>

// An icon drawn from an SVG file (usually a resource). The file is read the first time the icon
// is drawn or measured, once, and each size and mode drawn is kept: Qt's own SVG icons read the
// file when they are made and again for each size and look they draw, and load Qt's SVG icon
// plug-in. A file that cannot be read draws nothing.
QIcon CCSvgIcon(const QString &fileName);
