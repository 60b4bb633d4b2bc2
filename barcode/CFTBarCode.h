#pragma once

#include "barcode/Barcode.h"
#include "model/CFTComponent.h"

#include <exception>
#include <memory>

// Barcode types, as stored under "BarcodeType".
enum barcodeTypes : int32_t {
    kBarcodeCode128 = 0,
    kBarcodeCode39 = 1,
    kBarcodeCode39Extended = 2,
    kBarcodeInterleaved2of5 = 3,
    kBarcodeEAN13 = 4,
    kBarcodeEAN8 = 5,
    kBarcodeUPCA = 6,
    kBarcodeUPCE = 7,
    kBarcodeISBN13 = 8,
    kBarcodeDataMatrix = 9,
    kBarcodeQRCode = 10,      // Shift-JIS data
    kBarcodeQRCodeUTF8 = 11,  // UTF-8 data; only from stored documents
};

// The page component that shows a barcode. It owns one symbology object, chosen by the type,
// which holds the data and settings and knows the sizes; the component's frame is always the
// symbol's size, and an anchor alignment decides which point of the frame stays in place when
// that size changes (rotation included).
class CFTBarCode : public CFTComponent, public BarcodeOwner
{
public:
    static constexpr int kClassID = 26;
    class NotAllowedTypeOfBarcodeException : public std::exception
    {
    };

    CFTBarCode(int type, double x, double y);
    ~CFTBarCode() override;

    // Replaces the symbology object by a new one of the type (0 to 11; other values are
    // ignored). The new object starts from its own defaults.
    void setTypeOfBarcode(int type);
    // Throws NotAllowedTypeOfBarcodeException when the object matches no type.
    int typeOfBarcode() const;
    // The symbology object, told to remember the frame and to re-lay the component out at the
    // next geometry query: every change of the symbol goes through this.
    Barcode *getBarcode();
    // The symbology object for reading only.
    Barcode *symbology() const { return m_barcode.get(); }

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }

    double GetOriginX() const override;
    double GetOriginY() const override;
    void SetSize(double w, double h) override;
    double GetSizeX() const override;
    double GetSizeY() const override;
    bool canHaveSize(double w, double h) const override;
    double GetMinSizeX() const override;
    double GetMaxSizeX() const override;
    double GetMinSizeY() const override;
    double GetMaxSizeY() const override;
    bool canRotate() const override { return true; }
    bool canFlipX() const override { return true; }
    bool canFlipY() const override { return true; }

    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n) override;
    int PickMyDot(double x, double y, double tol) override;
    void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view) override;
    void ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags) override;

    bool canChangeTextStyle() const override { return true; }
    bool canAlignVertically() const override { return true; }
    textAlignment GetAlignment() const override { return m_alignment; }
    void SetAlignment(textAlignment alignment) override { m_alignment = alignment; }
    QFont GetFont(bool *mixed) const override;
    void SetFont(const QFont &font) override;
    void SetFontSize(const QFont &font, double size) override;
    void ChangeFontSize(const QFont &font, double delta) override;

    int GetMenuAllowMask() const override { return 256; }
    bool haveIterator() const override;
    void SetValue(int n) override;
    void Reset() override;
    void Clear() override { m_cleared = true; }
    bool isCleared() const { return m_cleared; }

    // BarcodeOwner
    void barcodeOwnerFrame(double *x, double *y, double *w, double *h) override;
    void barcodeOwnerKeepAnchor(double x0, double y0, double w0, double h0) override;
    void barcodeWillChange(const char *key) override;
    void barcodeDidChange(const char *key) override;

    // The origin that keeps the anchor point of a frame (x0, y0, w0, h0) in place when its
    // size becomes (w, h); `angle` turns both frames about their centres.
    static QPointF anchoredOrigin(textAlignment alignment, double angle, double x0, double y0, double w0,
                                  double h0, double w, double h);
    // A new symbology object of a type, null for a value outside 0 to 11.
    static std::unique_ptr<Barcode> makeSymbology(int type, BarcodeOwner *owner);

private:
    std::unique_ptr<Barcode> m_barcode;
    textAlignment m_alignment = textAlignment(64);
    bool m_cleared = false;
    double m_savedImageHeight;
};

// Registers the barcode with the component factory (class identifier 26). Every program that
// reads documents calls it at start-up (Lumora's start-up function, Lumorapeek's main).
void FTRegisterBarcodeComponent();
