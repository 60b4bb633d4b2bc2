// The paper database, page sizes and predefined size presets read from their resources:
// grammar, grids, lookups, parse counts, and what missing or damaged resources give.

#include "FormatsTestSupport.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/CCDSizePresets.h"
#include "formats/FTFormats.h"
#include "formats/FTFormatsXml.h"

#include <gtest/gtest.h>

#include <QFile>

#include <any>
#include <atomic>
#include <optional>

using namespace formatstest;

namespace {

// Points per millimetre, about 2.8346. The resources give lengths in millimetres unless marked as
// inches, while the formats hold points: 215.9 mm becomes 612.
constexpr float kMm = 72.0f / 25.4f;

// The names under which the resources are stored and their parses counted. The test of damaged
// resources also writes a file for each of these names.
const QStringList kDatabases{QStringLiteral("Vosk_PaperFormats"), QStringLiteral("Vosk_PageSizes"),
                             QStringLiteral("DesignElements"), QStringLiteral("SizePresets")};

// The count keeps running from one test to the next, so tests take its value first and compare the
// difference instead of expecting a fixed number.
int parses(const QString &db)
{
    return FTFormatsXml::parseCount(db);
}

} // namespace

TEST(PaperDatabase, GrammarGridsAndFoldLines)
{
    ResourceScope fixture;
    const CCDPaperFormats &db = CCDPaperFormats::getShared();
    ASSERT_EQ(db.paperCount(), 5);
    EXPECT_EQ(db.manufacturerArray(), (QStringList{QStringLiteral("Avery"), QStringLiteral("Epson (CD Tray)")}))
        << "each maker once; a paper without one adds nothing";

    // The 3 x 2 grid of the second paper, then its spine's 1 x 2 grid.
    const CCDPaperFormatPtr grid = db.paperFormatAtIndex(1);
    ASSERT_TRUE(grid);
    // Positions in millimetres, across a row first and then down: columns are 110 apart and rows
    // 55, so the last label is at 20 + 110 = 130 and 30 + 2 * 55 = 140.
    const QPointF expected[] = {{20, 30}, {20 + 110, 30}, {20, 30 + 55}, {130, 85}, {20, 140}, {130, 140}};
    // Two labels as read, five copies that complete the 3 x 2 grid and one that completes the
    // spine's 1 x 2 grid. Copies are appended after all the labels read, so they do not stand next
    // to their originals.
    ASSERT_EQ(grid->labelCount(), 2 + 5 + 1);
    // Index 1 belongs to the spine, so the grid continues from its first label at index 0 with the
    // copies at 2 to 6.
    const int order[] = {0, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        const CCDLabelFormat *l = grid->labelAtIndex(order[i]);
        EXPECT_EQ(l->labelType(), 4);
        EXPECT_NEAR(l->x(), expected[i].x() * kMm, 1e-3) << i;
        EXPECT_NEAR(l->y(), expected[i].y() * kMm, 1e-3) << i;
        EXPECT_EQ(l->getRows(), 3);
    }
    EXPECT_EQ(grid->labelAtIndex(1)->labelType(), 8) << "the second label read stays second";
    EXPECT_EQ(grid->labelAtIndex(7)->labelType(), 8) << "its copies come after the first label's";
    // The spine's copy lies 118 + 2 = 120 mm to the right of its original at 10 mm.
    EXPECT_NEAR(grid->labelAtIndex(7)->x(), (10 + 118 + 2) * kMm, 1e-3);
    EXPECT_EQ(grid->printersArray(), QStringList{QStringLiteral("Inkjet")});
    EXPECT_EQ(grid->getColumns(), 2);

    // Avery's DVD booklets are inserts when the maker was read before the labels.
    const CCDPaperFormatPtr disc = db.paperFormatAtIndex(0);
    EXPECT_EQ(disc->labelAtIndex(1)->labelType(), 12);
    EXPECT_NEAR(disc->labelAtIndex(0)->width(), 117.475 * kMm, 1e-3);
    EXPECT_NEAR(disc->labelAtIndex(0)->height(), 117.475 * kMm, 1e-3);
    const CCDPaperFormatPtr late = db.paperFormatAtIndex(2);
    // The maker was not known yet when this label was read, so its kind stays 11 instead of
    // becoming 12. The order of the elements within a record matters.
    EXPECT_EQ(late->labelAtIndex(0)->labelType(), 11);
    EXPECT_EQ(late->labelAtIndex(1)->labelType(), 0) << "an unknown label type is a plain label";
    // The width of 612 points is 8.5 inches at 72 points each. The product for the height is
    // computed as a double and then narrowed, so that it carries the same rounding as a length
    // held as a float.
    EXPECT_EQ(late->customPaperSize(), QSizeF(612, float(279.4 * kMm)));
    EXPECT_EQ(late->Units(), 0) << "the last length read was in millimetres";
    EXPECT_EQ(disc->Units(), 0);
    const FTFoldLineList carried = late->labelAtIndex(1)->getFoldLines();
    // The size is asserted before the second line is read, because indexing past the end of the
    // list would be undefined.
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_NEAR(carried[1].y1, 2 * kMm, 1e-4);
    EXPECT_NEAR(carried[1].y2, 9 * kMm, 1e-4);

    // Labels without fold lines take their element's, stretched (and turned for a tall one).
    const CCDPaperFormatPtr trays = db.paperFormatAtIndex(4);
    const FTFoldLineList wide = trays->labelAtIndex(0)->getFoldLines();
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_NEAR(wide[1].x1, 144.5 * kMm, 1e-3);
    const FTFoldLineList tall = trays->labelAtIndex(1)->getFoldLines();
    ASSERT_EQ(tall.size(), 2u);
    // The tall label has its fold lines turned, so the distance from the edge now appears in y and
    // the line starts at x = 0. In the wide label the same kind of distance is found in x.
    EXPECT_NEAR(tall[0].y1, 6.5 * kMm, 1e-3);
    EXPECT_EQ(tall[0].x1, 0);
    EXPECT_TRUE(db.paperFormatAtIndex(3)->directToDisc());
}

