#pragma once

#include <QImage>
#include <QString>

#include <functional>

// The reader of clip-art files with a grey mask (extension "hpi"). The picture browsers
// install it; until they do, no such file can be read.
using FTClipArtReader = std::function<QImage(const QString &path)>;

void FTSetClipArtReader(FTClipArtReader reader);

// The picture of the clip-art file at `path` with its mask applied as transparency; a null
// image when the file cannot be read or no reader is installed.
QImage loadHemeraImage(const QString &path);
