#pragma once

#include <QImage>
#include <QRectF>

#include <vector>

class CADocument;
class CFTComponent;

// The pictures the drive printers burn: one design element rendered as a bitmap.
namespace CCDDiscImage {

// The rect's size (points) centred on design element `index`, at `resolution` dots per inch
// (72 to 1200; the image records it), its counters and data fields showing copy `counterValue`.
// Without components the element's page 0 on white; with them only those, on transparency.
// Null for an element without size or an index outside the project. The element's iterated
// fields are left at their first values.
QImage render(CADocument *document, const std::vector<CFTComponent *> *components, int index, double bleed,
              int resolution, const QRectF &rect, int counterValue);

} // namespace CCDDiscImage