TEST(PaperDatabase, InchesAndMillimetresSetTheUnits)
{
    // Parsing from bytes needs no resource folder, so the lengths can be tried in isolation. Both
    // papers are the same sheet, written once in inches and once in millimetres.
    const CCDPaperFormats inch = CCDPaperFormats::fromBytes(
        "<?xml version=\"1.0\"?><P><PaperFormat><ID>a</ID><PageWidth>8.5in</PageWidth><PageHeight>11in</PageHeight></PaperFormat>"
        "<PaperFormat><ID>b</ID><PageWidth>215.9</PageWidth><PageHeight>279.4</PageHeight></PaperFormat></P>");
    ASSERT_EQ(inch.paperCount(), 2);
    // 8.5 * 72 is exactly 612, so equality can be asked for. The way through millimetres rounds,
    // and its check below allows 1e-3.
    EXPECT_EQ(inch.paperFormatAtIndex(0)->customPaperSize().width(), 612);
    EXPECT_EQ(inch.paperFormatAtIndex(0)->Units(), 1);
    EXPECT_NEAR(inch.paperFormatAtIndex(1)->customPaperSize().width(), 612, 1e-3);
    EXPECT_EQ(inch.paperFormatAtIndex(1)->Units(), 0);
}

TEST(PaperDatabase, Lookups)
{
    ResourceScope fixture;
    SettingsScope settings;
    ResourceScope again;
    const CCDPaperFormats &db = CCDPaperFormats::getShared();
    // An exact identifier is looked for first, and a part of one only if that fails. This is why
    // "Avery 8931" finds its own paper although "Avery 8931-Disc" comes earlier and contains it,
    // while "8931" finds the earlier one. An empty text is contained in every identifier, yet it
    // must find nothing.
    const struct
    {
        QString text;
        QString found; // empty: none
    } cases[] = {
        {QStringLiteral("Avery 8931"), QStringLiteral("Avery 8931")}, // exact wins over an earlier longer one
        {QStringLiteral("Avery 8931-Disc"), QStringLiteral("Avery 8931-Disc")},
        {QStringLiteral("8931"), QStringLiteral("Avery 8931-Disc")},  // a part: the first containing it
        {QStringLiteral("Late"), QStringLiteral("Late maker")},
        {QStringLiteral("avery 8931"), QString()},                   // case-sensitive
        {QStringLiteral(""), QString()},
        {QString(), QString()},
        {QStringLiteral("Mine"), QString()},                         // custom papers are not searched
    };
    auto custom = std::make_shared<CCDPaperFormat>();
    custom->setId(QStringLiteral("Mine"));
    CCDLabelFormat l;
    l.setLabelType(9);
    custom->addLabel(l);
    // The custom paper is added before the table is run, so the row "Mine" shows that the search
    // by identifier passes it over, not that it was absent.
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(custom));
    for (const auto &c : cases) {
        const CCDPaperFormatPtr p = db.paperFormatById(c.text);
        // A paper that was not found turns into a null QString, which equals the empty expectation
        // in the table.
        EXPECT_EQ(p ? p->idString() : QString(), c.found) << c.text.toStdString();
    }
    EXPECT_EQ(CCDPaperFormats::customFormatByID(QStringLiteral("Mine")), custom);
    // Custom papers need the whole identifier; a part of it, which would do for the predefined
    // ones, finds nothing.
    EXPECT_EQ(CCDPaperFormats::customFormatByID(QStringLiteral("Min")), nullptr);
    // By kind: the first paper that is not direct-to-disc, then custom papers.
    EXPECT_EQ(db.paperFormatByDesignElementType(3)->idString(), QStringLiteral("Avery 8931-Disc"));
    EXPECT_EQ(db.paperFormatByDesignElementType(5)->idString(), QStringLiteral("No maker"));
    // Predefined papers come first in a search by kind, so getting the custom paper back also
    // shows that no predefined one was eligible for kind 9.
    EXPECT_EQ(db.paperFormatByDesignElementType(9), custom);
    EXPECT_EQ(db.paperFormatByDesignElementType(30), nullptr);
    LogCapture log;
    // With five papers, 5 is the first index past the end. This and the negative index both give
    // null and log one message each.
    EXPECT_EQ(db.paperFormatAtIndex(5), nullptr);
    EXPECT_EQ(db.paperFormatAtIndex(-1), nullptr);
    EXPECT_EQ(log.messages().count(QStringLiteral("Invalid Paper Index")), 2);
}

