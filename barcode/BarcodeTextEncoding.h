#pragma once

#include <QByteArray>
#include <QString>

// The byte encodings of barcode data: Mac OS Roman for every type but the QR types, whose
// value is Shift-JIS (type 10) or UTF-8 (type 11). Conversions go through iconv; Shift-JIS is
// the Windows-31J form, which keeps the backslash and adds the vendor characters that Linux
// users type.
enum class BarcodeCharset { MacRoman, ShiftJIS, UTF8 };

// The text as bytes of the encoding. False, with `bytes` emptied, when some character has no
// form in it.
bool barcodeEncodeText(const QString &text, BarcodeCharset charset, QByteArray *bytes);
// Bytes of the encoding as text; a byte sequence that does not decode gives an empty text.
// Every byte has a Mac OS Roman character, so that direction never fails.
QString barcodeDecodeText(const QByteArray &bytes, BarcodeCharset charset);

// The encoding in which the user's text becomes the data bytes of a barcode type.
BarcodeCharset barcodeCharsetForType(int barcodeType);
