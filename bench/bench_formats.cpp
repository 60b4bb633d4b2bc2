/*
 * Settles on one set of XML bytes, then in every iteration times a bare token pass over them and a
 * first use of the paper database. When the database cannot be read as a resource, a generated one
 * is written to a temporary directory and LUMORA_RESOURCE_DIR is pointed there. The medians of
 * both timings give the ratio passed to benchGate, and the environment variable is put back at the
 * end.
 */
#include "BenchGate.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTFormatsXml.h"
#include "foundation/CCEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The first use of the paper database (reading "Vosk_PaperFormats" and building every paper,
// grid copy and fold line) against a bare QXmlStreamReader pass over the same bytes, timed in
// the same run. The database in the program's resource folder is used when the build has
// one; otherwise a generated one of 400 sheets (with the shapes whose fold lines they take).

namespace {

// Gives 400 sheets with three labels each, spread over 20 makers. The running number keeps the IDs
// distinct: sheet 45 becomes "Maker 5 45". The label types must match the IDs in the
// DesignElements file that the benchmark writes.
QByteArray generatedDatabase()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PaperFormats>\n";
    for (int i = 0; i < 400; ++i) {
        xml += "  <PaperFormat>\n    <Manufacturer>Maker " + QByteArray::number(i % 20) + "</Manufacturer>\n";
        xml += "    <ID>Maker " + QByteArray::number(i % 20) + " " + QByteArray::number(i) + "</ID>\n";
        xml += "    <PageSize>A4</PageSize>\n    <Comment>generated sheet</Comment>\n    <Labels>\n";
        xml += "      <Label><LabelType>CDDisc</LabelType><LeftMargin>49.2</LeftMargin><TopMargin>17.4</TopMargin>"
               "<Diameter>117.475</Diameter><HoleDiameter>41.275</HoleDiameter><Columns>1</Columns><Rows>2</Rows>"
               "<VSpace>9.5</VSpace></Label>\n";
        xml += "      <Label><LabelType>CDSpine</LabelType><LeftMargin>12.7</LeftMargin><TopMargin>18.6</TopMargin>"
               "<Width>5.556</Width><Height>119.062</Height><CornerRadius>1.587</CornerRadius><Columns>2</Columns>"
               "<Rows>2</Rows><HSpace>6.35</HSpace><VSpace>3.97</VSpace></Label>\n";
        xml += "      <Label><LabelType>CDTrayInsert</LabelType><LeftMargin>30</LeftMargin><TopMargin>150</TopMargin>"
               "<Width>151</Width><Height>118</Height></Label>\n";
        xml += "    </Labels>\n  </PaperFormat>\n";
    }
    xml += "</PaperFormats>\n";
    return xml;
}

void BM_PaperDatabaseFirstUseAgainstBareXml(benchmark::State &state)
{
    const QByteArray previous = qgetenv("LUMORA_RESOURCE_DIR");
    // Must live as long as the loop, since each first use reads the generated files again; the
    // directory is removed when the function returns.
    QTemporaryDir generated;
    QByteArray bytes;
    // On success the bytes come from the same resource that the database loads, so both timings
    // work on the same input. An empty resource is treated like an absent one.
    if (!FTFormatsXml::readResource(QStringLiteral("Vosk_PaperFormats"), &bytes) || bytes.isEmpty()) {
        bytes = generatedDatabase();
        QDir(generated.path()).mkpath(QStringLiteral("formats"));
        QFile f(generated.path() + QStringLiteral("/formats/Vosk_PaperFormats.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        QFile shapes(generated.path() + QStringLiteral("/formats/DesignElements.xml"));
        shapes.open(QIODevice::WriteOnly);
        // Only the tray insert has fold lines, each 6.5 in from a side: at 6.5 and at 151 - 6.5 =
        // 144.5.
        shapes.write("<?xml version=\"1.0\"?>\n<DesignElements>\n"
                     "<DesignElement><ID>CDDisc</ID><Width>120</Width><Height>120</Height>"
                     "<InnerDiameterLarge>41</InnerDiameterLarge></DesignElement>\n"
                     "<DesignElement><ID>CDSpine</ID><Width>118</Width><Height>6.5</Height></DesignElement>\n"
                     "<DesignElement><ID>CDTrayInsert</ID><Width>151</Width><Height>118</Height><FoldLines>"
                     "<FoldLine><X1>6.5</X1><Y1>0</Y1><X2>6.5</X2><Y2>118</Y2></FoldLine>"
                     "<FoldLine><X1>144.5</X1><Y1>0</Y1><X2>144.5</X2><Y2>118</Y2></FoldLine>"
                     "</FoldLines></DesignElement>\n</DesignElements>\n");
        shapes.close();
        // Set only after both files are closed, and thus fully written, and before the database is
        // first used in the loop.
        qputenv("LUMORA_RESOURCE_DIR", generated.path().toLocal8Bit());
    }
    std::vector<double> bare, firstUse;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QXmlStreamReader xml(bytes);
        qint64 tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        // Using the count keeps the compiler from dropping the reading loop as work without a
        // result.
        benchmark::DoNotOptimize(tokens);
        bare.push_back(double(t.nsecsElapsed()));

        // Without the resets only the first iteration would load anything, and the others would
        // time a mere lookup. The shapes are reset too because papers take their fold lines from
        // them.
        CCDPaperFormats::resetForTesting();
        CCDDesignElementFormat::resetForTesting();
        // The clock starts after the resets, so discarding the old data is not counted. Asking for
        // the paper count is what sets off the load.
        t.restart();
        benchmark::DoNotOptimize(CCDPaperFormats::getShared().paperCount());
        firstUse.push_back(double(t.nsecsElapsed()));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(firstUse.begin(), firstUse.end());
    // The median keeps a single slow iteration from moving the result. With 30 sorted samples it
    // is the one at index 15; there must be at least one sample.
    const double bareMedian = bare[bare.size() / 2], firstMedian = firstUse[firstUse.size() / 2];
    const double ratio = firstMedian / bareMedian;
    state.counters["bytes"] = double(bytes.size());
    state.counters["papers"] = double(CCDPaperFormats::getShared().paperCount());
    state.counters["bare_us"] = bareMedian / 1000;
    state.counters["first_use_us"] = firstMedian / 1000;
    // With medians of 2000 and 5000 microseconds the ratio is 2.5, within the limit of 3.
    benchGate(state, "ratio", ratio, 3, "the first use of the paper database takes, in times a bare XML pass,");
    // An unset variable was read as empty, so an empty value means removing it again instead of
    // setting it to nothing.
    if (previous.isEmpty())
        qunsetenv("LUMORA_RESOURCE_DIR");
    else
        qputenv("LUMORA_RESOURCE_DIR", previous);
}

} // namespace

LUMORA_GATED_BENCHMARK(BM_PaperDatabaseFirstUseAgainstBareXml, "ratio")->Iterations(30)->Unit(benchmark::kMillisecond);
