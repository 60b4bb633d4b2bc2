#include "printing/ui/CCDPrintRun.h"

#include "document/CADocument.h"
#include "model/CFTADocument.h"
#include "printing/CCDPrintingSheet.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace CCDPrintRun {

void preparePrinter(QPrinter *printer, const CCDPrintingSheet *sheet, bool duplex)
{
    const QSizeF points = sheet->printRect().size();
    const QPageSize size(QSizeF(points.width() * 25.4 / 72.0, points.height() * 25.4 / 72.0), QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer->setCopyCount(1);
    printer->setCollateCopies(false);
    printer->setDuplex(duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
}

bool printSheet(CCDPrintingSheet *sheet, QPrinter *printer, QString *error)
{
    const int shownPage = sheet->curPage();
    sheet->setPrintViewMode(CCDPrintingSheet::PrintMode);
    sheet->clearImageList();
    sheet->processAllPagesOfDesignElementsMap();
    const QPair<int, int> range = sheet->pageRange();

    bool ok = true;
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = QCoreApplication::translate("CCDPrintRun", "The printer could not be started.");
        ok = false;
    } else {
        const double sx = printer->logicalDpiX() / 72.0, sy = printer->logicalDpiY() / 72.0;
        for (int p = range.first; p < range.first + range.second; ++p) {
            if (p > range.first)
                printer->newPage();
            painter.save();
            painter.scale(sx, sy);
            sheet->drawPage(&painter, false, p, printer->printerName());
            painter.restore();
        }
        ok = painter.end();
        if (!ok && error)
            *error = QCoreApplication::translate("CCDPrintRun", "The pages could not be printed.");
    }

    // Back to the preview: the designs' iterated fields as they were, preview pictures again.
    if (CADocument *document = sheet->document())
        for (unsigned i = 0; i < document->designElementsCount(); ++i)
            if (CFTADocument *e = document->designByIndex(i))
                e->resetObjects();
    sheet->setPrintViewMode(CCDPrintingSheet::PreviewMode);
    sheet->clearImageList();
    sheet->setCurPage(shownPage);
    sheet->processDesignElementsMap();
    return ok;
}

} // namespace CCDPrintRun