TEST(PageSizes, TableAndFallbacks)
{
    ResourceScope fixture;
    const QList<CCDPageSizeFormat> *sizes = CCDPageSizeFormats::sharedPageSizeFormats();
    ASSERT_TRUE(sizes);
    ASSERT_EQ(sizes->size(), 5) << "the record without content is skipped";
    // A4 is 210 x 297 mm, and 210 * 72 / 25.4 is about 595.28.
    EXPECT_NEAR(CCDPageSizeFormats::getSizeById(QStringLiteral("A4")).width(), 595.28, 0.01);
    EXPECT_NEAR(CCDPageSizeFormats::getSizeById(QStringLiteral("A4")).height(), 841.89, 0.01);
    EXPECT_EQ(CCDPageSizeFormats::getSizeById(QStringLiteral("Letter")), QSizeF(612, 792));
    // Names that are unknown, differ in case or are null fall back to Letter, 612 x 792, without
    // any sign of failure to the caller.
    EXPECT_EQ(CCDPageSizeFormats::getSizeById(QStringLiteral("NoSize")), QSizeF(612, 792));
    EXPECT_EQ(CCDPageSizeFormats::getSizeById(QStringLiteral("a4")), QSizeF(612, 792));
    EXPECT_EQ(CCDPageSizeFormats::getSizeById(QString()), QSizeF(612, 792));
    EXPECT_EQ(CCDPageSizeFormats::getIdByIndex(1), QStringLiteral("Letter"));
    // An index out of range falls back to the name "A4", unlike the lookup by name, whose fallback
    // is the size of Letter. The two defaults do not describe the same sheet.
    EXPECT_EQ(CCDPageSizeFormats::getIdByIndex(-1), QStringLiteral("A4"));
    EXPECT_EQ(CCDPageSizeFormats::getIdByIndex(int(sizes->size())), QStringLiteral("A4"));
    EXPECT_EQ(CCDPageSizeFormats::getLocalizedIdFromString(QStringLiteral("Other")), QStringLiteral("Other"));
    // A text that is not a known name comes back unchanged, so names given by users pass through.
    EXPECT_EQ(CCDPageSizeFormats::getLocalizedIdFromString(QStringLiteral("My tray")), QStringLiteral("My tray"));
    // A null text stays null rather than turning into an empty one, a difference that QString
    // keeps and a comparison with == would not show.
    EXPECT_TRUE(CCDPageSizeFormats::getLocalizedIdFromString(QString()).isNull());

    // A paper's sheet: its page size, or its own size when "Other".
    CCDPaperFormat p;
    p.setPaperSize(QStringLiteral("Primera CD Tray"));
    EXPECT_NEAR(CCDPaperFormat::paperSizeForPaperFormat(p).width(), 140 * kMm, 1e-3);
    // An unknown page size gives the Letter fallback here too; the paper's own size is used for
    // "Other" alone.
    p.setPaperSize(QStringLiteral("Unknown"));
    EXPECT_EQ(CCDPaperFormat::paperSizeForPaperFormat(p), QSizeF(612, 792));
}

