#include "document/CADocument.h"
#include "foundation/FTDocumentType.h"
#include "model/CFTADocument.h"
#include "model/CFTCounterField.h"
#include "model/CFTDocumentController.h"
#include "model/CFTTextExt.h"
#include "model/FTComponentClasses.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/CCPrintingExport.h"
#include "printing/ui/CCDPrintRun.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
