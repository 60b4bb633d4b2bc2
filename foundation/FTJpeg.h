#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// JPEG pictures decoded by libjpeg directly (opened the first time one is read) into the pixels
// Qt's JPEG plugin gives, turned as their Exif orientation says, without the image plugins:
// looking them up and loading the plugin costs a thumbnail more than decoding its picture.
namespace FTJpeg {

struct Decoded
{
    QImage image;     // turned as the file's orientation says, its resolution set from the file
    QSize filePixels; // the picture's own size in pixels, before any reduction or turning
    QSize decoded;    // the size decoded, before turning
};

// Decodes `data`, reduced by the largest of libjpeg's own reductions (a half, a quarter, an
// eighth; sides rounded up) that keeps its longer side at `sideLimit` pixels at least (0: the
// whole picture). Returns a null image where this decoder does not take the picture: libjpeg
// missing, CMYK pictures, more than `maxPixels` pixels, data libjpeg cannot decode. The caller
// then reads it as any other picture, through the image plugins, which give the reason of a
// failure.
// The largest of libjpeg's reductions (1, 2, 4 or 8) that keeps a picture's longer side of
// `longerSide` pixels at `sideLimit` at least; 1 without a limit.
int reduction(int longerSide, int sideLimit);

// `makeRaster` makes the empty raster decoded into (QImage's constructor without one).
Decoded decode(const QByteArray &data, int sideLimit, qint64 maxPixels,
               QImage (*makeRaster)(const QSize &, QImage::Format) = nullptr);

} // namespace FTJpeg
