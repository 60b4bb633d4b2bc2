#ifdef LUMORAPEEK_PATH
// Lumorapeek's whole run, from process start to the written thumbnail, for a disc with a text,
// a picture and a Code 128, next to the start and end of a bare offscreen Qt GUI program built
// beside it. Both run in the same benchmark, alternately, so the ratio compares like with like;
// the thumbnail should take at most 1.5 times the bare start.
#include "BenchGate.h"

#include "barcode/CFTBarCode.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDImage.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "startup/process_timing.h"

#include <vector>

namespace {

bool writeFixture(const QString &package)
{
    CFTDocumentController project;
    auto *disc = new CFTADocument;
    disc->SetLabelSizeX(340.16);
    disc->SetLabelSizeY(340.16);
    disc->layout().outerDiameter = 340.16;
    disc->layout().innerDiameter = 42.52;
    disc->setPaperColor(CDDColor(1, 0.95f, 0.85f, 1));
    auto *text = new CFTTextExt(60, 60, 220, 60);
    text->SetString(CDDString("Summer Mix 2026 — Tracks 1 to 14"));
    disc->AddObject(text, 0, false, false);
    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    // A photo placed from its file keeps its JPEG bytes in the package.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 85);
    auto *picture = new CFTPicture;
    picture->setObjectImage(CDDImage::fromData(jpeg));
    picture->SetOrigin(90, 200);
    picture->SetSize(120, 90);
    disc->AddObject(picture, 0, false, false);
    auto *code = new CFTBarCode(kBarcodeCode128, 180, 240);
    code->getBarcode()->setDataValue("LUMORA-0042");
    disc->AddObject(code, 0, false, false);
    project.AddDocument(disc);
    CDDArchive archive(true, kPackageDocument);
    return project.Serialize(archive)
        && FTDocumentPackage::write(package, archive.Dettach(), archive.packageContent());
}

using lumora::bench::median;
using lumora::bench::runOnce;
using lumora::bench::Timing;

void BM_LumorapeekThumbnailVersusBareStart(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Fixture.voskdoc"));
    if (!writeFixture(package)) {
        state.SkipWithError("the fixture document cannot be written");
        return;
    }
    const std::string png = QDir(dir.path()).filePath(QStringLiteral("thumb.png")).toStdString();
    const std::vector<std::string> peek{LUMORAPEEK_PATH, "--thumbnail", "256", package.toStdString(), png};
    const std::vector<std::string> bare{LUMORA_BARE_GUI_APP_PATH};
    runOnce(peek); // warm the caches of both
    runOnce(bare);
    std::vector<double> peekWall, bareWall, peekCpu, bareCpu;
    for (auto _ : state) {
        const Timing p = runOnce(peek), b = runOnce(bare);
        if (p.wall < 0 || b.wall < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        peekWall.push_back(p.wall);
        bareWall.push_back(b.wall);
        peekCpu.push_back(p.cpu);
        bareCpu.push_back(b.cpu);
    }
    // The wall-clock ratio is the figure that counts; the processor-time ratio beside it shows
    // how much of it is work rather than waiting on a busy machine.
    state.counters["peek_ms"] = median(peekWall) * 1000;
    state.counters["bare_ms"] = median(bareWall) * 1000;
    state.counters["cpu_ratio"] = median(peekCpu) / std::max(median(bareCpu), 1e-6);
    benchGate(state, "ratio", median(peekWall) / median(bareWall), 1.5, "the thumbnail takes, in times a bare start,",
              " (" + std::to_string(median(peekWall) * 1000) + " ms against " + std::to_string(median(bareWall) * 1000) + " ms)");
}
// Forty pairs: on a shared machine a few slow starts on either side moved the median of twenty
// by a tenth from one run to the next.
LUMORA_GATED_BENCHMARK(BM_LumorapeekThumbnailVersusBareStart, "ratio")->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
#endif
