#pragma once

#include "barcode/Barcode.h"

// Interleaved 2 of 5: digits in pairs (the first of a pair in the bars, the second in the
// spaces), an odd count padded with a leading zero, an optional modulo-10 check digit and
// optional bearer bars framing the whole image. Wide elements are 2.2 modules.
class Barcode_i2of5 : public Barcode
{
public:
    explicit Barcode_i2of5(BarcodeOwner *owner);
    ~Barcode_i2of5() override;

    double minModuleWidth() const override { return 0.54; }
    double moduleWidthNominal() const override { return 0.72; }
    void setModuleWidth(double width) override;
    double qtyModuleWidthForLeftQuietZone() override { return haveBearerBar() ? 13 : 10; }
    double qtyModuleWidthForRightQuietZone() override { return haveBearerBar() ? 13 : 10; }
    double qtyModuleWidthForImageWidth() override;
    double minImageHeight() override;
    QByteArray ascii2code(const QByteArray &text) override;
    QByteArray code2ascii(const QByteArray &code) override;
    bool validStringForData(const QByteArray &bytes) override;
    bool dataIsReadyForDisplay(const QByteArray &bytes) override { return !bytes.isEmpty(); }
    bool canChangeHaveChecksum() const override { return true; }
    bool canChangeHaveBearerBar() const override { return true; }
    QByteArray checksum(const QByteArray &code) override;
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 3; }

    // The values drawn: encodedData with a leading zero when its length is odd.
    QByteArray drawnValues();
};
