// Saving and opening a document of 5,000 components through the archive and an XML property
// list. The archive's own work (formatting and parsing values, sub-archives) should stay small
// next to the property-list parse, which BM_ArchivePropertyListParseOnly measures alone.
#include "foundation/CDDArchive.h"
#include "foundation/CDDColor.h"
#include "foundation/CDDPen.h"
#include "platform/PropertyList.h"

#include <benchmark/benchmark.h>

#include <QFont>

#include <vector>

namespace {

// Sets both the size of the document and the item count behind the reported rates, so the two
// agree.
constexpr int kComponents = 5000;

// Stands in for a shape component: the keys a filled box stores.
struct FakeComponent
{
    int classId = 1;
    double x = 0, y = 0, width = 0, height = 0, angle = 0;
    bool flipX = false, flipY = false, stroke = true, fill = true;
    int fillType = 0, wrap = 3;
    double shadowBlur = 4, shadowX = 2, shadowY = -2, gradientAngle = 0, gradientOffset = 0, inset = 0;
    CDDColor color = CDDColor(0.2f, 0.4f, 0.6f, 1);
    CDDColor outline = CDDColor(0, 0, 0, 1);
    CDDColor shadow = CDDColor(0, 0, 0, 0.5f);
    CDDColor gradient1, gradient2;
    CDDPen pen = CDDPen(1.5, 2);
    QString comment;

    // One method serves both directions, and the archive's storing flag picks the branch. A field
    // added to one branch must be added to the other under the same key, or the read benchmarks no
    // longer load what was saved. The const reference lets readArchive pass a temporary archive.
    void Serialize(const CDDArchive &a)
    {
        if (a.storing) {
            a.SetClassID(classId);
            a.SetRectData(key_Bounds, x, y, width, height);
            a.SetData(key_Angle, angle);
            a.SetData(key_FlipX, flipX);
            a.SetData(key_FlipY, flipY);
            a.SetData(key_Stroke, stroke);
            a.SetData(key_FillBackground, fill);
            a.SetData(key_FillType, fillType);
            a.SetData(key_Textwrapping, wrap);
            a.SetData(key_TextWrappingInset, inset);
            a.SetData(key_ShadowBlurRadius, shadowBlur);
            a.SetData(key_ShadowHorizontalOffset, shadowX);
            a.SetData(key_ShadowVerticalOffset, shadowY);
            a.SetData(key_GradientAngle, gradientAngle);
            a.SetData(key_GradientOffset, gradientOffset);
            a.SetData(key_Color, color);
            a.SetData(key_OutlineColor, outline);
            a.SetData(key_ShadowColor, shadow);
            a.SetData(key_GradientFirstColor, gradient1);
            a.SetData(key_GradientSecondColor, gradient2);
            a.SetData(key_PenWidth, pen);
            a.SetData(key_Comment, comment);
            return;
        }
        a.GetClassID(&classId);
        a.GetRectData(key_Bounds, &x, &y, &width, &height);
        a.GetData(key_Angle, &angle);
        a.GetData(key_FlipX, &flipX);
        a.GetData(key_FlipY, &flipY);
        a.GetData(key_Stroke, &stroke);
        a.GetData(key_FillBackground, &fill);
        a.GetData(key_FillType, &fillType);
        a.GetData(key_Textwrapping, &wrap);
        a.GetData(key_TextWrappingInset, &inset);
        a.GetData(key_ShadowBlurRadius, &shadowBlur);
        a.GetData(key_ShadowHorizontalOffset, &shadowX);
        a.GetData(key_ShadowVerticalOffset, &shadowY);
        a.GetData(key_GradientAngle, &gradientAngle);
        a.GetData(key_GradientOffset, &gradientOffset);
        a.GetData(key_Color, &color);
        a.GetData(key_OutlineColor, &outline);
        a.GetData(key_ShadowColor, &shadow);
        a.GetData(key_GradientFirstColor, &gradient1);
        a.GetData(key_GradientSecondColor, &gradient2);
        a.GetData(key_PenWidth, &pen);
        a.GetData(key_Comment, &comment);
    }
};

// Values depend only on the index, so every run saves the same document and timings can be
// compared. Component 20 gets x 10, y 5, width 103 (20 % 17 is 3) and height 57 (20 % 13 is 7).
std::vector<FakeComponent> makeComponents()
{
    std::vector<FakeComponent> list(kComponents);
    for (int i = 0; i < kComponents; ++i) {
        list[i].x = i * 0.5;
        list[i].y = i * 0.25;
        list[i].width = 100 + i % 17;
        list[i].height = 50 + i % 13;
        list[i].angle = (i % 360) * 0.0174533;
        // The number makes each comment a different string, while fields such as the colours and
        // the pen are equal in all components.
        list[i].comment = QStringLiteral("Component %1").arg(i);
    }
    return list;
}

// Builds the whole tree in memory without making XML. The list is not const because Serialize,
// which also reads, is a non-const method.
QVariantMap writeArchive(std::vector<FakeComponent> &list)
{
    CDDArchive root(true, kPackageDocument);
    root.BeginArrayData();
    for (FakeComponent &c : list) {
        CDDArchive child(&root, -1);
        c.Serialize(child);
        // Entries of the array have no key of their own, hence the null; the array as a whole is
        // named by EndArrayData. The child is filled before it is handed over.
        root.SetData(nullptr, child);
    }
    root.EndArrayData(key_Components);
    return root.Dettach();
}

// Mirrors writeArchive: attaches the dictionary, fetches the array under the same key, then lets
// each component read the entry at its own index.
void readArchive(const QVariantMap &dictionary, std::vector<FakeComponent> &out)
{
    CDDArchive root(false, kPackageDocument);
    root.Attach(dictionary);
    CDDArchive components(&root, -1);
    root.GetData(key_Components, components);
    // Sized before the loop, which assigns by index. When a benchmark passes the same vector
    // again, the size already fits and no new allocation is made.
    out.resize(size_t(components.countObjectsInArray()));
    for (int i = 0; i < components.countObjectsInArray(); ++i)
        out[size_t(i)].Serialize(CDDArchive(&components, i));
}

// Gives the reading benchmarks their input; they call it before their timed loops, so saving is
// not part of their figures.
QByteArray savedDocument()
{
    auto list = makeComponents();
    QByteArray xml;
    PropertyList::write(writeArchive(list), PropertyList::Format::Xml, &xml);
    return xml;
}

} // namespace

