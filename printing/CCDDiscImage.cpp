/*
 * Renders one design element into a bitmap, clipped to the element's surface. Ordinary components
 * are drawn first and the counter fields after them. The copy's value is set on the element itself
 * and reset at the end, so a call works on state that other users of the element share.
 */
#include "printing/CCDDiscImage.h"

#include "document/CADocument.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace CCDDiscImage {

QImage render(CADocument *document, const std::vector<CFTComponent *> *components, int index, double bleed,
              int resolution, const QRectF &rect, int counterValue)
{
    if (!document || index < 0 || unsigned(index) >= document->designElementsCount())
        return QImage();
    CFTADocument *e = document->designByIndex(unsigned(index));
    CFTCoreDoc::ftSide *page = e ? e->getPage(0, false) : nullptr;
    const float W = float(e ? e->getDocumentSizeX(0, false) : 0), H = float(e ? e->getDocumentSizeY(0, false) : 0);
    if (!page || !(W > 0) || !(H > 0) || rect.isEmpty())
        return QImage();
    const double w = rect.width(), h = rect.height();
    // Only the rect's size counts: a 340 point wide element in a 300 point rect gives an offset of
    // 20, which cuts 20 points from either side.
    const double offX = (W - w) / 2, offY = (H - h) / 2;
    // At 300 dots per inch s is 4.1667, so 300 points become 1250 pixels; a resolution of 50 is
    // raised to 72.
    const double s = std::clamp(resolution, 72, 1200) / 72.0;
    QImage image(int(std::lround(s * w)), int(std::lround(s * h)), QImage::Format_ARGB32_Premultiplied);
    // A tiny rect can round to 0 pixels, which also gives a null image.
    if (image.isNull())
        return QImage();
    image.fill(components ? Qt::transparent : Qt::white);
    const int dotsPerMetre = int(std::lround(s * 72 / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(s, s);
    painter.translate(-offX, -offY);
    painter.setClipPath(CADocument::documentSurfacePathForRect(QRectF(0, 0, W, H), e, bleed));
    CDDDrawer drawer(&painter, s, false);
    // Iterated fields draw once, with the copy's value, over the rest.
    e->clearObjects();
    const FTComponentList &list = components ? *components : page->foreground;
    if (!components)
        for (CFTComponent *c : page->background)
            c->Draw(&drawer, false, false, true);
    for (CFTComponent *c : list)
        c->Draw(&drawer, false, false, true);
    e->setValueObjects(counterValue);
    e->DrawCounterComponents(0, &drawer);
    painter.end();
    e->resetObjects();
    return image;
}

} // namespace CCDDiscImage