TEST(SizePresets, PredefinedListGroupsAndNames)
{
    ResourceScope fixture;
    SettingsScope settings;
    ResourceScope again;
    const QList<CCDSizePresetsPtr> *all = CCDSizePresets::sharedSizePresets();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 6);
    const CCDSizePresetsPtr cover = all->at(3);
    EXPECT_EQ(cover->getDesignType(), 4);
    EXPECT_EQ(cover->getWidth(), 342);
    EXPECT_EQ(cover->getUnits(), 1) << "only the width sets the units";
    const CCDSizePresetsPtr tray = all->at(5);
    EXPECT_FALSE(tray->isHorizontal());
    ASSERT_EQ(tray->foldLines().size(), 2u);
    EXPECT_NEAR(tray->foldLines()[1].y2, 118 * kMm, 1e-3) << "a coordinate carried from the line before";
    EXPECT_TRUE(all->at(0)->isHorizontal());

    // Comparing lists of names checks which presets belong to a document type and their order in
    // one step.
    auto names = [](const QList<CCDSizePresetsPtr> &list) {
        QStringList out;
        for (const CCDSizePresetsPtr &p : list)
            out << p->getName();
        return out;
    };
    EXPECT_EQ(names(CCDSizePresets::predefinedSizePresetsWithDocumentType(17)),
              (QStringList{"CD 120", "Mini 80", "Vinyl"}));
    EXPECT_EQ(names(CCDSizePresets::predefinedSizePresetsWithDocumentType(4)), (QStringList{"Cover 120", "Custom 1"}));
    EXPECT_TRUE(CCDSizePresets::predefinedSizePresetsWithDocumentType(30).isEmpty());

    // Names are taken per type: "Vinyl" is refused for 3 but free for 4. The comparison heeds
    // case, so "vinyl" passes. A null name is refused while an empty one that is not null is
    // accepted, so callers must not treat the two alike.
    const struct
    {
        QString name;
        int type;
        bool valid;
    } validity[] = {
        {QString(), 3, false},          {QStringLiteral("Standard"), 3, false}, {QStringLiteral("Vinyl"), 3, false},
        {QStringLiteral("Vinyl"), 4, true}, {QStringLiteral("vinyl"), 3, true}, {QStringLiteral(""), 3, true},
    };
    for (const auto &v : validity)
        EXPECT_EQ(CCDSizePresets::isValidPresetName(v.name, v.type), v.valid) << v.name.toStdString() << " " << v.type;

    // A null or empty name and "Standard" are replaced by "Custom". The number appended is the
    // first one free for the type: "Custom 1" is already a preset of type 4, so the result there
    // is "Custom 2". Other names get a number even if nothing else uses them, as "Free" becomes
    // "Free 1".
    const struct
    {
        QString name;
        int type;
        QString unique;
    } unique[] = {
        {QStringLiteral(""), 3, QStringLiteral("Custom 1")},
        {QStringLiteral(""), 4, QStringLiteral("Custom 2")},
        {QStringLiteral("Standard"), 4, QStringLiteral("Custom 2")},
        {QString(), 3, QStringLiteral("Custom 1")},
        {QStringLiteral("Tray"), 5, QStringLiteral("Tray 1")},
        {QStringLiteral("Free"), 5, QStringLiteral("Free 1")},
    };
    for (const auto &u : unique)
        EXPECT_EQ(CCDSizePresets::getUniquePresetNameWithName(u.name, u.type), u.unique) << u.name.toStdString();
}

