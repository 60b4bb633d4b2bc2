// Copying 3,000 text boxes through the document window (Edit > Copy's command), then each format
// a clipboard manager asks for as it asks: the clipboard's data for PDF, TIFF and PNG, answered
// on the window's thread while the window waits. Every request must be answered within 0.5 s
// (BM_ClipboardRequestsAfterCopy fails above that, on the median of its rounds), and the copy
// itself may take at most 1.5 times writing the copied components' document data alone (what
// copying must do anyway), measured in the same rounds. The reference,
// in the same rounds: the same rendering drawn straight from the window's own components, with
// nothing to read back; the ratio says what answering through the clipboard adds to the drawing.

#include "BenchFixture.h"
#include "document/CADocument.h"
#include "document/CCComponentsMimeData.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTCoreView.h"
#include "model/CFTText.h"
#include "model/FTComponentClasses.h"
#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CopiedTexts
{
    CopiedTexts()
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        CCMainWindowInstall::install();
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        document->addWindowController(controller);
        controller->window()->resize(1000, 800);
        commands = CCObjectCommands::of(controller);
        CFTCoreDoc *element = controller->ftDocument();
        // 3,000 one-line text boxes, 60 across and 50 down.
        for (int i = 0; i < 3000; ++i) {
            auto *text = new CFTText(10 + (i % 60) * 90, 10 + (i / 60) * 24, 80, 20, nullptr, false);
            text->SetString(CDDString(QStringLiteral("Text box %1").arg(i + 1)));
            element->AddObject(text, 0, false, false);
            texts.push_back(text);
        }
        for (CFTComponent *text : texts)
            controller->ftView()->select(text);
    }
    ~CopiedTexts()
    {
        QGuiApplication::clipboard()->clear();
        controller->window()->close();
        document.reset();
    }
    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
    CCObjectCommands *commands = nullptr;
    FTComponentList texts;
};

CopiedTexts &copiedTexts()
{
    return benchFixture<CopiedTexts>();
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_ClipboardRequestsAfterCopy(benchmark::State &state)
{
    CopiedTexts &c = copiedTexts();
    using Clock = std::chrono::steady_clock;
    struct Format
    {
        const char *type, *name;
        QByteArray (*reference)(const FTComponentList &);
        std::vector<double> request, drawn, ratios;
    };
    Format formats[] = {{"application/pdf", "pdf", &CCComponentsRendering::pdf, {}, {}, {}},
                        {"image/tiff", "tiff", &CCComponentsRendering::tiff, {}, {}, {}},
                        {"image/png", "png", &CCComponentsRendering::whiteBackedPng, {}, {}, {}}};
    std::vector<double> copies, written, copyRatios;
    bool empty = false;
    // The first writing fits each text box to its text: done before the rounds, as the window
    // would have done it long before the copy.
    benchmark::DoNotOptimize(c.document->documentDataForComponents(&c.texts));
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            // The copy's reference: writing the components' document data alone.
            auto start = Clock::now();
            benchmark::DoNotOptimize(c.document->documentDataForComponents(&c.texts));
            written.push_back(seconds(Clock::now() - start));
            start = Clock::now();
            c.commands->copy();
            copies.push_back(seconds(Clock::now() - start));
            copyRatios.push_back(copies.back() / std::max(written.back(), 1e-9));
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            for (Format &f : formats) {
                start = Clock::now();
                const QByteArray answer = data ? data->data(QLatin1String(f.type)) : QByteArray();
                f.request.push_back(seconds(Clock::now() - start));
                empty = empty || answer.isEmpty();
                start = Clock::now();
                benchmark::DoNotOptimize(f.reference(c.texts));
                f.drawn.push_back(seconds(Clock::now() - start));
                f.ratios.push_back(f.request.back() / std::max(f.drawn.back(), 1e-9));
            }
        }
    }
    using lumora::bench::median;
    state.counters["copy_ms"] = median(copies) * 1000;
    state.counters["copy_written_ms"] = median(written) * 1000;
    const double copyRatio = median(copyRatios);
    state.counters["copy_ratio"] = copyRatio;
    std::fprintf(stderr, "copy: %.1f ms, writing the data alone %.1f ms, ratio %.2f\n", median(copies) * 1000,
                 median(written) * 1000, copyRatio);
    double slowest = 0;
    std::string slowestName;
    for (Format &f : formats) {
        const double request = median(f.request);
        state.counters[std::string(f.name) + "_ms"] = request * 1000;
        state.counters[std::string(f.name) + "_drawn_ms"] = median(f.drawn) * 1000;
        state.counters[std::string(f.name) + "_ratio"] = median(f.ratios);
        std::fprintf(stderr, "%s: request %.1f ms, drawn %.1f ms, ratio %.2f\n", f.name, request * 1000,
                     median(f.drawn) * 1000, median(f.ratios));
        if (request > slowest) {
            slowest = request;
            slowestName = f.name;
        }
    }
    static std::string message;
    if (empty) {
        state.SkipWithError("a format asked for was answered with nothing");
    } else if (copyRatio > 1.5) {
        message = "the copy took " + std::to_string(copyRatio) + " times writing its data alone (more than 1.5)";
        state.SkipWithError(message.c_str());
    } else if (slowest > 0.5) {
        message = "a clipboard request for " + slowestName + " kept the window " + std::to_string(slowest * 1000)
                  + " ms (more than 500 ms)";
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_ClipboardRequestsAfterCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
