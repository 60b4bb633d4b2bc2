/*
 * Writes components into in-memory records, edits or breaks some of them and reads them back, to
 * pin down which keys are stored and how the reader treats a record it does not accept. Reading
 * goes through CFTComponent::SerializeFromArchive, which builds objects with the registered
 * factories and gives null for a refused record. Losses are counted in an FTReadReport that is not
 * passed to the reader but made current by a scope object, so that scope has to surround the read.
 */
#include "ModelTestSupport.h"

#include "model/FTReadReport.h"

using namespace modeltest;

namespace {

QVariantMap recordOf(CFTComponent &c)
{
    CDDArchive root(true, kPackageInMemory);
    // The cast gives the null its list type for overload resolution. The dictionary is returned by
    // value and outlives both archives.
    CDDArchive child(&root, &c, static_cast<FTComponentList *>(nullptr));
    return child.dictionary();
}

std::unique_ptr<CFTComponent> readBack(const QVariantMap &record, FTComponentList *list = nullptr)
{
    CDDArchive archive = readingArchive(record);
    // The caller owns the result. A list passed in holds the same object as a plain pointer, so it
    // must not be used to delete the component again.
    return std::unique_ptr<CFTComponent>(CFTComponent::SerializeFromArchive(archive, list, nullptr));
}

} // namespace

TEST(ComponentArchive, ShadowKeysFollowPresenceNotValue)
{
    TestFactoryScope factory;
    TestBox plain;
    const QVariantMap noShadow = recordOf(plain);
    EXPECT_FALSE(noShadow.contains("Shadow Horizontal Offset"));
    EXPECT_FALSE(readBack(noShadow)->HasShadow());

    TestBox shadowed(1, 2, 30, 40);
    shadowed.SetHasShadow(true);
    const CDDColor grey{QColor(Qt::gray)};
    shadowed.SetShadowColor(&grey);
    const QVariantMap withShadow = recordOf(shadowed);
    EXPECT_TRUE(withShadow.contains("Shadow Horizontal Offset"));
    auto back = readBack(withShadow);
    expectComponentsEqual(&shadowed, back.get(), "shadow");
}

TEST(ComponentArchive, FillKeysByFillKind)
{
    TestFactoryScope factory;
    TestBox image;
    image.SetFilled(true);
    image.SetFillingType(kFillImage);
    const QVariantMap r1 = recordOf(image);
    EXPECT_TRUE(r1.contains("Fill Background") && r1.contains("Fill Type"));
    // An image fill stores its kind but neither a plain colour nor a gradient colour.
    EXPECT_FALSE(r1.contains("Color") || r1.contains("Gradient First Color"));

    TestBox gradient(5, 5, 50, 20);
    gradient.SetFilled(true);
    gradient.SetFillingType(kFillRadialGradient);
    // The second colour is half transparent, so alpha has a value of its own to carry through the
    // record.
    const CDDColor a(1, 0, 0, 1), b(0, 0, 1, 0.5f);
    gradient.SetFirstGradientFillColor(&a);
    gradient.SetSecondGradientFillColor(&b);
    gradient.SetGradientRadius(0.25);
    gradient.SetGradientAngle(0.125);
    gradient.SetWrapType(1);
    gradient.SetInset(2.5);
    gradient.SetLineWidth(2);
    gradient.SetAngle(0.5);
    expectComponentsEqual(&gradient, readBack(recordOf(gradient)).get(), "gradient");

    // Unfilled: no colour stored, the constructed colour stays.
    TestBox unfilled;
    const CDDColor red(1, 0, 0, 1);
    unfilled.SetFillColor(&red);
    // Red was set but not written, so the object made by the reader keeps its white.
    EXPECT_EQ(readBack(recordOf(unfilled))->GetFillColor()->getData(), QColor(Qt::white));
}

TEST(ComponentArchive, UnknownClassesAreSkippedLoggedAndCounted)
{
    TestFactoryScope factory;
    FTReadReport report;
    FTReadReportScope scope(&report);
    for (const char *name : {"Abstract Component", "Table", "Picture", "No Such Class"}) {
        QVariantMap record;
        record.insert("Class ID", QString::fromLatin1(name));
        EXPECT_EQ(readBack(record), nullptr) << name;
    }
    // Each of the four records counts as one loss, and the messages identify a class by its
    // number.
    EXPECT_EQ(report.droppedComponents, 4);
    EXPECT_TRUE(report.messages.contains("Unknown nClassID (=0)"));
    EXPECT_TRUE(report.messages.contains("Unknown nClassID (=20)"));
}