TEST(FormatResources, StartUpParsesNothingAndFirstUseParsesOnce)
{
    ResourceScope fixture;
    // The counts are taken after the fixture is in place and before registration, so a parse made
    // by either step below shows up as a difference.
    QHash<QString, int> before;
    for (const QString &db : kDatabases)
        before.insert(db, parses(db));
    FTRegisterFormats();
    for (const QString &db : kDatabases)
        EXPECT_EQ(parses(db), before.value(db)) << db.toStdString();
    // The lookups below use each of the four databases twice with different arguments, so a count
    // one higher proves both that the first use reads the file and that the second does not.
    CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery"));
    CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery 8931"));
    CCDPageSizeFormats::getSizeById(QStringLiteral("A4"));
    CCDPageSizeFormats::getIdByIndex(0);
    CCDSizePresets::predefinedSizePresetsWithDocumentType(3);
    CCDSizePresets::predefinedSizePresetsWithDocumentType(4);
    CCDDesignElementFormat::designElementFormat(3);
    CCDDesignElementFormat::designElementFormat(4);
    for (const QString &db : kDatabases)
        EXPECT_EQ(parses(db), before.value(db) + 1) << db.toStdString();
}

namespace {

// A parsed database as text: each node's name and text, nested.
QString flattened(const FTFormatsXml::Node &node)
{
    // The braces keep nesting visible: a node a with the children b and c and no text gives
    // "a={b={}c={}}". Without them, a child could not be told from a sibling. Nothing is escaped,
    // so the result serves for comparison and not for reading back.
    QString text = node.name + QLatin1Char('=') + node.text + QLatin1Char('{');
    for (const FTFormatsXml::Node &child : node.children)
        text += flattened(child);
    return text + QLatin1Char('}');
}

// A resource folder of its own with the design elements and a damaged database, and the design
// elements as read at once.
struct PrefetchFolder
{
    // The files have to be in place before the scope points at the folder, and the scope before
    // the direct read. QFile::copy does not create directories, so the formats folder must exist
    // by the time it runs. The direct read counts as a parse, and for that reason the tests take
    // their starting count after building this.
    PrefetchFolder()
    {
        resources.write(QStringLiteral("Damaged"), "<?xml version=\"1.0\"?><root><record>");
        QFile::copy(fixtureResources() + QStringLiteral("/formats/DesignElements.xml"),
                    resources.path() + QStringLiteral("/formats/DesignElements.xml"));
        scope.emplace(resources.path());
        read = FTFormatsXml::loadDatabase(name, &direct);
    }
    const QString name = QStringLiteral("DesignElements");
    TemporaryResources resources;
    // Optional because it can be built only once the files are written. It is declared after the
    // folder and so destroyed before it, which means the scope never outlives the files it points
    // at.
    std::optional<ResourceScope> scope;
    FTFormatsXml::Node direct;
    // A constructor cannot use the ASSERT macros, which return from the function, so the outcome
    // is kept here for the test to check.
    bool read = false;
};

} // namespace

