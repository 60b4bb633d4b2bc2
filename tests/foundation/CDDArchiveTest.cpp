/*
 * Exercises CDDArchive as a keyed store in both directions: writing archives turn values into
 * strings, bytes and nested maps, and Dettach hands the result to a reading archive through
 * Attach. Many tests build the map by hand instead, to give the readers forms a writer would not
 * produce. Getters report success by their return value and are expected to leave the target alone
 * when they refuse, which is why targets start with recognisable values. Child archives are
 * constructed on a parent, with -1 for a plain child or a position for an array element.
 */
#include "foundation/CDDArchive.h"
#include "foundation/CDDColor.h"
#include "foundation/CDDPen.h"
#include "foundation/CDDString.h"
#include "foundation/FTBundle.h"

#include <QFont>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A reading archive over one level holding `values`.
CDDArchive reader(const QVariantMap &values)
{
    CDDArchive a(false, kPackageDocument);
    a.Attach(values);
    return a;
}

} // namespace

TEST(CDDArchive, NumbersAreWrittenAsTheirDocumentedStrings)
{
    CDDArchive a(true, kPackageDocument);
    // Reals are stored with three decimals, so this one is rounded to 1.235 and the read below
    // gets 1.235, not the original number.
    a.SetData("double", 1.23456);
    a.SetData("float", 0.5f);
    a.SetData("int", -42);
    // The extremes show that integers do not pass through a double, which could not hold all
    // digits of 18446744073709551615. That expected text counts on a 64-bit unsigned long.
    a.SetData("long long", std::numeric_limits<long long>::min());
    a.SetData("unsigned long", std::numeric_limits<unsigned long>::max());
    a.SetData("yes", true);
    a.SetData("no", false);
    const QVariantMap d = a.Dettach();
    EXPECT_EQ(d.value("double"), QStringLiteral("1.235"));
    EXPECT_EQ(d.value("float"), QStringLiteral("0.500"));
    EXPECT_EQ(d.value("int"), QStringLiteral("-42"));
    EXPECT_EQ(d.value("long long"), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(d.value("unsigned long"), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(d.value("yes"), QStringLiteral("YES"));
    EXPECT_EQ(d.value("no"), QStringLiteral("NO"));
    // The version is in the map although the test never set it.
    EXPECT_EQ(d.value("Bundle Version"), QString::number(FTBundleVersion()));

    const CDDArchive r = reader(d);
    double dv = 0;
    float fv = 0;
    long long ll = 0;
    unsigned long ul = 0;
    ASSERT_TRUE(r.GetData("double", &dv));
    EXPECT_DOUBLE_EQ(dv, 1.235);
    ASSERT_TRUE(r.GetData("float", &fv));
    EXPECT_FLOAT_EQ(fv, 0.5f);
    ASSERT_TRUE(r.GetData("long long", &ll));
    EXPECT_EQ(ll, std::numeric_limits<long long>::min());
    ASSERT_TRUE(r.GetData("unsigned long", &ul));
    EXPECT_EQ(ul, std::numeric_limits<unsigned long>::max());
}

TEST(CDDArchive, ReadersRefuseWhatTheyCannotReadAndKeepTheTarget)
{
    const CDDArchive r = reader({
        {"lower yes", QStringLiteral("yes")},
        {"data", QByteArray("12")},
        {"list", QVariantList{QStringLiteral("1")}},
        {"word", QStringLiteral("twelve")},
        {"too big", QStringLiteral("5000000000")},
        {"negative", QStringLiteral("-1")},
        {"nan", QStringLiteral("nan")},
        {"three parts", QStringLiteral("1, 0, 0")},
        {"five parts", QStringLiteral("1, 0, 0, 1, 1")},
        {"letters", QStringLiteral("r, g, b, a")},
        {"bad rect", QStringLiteral("{{1, 2}, {3}}")},
        {"real", QStringLiteral("7.900")},
    });
    // Each target starts with a value that would show an overwrite; all are compared after the
    // refused reads.
    bool b = true;
    int i = 77;
    unsigned u = 77;
    double d = 7.5;
    QColor c(Qt::green);
    double x = 1, y = 2, w = 3, h = 4;
    for (const char *key : {"lower yes", "data", "list", "absent"}) {
        EXPECT_FALSE(r.GetData(key, &b)) << key;
    }
    // "too big" is tried here but not with the double below, since 5000000000 exceeds the int
    // maximum of 2147483647 yet is an ordinary real number.
    for (const char *key : {"data", "list", "word", "too big", "nan", "absent"})
        EXPECT_FALSE(r.GetData(key, &i)) << key;
    for (const char *key : {"data", "list", "word", "nan", "absent"})
        EXPECT_FALSE(r.GetData(key, &d)) << key;
    EXPECT_FALSE(r.GetData("negative", &u));
    for (const char *key : {"three parts", "five parts", "letters", "data"})
        EXPECT_FALSE(r.GetData(key, &c)) << key;
    // The second pair has one number, so the whole rectangle is refused and none of the four
    // outputs may change, not even those already parsed.
    EXPECT_FALSE(r.GetRectData("bad rect", &x, &y, &w, &h));
    // The text itself is readable as a number, as the last read in this test shows; the null
    // target alone causes the refusal.
    EXPECT_FALSE(r.GetData("real", static_cast<int *>(nullptr)));
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 77);
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(d, 7.5);
    EXPECT_EQ(c, QColor(Qt::green));
    // The starting values 1 + 2 + 3 + 4 give 10.
    EXPECT_EQ(x + y + w + h, 10);

    // A decimal number stored where an integer is read is truncated toward zero.
    ASSERT_TRUE(r.GetData("real", &i));
    EXPECT_EQ(i, 7);
}

TEST(CDDArchive, ColoursUseTheReadableForm)
{
    // Blanks around the commas are accepted. In "loud" the components outside 0 to 1 are clamped:
    // 2 becomes 1 and -1 becomes 0.
    const CDDArchive r = reader({{"red", QStringLiteral(" 1, 0 ,0, 1 ")}, {"none", QString(QLatin1String(""))},
                                 {"loud", QStringLiteral("2, -1, 0.5, 1")}});
    QColor c;
    ASSERT_TRUE(r.GetData("red", &c));
    EXPECT_EQ(c, QColor::fromRgbF(1, 0, 0, 1));
    ASSERT_TRUE(r.GetData("loud", &c));
    EXPECT_EQ(c, QColor::fromRgbF(1, 0, 0.5f, 1));
    // Reading "none" succeeds and gives an invalid colour, so having no colour is a stored state,
    // distinct from a refused read.
    ASSERT_TRUE(r.GetData("none", &c));
    EXPECT_FALSE(c.isValid());

    CDDArchive w(true, kPackageInMemory);
    // The later comparison is exact, so the text needs enough digits to restore channels such as
    // 7/255, about 0.02745.
    const QColor odd = QColor::fromRgb(12, 200, 7, 99);
    w.SetData("odd", odd);
    w.SetData("none", QColor());
    w.SetData("hsv", QColor::fromHsvF(0.5f, 1, 1));
    EXPECT_EQ(w.value("none"), QString(QLatin1String("")));
    const CDDArchive back = reader(w.Dettach());
    // n starts as red so that its invalid state afterwards must come from the read.
    QColor o, n(Qt::red), hsv;
    ASSERT_TRUE(back.GetData("odd", &o));
    EXPECT_EQ(o, odd);
    ASSERT_TRUE(back.GetData("none", &n));
    EXPECT_FALSE(n.isValid());
    ASSERT_TRUE(back.GetData("hsv", &hsv));
    // QColor equality also compares the colour model. The stored form is RGB, so the expected
    // colour is converted before comparing.
    EXPECT_EQ(hsv, QColor::fromHsvF(0.5f, 1, 1).toRgb());
}

TEST(CDDArchive, RectanglesPointsAndFontsRoundTrip)
{
    CDDArchive w(true, kPackageDocument);
    w.SetRectData("Bounds", 10.5, -3, 200.25, 0.1);
    w.SetPointData("Origin", QPointF(1.5, 2));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    font.setItalic(true);
    w.SetData("Font", font);
    EXPECT_EQ(w.value("Bounds"), QStringLiteral("{{10.5, -3}, {200.25, 0.1}}"));
    EXPECT_EQ(w.value("Origin"), QStringLiteral("{1.5, 2}"));

    const CDDArchive r = reader(w.Dettach());
    double x, y, width, height;
    ASSERT_TRUE(r.GetRectData("Bounds", &x, &y, &width, &height));
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(y, -3);
    EXPECT_EQ(width, 200.25);
    // Rectangle numbers pass through float precision: 0.1 comes back as the float nearest to it.
    // The other three values are exact in binary and return unchanged.
    EXPECT_EQ(height, double(0.1f));
    QPointF p;
    ASSERT_TRUE(r.GetPointData("Origin", &p));
    EXPECT_EQ(p, QPointF(1.5, 2));
    // The stored point is valid, as the read above proved, so the refusal is due to the null
    // target.
    EXPECT_FALSE(r.GetPointData("Origin", nullptr));
    QFont back;
    ASSERT_TRUE(r.GetData("Font", &back));
    EXPECT_EQ(back.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(back.pointSizeF(), 13.5);
    EXPECT_EQ(back.weight(), QFont::DemiBold);
    EXPECT_TRUE(back.italic());
    // A rectangle's text is not a font description, and the read must fail instead of giving a
    // default font.
    EXPECT_FALSE(r.GetData("Bounds", &back));
}

TEST(CDDArchive, ClassTableAndVersion)
{
    CDDArchive w(true, kPackageDocument);
    EXPECT_TRUE(w.SetClassID(29));
    EXPECT_EQ(w.value("Class ID"), QStringLiteral("Photos Title"));
    // 29 is accepted, while 30 and -1 lie outside the table. A refused id leaves the name written
    // before it.
    EXPECT_FALSE(w.SetClassID(30));
    EXPECT_FALSE(w.SetClassID(-1));
    EXPECT_EQ(w.value("Class ID"), QStringLiteral("Photos Title"));

    int id = -7;
    EXPECT_TRUE(reader({{"Class ID", QStringLiteral("Photos Title")}}).GetClassID(&id));
    EXPECT_EQ(id, 29);
    EXPECT_TRUE(reader({{"Class ID", QStringLiteral("Abstract Component")}}).GetClassID(&id));
    EXPECT_EQ(id, 0);
    // Class names are matched with their case.
    EXPECT_FALSE(reader({{"Class ID", QStringLiteral("photos title")}}).GetClassID(&id));
    EXPECT_FALSE(reader({}).GetClassID(&id));
    // The 0 comes from the "Abstract Component" read; neither refused read after it replaced the
    // value.
    EXPECT_EQ(id, 0);

    // bundleVersion is filled from the attached map. An absent version, or one stored as bytes
    // instead of a string, counts as the current version.
    EXPECT_EQ(reader({}).bundleVersion, FTBundleVersion());
    EXPECT_EQ(reader({{"Bundle Version", QStringLiteral("478")}}).bundleVersion, 478);
    EXPECT_EQ(reader({{"Bundle Version", QByteArray("478")}}).bundleVersion, FTBundleVersion());
}

TEST(CDDArchive, NestedArchivesAndArraysRoundTrip)
{
    CDDArchive root(true, kPackageDocument);
    root.designElementIndex = 2;
    // Opens the array that the keyless SetData calls below append to. EndArrayData then stores it
    // under its key and leaves the count at 0.
    root.BeginArrayData();
    for (int i = 0; i < 3; ++i) {
        CDDArchive page(&root, -1);
        page.SetData("Page", i);
        CDDArchive settings(&page, -1);
        settings.SetData("Color", QColor(Qt::blue));
        // Levels are filled from the inside out: the settings go into the page once complete, and
        // the page goes into the array after that.
        page.SetData("Default Settings", settings);
        root.SetData(nullptr, page);
    }
    root.EndArrayData("Orbisette Pages");
    EXPECT_EQ(root.countObjectsInArray(), 0);

    CDDArchive r(false, kPackageDocument);
    r.Attach(root.Dettach());
    // Taken before any child is read; the last line of the test compares it with r to show that
    // reading children did not change the parent.
    const CDDArchive copy(r);
    EXPECT_EQ(CDDArchive(root).designElementIndex, 2);

    CDDArchive pages(&r, -1);
    ASSERT_TRUE(r.GetData("Orbisette Pages", pages));
    ASSERT_EQ(pages.countObjectsInArray(), 3);
    for (int i = 0; i < pages.countObjectsInArray(); ++i) {
        // The index selects the array element, and the "Page" number checks that the order of
        // writing was kept.
        CDDArchive page(&pages, i);
        int n = -1;
        ASSERT_TRUE(page.GetData("Page", &n));
        EXPECT_EQ(n, i);
        CDDArchive settings(&page, -1);
        ASSERT_TRUE(page.GetData("Default Settings", settings));
        QColor c;
        ASSERT_TRUE(settings.GetData("Color", &c));
        EXPECT_EQ(c, QColor(Qt::blue));
    }

    // An index beyond the array, or an element that is no dictionary, reads as an empty level.
    int n = 5;
    EXPECT_FALSE(CDDArchive(&pages, 3).GetData("Page", &n));
    EXPECT_FALSE(CDDArchive(&pages, -1).GetData("Page", &n));
    CDDArchive odd(false, kPackageDocument);
    // The array's one element is a string, so there is no dictionary to open at index 0.
    odd.setArray({QStringLiteral("not a dictionary")});
    EXPECT_TRUE(CDDArchive(&odd, 0).dictionary().isEmpty());
    EXPECT_EQ(n, 5);

    // A string where a sub-archive is expected leaves the child as it was.
    CDDArchive child(&r, -1);
    // Gives the child content of its own, so that a refused read which cleared it would be
    // noticed.
    child.Attach({{"kept", QStringLiteral("1")}});
    EXPECT_FALSE(reader({{"Page", QStringLiteral("x")}}).GetData("Page", child));
    EXPECT_EQ(child.value("kept"), QStringLiteral("1"));
    EXPECT_EQ(copy.dictionary(), r.dictionary());
}

TEST(CDDArchive, TextsKeepTheirStorageRules)
{
    const QByteArray content("content"), def("default");
    CDDArchive w(true, kPackageDocument);
    // With true the default is stored under the key plus "::DefValue" and the plain key stays
    // absent. With false the content goes under the plain key and the default is not used.
    w.SetTextData("Text Storage 2", true, QByteArray(), def);
    w.SetTextData("Label", false, content, def);
    EXPECT_FALSE(w.value("Text Storage 2").isValid());
    EXPECT_EQ(w.value("Text Storage 2::DefValue"), def);
    EXPECT_EQ(w.value("Label"), content);

    QByteArray got;
    bool isDefault = false;
    const CDDArchive written = reader(w.Dettach());
    // The reader finds no plain key, takes the "::DefValue" entry and reports through the flag
    // that the text is a default.
    ASSERT_TRUE(written.GetTextData("Text Storage 2", &got, &isDefault));
    EXPECT_EQ(got, def);
    EXPECT_TRUE(isDefault);

    // An older writer's "Text Storage" answers for an absent "Text Storage 2", never for "Label".
    const CDDArchive old = reader({{"Text Storage", QByteArray("old")}});
    ASSERT_TRUE(old.GetTextData("Text Storage 2", &got, &isDefault));
    EXPECT_EQ(got, QByteArray("old"));
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(old.GetTextData("Label", &got, &isDefault));

    // An emptied text keeps its own default rather than another text's content.
    const CDDArchive both = reader({{"Text Storage", QByteArray("main")}, {"Text Storage 2::DefValue", def}});
    ASSERT_TRUE(both.GetTextData("Text Storage 2", &got, &isDefault));
    EXPECT_EQ(got, def);
    // Texts are read from bytes, so a string under the right key is refused.
    EXPECT_FALSE(reader({{"Label", QStringLiteral("a string")}}).GetTextData("Label", &got, &isDefault));
}

TEST(CDDArchive, ValueWrappers)
{
    // A pen is its width, a comma and its style. "2.50,3" gives width 2.5 and style 3; with the
    // width alone the style becomes 0, not the 9 the target held.
    const CDDArchive r = reader({{"pen", QStringLiteral("2.50,3")}, {"width only", QStringLiteral("2")},
                                 {"bad pen", QStringLiteral("x,3")}, {"bad style", QStringLiteral("1,x")},
                                 {"red", QStringLiteral("1, 0, 0, 1")}, {"short", QStringLiteral("1, 0, 0")},
                                 {"kind", QStringLiteral("OrbisetteVHSSpine")}, {"lower kind", QStringLiteral("orbisettedisc")}});
    CDDPen pen(9, 9);
    ASSERT_TRUE(r.GetData("pen", &pen));
    EXPECT_EQ(pen, CDDPen(2.5, 3));
    ASSERT_TRUE(r.GetData("width only", &pen));
    EXPECT_EQ(pen, CDDPen(2, 0));
    EXPECT_FALSE(r.GetData("bad pen", &pen));
    EXPECT_FALSE(r.GetData("bad style", &pen));
    // The value is still the one from "width only": a bad part in either position leaves the whole
    // pen as it was.
    EXPECT_EQ(pen, CDDPen(2, 0));

    CDDColor colour;
    ASSERT_TRUE(r.GetData("red", &colour));
    EXPECT_EQ(colour, CDDColor(1, 0, 0, 1));
    EXPECT_FALSE(r.GetData("short", &colour));
    // Three components are too few, so the red read before stays.
    EXPECT_EQ(colour, CDDColor(1, 0, 0, 1));

    documentType kind = kDocTypeLabel;
    // Both a missing type and one in the wrong case are refused, and kind keeps its starting
    // value.
    EXPECT_FALSE(reader({}).GetDocumentType(&kind));
    EXPECT_FALSE(reader({{"Document Type", QStringLiteral("orbisettedisc")}}).GetDocumentType(&kind));
    EXPECT_EQ(kind, kDocTypeLabel);
    ASSERT_TRUE(reader({{"Document Type", QStringLiteral("OrbisetteVHSSpine")}}).GetDocumentType(&kind));
    EXPECT_EQ(kind, kDocTypeVHSSpine);

    CDDArchive w(true, kPackageDocument);
    w.SetData("pen", CDDPen(2.5, 3));
    w.SetData("no colour", CDDColor(QColor()));
    // A CDDString holding a null QString leaves no value in the archive, whereas a
    // default-constructed one is written.
    CDDString nil;
    nil.setData(QString());
    w.SetData("nil", nil);
    w.SetData("empty", CDDString());
    w.SetDocumentType(kDocTypeDiscT2);
    EXPECT_EQ(w.value("pen"), QStringLiteral("2.50,3"));
    EXPECT_FALSE(w.value("nil").isValid());
    EXPECT_EQ(w.value("empty"), QString(QLatin1String("")));
    const CDDArchive back = reader(w.Dettach());
    CDDColor none;
    ASSERT_TRUE(back.GetData("no colour", &none));
    // A nil colour survives the round trip: the read succeeds and reports nil.
    EXPECT_TRUE(none.isNil());
    ASSERT_TRUE(back.GetDocumentType(&kind));
    EXPECT_EQ(kind, kDocTypeDiscT2);
    CDDString s(QStringLiteral("kept"));
    // Nothing was stored for the nil string, so this reads like an absent key and s keeps its
    // text.
    EXPECT_FALSE(back.GetData("nil", &s));
    EXPECT_EQ(s.getData(), QStringLiteral("kept"));
}

TEST(CDDArchive, DesignElementIndexTravelsWithCopiesOfTheRoot)
{
    // The project root reads one design element when the index is set (the loop itself is
    // the project's: see Project.ElementSelectionAndCurrentPageClamp); copies of the root
    // carry the index, a fresh archive has none.
    CDDArchive r(false, kPackageDocument);
    EXPECT_EQ(r.designElementIndex, -1);
    r.designElementIndex = 2;
    const CDDArchive copy = r;
    EXPECT_EQ(copy.designElementIndex, 2);
    // Starts with another package type and no index of its own, so the 2 can only come from the
    // assignment, which is checked apart from the copy constructor.
    CDDArchive assigned(false, kPackageInMemory);
    assigned = r;
    EXPECT_EQ(assigned.designElementIndex, 2);
}
