#include "barcode/BarcodeTextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

// Mac OS Roman above ASCII, bytes 0x80 to 0xFF, as the platform's own table has it (0xC6 the
// increment sign, 0xF0 the Apple logo in private use). Built in: opening the C library's
// converter for it loads a conversion module, which cost a thumbnail with a barcode a
// millisecond.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

QString decodeMacRoman(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const uchar b = uchar(byte);
        *out++ = b < 0x80 ? QChar(b) : QChar(kMacRomanHigh[b - 0x80]);
    }
    return text;
}

// False when a character has no Mac OS Roman byte.
bool encodeMacRoman(const QString &text, QByteArray *bytes)
{
    bytes->resize(text.size());
    char *out = bytes->data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *out++ = char(u);
            continue;
        }
        // The C library's converter, used before, also took its own two characters for them.
        const char16_t wanted = u == 0x0394 ? 0x2206 : u == 0xE01E ? 0xF8FF : u;
        const char16_t *found = std::find(std::begin(kMacRomanHigh), std::end(kMacRomanHigh), wanted);
        if (found == std::end(kMacRomanHigh))
            return false;
        *out++ = char(0x80 + (found - std::begin(kMacRomanHigh)));
    }
    return true;
}

const char *iconvName(BarcodeCharset charset)
{
    switch (charset) {
    case BarcodeCharset::ShiftJIS: return "CP932";
    case BarcodeCharset::MacRoman: // built in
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

} // namespace

bool barcodeEncodeText(const QString &text, BarcodeCharset charset, QByteArray *bytes)
{
    if (charset == BarcodeCharset::MacRoman) {
        if (encodeMacRoman(text, bytes))
            return true;
        bytes->clear();
        return false;
    }
    const QByteArray utf8 = text.toUtf8();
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
    if (charset == BarcodeCharset::MacRoman)
        return decodeMacRoman(bytes);
    QByteArray utf8;
    if (!convert("UTF-8", iconvName(charset), bytes, &utf8))
        return QString();
    return QString::fromUtf8(utf8);
}

BarcodeCharset barcodeCharsetForType(int barcodeType)
{
    if (barcodeType == 10)
        return BarcodeCharset::ShiftJIS;
    if (barcodeType == 11)
        return BarcodeCharset::UTF8;
    return BarcodeCharset::MacRoman;
}
