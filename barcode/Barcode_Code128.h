#pragma once

#include "barcode/Barcode.h"

#include <QVector>

// Code 128. The value is held in an internal form in which bytes 0-31 and 127 are the ASCII
// control characters and bytes 251-255 the function characters (255 FNC1, 254 FNC2, 253 FNC3,
// 252 FNC4 of set B, 251 FNC4 of set A); the user types and sees a display form in which each
// of them is one Mac OS Roman character ("å" for SOH, "¡" for FNC1 ...). The encoder chooses
// among code sets A, B and C and appends the modulo-103 check symbol.
class Barcode_Code128 : public Barcode
{
public:
    explicit Barcode_Code128(BarcodeOwner *owner);
    ~Barcode_Code128() override;

    double minModuleWidth() const override { return 0.54; }
    double moduleWidthNominal() const override { return 0.72; }
    void setModuleWidth(double width) override;
    double qtyModuleWidthForLeftQuietZone() override { return 10; }
    double qtyModuleWidthForRightQuietZone() override { return 10; }
    double qtyModuleWidthForImageWidth() override;
    double minImageHeight() override;
    QByteArray ascii2code(const QByteArray &text) override;
    QByteArray code2ascii(const QByteArray &text) override;
    bool validStringForData(const QByteArray &bytes) override;
    QByteArray dataValue() override;
    void setDataValue(const QByteArray &displayText) override;
    // The module string of the whole symbol: "1" a bar module, "0" a space module.
    QByteArray encodedData() override;
    bool dataIsReadyForDisplay(const QByteArray &bytes) override { return !bytes.isEmpty(); }
    bool canChangeHaveChecksum() const override { return false; }
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 0; }

    // The text under the bars: control and function characters as spaces.
    virtual QByteArray visualDataLabel();
    // Internal form to display form.
    virtual QByteArray ascii2MacOSEncoding(const QByteArray &internal);
    // The Code 128 values, from the start symbol to the final bar (106, 107), of a sequence of
    // display characters that all belong to set A or B.
    virtual QByteArray convertUTF8ToCode128(const QVector<QChar> &characters);

    // Display characters of a text (Mac OS Roman bytes) that belong to set A or B.
    static QVector<QChar> getUTF8Data(const QByteArray &displayText);
    // The 11-module pattern of a value (the stop symbol 106 and the final bar 107 included).
    static const char *valueEncoding(int value);

private:
    QByteArray m_encodedFor;
    QByteArray m_encoded;
    int32_t m_encodedInputType = -1;
    bool m_haveEncoded = false;
};
