#pragma once

#include <QByteArray>

// The code values of the digit-only symbologies: '0'-'9' are the values 0-9. Text with any other
// character, or values beyond 9, give an empty result.
inline QByteArray barcodeDigitsToCode(const QByteArray &text)
{
    QByteArray code;
    for (char c : text) {
        if (c < '0' || c > '9')
            return QByteArray();
        code.append(char(c - '0'));
    }
    return code;
}

inline QByteArray barcodeCodeToDigits(const QByteArray &code)
{
    QByteArray text;
    for (char v : code) {
        if (uchar(v) > 9)
            return QByteArray();
        text.append(char('0' + v));
    }
    return text;
}
