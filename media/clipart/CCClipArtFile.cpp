/*
 * Reads and builds picture files that carry a separate mask. fromData() checks the header, cuts
 * out the two parts, decodes each under size limits and joins them; a bad picture ends the read, a
 * bad mask only loses the transparency. make() lays out the header that fromData() expects.
 */
#include "media/clipart/CCClipArtFile.h"

#include "foundation/FTClipArtReader.h"
#include "foundation/FTMaskImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

namespace CCClipArtFile {

namespace {

// Has no terminating zero, so the length 8 must be given wherever it is used.
const char kSignature[8] = {'\x89', 'H', 'P', 'I', '\r', '\n', '\x1a', '\n'};

quint32 word(const QByteArray &data, int offset)
{
    // Does no bounds check: the caller needs four bytes at the offset. The 28 header bytes cover
    // the last read, at 24.
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// The part at (offset, length) when it lies wholly inside the data: 64-bit arithmetic, so an
// offset plus a length that wrap 32 bits are outside. An empty or outside part is null.
QByteArray part(const QByteArray &data, int headerOffset)
{
    const quint64 offset = word(data, headerOffset);
    const quint64 length = word(data, headerOffset + 4);
    const quint64 size = quint64(data.size());
    // Testing the offset first keeps the unsigned subtraction from wrapping. With size 100, offset
    // 90 and length 20, 20 > 10 is outside.
    if (length == 0 || offset > size || length > size - offset)
        return {};
    // Shares the bytes without copying, so the part must not outlive the data.
    return QByteArray::fromRawData(data.constData() + offset, qsizetype(length));
}

QImage decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Comes from the image header, before pixels are allocated. Both limits matter: 16384 by 16384
    // passes the side test but is four times kMaxPixels.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > kMaxSide || declared.height() > kMaxSide ||
        qint64(declared.width()) * declared.height() > kMaxPixels)
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide)
        return {};
    return image;
}

} // namespace

QImage fromData(const QByteArray &data)
{
    if (data.size() < kHeaderBytes || !data.startsWith(QByteArray::fromRawData(kSignature, 8)))
        return {};
    const QImage picture = decode(part(data, 12));
    if (picture.isNull())
        return {};
    QImage mask = decode(part(data, 20));
    if (mask.isNull())
        return picture;
    convertMaskImage(mask);
    if (!mask.hasAlphaChannel())
        return picture;

    QImage result(mask.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(result.rect(), picture);
    // Keeps the picture's pixels in proportion to the mask's alpha: 255 leaves them, 0 clears
    // them.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(result.rect(), mask);
    painter.end();
    return result;
}

QImage read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    return fromData(file.read(kMaxFileBytes));
}

QByteArray make(const QByteArray &picture, const QByteArray &mask)
{
    QByteArray out(kSignature, 8);
    out.resize(kHeaderBytes);
    // Writes into the existing bytes, so the header must have its full size first.
    auto put = [&out](int at, quint32 value) { qToLittleEndian<quint32>(value, out.data() + at); };
    put(8, 0);
    put(12, quint32(kHeaderBytes));
    put(16, quint32(picture.size()));
    // A picture of 1000 bytes puts the mask at 1028.
    put(20, quint32(kHeaderBytes + picture.size()));
    put(24, quint32(mask.size()));
    out += picture;
    out += mask;
    return out;
}

void install()
{
    FTSetClipArtReader(&read);
}

} // namespace CCClipArtFile
