/*
 * Builds a disc document in memory and exports it in two benchmarks, reading peak memory from the
 * process's own status in /proc. A memory figure takes two steps in order: resetPeak just before
 * the work, peakKilobytes just after it. The PDF benchmark only reports its figures, while the
 * TIFF one hands its time ratio to benchGate with a limit.
 */
#include "BenchGate.h"

#include "barcode/CFTBarCode.h"
#include "document/CADocument.h"
#include "document/CCDocumentExport.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTDocumentType.h"
#include "model/CFTTextExt.h"
#include "model/FTComponentClasses.h"
#include "printing/CCPDFWriteOperation.h"
#include "printing/CCPrintingExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

// Export of a 100-page disc label (two texts and a Code 128 on every page) as one PDF, with its
// wall time and the peak memory of the export; and a 600 dpi disc as CMYK TIFF against the same
// page as RGB TIFF in the same run (the CMYK one must take at most twice as long).

namespace {

// 120 mm in points: 120 * 72 / 25.4 is about 340.2.
const double kDisc = 120 * 72 / 25.4;

// The caller owns the document returned. Texts and barcode data carry the page number, so the
// content differs from page to page; page 0 reads "Concert 1", "Finale 0" and "DISC-1".
std::unique_ptr<CADocument> discDocument(int pages)
{
    FTRegisterComponentClasses();
    FTRegisterBarcodeComponent();
    auto document = std::make_unique<CADocument>();
    CFTCoreDoc *element = document->ftDocument();
    element->setDocumentType(kDocTypeDisc);
    element->setDocumentSizeX(kDisc, 0, false);
    element->setDocumentSizeY(kDisc, 0, false);
    element->layout().outerDiameter = kDisc;
    element->layout().innerDiameter = 41.3 * 72 / 25.4;
    // Asks for the count instead of counting its own calls, so sides that a new document already
    // has are included. The pages must exist before the loop below places objects on them by
    // index.
    while (element->getSidesCount(false) < pages)
        element->addPage(2, 0, -1);
    for (int p = 0; p < pages; ++p) {
        auto *title = new CFTTextExt(90, 40, 160, 30);
        title->SetString(CDDString(QStringLiteral("Concert %1").arg(p + 1)));
        element->AddObject(title, p, false, false);
        auto *tracks = new CFTTextExt(60, 220, 220, 60);
        tracks->SetString(CDDString(QStringLiteral("1. Overture\n2. Interlude\n3. Finale %1").arg(p)));
        element->AddObject(tracks, p, false, false);
        auto *barcode = new CFTBarCode(0, 110, 280);
        barcode->getBarcode()->setDataValue(QByteArray("DISC-") + QByteArray::number(p + 1));
        element->AddObject(barcode, p, false, false);
    }
    return document;
}

// The peak resident memory since the last reset (kilobytes); resetting needs Linux 4.0.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   20480 kB" loses its first six characters and its outer blanks, and
    // the part before the next blank gives 20480. Where the file or the line is absent the result
    // is 0.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// On Linux, writing 5 here sets the peak back to the memory resident now. If the file cannot be
// opened nothing happens, and the next reading still includes earlier peaks.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_PdfExportOf100Pages(benchmark::State &state)
{
    CCPrintingExport::install();
    // The options are stored before the export starts.
    QSettings().setValue(QStringLiteral("FTExportPDFOptions"),
                         QVariantMap{{"UseBleeds", true}, {"BleedsSize", 9.0}, {"PrintCutMarks", true}});
    // Built once ahead of the loop, so the time covers the export but not the making of 100 pages.
    // The document's own memory is still part of the peak.
    std::unique_ptr<CADocument> document = discDocument(100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hundred.pdf"));
    double wall = 0;
    long peak = 0;
    for (auto _ : state) {
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        CCExportReport report;
        if (!document->writeToURL(path, QLatin1String(CCExportType::kPDF), &report)) {
            // A failed export ends the benchmark with the report's text, before the counters are
            // set.
            state.SkipWithError(qPrintable(report.error));
            return;
        }
        // Time and peak are overwritten in each iteration, so the counters show the last one.
        wall = timer.elapsed();
        peak = peakKilobytes();
    }
    state.counters["wall_ms"] = wall;
    state.counters["peak_rss_MB"] = peak / 1024.0;
    state.counters["file_kB"] = QFile(path).size() / 1024.0;
}
BENCHMARK(BM_PdfExportOf100Pages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_CmykTiffAgainstRgbTiffAt600Dpi(benchmark::State &state)
{
    std::unique_ptr<CADocument> document = discDocument(1);
    CDDDrawer drawer(false);
    // Pixels per point: 600 / 72 is about 8.33, which makes the 340.2 point disc about 2835 pixels
    // wide.
    drawer.scale = 600 / 72.0;
    drawer.exportMode = true;
    double rgbMs = 0, cmykMs = 0;
    long rgbPeak = 0, cmykPeak = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        resetPeak();
        // Read straight after the reset, this is the memory in use before the export, and the
        // peaks below are reported as growth over it.
        const long base = peakKilobytes();
        timer.start();
        const QByteArray rgb = CCDocument::TIFFDataForComponents(nullptr, document->ftDocument(), 9, false, 0, true, 0,
                                                                 &drawer);
        rgbMs += timer.restart();
        rgbPeak = std::max(rgbPeak, peakKilobytes() - base);
        resetPeak();
        // Started again so that reading and resetting the peak does not count as CMYK time.
        timer.restart();
        // Differs from the RGB call only in the argument before the drawer, 1 in place of 0, so
        // the ratio measures that choice alone.
        const QByteArray cmyk = CCDocument::TIFFDataForComponents(nullptr, document->ftDocument(), 9, false, 0, true,
                                                                  1, &drawer);
        cmykMs += timer.elapsed();
        cmykPeak = std::max(cmykPeak, peakKilobytes() - base);
        if (rgb.isEmpty() || cmyk.isEmpty()) {
            state.SkipWithError("a TIFF could not be made");
            return;
        }
    }
    // The sums over all iterations are compared: 900 ms against 600 ms gives 1.5, within the limit
    // of 2.0.
    const double ratio = rgbMs > 0 ? cmykMs / rgbMs : 0;
    state.counters["rgb_ms"] = rgbMs / state.iterations();
    state.counters["cmyk_ms"] = cmykMs / state.iterations();
    state.counters["rgb_peak_growth_MB"] = rgbPeak / 1024.0;
    state.counters["cmyk_peak_growth_MB"] = cmykPeak / 1024.0;
    if (!state.error_occurred())
        benchGate(state, "cmyk_over_rgb", ratio, 2.0, "the CMYK TIFF takes, in times the RGB TIFF,");
}
LUMORA_GATED_BENCHMARK(BM_CmykTiffAgainstRgbTiffAt600Dpi, "cmyk_over_rgb")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
