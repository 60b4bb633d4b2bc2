#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A thumbnail as PNG bytes, through libpng, fast rather than small. Qt's image writer would
// load and ask every image-format plugin before choosing its own PNG writer, which costs a
// thumbnail more time than drawing it.
bool CCDEncodePng(const QImage &image, QByteArray *png, QString *error);
