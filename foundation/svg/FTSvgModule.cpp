/*
 * Parses SVG data into a heap-allocated QSvgRenderer, passed around as an untyped handle: open
 * makes it, render draws it and close deletes it.
 */
#include "foundation/svg/FTSvgModuleApi.h"

#include <QSvgRenderer>

namespace {

void *open(const QByteArray &data, QSizeF *size)
{
    auto *renderer = new QSvgRenderer(data);
    // The constructor reports no failure, so it shows up only here; the renderer has no parent and
    // must be deleted by hand.
    if (!renderer->isValid()) {
        delete renderer;
        return nullptr;
    }
    QSizeF points = renderer->viewBoxF().size();
    if (renderer->defaultSize().isValid())
        points = renderer->defaultSize();
    if (size)
        *size = points;
    return renderer;
}

void render(void *drawing, QPainter *painter, const QRectF &target)
{
    static_cast<QSvgRenderer *>(drawing)->render(painter, target);
}

void close(void *drawing)
{
    delete static_cast<QSvgRenderer *>(drawing);
}

const FTSvgModuleApi kApi{kFTSvgModuleVersion, open, render, close};

} // namespace

extern "C" __attribute__((visibility("default"))) const FTSvgModuleApi *lumoraSvgModule()
{
    return &kApi;
}
