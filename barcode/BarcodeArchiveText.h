#pragma once

#include <QByteArray>
#include <QString>

// Barcode data bytes as the text of a document archive, and back.
//
// Every byte is written as its Mac OS Roman character. Bytes 0-31, which an XML property list
// cannot hold (tab and line feed excepted), are written as the private-use characters U+F700
// to U+F71F; Mac OS Roman text never contains those. Reading also accepts the older form, in
// which a zero byte was written as U+FFFF and the other control bytes as themselves.
QString barcodeDataToArchiveText(const QByteArray &bytes);
// False, with `bytes` emptied, when the text holds a character outside Mac OS Roman.
bool barcodeDataFromArchiveText(const QString &text, QByteArray *bytes);
