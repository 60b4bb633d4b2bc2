#include "printing/ui/CCDPrintRun.h"

#include "document/CADocument.h"
#include "model/CFTADocument.h"
#include "printing/CCDPrintingSheet.h"
#include "formats/ui/CCDPrintSupport.h"
#include "printing/CCDTrayPrinters.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Qt's CUPS engine names the page size only as "media", which the scheduler maps onto the
// driver's paper sizes: a size the driver does not name becomes the driver's default paper
// (a sheet of 597 × 843 points printed on A4). "PageSize=Custom.WxH" asks the driver for the
// exact size; it goes into the engine's own option list (QPrintEngine key 0xfe00, the list of
// option names and values the print panel fills too).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

void askDriverForPageSize(const CCDPrintSupportApi &module, QPrinter *printer, const QStringList &driverOptions)
{
    QPrintEngine *engine = module.printEngine(printer);
    if (!engine || module.outputFormat(printer) != QPrinter::NativeFormat)
        return;
    QStringList names{QStringLiteral("PageSize")};
    for (int i = 0; i + 1 < driverOptions.size(); i += 2)
        names << driverOptions.at(i);
    QStringList options = engine->property(kCupsOptions).toStringList();
    for (int i = 0; i + 1 < options.size();) {
        if (names.contains(options.at(i)))
            options.erase(options.begin() + i, options.begin() + i + 2);
        else
            i += 2;
    }
    // A size the panel left standard is named by "media" already; a paper of the driver's own
    // (a disc tray's) becomes the page size itself, so that the job names one paper only ("media"
    // is always the page size's key).
    QStringList given = driverOptions;
    const int named = given.indexOf(QStringLiteral("PageSize"));
    if (named >= 0 && named % 2 == 0 && named + 1 < given.size()) {
        const QString key = given.at(named + 1);
        for (const QPageSize &listed : module.printerPapers(module.printerName(printer)).sizes)
            if (listed.key() == key) {
                printer->setPageSize(listed);
                printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
                given.remove(named, 2);
                break;
            }
    }
    const QPageSize size = printer->pageLayout().pageSize();
    if (size.id() == QPageSize::Custom && !given.contains(QStringLiteral("PageSize")) && named < 0)
        options << QStringLiteral("PageSize") << size.key();
    for (int i = 0; i + 1 < given.size(); i += 2)
        options << given.at(i) << given.at(i + 1);
    engine->setProperty(kCupsOptions, options);
}

} // namespace

namespace CCDPrintRun {

void applySheetPaper(QPrinter *printer, const CCDPrintingSheet *sheet)
{
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!module)
        return;
    // The sheet's own size, never the nearest standard one (a sheet of 597 × 843 points is no
    // A4); a size that is a standard one keeps its name, so the printer knows its paper.
    const QSizeF points = sheet->printRect().size();
    const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
    module->setFullPage(printer, true);
    printer->setPageOrientation(QPageLayout::Portrait);
    // Taken as it is even where the printer lists no such paper (a layout would be refused
    // there and the printer's own paper kept).
    printer->setPageSize(size);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool takesPaper(const QPrinter *printer, const QSizeF &points)
{
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!module || module->outputFormat(printer) != QPrinter::NativeFormat || module->printerName(printer).isEmpty())
        return true;
    const CCDPrinterPapers papers = module->printerPapers(module->printerName(printer));
    if (!papers.known || papers.customSizes)
        return true;
    const QList<QPageSize> &listed = papers.sizes;
    if (listed.isEmpty())
        return true;
    return std::any_of(listed.begin(), listed.end(), [&points](const QPageSize &size) {
        const QSizeF s = size.size(QPageSize::Point);
        const auto near = [](const QSizeF &a, const QSizeF &b) {
            return std::abs(a.width() - b.width()) < 1.5 && std::abs(a.height() - b.height()) < 1.5;
        };
        return near(s, points) || near(s.transposed(), points);
    });
}

void preparePrinter(QPrinter *printer, const CCDPrintingSheet *sheet, bool duplex)
{
    applySheetPaper(printer, sheet);
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!module)
        return;
    module->setCopyCount(printer, 1);
    module->setCollateCopies(printer, false);
    module->setDuplex(printer, duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
}

namespace {

// Draws every page of the sheet on `device`, each at the device's resolution, then returns the
// sheet to the preview (the designs' iterated fields as they were, preview pictures again).
// `start` prepares the device once the pages are laid out, before the painter begins.
bool printPages(CCDPrintingSheet *sheet, QPagedPaintDevice *device, const QString &printerName, QString *error,
                const std::function<void()> &start)
{
    const int shownPage = sheet->curPage();
    sheet->setPrintViewMode(CCDPrintingSheet::PrintMode);
    sheet->clearImageList();
    sheet->processAllPagesOfDesignElementsMap();
    const QPair<int, int> range = sheet->pageRange();

    if (start)
        start();
    bool ok = true;
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QCoreApplication::translate("CCDPrintRun", "The printer could not be started.");
        ok = false;
    } else {
        const double sx = device->logicalDpiX() / 72.0, sy = device->logicalDpiY() / 72.0;
        for (int p = range.first; p < range.first + range.second; ++p) {
            if (p > range.first)
                device->newPage();
            painter.save();
            painter.scale(sx, sy);
            sheet->drawPage(&painter, false, p, printerName);
            painter.restore();
        }
        ok = painter.end();
        if (!ok && error)
            *error = QCoreApplication::translate("CCDPrintRun", "The pages could not be printed.");
    }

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

} // namespace

bool printSheet(CCDPrintingSheet *sheet, QPrinter *printer, QString *error, const QStringList &driverOptions)
{
    const CCDPrintSupportApi *module = CCDPrintSupport::module(error);
    if (!module)
        return false;
    return printPages(sheet, printer, module->printerName(printer), error,
                      [module, printer, &driverOptions] { askDriverForPageSize(*module, printer, driverOptions); });
}

bool printSheetToPdf(CCDPrintingSheet *sheet, const QString &path, QString *error)
{
    QPdfWriter writer(path);
    // The resolution of a printer writing PDF at the print resolution.
    writer.setResolution(1200);
    writer.setCreator(QCoreApplication::applicationName());
    writer.setPageLayout(QPageLayout(QPageSize(sheet->printRect().size(), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    return printPages(sheet, &writer, QString(), error, {});
}

void setDriverOptions(QPrinter *printer, const QStringList &options)
{
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    QPrintEngine *engine = module ? module->printEngine(printer) : nullptr;
    if (!engine || module->outputFormat(printer) != QPrinter::NativeFormat || options.isEmpty())
        return;
    QStringList merged = engine->property(kCupsOptions).toStringList();
    for (int i = 0; i + 1 < options.size(); i += 2) {
        const int at = merged.indexOf(options.at(i));
        if (at >= 0 && at % 2 == 0 && at + 1 < merged.size())
            merged[at + 1] = options.at(i + 1);
        else
            merged << options.at(i) << options.at(i + 1);
    }
    engine->setProperty(kCupsOptions, merged);
}

QStringList driverOptions(QPrinter *printer)
{
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    QPrintEngine *engine = module ? module->printEngine(printer) : nullptr;
    return engine ? engine->property(kCupsOptions).toStringList() : QStringList();
}

QStringList trayJobOptions(QPrinter *printer, const CCDPrintInfo &printInfo, const CCDPaperFormat *paper)
{
    return CCDTrayPrinters::jobOptions(printInfo, paper, driverOptions(printer));
}

} // namespace CCDPrintRun
