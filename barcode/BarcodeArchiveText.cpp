/*
 * Shifts control characters into a private-use range after decoding and back before encoding, so
 * that barcode bytes survive the trip through document text.
 */
#include "barcode/BarcodeArchiveText.h"

#include "barcode/BarcodeTextEncoding.h"

namespace {
constexpr char16_t kControlBase = 0xF700;
constexpr char16_t kOldZero = 0xFFFF;
} // namespace

QString barcodeDataToArchiveText(const QByteArray &bytes)
{
    QString text = barcodeDecodeText(bytes, BarcodeCharset::MacRoman);
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        // Byte 0x1D becomes U+F71D; carriage return moves too, to U+F70D, while tab and line feed
        // stay as they are.
        if (u < 0x20 && u != '\t' && u != '\n')
            c = QChar(char16_t(kControlBase + u));
    }
    return text;
}

bool barcodeDataFromArchiveText(const QString &text, QByteArray *bytes)
{
    QString plain = text;
    for (QChar &c : plain) {
        const char16_t u = c.unicode();
        if (u == kOldZero)
            c = QChar(char16_t(0));
        else if (u >= kControlBase && u < kControlBase + 0x20)
            c = QChar(char16_t(u - kControlBase));
    }
    return barcodeEncodeText(plain, BarcodeCharset::MacRoman, bytes);
}