TEST(ComponentArchive, OldTextRecordsByCategory)
{
    TestFactoryScope factory(true);
    FTReadReport report;
    FTReadReportScope scope(&report);
    auto text = [](const QVariant &category) {
        QVariantMap record;
        record.insert("Class ID", "Text");
        // An invalid QVariant leaves the key out, which is how the record without a category is
        // made below.
        if (category.isValid())
            record.insert("Text Category", category.toString());
        return record;
    };
    auto iphoto = readBack(text(27));
    ASSERT_TRUE(iphoto);
    EXPECT_EQ(static_cast<TestBox *>(iphoto.get())->label, "iPhoto title");
    EXPECT_EQ(readBack(text(26)), nullptr);
    EXPECT_EQ(readBack(text(131)), nullptr);
    EXPECT_EQ(report.droppedComponents, 0) << "skipped categories are no loss";
    auto address = readBack(text(QVariant()));
    ASSERT_TRUE(address);
    // A record without a category still reads, but its label is emptied.
    EXPECT_TRUE(static_cast<TestBox *>(address.get())->label.isEmpty());
}

TEST(ComponentArchive, OldSeparatorTakesItsColourAsOutline)
{
    TestFactoryScope factory;
    FTRegisterComponentClass(2, [](const CFTComponent *) -> CFTComponent * { return new TestBox; });
    QVariantMap record;
    record.insert("Class ID", "Separator");
    record.insert("Color", "1, 0, 0, 1");
    record.insert("Stroke", "YES");
    record.insert("Angle", "1.5");
    auto line = readBack(record);
    // Unregistered before the ASSERT, which returns from the test on failure and would leave class
    // 2 registered for later tests.
    FTRegisterComponentClass(2, nullptr);
    ASSERT_TRUE(line);
    // The old "Color" has to arrive as the outline colour, while the stored angle of 1.5 is
    // ignored.
    EXPECT_EQ(line->GetStrokeColor()->getData(), QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(line->GetAngle(), 0);
}

TEST(ComponentArchive, FactoryAppendsOnceAndDropsUnreadableObjects)
{
    TestFactoryScope factory;
    TestBox box;
    FTComponentList list;
    CDDArchive archive = readingArchive(recordOf(box));
    CFTComponent *c = CFTComponent::SerializeFromArchive(archive, &list, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front(), c);
    // The list and c hold the same object, so one delete ends it; the list does not own it and is
    // not used again.
    delete c;

    QVariantMap broken = recordOf(box);
    broken.insert("Test Broken", "YES");
    FTReadReport report;
    FTReadReportScope scope(&report);
    // Counted after c was deleted, so a half-read object left behind would raise the number.
    const size_t before = TestBox::alive().size();
    EXPECT_EQ(readBack(broken), nullptr);
    EXPECT_EQ(TestBox::alive().size(), before) << "the half-read object is destroyed";
    EXPECT_EQ(report.droppedComponents, 1);

    // An archive opened for storing cannot be read from, so the factory gives null.
    CDDArchive storing(true, kPackageInMemory);
    EXPECT_EQ(CFTComponent::SerializeFromArchive(storing, nullptr, nullptr), nullptr);
}

TEST(ComponentArchive, CopyTakesStyleButNotFlips)
{
    TestBox source(1, 2, 3, 4);
    // The flip is set on the source so that an unflipped copy proves it was left out, while
    // bounds, stroke and fill are taken over.
    source.setFlipX(true);
    source.SetStroked(true);
    source.SetLineWidth(4);
    source.SetFilled(true);
    const CDDColor blue(0, 0, 1, 1);
    source.SetFillColor(&blue);
    TestBox copy;
    copy.Copy(&source);
    EXPECT_FALSE(copy.IsFlipX());
    EXPECT_EQ(copy.GetNSBoundRect(), source.GetNSBoundRect());
    EXPECT_TRUE(copy.IsStroked());
    EXPECT_FLOAT_EQ(copy.GetStrokeWidth(), 4);
    EXPECT_EQ(copy.GetFillColor()->getData(), blue.getData());
}
