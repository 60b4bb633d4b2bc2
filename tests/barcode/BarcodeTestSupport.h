#pragma once

#include "barcode/Barcode.h"

class CFTBarCode;
class CFTComponent;

#include <QByteArray>
#include <QImage>
#include <QVariantMap>

#include <memory>

#include <vector>

namespace barcodetest {

// An owner that only holds a frame, for symbology objects tested alone.
struct FrameOwner : BarcodeOwner
{
    double x = 0, y = 0, w = 0, h = 0;
    int anchorCalls = 0;
    void barcodeOwnerFrame(double *ox, double *oy, double *ow, double *oh) override
    {
        *ox = x; *oy = y; *ow = w; *oh = h;
    }
    void barcodeOwnerKeepAnchor(double, double, double, double) override { ++anchorCalls; }
};

// The symbol drawn black on white at `pixelsPerPoint`, turned by `degrees` about its centre,
// with a white margin of `marginPoints` around it.
QImage renderSymbol(Barcode &barcode, double pixelsPerPoint, int degrees, double marginPoints = 20);

struct Decoded
{
    QByteArray type; // the decoder's symbology name ("CODE-128", "EAN-13", "QR-Code", "DataMatrix")
    QByteArray data;
};
// Everything zbar reads in the image (raw bytes for QR Code).
// With `fullAscii`, Code 39 is read as its full-ASCII form.
std::vector<Decoded> decodeZbar(const QImage &image, bool fullAscii = false);
// The first Data Matrix symbol libdmtx finds.
std::vector<Decoded> decodeDataMatrix(const QImage &image);

// Writes the component into an archive, through an XML property list, and reads it back
// through the class-identifier factory; `stored` gets the component's record.
std::unique_ptr<CFTComponent> roundTrip(CFTComponent &component, QVariantMap *stored = nullptr);
// Reads one stored component record through the factory.
std::unique_ptr<CFTComponent> readRecord(const QVariantMap &record);
// The component drawn on white, on the canvas (`output` false) or for output.
QImage drawComponent(CFTBarCode &barcode, bool output, QSize size = QSize(400, 300));
int countPixels(const QImage &image, QRgb colour);

} // namespace barcodetest
