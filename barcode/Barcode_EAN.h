#pragma once

#include "barcode/Barcode.h"

// The EAN/UPC family: digits only, the modulo-10 check digit always on, guard bars longer
// than the data bars, the digits printed in groups under the bars. The text is scaled with
// the module width so that six digits always span 41 modules.
class Barcode_EAN : public Barcode
{
public:
    explicit Barcode_EAN(BarcodeOwner *owner);
    ~Barcode_EAN() override;

    double GetSizeY() override;
    void SetSize(double w, double h) override;
    // Only the requested size counts: the module width grows or shrinks with it.
    void setFont(const QFont &font) override;
    double minModuleWidth() const override { return 0.7488; }
    double maxModuleWidth() const override { return 1.872; }
    double moduleWidthNominal() const override { return 0.9360000000000002; }
    void setModuleWidth(double width) override;
    double minImageHeight() override { return 70 * moduleWidth(); }
    QByteArray ascii2code(const QByteArray &text) override;
    QByteArray code2ascii(const QByteArray &code) override;
    bool validStringForData(const QByteArray &bytes) override;
    bool canChangeZerosDigits() const override { return false; }
    uint32_t getZerosDigits() override { return uint32_t(dataDigits()); }
    bool dataIsReadyForDisplay(const QByteArray &bytes) override { return bytes.size() == dataDigits(); }
    bool canChangeHaveChecksum() const override { return false; }
    bool haveChecksum() const override { return true; }
    QByteArray checksum(const QByteArray &code) override;

    virtual int dataDigits() const = 0;
    // The pattern string of the symbol: "b" bar, "w" space, "L" long bar, "H" long space.
    virtual QByteArray patternString() = 0;

    static int checkDigit(const QByteArray &values);

protected:
    // Height added under the bars: the text line, or 5 modules without text.
    virtual double textAddition();
    double textLine();
    void addBars(QPainterPath &path, const QByteArray &patterns, double top, bool longEnds = false);
    void addText(QPainterPath &path, double x, double baseline, const QByteArray &text, const QFont &font);
    QFont smallFont(double factor);
    QByteArray digitText();
};

class Barcode_EAN13 : public Barcode_EAN
{
public:
    explicit Barcode_EAN13(BarcodeOwner *owner);
    double qtyModuleWidthForLeftQuietZone() override { return 11; }
    double qtyModuleWidthForRightQuietZone() override { return 7; }
    double qtyModuleWidthForImageWidth() override { return 113; }
    int dataDigits() const override { return 12; }
    QByteArray patternString() override;
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 4; }

protected:
    Barcode_EAN13(BarcodeOwner *owner, bool);
};

class Barcode_ISBN13 : public Barcode_EAN13
{
public:
    explicit Barcode_ISBN13(BarcodeOwner *owner);
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 8; }
    // "ISBN 978-111111111-3" for the current data.
    QString caption();

protected:
    double textAddition() override;
};

class Barcode_EAN8 : public Barcode_EAN
{
public:
    explicit Barcode_EAN8(BarcodeOwner *owner);
    double qtyModuleWidthForLeftQuietZone() override { return 7; }
    double qtyModuleWidthForRightQuietZone() override { return 7; }
    double qtyModuleWidthForImageWidth() override { return 81; }
    int dataDigits() const override { return 7; }
    QByteArray patternString() override;
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 5; }
};

class Barcode_UPCA : public Barcode_EAN
{
public:
    explicit Barcode_UPCA(BarcodeOwner *owner);
    double qtyModuleWidthForLeftQuietZone() override { return 9; }
    double qtyModuleWidthForRightQuietZone() override { return 9; }
    double qtyModuleWidthForImageWidth() override { return 113; }
    int dataDigits() const override { return 11; }
    QByteArray patternString() override;
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 6; }
};

class Barcode_UPCE : public Barcode_EAN
{
public:
    explicit Barcode_UPCE(BarcodeOwner *owner);
    double qtyModuleWidthForLeftQuietZone() override { return 9; }
    double qtyModuleWidthForRightQuietZone() override { return 7; }
    double qtyModuleWidthForImageWidth() override { return 67; }
    int dataDigits() const override { return 6; }
    // The six data digits followed by the check digit of the expanded number.
    QByteArray encodedData() override;
    QByteArray patternString() override;
    QPainterPath symbolPath() override;
    int barcodeType() const override { return 7; }

    // The eleven UPC-A digit values that six UPC-E data digit values stand for.
    static QByteArray expand(const QByteArray &six);
    // The parity row ("A" L-code, "B" G-code) of a check digit.
    static QByteArray parity(int checkDigit);
};