// A database read ahead (as a launch does) gives its first use what reading it then would: the same
// records, the same log lines, one parse counted. One not taken is dropped, and read when used.
TEST(FormatResources, APrefetchedDatabaseReadsAsTheFirstUseWould)
{
    PrefetchFolder folder;
    const QString &name = folder.name;
    const FTFormatsXml::Node &direct = folder.direct;
    ASSERT_TRUE(folder.read);
    // Two empty trees would also compare equal below, so the reference has to hold records.
    ASSERT_FALSE(direct.children.empty());
    const int before = parses(name);

    // One database that is sound, one that breaks off in the middle and one without a file, so
    // that success and both kinds of failure go through the prefetch.
    for (const QString &database : {name, QStringLiteral("Damaged"), QStringLiteral("Missing")})
        FTFormatsXml::prefetchDatabase(database);
    FTFormatsXml::Node ahead;
    EXPECT_TRUE(FTFormatsXml::loadDatabase(name, &ahead));
    EXPECT_EQ(flattened(ahead), flattened(direct));
    // The count was taken before the prefetch, so one parse in total means that reading ahead and
    // taking the result are not counted twice.
    EXPECT_EQ(parses(name), before + 1);
    {
        // The capture begins after the prefetches and still sees both messages: a failure is
        // logged when the result is asked for, in the order of the loads, and not while reading
        // ahead.
        LogCapture log;
        FTFormatsXml::Node damaged, missing;
        EXPECT_FALSE(FTFormatsXml::loadDatabase(QStringLiteral("Damaged"), &damaged));
        EXPECT_FALSE(FTFormatsXml::loadDatabase(QStringLiteral("Missing"), &missing));
        EXPECT_EQ(log.messages(), (QStringList{QStringLiteral("Invalid XML file"), QStringLiteral("Format XML was not found")}));
    }

    // Taken once: the next load reads the file again, as it did before.
    FTFormatsXml::Node again;
    EXPECT_TRUE(FTFormatsXml::loadDatabase(name, &again));
    EXPECT_EQ(parses(name), before + 2);

    FTFormatsXml::prefetchDatabase(name);
    FTFormatsXml::discardPrefetched();
    // With the file gone, a load can succeed only from a prefetch that was kept. The failure and
    // its message therefore prove that the tree was dropped.
    QFile::remove(folder.resources.path() + QStringLiteral("/formats/DesignElements.xml"));
    LogCapture log;
    FTFormatsXml::Node gone;
    EXPECT_FALSE(FTFormatsXml::loadDatabase(name, &gone)) << "a dropped prefetch is not used";
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("Format XML was not found")});
}

// A database read ahead with a conversion is converted where it was parsed: its first use gets
// what converting the file then would, with the same log lines; a damaged one is not converted.
// One who asks for the tree itself after such a prefetch has the file read again.
TEST(FormatResources, APrefetchConvertedReadsAsTheFirstUseWould)
{
    PrefetchFolder folder;
    const QString &name = folder.name;
    const FTFormatsXml::Node &direct = folder.direct;
    ASSERT_TRUE(folder.read);
    // Atomic because a conversion made ahead may run on another thread than the test. The lambda
    // refers to this counter, so the counter has to outlive any prefetch that uses it.
    std::atomic<int> conversions{0};
    const FTFormatsXml::Conversion flatten = [&conversions](const FTFormatsXml::Node &root) {
        ++conversions;
        return std::any(flattened(root));
    };
    const int before = parses(name);

    FTFormatsXml::prefetchDatabase(name, flatten);
    FTFormatsXml::prefetchDatabase(QStringLiteral("Damaged"), flatten);
    std::any ahead;
    EXPECT_TRUE(FTFormatsXml::loadConverted(name, flatten, &ahead));
    // The cast must name exactly the type that the conversion put in; std::any_cast throws on any
    // other, even one that could be converted.
    EXPECT_EQ(std::any_cast<QString>(ahead), flattened(direct));
    EXPECT_EQ(parses(name), before + 1);
    {
        LogCapture log;
        std::any damaged;
        EXPECT_FALSE(FTFormatsXml::loadConverted(QStringLiteral("Damaged"), flatten, &damaged));
        EXPECT_FALSE(damaged.has_value());
        EXPECT_EQ(log.messages(), QStringList{QStringLiteral("Invalid XML file")});
    }
    // Two prefetches were given the conversion, but it ran once: the damaged database never
    // reached it, and taking the sound one did not convert again.
    EXPECT_EQ(conversions, 1);

    // Not prefetched: read, parsed and converted at once.
    std::any now;
    EXPECT_TRUE(FTFormatsXml::loadConverted(name, flatten, &now));
    EXPECT_EQ(std::any_cast<QString>(now), flattened(direct));
    // This is the last point at which the number is certain. The prefetch below may run the
    // conversion once more, so the count is not checked after it.
    EXPECT_EQ(conversions, 2);

    // The tree asked for after a converted prefetch: the whole tree, read again.
    FTFormatsXml::prefetchDatabase(name, flatten);
    FTFormatsXml::Node tree;
    EXPECT_TRUE(FTFormatsXml::loadDatabase(name, &tree));
    EXPECT_EQ(flattened(tree), flattened(direct));
}

