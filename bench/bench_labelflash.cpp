// Labelflash label preparation: the 75006 sectors of a 120 mm disc design (25-58 mm, default
// page) built turn by turn, against a plain pass over the same samples of the same picture
// written to memory. The preparation should stay within 1.5 times the plain pass.
#include "discprint/CCDLabelFlashDriveAccess.h"
#include "discprint/CCDLabelFlashPrinting.h"
#include "discprint/CLlsp.h"
#include "discprint/LFGradationTables.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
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

// The same samples (2778 turns x 5292 points on the spiral) read from the same grey image and
// written to memory as they are, one byte each.
void BM_LabelFlashPlainPass(benchmark::State &state)
{
    const QImage grey = discDesign().convertToFormat(QImage::Format_Grayscale8);
    std::vector<double> sines(5292), cosines(5292);
    for (int k = 0; k < 5292; ++k) {
        sines[size_t(k)] = std::sin(2 * M_PI * k / 5292);
        cosines[size_t(k)] = std::cos(2 * M_PI * k / 5292);
    }
    const double mag = grey.width() / 116000.0;
    const int centre = grey.width() / 2;
    std::vector<uint8_t> out(5292);
    for (auto _ : state) {
        for (int t = 0; t < 2778; ++t) {
            const double r = 25000.0 + t * 11.875;
            for (int k = 0; k < 5292; ++k) {
                const int x = int(-(r * cosines[size_t(k)]) * mag) + centre;
                const int y = int(r * sines[size_t(k)] * mag) + centre;
                out[size_t(k)] = grey.constScanLine(y)[x];
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_LabelFlashPlainPass)->Unit(benchmark::kMillisecond);

} // namespace
