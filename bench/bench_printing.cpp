#include "document/CADocument.h"
#include "foundation/FTDocumentType.h"
#include "model/CFTADocument.h"
#include "model/CFTCounterField.h"
#include "model/CFTDocumentController.h"
#include "model/CFTTextExt.h"
#include "model/FTComponentClasses.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/CCPrintingExport.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/ui/CCDPrintRun.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "startup/process_timing.h"

#include <QElapsedTimer>

// The label sheet: a preview of 24 labels showing 12 designs (each design page is rendered once
// however many labels show it), and 100 labels with a counter printed to PDF.

namespace {

std::unique_ptr<CADocument> labelProject(int designs, bool counter)
{
    FTRegisterComponentClasses();
    auto document = std::make_unique<CADocument>(std::make_unique<CFTDocumentController>());
    for (int i = 0; i < designs; ++i) {
        auto *e = new CFTADocument;
        e->setDocumentType(kDocTypeLabel);
        e->setDocumentSizeX(180, 0, false);
        e->setDocumentSizeY(72, 0, false);
        e->layout().outerDiameter = e->layout().innerDiameter = e->layout().cornerRadius = 0;
        auto *text = new CFTTextExt(10, 10, 160, 30);
        text->SetString(CDDString(QStringLiteral("Design %1").arg(i + 1)));
        e->AddObject(text, 0, false, false);
        if (counter) {
            auto *field = new CFTCounterField(nullptr);
            field->SetNSBoundRect(QRectF(10, 40, 80, 24));
            e->AddObject(field, 0, false, false);
        }
        document->addDesignElement(e);
    }
    return document;
}

// 24 labels of 180 x 72 points, three across and eight down on a Letter sheet.
CCDPaperFormat labelSheet()
{
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Bench 24 labels"));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) {
            CCDLabelFormat l;
            l.setLabelType(kDocTypeLabel);
            l.setX(float(18 + c * 198));
            l.setY(float(36 + r * 90));
            l.setWidth(180);
            l.setHeight(72);
            paper.addLabel(l);
        }
    return paper;
}

void BM_SheetPreview24LabelsOf12Designs(benchmark::State &state)
{
    auto document = labelProject(12, false);
    const CCDPaperFormat paper = labelSheet();
    QImage image(612 * 2, 792 * 2, QImage::Format_ARGB32_Premultiplied);
    int renders = 0;
    for (auto _ : state) {
        CCDPrintingSheet sheet(nullptr, document.get(), {}, &paper, QSizeF(612, 792), false, false, 300,
                               CCDPrintingSheet::PreviewMode, 0);
        for (int k = 0; k < 24; ++k)
            sheet.addDesignElementIntoMap(k, k % 12);
        QPainter painter(&image);
        painter.scale(2, 2);
        sheet.drawPage(&painter, false);
        renders = sheet.renderCount();
    }
    state.counters["element_pages_rendered"] = renders;
    if (renders != 12)
        state.SkipWithError("every design page must be rendered exactly once");
}
BENCHMARK(BM_SheetPreview24LabelsOf12Designs)->Unit(benchmark::kMillisecond);

void BM_Print100CounterLabelsToPdf(benchmark::State &state)
{
    CCPrintingExport::install();
    auto document = labelProject(1, true);
    CCDPaperFormat paper = labelSheet();
    while (paper.labelCount() > 20)
        paper.removeLabelAtIndex(paper.labelCount() - 1);
    QTemporaryDir dir;
    for (auto _ : state) {
        CCDPrintingSheet sheet(nullptr, document.get(), {}, &paper, QSizeF(612, 792), state.range(0) != 0, false,
                               300, CCDPrintingSheet::PreviewMode, 0);
        for (int k = 0; k < paper.labelCount(); ++k)
            sheet.addDesignElementIntoMap(k, 0);
        sheet.setCopies(5); // 100 labels
        if (!CCDPrintRun::printSheetToPdf(&sheet, dir.filePath(QStringLiteral("labels.pdf"))))
            state.SkipWithError("printing failed");
    }
    state.counters["labels"] = 100;
}
BENCHMARK(BM_Print100CounterLabelsToPdf)->Arg(0)->Arg(1)->ArgName("vector")->Unit(benchmark::kMillisecond)->Iterations(3);

