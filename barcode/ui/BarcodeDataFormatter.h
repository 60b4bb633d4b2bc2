#pragma once

#include <QValidator>

// The typing filter of the inspector's barcode data field: the whole text the field would
// hold must suit every selected barcode of the front document window (its type's byte
// encoding, its symbology's data check). Objects that are no barcode are skipped; a refused
// keystroke leaves the text as it was, without a message.
class BarcodeDataFormatter : public QValidator
{
    Q_OBJECT
public:
    explicit BarcodeDataFormatter(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};
