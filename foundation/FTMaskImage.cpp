/*
 * Builds a new black picture whose alpha carries the source's samples, then replaces the caller's
 * picture with it; on a false return the caller's picture is untouched.
 */
#include "foundation/FTMaskImage.h"

#include <QImage>

bool convertMaskImage(QImage &image)
{
    if (image.isNull() || image.hasAlphaChannel())
        return false;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
        break;
    case QImage::Format_Indexed8:
        if (!image.isGrayscale())
            return false;
        break;
    default:
        return false;
    }

    const bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Indexed8;
    // Bringing the accepted formats to two layouts lets the loops read one byte or one QRgb a
    // pixel, whatever the source's channel order.
    const QImage source = grey ? image.convertToFormat(QImage::Format_Grayscale8) : image.convertToFormat(QImage::Format_RGB32);
    QImage mask(source.size(), QImage::Format_ARGB32);
    // A new QImage starts with default scale and resolution, so the source's are copied or the
    // mask would lose them.
    mask.setDevicePixelRatio(image.devicePixelRatio());
    mask.setDotsPerMeterX(image.dotsPerMeterX());
    mask.setDotsPerMeterY(image.dotsPerMeterY());
    for (int y = 0; y < source.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(mask.scanLine(y));
        if (grey) {
            const uchar *in = source.constScanLine(y);
            for (int x = 0; x < source.width(); ++x)
                out[x] = qRgba(0, 0, 0, in[x]);
        } else {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x)
                out[x] = qRgba(0, 0, 0, qRed(in[x]));
        }
    }
    image = mask;
    return true;
}
