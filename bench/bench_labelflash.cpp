// Labelflash label preparation: the 75006 sectors of a 120 mm disc design (25-58 mm, default
// page) built turn by turn and copied out, against a plain pass that writes the same bytes: the
// nearest sample of the same spiral taken from the same grey picture, one byte per sample, turned
// into its laser pattern through a table of 256 rows, the sector's trailer added and the sector
// copied out. BM_LabelFlashSectorsVersusPlainPass checks that both write the same bytes and
// fails when the preparation takes more than 1.5 times the plain pass.
#include "BenchGate.h"

#include "discprint/CCDLabelFlashDriveAccess.h"
#include "discprint/CCDLabelFlashPrinting.h"
#include "discprint/CLlsp.h"
#include "discprint/LFGradationTables.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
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

// The label of the benchmark, prepared once.
struct Prepared
{
    Prepared()
    {
        page.setBlock(CLlsp::defaultPage());
        page.setDrive(&drive);
        label = std::make_unique<CCDLabelFlashPrinting>(page);
        label->setImage(discDesign());
        ok = label->onCalc() && label->prepareSpiral();
    }
    NoDrive drive;
    CLlsp page;
    std::unique_ptr<CCDLabelFlashPrinting> label;
    bool ok = false;
};

Prepared &prepared()
{
    static Prepared p;
    return p;
}

// A running sum of the sectors written, so that both passes can be compared.
struct Written
{
    std::vector<uint8_t> out = std::vector<uint8_t>(CCDLabelFlashPrinting::kSectorBytes);
    size_t sectors = 0;
    uint64_t sum = 1469598103934665603ull;
    size_t stride = 97;  // 1 to fingerprint every byte; timed runs look at a few
    void take(const uint8_t *sector)
    {
        std::memcpy(out.data(), sector, out.size());
        ++sectors;
        for (size_t i = 0; i < out.size(); i += stride)
            sum = (sum ^ out[i]) * 1099511628211ull;
    }
};

// The preparation: every turn of the spiral through buildTurn.
bool prepareAll(CCDLabelFlashPrinting &label, Written &written)
{
    for (int t = 0; t < label.trackCluster(); ++t)
        if (!label.buildTurn(t, [&](const uint8_t *sector) {
                written.take(sector);
                return true;
            }))
            return false;
    return true;
}

// The plain pass over the same spiral and picture, writing the same bytes (one pass a turn).
class PlainPass
{
public:
    explicit PlainPass(const CCDLabelFlashPrinting &label) : m_label(label)
    {
        const unsigned samples = label.drawEFMFrames();
        m_sin.resize(samples);
        m_cos.resize(samples);
        for (unsigned k = 0; k < samples; ++k) {
            const double a = 2.0 * 3.14159265358979323846 * k / samples;
            m_sin[k] = std::sin(a);
            m_cos[k] = std::cos(a);
        }
        const LFGradationTable table = label.gradationTable();
        m_rowLength = size_t(LFGradationRowLength(table));
        for (int grey = 0; grey < 256; ++grey)
            m_rows[grey] = LFGradationRow(table, int(std::min(unsigned(grey) * label.gradMax() / 255, label.gradMax())));
        for (int i = 0; i < CCDLabelFlashPrinting::kTrailerBytes; ++i)
            m_trailer[i] = i % 2 == 0 ? 0x54 : 0x4A;
        m_sector.resize(CCDLabelFlashPrinting::kSectorBytes);
    }

    void run(Written &written)
    {
        const CCDLabelFlashPrinting::BMPTYPE &bmp = m_label.gradBmpParameters();
        const uint8_t *grey = m_label.grayImage().data();
        const int cx = m_label.centerPixelX(), cy = m_label.centerPixelY();
        const double magW = m_label.magW(), magH = m_label.magH();
        const unsigned sectorsPerTurn = m_label.numEFMFrames() / CCDLabelFlashPrinting::kFramesPerSector;
        const unsigned samplesPerSector = unsigned(m_sin.size()) / sectorsPerTurn;
        for (int t = 0; t < m_label.trackCluster(); ++t) {
            const double r = t * m_label.trackStepLength() + m_label.minRadius();
            unsigned k = 0;
            for (unsigned s = 0; s < sectorsPerTurn; ++s) {
                uint8_t *out = m_sector.data();
                for (unsigned i = 0; i < samplesPerSector; ++i, ++k, out += m_rowLength) {
                    const int x = int(-(r * m_cos[k]) * magW) + cx;
                    const int y = int(r * m_sin[k] * magH) + cy;
                    const uint8_t g = (x >= 0 && y >= 0 && x < bmp.Width && y < bmp.Height)
                                          ? grey[size_t(y) * size_t(bmp.WidthByte) + size_t(x)]
                                          : 0;
                    std::memcpy(out, m_rows[g], m_rowLength);
                }
                std::memcpy(out, m_trailer, sizeof m_trailer);
                written.take(m_sector.data());
            }
        }
    }

private:
    const CCDLabelFlashPrinting &m_label;
    std::vector<double> m_sin, m_cos;
    const uint8_t *m_rows[256];
    size_t m_rowLength = 12;
    uint8_t m_trailer[CCDLabelFlashPrinting::kTrailerBytes];
    std::vector<uint8_t> m_sector;
};

void BM_LabelFlashSectors(benchmark::State &state)
{
    Prepared &p = prepared();
    if (!p.ok) {
        state.SkipWithError("geometry refused");
        return;
    }
    for (auto _ : state) {
        Written written;
        prepareAll(*p.label, written);
        benchmark::DoNotOptimize(written.sum);
        state.counters["sectors"] = double(written.sectors);
    }
}
BENCHMARK(BM_LabelFlashSectors)->Unit(benchmark::kMillisecond);

void BM_LabelFlashPlainPass(benchmark::State &state)
{
    Prepared &p = prepared();
    if (!p.ok) {
        state.SkipWithError("geometry refused");
        return;
    }
    PlainPass plain(*p.label);
    for (auto _ : state) {
        Written written;
        plain.run(written);
        benchmark::DoNotOptimize(written.sum);
    }
}
BENCHMARK(BM_LabelFlashPlainPass)->Unit(benchmark::kMillisecond);

void BM_LabelFlashSectorsVersusPlainPass(benchmark::State &state)
{
    Prepared &p = prepared();
    if (!p.ok || p.label->overWriteCount() != 1) {
        state.SkipWithError("geometry refused");
        return;
    }
    PlainPass plain(*p.label);
    Written first, second;
    first.stride = second.stride = 1;
    if (!prepareAll(*p.label, first)) {
        state.SkipWithError("the preparation stopped");
        return;
    }
    plain.run(second);
    if (first.sectors != second.sectors || first.sum != second.sum) {
        state.SkipWithError("the plain pass does not write the same bytes");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> preparation, reference;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            Written a, b;
            auto start = Clock::now();
            prepareAll(*p.label, a);
            preparation.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            start = Clock::now();
            plain.run(b);
            reference.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            benchmark::DoNotOptimize(a.sum + b.sum);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ratio = median(preparation) / median(reference);
    state.counters["sectors"] = double(first.sectors);
    state.counters["preparation_ms"] = median(preparation) * 1000;
    state.counters["plain_ms"] = median(reference) * 1000;
    benchGate(state, "ratio", ratio, 1.5, "the sector preparation takes, in times the plain pass,");
}
LUMORA_GATED_BENCHMARK(BM_LabelFlashSectorsVersusPlainPass, "ratio")->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