TEST(FormatResources, MissingDamagedAndEmptyResources)
{
    // The three lists differ because the readers judge the same bytes differently. An empty file
    // is no message for papers and page sizes but an invalid one for the elements, and a tree
    // without a declaration is reported by the paper database alone.
    const struct
    {
        const char *name;
        bool write;
        QByteArray bytes;
        QStringList paperLog, pageLog, elementLog;
    } cases[] = {
        {"missing", false, {}, {"Invalid XML file (0)"}, {"Format XML was not found"}, {"Format XML was not found"}},
        {"unparsable", true, "<?xml version=\"1.0\"?><root><record>", {"Invalid XML file (1)"}, {}, {"Invalid XML file"}},
        {"empty", true, "", {}, {}, {"Invalid XML file"}},
        {"no root after the declaration", true, "<root><a><ID>A4</ID></a></root>", {"Invalid XML file (2)"}, {}, {}},
    };
    for (const auto &c : cases) {
        // Declared before the scope, so the folder is still there when the scope ends. For the
        // missing case it is left without databases.
        TemporaryResources resources;
        if (c.write)
            for (const QString &db : kDatabases)
                resources.write(db, c.bytes);
        SettingsScope settings;
        ResourceScope scope(resources.path());
        LogCapture log;
        const CCDPaperFormats &db = CCDPaperFormats::getShared();
        EXPECT_EQ(db.paperCount(), 0) << c.name;
        EXPECT_EQ(db.paperFormatById(QStringLiteral("x")), nullptr);
        // Three calls on the paper database leave the messages of a single attempt: a failed read
        // is kept as an empty database and not tried again, in contrast to the page sizes and
        // elements below.
        EXPECT_EQ(log.messages(), c.paperLog) << c.name;

        LogCapture pageLog;
        // A4 coming back as 612 x 792 shows that the fallback was used, since the table would give
        // 595.28 x 841.89.
        EXPECT_EQ(CCDPageSizeFormats::getSizeById(QStringLiteral("A4")), QSizeF(612, 792)) << c.name;
        EXPECT_EQ(CCDPageSizeFormats::getIdByIndex(0), QStringLiteral("A4")) << c.name;
        EXPECT_EQ(pageLog.messages(), c.pageLog + c.pageLog) << c.name << ": each lookup tries again";

        LogCapture elementLog;
        EXPECT_FALSE(CCDDesignElementFormat::designElementFormat(3)) << c.name;
        EXPECT_EQ(CCDDesignElementFormat::sharedDesignElementFormats(), nullptr);
        EXPECT_FALSE(CCDSizePresets::sharedSizePresets()) << c.name;
        EXPECT_TRUE(CCDSizePresets::predefinedSizePresetsWithDocumentType(3).isEmpty());
        // Four lookups, two of the design elements and two of the size presets, and each one tries
        // the file again and logs anew. Both databases use the same wording, so one list serves
        // for them.
        EXPECT_EQ(elementLog.messages(), c.elementLog + c.elementLog + c.elementLog + c.elementLog) << c.name;
    }
}

TEST(PaperDatabase, DamagedGridIsNotExpanded)
{
    // The message is logged while the bytes are read, so the capture has to begin before that.
    LogCapture log;
    const CCDPaperFormats db = CCDPaperFormats::fromBytes(
        "<?xml version=\"1.0\"?><P><PaperFormat><ID>huge</ID><Labels><Label><Width>1</Width>"
        "<Rows>2000000000</Rows><Columns>2000000000</Columns></Label></Labels></PaperFormat></P>");
    ASSERT_EQ(db.paperCount(), 1);
    // Rows times columns would be 4 * 10^18, far beyond a 32-bit int and any memory. The paper
    // survives with the one label that was read, and the refusal is logged once for the grid.
    EXPECT_EQ(db.paperFormatAtIndex(0)->labelCount(), 1);
    EXPECT_EQ(log.messages().filter(QStringLiteral("too large")).size(), 1);
}
