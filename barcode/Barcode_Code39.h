#pragma once

#include "barcode/Barcode.h"

// Code 39: the 43 characters "0-9A-Z-. $/+%" (lower-case letters are taken as capitals),
// an optional modulo-43 check character, wide elements 2.2 modules, one module between
// characters.
class Barcode_Code39 : public Barcode
{
public:
    explicit Barcode_Code39(BarcodeOwner *owner);
    ~Barcode_Code39() override;

    double minModuleWidth() const override { return 0.54; }
    double moduleWidthNominal() const override { return 0.72; }
    void setModuleWidth(double width) override;
    double qtyModuleWidthForLeftQuietZone() override { return 10; }
    double qtyModuleWidthForRightQuietZone() override { return qtyModuleWidthForLeftQuietZone(); }
    double qtyModuleWidthForImageWidth() override;
    double minImageHeight() override;
    QByteArray ascii2code(const QByteArray &text) override;
    QByteArray code2ascii(const QByteArray &code) override;
    bool validStringForData(const QByteArray &bytes) override;
    bool dataIsReadyForDisplay(const QByteArray &bytes) override { return !bytes.isEmpty(); }
    bool canChangeHaveChecksum() const override { return true; }
    QByteArray checksum(const QByteArray &code) override;
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 1; }

    // The basic characters' values of the bytes; empty when a byte is not encodable.
    static QByteArray basicCode(const QByteArray &text);
    // Bars and spaces of one value (0-42) or of "*" (-1): "b"/"B" narrow/wide bar, "w"/"W" space.
    static QByteArray pattern(int value);

protected:
    Barcode_Code39(BarcodeOwner *owner, bool);
};

// Code 39 Extended: every ASCII byte, written as one or two basic characters.
class Barcode_Code39_Ext : public Barcode_Code39
{
public:
    explicit Barcode_Code39_Ext(BarcodeOwner *owner);
    QByteArray ascii2code(const QByteArray &text) override;
    // The data as entered (the human-readable line shows what the user typed).
    QByteArray code2ascii(const QByteArray &code) override;
    int barcodeType() const override { return 2; }

    // The basic characters that stand for one byte 0-127.
    static QByteArray fullAsciiPair(uchar byte);
};
