#include "barcode/CFTBarCode.h"
#include "foundation/CDDDrawer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

// Printing 10,000 labels of one counter barcode: for each label the data of the label is
// chosen, the symbol encoded and laid out, and drawn into a picture of the label (one label's
// picture reused, as label rendering does).
static void printCounterLabels(benchmark::State &state, int type)
{
    CFTBarCode barcode(type, 10, 10);
    Barcode *code = barcode.getBarcode();
    code->setInputType(Barcode::kCounter);
    code->setStartNumber(100000);
    code->setZerosDigits(8);
    QImage label(300, 150, QImage::Format_ARGB32_Premultiplied);
    const int labels = int(state.range(0));
    for (auto _ : state) {
        QPainter painter(&label);
        CDDDrawer drawer(&painter, 1.0);
        for (int n = 1; n <= labels; ++n) {
            barcode.SetValue(n);
            barcode.Draw(&drawer, false, false, true);
        }
        painter.end();
        barcode.Reset();
    }
    state.SetItemsProcessed(state.iterations() * labels);
}

static void BM_Code128CounterLabels(benchmark::State &state)
{
    printCounterLabels(state, kBarcodeCode128);
}
BENCHMARK(BM_Code128CounterLabels)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_QRCodeCounterLabels(benchmark::State &state)
{
    printCounterLabels(state, kBarcodeQRCode);
}
BENCHMARK(BM_QRCodeCounterLabels)->Arg(10000)->Unit(benchmark::kMillisecond);

// Encoding alone: the module string of 10,000 counter values.
static void BM_Code128EncodeCounter(benchmark::State &state)
{
    CFTBarCode barcode(kBarcodeCode128, 0, 0);
    Barcode *code = barcode.getBarcode();
    code->setInputType(Barcode::kCounter);
    for (auto _ : state) {
        for (int n = 0; n < 10000; ++n) {
            code->setItemIndex(n);
            benchmark::DoNotOptimize(code->encodedData());
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Code128EncodeCounter)->Unit(benchmark::kMillisecond);
