/*
 * Reads, draws and converts the first page of a PDF with Poppler, behind a table of plain
 * functions. open gives a handle that render draws and that close must free once; toEps needs no
 * handle and parses the data again by itself.
 */
#include "foundation/pdf/FTPdfModuleApi.h"

#include <QBuffer>
#include <QPainter>

#include <poppler-qt6.h>

#include <cmath>
#include <memory>

namespace {

// Members are destroyed in reverse order, so the page goes before the document it came from; keep
// the document declared first.
struct Page
{
    std::unique_ptr<Poppler::Document> document;
    std::unique_ptr<Poppler::Page> page;
};

void *open(const QByteArray &data, QSizeF *pageSize)
{
    auto result = std::make_unique<Page>();
    result->document = Poppler::Document::loadFromData(data);
    if (!result->document || result->document->isLocked() || result->document->numPages() < 1)
        return nullptr;
    result->document->setRenderBackend(Poppler::Document::QPainterBackend);
    result->document->setRenderHint(Poppler::Document::Antialiasing);
    result->document->setRenderHint(Poppler::Document::TextAntialiasing);
    result->page = result->document->page(0);
    if (!result->page)
        return nullptr;
    if (pageSize)
        *pageSize = result->page->pageSizeF();
    // Ownership passes to the caller as an untyped pointer; on the failure returns above, the
    // unique_ptr frees everything.
    return result.release();
}

void render(void *page, QPainter *painter)
{
    // At 72 dpi one point is one painter unit, and the -1 values ask for the whole page.
    if (page && painter)
        static_cast<Page *>(page)->page->renderToPainter(painter, 72.0, 72.0, -1, -1, -1, -1, Poppler::Page::Rotate0);
}

void close(void *page)
{
    delete static_cast<Page *>(page);
}

QByteArray toEps(const QByteArray &pdf, const QSizeF &paperSize)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked() || document->numPages() < 1)
        return QByteArray();
    QByteArray eps;
    QBuffer buffer(&eps);
    buffer.open(QIODevice::WriteOnly);
    std::unique_ptr<Poppler::PSConverter> converter = document->psConverter();
    converter->setOutputDevice(&buffer);
    converter->setPageList({1}); // pages count from 1
    // Rounding up keeps a fractional size from being cut: 595.3 points become 596.
    converter->setPaperWidth(int(std::ceil(paperSize.width())));
    converter->setPaperHeight(int(std::ceil(paperSize.height())));
    converter->setPSOptions(Poppler::PSConverter::PrintToEPS | Poppler::PSConverter::HideAnnotations);
    if (!converter->convert())
        return QByteArray();
    buffer.close();
    return eps;
}

const FTPdfModuleApi kApi{kFTPdfModuleVersion, open, render, close, toEps};

} // namespace

extern "C" __attribute__((visibility("default"))) const FTPdfModuleApi *lumoraPdfModule()
{
    return &kApi;
}