// One sheet of one label printed to a PDF file as the print command does it: the fixed cost of a
// print to PDF (no printer is made for a PDF file; before, making one asked the print server and
// the system bus for the default queue).
void BM_PrintOneLabelSheetToPdf(benchmark::State &state)
{
    CCPrintingExport::install();
    auto document = labelProject(1, false);
    CCDPaperFormat paper = labelSheet();
    while (paper.labelCount() > 1)
        paper.removeLabelAtIndex(paper.labelCount() - 1);
    QTemporaryDir dir;
    for (auto _ : state) {
        CCDPrintingSheet sheet(nullptr, document.get(), {}, &paper, QSizeF(612, 792), false, false, 300,
                               CCDPrintingSheet::PreviewMode, 0);
        sheet.addDesignElementIntoMap(0, 0);
        if (!CCDPrintRun::printSheetToPdf(&sheet, dir.filePath(QStringLiteral("one.pdf")))) {
            state.SkipWithError("printing failed");
            break;
        }
    }
}
BENCHMARK(BM_PrintOneLabelSheetToPdf)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

namespace {

// A printer description of `sizes` paper sizes: each a *PageSize line, then each size's
// *PaperDimension line, in the other order. Unpaired, the dimension lines have another keyword
// of the same length, which the reader parses and passes over.
QByteArray printerDescription(int sizes, bool paired)
{
    const QByteArray dimension = paired ? "*PaperDimension" : "*PaperDimensiox";
    QByteArray ppd = "*PPD-Adobe: \"4.3\"\n*ModelName: \"Many Sizes\"\n";
    ppd.reserve(sizes * 80);
    for (int i = 0; i < sizes; ++i)
        ppd += "*PageSize S" + QByteArray::number(i) + "/Size " + QByteArray::number(i) + ": \"\"\n";
    for (int i = sizes - 1; i >= 0; --i)
        ppd += dimension + " S" + QByteArray::number(i) + "/Size " + QByteArray::number(i) + ": \"" +
               QByteArray::number(i % 1000 + 100) + " " + QByteArray::number(i / 1000 + 100) + "\"\n";
    return ppd;
}

} // namespace

// Reading the description of a driver with 64,000 paper sizes (the tray presets and the print
// dialog read it), against the same reader on the same lines with the dimensions under another
// keyword: reading the dimensions and giving each size its own may cost at most five times the
// rest of the reading. (When each dimension searched every size, 64,000 sizes took 16 s.)
static void BM_PrinterDescriptionOf64000Sizes(benchmark::State &state)
{
    const QByteArray paired = printerDescription(64000, true), unpaired = printerDescription(64000, false);
    std::vector<double> ratios;
    double pairedMs = 0, unpairedMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const CCDPrinterDescription d = CCDTrayPrinters::parsePpd(paired);
        const double a = double(timer.nsecsElapsed());
        timer.restart();
        const CCDPrinterDescription r = CCDTrayPrinters::parsePpd(unpaired);
        const double b = double(timer.nsecsElapsed());
        if (d.pageSizes.size() != 64000 || d.pageSizes.first().points != QSizeF(100, 100) || r.pageSizes.size() != 64000
            || r.pageSizes.first().points != QSizeF()) {
            state.SkipWithError("the sizes were not read with their dimensions");
            return;
        }
        ratios.push_back(a / std::max(b, 1.0));
        pairedMs += a / 1e6;
        unpairedMs += b / 1e6;
    }
    const double ratio = lumora::bench::median(ratios);
    state.counters["paired_ms"] = pairedMs / double(ratios.size());
    state.counters["unpaired_ms"] = unpairedMs / double(ratios.size());
    state.counters["ratio"] = ratio;
    static std::string message;
    if (ratio > 5.0) {
        message = "reading the dimensions costs more than five times the rest of the reading (ratio " + std::to_string(ratio) + ")";
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_PrinterDescriptionOf64000Sizes)->Iterations(7)->Unit(benchmark::kMillisecond);