// Saving: every component writes itself, then the tree becomes XML.
static void BM_ArchiveWrite5000(benchmark::State &state)
{
    // Made once outside the loop, so that creating the components is not timed.
    auto list = makeComponents();
    for (auto _ : state) {
        // A fresh buffer each time, so no iteration profits from memory that an earlier one
        // reserved.
        QByteArray xml;
        PropertyList::write(writeArchive(list), PropertyList::Format::Xml, &xml);
        // Uses the result, so the compiler cannot discard the work as unneeded.
        benchmark::DoNotOptimize(xml.size());
    }
    // Lets the report show components per second beside the time per document.
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_ArchiveWrite5000)->Unit(benchmark::kMillisecond);

// Opening: parse the XML, then every component reads itself.
static void BM_ArchiveRead5000(benchmark::State &state)
{
    const QByteArray xml = savedDocument();
    std::vector<FakeComponent> list;
    for (auto _ : state) {
        // The parsed tree lives inside the loop, so freeing it counts towards the time too.
        const auto parsed = PropertyList::read(xml);
        readArchive(parsed.value.toMap(), list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    // The size of the XML input, which is the same for every iteration.
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_ArchiveRead5000)->Unit(benchmark::kMillisecond);

// The property-list part of opening alone.
static void BM_ArchivePropertyListParseOnly(benchmark::State &state)
{
    // The same input as BM_ArchiveRead5000, so the difference between the two times is roughly
    // what the archive adds.
    const QByteArray xml = savedDocument();
    for (auto _ : state) {
        const auto parsed = PropertyList::read(xml);
        benchmark::DoNotOptimize(parsed.ok);
    }
}
BENCHMARK(BM_ArchivePropertyListParseOnly)->Unit(benchmark::kMillisecond);

// The archive part of opening alone, on an already parsed tree.
static void BM_ArchiveReadValuesOnly(benchmark::State &state)
{
    // Parsed once before timing; each iteration then reads the same unchanged tree.
    const QVariantMap tree = PropertyList::read(savedDocument()).value.toMap();
    std::vector<FakeComponent> list;
    for (auto _ : state) {
        readArchive(tree, list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_ArchiveReadValuesOnly)->Unit(benchmark::kMillisecond);
