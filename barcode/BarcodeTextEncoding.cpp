#include "barcode/BarcodeTextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace {

const char *iconvName(BarcodeCharset charset)
{
    switch (charset) {
    case BarcodeCharset::MacRoman: return "MACINTOSH";
    case BarcodeCharset::ShiftJIS: return "CP932";
    case BarcodeCharset::UTF8: break;
    }
    return "UTF-8";
}

// Converts all of `in` from one iconv encoding to another; false on any unconvertible or
// incomplete sequence.
bool convert(const char *to, const char *from, const QByteArray &in, QByteArray *out)
{
    out->clear();
    if (in.isEmpty())
        return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    QByteArray buffer(in.size() * 4 + 16, Qt::Uninitialized);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    char *outPtr = buffer.data();
    size_t outLeft = size_t(buffer.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
            continue;
        if (errno == E2BIG) {
            const qsizetype used = outPtr - buffer.data();
            buffer.resize(buffer.size() * 2);
            outPtr = buffer.data() + used;
            outLeft = size_t(buffer.size() - used);
            continue;
        }
        ok = false;
        break;
    }
    if (ok && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        ok = false;
    iconv_close(cd);
    if (ok) {
        buffer.truncate(outPtr - buffer.data());
        *out = buffer;
    }
    return ok;
}

// glibc's Mac OS Roman differs from the platform's own table in two places: 0xC6 is the
// increment sign and 0xF0 the private-use Apple logo.
QString toGlibcMacRoman(QString text)
{
    text.replace(QChar(0x2206), QChar(0x0394));
    text.replace(QChar(0xF8FF), QChar(0xE01E));
    return text;
}

QString fromGlibcMacRoman(QString text)
{
    text.replace(QChar(0x0394), QChar(0x2206));
    text.replace(QChar(0xE01E), QChar(0xF8FF));
    return text;
}

} // namespace

bool barcodeEncodeText(const QString &text, BarcodeCharset charset, QByteArray *bytes)
{
    const QByteArray utf8 = (charset == BarcodeCharset::MacRoman ? toGlibcMacRoman(text) : text).toUtf8();
    if (charset == BarcodeCharset::UTF8) {
        *bytes = utf8;
        return true;
    }
    if (convert(iconvName(charset), "UTF-8", utf8, bytes))
        return true;
    bytes->clear();
    return false;
}

QString barcodeDecodeText(const QByteArray &bytes, BarcodeCharset charset)
{
    if (charset == BarcodeCharset::UTF8)
        return QString::fromUtf8(bytes);
    QByteArray utf8;
    if (!convert("UTF-8", iconvName(charset), bytes, &utf8))
        return QString();
    const QString text = QString::fromUtf8(utf8);
    return charset == BarcodeCharset::MacRoman ? fromGlibcMacRoman(text) : text;
}

BarcodeCharset barcodeCharsetForType(int barcodeType)
{
    if (barcodeType == 10)
        return BarcodeCharset::ShiftJIS;
    if (barcodeType == 11)
        return BarcodeCharset::UTF8;
    return BarcodeCharset::MacRoman;
}
