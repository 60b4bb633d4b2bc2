// Labelflash label preparation: the 75006 sectors of a 120 mm disc design (25-58 mm, default
// page) built turn by turn, against a plain pass that writes a pattern for each of the same
// samples into memory. The preparation should stay within 1.5 times the plain pass.
#include "discprint/CCDLabelFlashDriveAccess.h"
#include "discprint/CCDLabelFlashPrinting.h"
#include "discprint/CLlsp.h"
#include "discprint/LFGradationTables.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct NoDrive : CCDLabelFlashDriveAccess
{
    bool GetLLSModePage(uint8_t *) override { return false; }
    bool SetLLSModePage(const uint8_t *) override { return true; }
    void OpenTray() override {}
    void Clear() override {}
};

QImage discDesign()
{
    // The disc's full square at 300 dpi: a gradient with text-like bars.
    QImage image(1370, 1370, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1370, 1370);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, Qt::darkBlue);
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 20; ++i)
        p.fillRect(200 + i * 40, 300, 20, 700, QColor(i * 12, 0, 0));
    return image;
}

void BM_LabelFlashSectors(benchmark::State &state)
{
    NoDrive drive;
    CLlsp page;
    page.setBlock(CLlsp::defaultPage());
    page.setDrive(&drive);
    CCDLabelFlashPrinting label(page);
    label.setImage(discDesign());
    if (!label.onCalc() || !label.prepareSpiral()) {
        state.SkipWithError("geometry refused");
        return;
    }
    std::vector<uint8_t> out(CCDLabelFlashPrinting::kSectorBytes);
    for (auto _ : state) {
        size_t sectors = 0;
        for (int t = 0; t < label.trackCluster(); ++t)
            label.buildTurn(t, [&](const uint8_t *sector) {
                std::memcpy(out.data(), sector, out.size());
                ++sectors;
                return true;
            });
        benchmark::DoNotOptimize(out.data());
        state.counters["sectors"] = double(sectors);
    }
}
BENCHMARK(BM_LabelFlashSectors)->Unit(benchmark::kMillisecond);

// The same number of samples (2778 turns x 5292), each a 12-byte row copied into a sector.
void BM_LabelFlashPlainPass(benchmark::State &state)
{
    std::vector<uint8_t> out(CCDLabelFlashPrinting::kSectorBytes);
    const uint8_t *row = LFGradationRow(LFGradationTable::EvenDouble, 6);
    for (auto _ : state) {
        for (int t = 0; t < 2778; ++t) {
            uint8_t *at = out.data();
            for (int k = 0; k < 5292; ++k) {
                std::memcpy(at, row, 12);
                at += 12;
                if (at + 12 > out.data() + 2352)
                    at = out.data();
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LabelFlashPlainPass)->Unit(benchmark::kMillisecond);

} // namespace
