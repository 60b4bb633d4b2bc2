#pragma once

#include "barcode/CFTBarCode.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/CCDocumentExport.h"
#include "foundation/FTDocumentType.h"
#include "model/CFTADocument.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTTextExt.h"
#include "printing/CCPDFWriteOperation.h"
#include "printing/CCPrintingExport.h"
#include "PrintingProgram.h"

#include <QFile>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <zbar.h>

#include <memory>

using namespace zbar;

namespace printingtest {

inline CFTFilledBasicShape *addFilled(CFTCoreDoc *element, QRectF r, QColor colour, int page = 0, bool back = false,
                                      bool master = false)
{
    auto *shape = new CFTFilledBasicShape(r.x(), r.y(), r.width(), r.height(), nullptr);
    CDDColor c(colour);
    shape->SetFillColor(&c);
    shape->SetFilled(true);
    shape->SetStroked(false);
    element->AddObject(shape, page, back, master);
    return shape;
}

// A label element of the size with `pages` pages: on each a text "PageN" at (20, 10) and a
// Code 128 "LUMORA-N" below it; a master page with a green background band along the bottom.
inline void fillLabel(CFTCoreDoc *element, double w, double h, int pages)
{
    element->setDocumentType(kDocTypeLabel);
    element->layout().outerDiameter = element->layout().innerDiameter = element->layout().cornerRadius = 0;
    element->setDocumentSizeX(w, 0, false);
    element->setDocumentSizeY(h, 0, false);
    while (element->getSidesCount(false) < pages)
        ASSERT_GE(element->addPage(2, 0, -1), 0);
    const int master = element->addMasterPageAt(0);
    for (int p = 0; p < pages; ++p) {
        element->setMasterPageForPage(p, master);
        auto *text = new CFTTextExt(20, 10, 160, 30);
        text->SetString(CDDString(QStringLiteral("Page%1").arg(p + 1)));
        element->AddObject(text, p, false, false);
        auto *barcode = new CFTBarCode(0, 20, 45);
        barcode->getBarcode()->setDataValue(QStringLiteral("LUMORA-%1").arg(p + 1).toLatin1());
        element->AddObject(barcode, p, false, false);
    }
    addFilled(element, QRectF(0, h - 12, w, 12), Qt::green, 0, true, true);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QImage renderPage(Poppler::Page *page, double dpi)
{
    return page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32);
}

// The texts zbar reads in the picture.
inline QStringList decodeBarcodes(const QImage &source)
{
    const QImage gray = source.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList found;
    if (zbar_scan_image(scanner, image) > 0)
        for (const zbar_symbol_t *s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
            found << QString::fromLatin1(zbar_symbol_get_data(s));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// Every test runs in the assembled program, started as main() starts it (once per process): its
// start-up registers the component classes and installs the vector export. Each test starts
// with the preferences as seeded at launch and no progress window; the progress window in use
// before comes back after.
class PrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(printprogram::startProgram());
        progressBefore = CCPDFWriteOperation::currentProgressFactory();
        CCPDFWriteOperation::setProgressFactory(nullptr);
    }
    void TearDown() override { CCPDFWriteOperation::setProgressFactory(progressBefore); }

    CCPDFWriteOperation::ProgressFactory progressBefore;
};

} // namespace printingtest
