#pragma once

#include "barcode/Barcode.h"

#include <vector>

// What Data Matrix and QR Code share: a grid of square modules made by an encoder library
// from the current data, cached with the data and mode it was made from, drawn module by
// module. The size follows from the module width and the grid; no text line, no quiet zone.
class Barcode_Matrix : public Barcode
{
public:
    explicit Barcode_Matrix(BarcodeOwner *owner, int32_t mode);
    ~Barcode_Matrix() override;

    double GetSizeY() override { return imageHeight(); }
    void SetSize(double w, double h) override;
    bool canChangeHaveHumanReadableText() const override { return false; }
    void update() override;
    bool canChangeConstrainStandard() const override { return false; }
    double minModuleWidth() const override { return 0.72; }
    double moduleWidthNominal() const override { return 2.16; }
    double qtyModuleWidthForLeftQuietZone() override { return 0; }
    double qtyModuleWidthForRightQuietZone() override { return 0; }
    double qtyModuleWidthForImageWidth() override;
    double minImageWidth() override { return 8 * minModuleWidth(); }
    double minImageHeight() override { return 8 * minModuleWidth(); }
    double imageHeight() override;
    QByteArray ascii2code(const QByteArray &text) override { return text; }
    QByteArray code2ascii(const QByteArray &code) override { return code; }
    bool dataIsReadyForDisplay(const QByteArray &bytes) override { return !bytes.isEmpty(); }
    bool canChangeHaveChecksum() const override { return false; }
    QPainterPath symbolPath() override;

    virtual double qtyModuleWidthForImageHeight();
    // Makes the grid anew when the data or the mode changed since the last one.
    virtual void updateGrid();

    int32_t mode() const { return m_mode; }
    void setMode(int32_t mode);
    uint32_t columns() const { return m_columns; }
    uint32_t rows() const { return m_rows; }
    bool hasGrid() const { return !m_grid.empty(); }
    // The module at column c of drawing row r (row 0 at the top): true when dark.
    bool moduleAt(uint32_t c, uint32_t r) const;

protected:
    // Encodes `data` into the grid; false when the encoder cannot hold it (the grid, the
    // counts and the cache stay as they were).
    virtual bool encode(const QByteArray &data) = 0;
    // Row of the grid that drawing row r reads.
    virtual uint32_t gridRow(uint32_t r) const { return r; }

    int32_t m_mode;
    int32_t m_gridMode = -1;
    std::vector<uint8_t> m_grid;
    QByteArray m_gridData;
    uint32_t m_columns = 8;
    uint32_t m_rows = 8;
};

// Data Matrix ECC 200, always the smallest square symbol that holds the data.
class Barcode_DataMatrix : public Barcode_Matrix
{
public:
    explicit Barcode_DataMatrix(BarcodeOwner *owner);
    // Data codewords of the largest (144 x 144) symbol.
    static constexpr int kLargestSquareCapacity = 1558;

    // Empty data, or data whose ASCII encodation fits the largest symbol: at most 1558
    // codewords, a pair of digits taking one, a byte of 128 and above two, any other byte one.
    bool validStringForData(const QByteArray &bytes) override;
    // Not empty, and a symbol can be made of it.
    bool dataIsReadyForDisplay(const QByteArray &bytes) override;
    QString unavailableReason() const override;
    int barcodeType() const override { return 9; }

    // Data codewords that ASCII encodation makes of the bytes.
    static int asciiCodewords(const QByteArray &bytes);

protected:
    bool encode(const QByteArray &data) override;
    uint32_t gridRow(uint32_t r) const override { return m_rows - 1 - r; }
};

// QR Code at error-correction level M in the smallest version that holds the data. Mode 3
// takes the data as Shift-JIS and writes its double-byte characters in Kanji mode; mode 2
// takes it as 8-bit data (UTF-8).
class Barcode_QRCode : public Barcode_Matrix
{
public:
    explicit Barcode_QRCode(BarcodeOwner *owner);
    // Empty data, or at most 1817 bytes in mode 3 and 2953 otherwise, without a zero byte.
    bool validStringForData(const QByteArray &bytes) override;
    // Not empty, and a symbol can be made of it (beyond 2331 bytes of 8-bit data none can).
    bool dataIsReadyForDisplay(const QByteArray &bytes) override;
    QString unavailableReason() const override;
    int barcodeType() const override { return m_mode == 2 ? 11 : 10; }

protected:
    bool encode(const QByteArray &data) override;

private:
    QByteArray m_failedData;
    int32_t m_failedMode = -1;
};
