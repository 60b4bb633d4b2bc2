// The shipped format databases against the label-sheet list they are made from: every sheet and
// every equivalent part number has its paper, labels sit where the list puts them and on their
// sheet, each kind of label finds a paper, and every kind of design element has its shape.
#include "FormatsDataSupport.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

using namespace formatsdata;

namespace {

// Used both for comparing values in near() and as the overhang a label may have past the edge of
// its sheet.
constexpr double kTolerance = 0.01; // millimetres

QString databasePath(const char *name)
{
    return sourcePath(QStringLiteral("resources/formats/%1.xml").arg(QLatin1String(name)));
}

// Each file is parsed once per run and kept, a failed read included. The error text is not passed
// on, which is why the first test calls readDatabase itself. Inserting another file does not move
// the map's existing nodes, so references and pointers into a root stay good for the tests that
// hold them.
const XmlNode &database(const char *name)
{
    static QMap<QString, XmlFile> files;
    const QString key = QLatin1String(name);
    if (!files.contains(key))
        files.insert(key, readDatabase(databasePath(name)));
    return files[key].root;
}

// Built on first use and not changed afterwards, so pointers into the list, such as those
// paperById returns, hold for the whole run.
const QList<Paper> &papers()
{
    static const QList<Paper> all = readPapers(database("Vosk_PaperFormats"));
    return all;
}

// Compares the whole identifier with case and returns the first match, or null when there is none.
// A second paper with the same identifier could not be reached this way; the identifier test rules
// such pairs out.
const Paper *paperById(const QString &id)
{
    for (const Paper &p : papers()) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

// The design element each kind of label of the list becomes.
QString kindOfListLabel(const QString &listKind)
{
    // Several kinds of the list may share one design element: a disc on a tray and a disc on a
    // sheet are both CDDisc. A kind without an entry falls back to Label, so a new kind with a
    // shape of its own needs a line here.
    static const QMap<QString, QString> kinds = {
        {QStringLiteral("disc_12cm"), QStringLiteral("CDDisc")},
        {QStringLiteral("printable_disc_tray"), QStringLiteral("CDDisc")},
        {QStringLiteral("mini_disc_8cm"), QStringLiteral("CDMini")},
        {QStringLiteral("spine_strip"), QStringLiteral("CDSpine")},
        {QStringLiteral("jewel_front_insert"), QStringLiteral("CDCover")},
        {QStringLiteral("jewel_booklet_with_fold"), QStringLiteral("CDBooklet")},
        {QStringLiteral("jewel_tray_inlay_with_spines"), QStringLiteral("CDTrayInsert")},
        {QStringLiteral("jewel_tray_inlay"), QStringLiteral("CDTrayInsert")},
        {QStringLiteral("slimline_case_insert"), QStringLiteral("CDSlimCaseInsert")},
        {QStringLiteral("dvd_case_wrap_insert"), QStringLiteral("DVDCover")},
        {QStringLiteral("disc_business_card"), QStringLiteral("CDBusinessCard")},
        {QStringLiteral("business_card_cd_rect"), QStringLiteral("CDBusinessCard")},
        {QStringLiteral("hub_ring"), QStringLiteral("CDCore")},
    };
    return kinds.value(listKind, QStringLiteral("Label")); // every other kind is a plain rectangle
}

// One sheet is a vendor and product group with all the list rows that belong to them. rows holds
// at least one entry, because sheets() appends a row right after creating a sheet, and tray()
// relies on that when it takes the first. That first row alone decides whether the sheet is a
// tray.
struct Sheet {
    QString vendor, group;
    QList<ListRow> rows;
    QStringList partNumbers() const; // the sheet's own and its equivalents
    bool tray() const { return rows.first().value(QStringLiteral("label_kind")) == QLatin1String("printable_disc_tray"); }
};

// Starts with the group itself and adds each equivalent once. Several rows of a sheet can name the
// same equivalent, and a duplicate would make the paper count in the sheet test too high.
QStringList Sheet::partNumbers() const
{
    QStringList parts{group};
    for (const ListRow &row : rows) {
        // "5931-Disc" on sheet 5931 lists "5691-Disc": the sheet's equivalent is 5691.
        const QString own = row.value(QStringLiteral("part_number"));
        // What the row's own number has beyond the group, here "-Disc". A number that does not
        // begin with the group gives an empty suffix, and its equivalents are then taken whole.
        const QString suffix = own.startsWith(group) ? own.mid(group.size()) : QString();
        const QStringList equivalents = row.value(QStringLiteral("equivalent_parts_same_vendor")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Iterates by value because chop() changes the string.
        for (QString eq : equivalents) {
            if (!suffix.isEmpty() && eq.endsWith(suffix))
                eq.chop(suffix.size());
            if (!parts.contains(eq))
                parts << eq;
        }
    }
    return parts;
}

// Groups the list rows into sheets once per run, in the order the list first names them. Rows of
// one sheet need not be adjacent, as each row searches all the sheets found so far. A sheet whose
// rows are all left out does not appear, so no paper is expected for it.
const QList<Sheet> &sheets()
{
    static const QList<Sheet> all = [] {
        const QStringList leftOut = leftOutRows(sourcePath(QStringLiteral("docs/formats-data.md")));
        QList<Sheet> result;
        for (const ListRow &row : readList(sourcePath(QStringLiteral("scripts/data/label-sheets.tsv")))) {
            const QString vendor = row.value(QStringLiteral("vendor"));
            // Same form as the keys from leftOutRows. The layout index is part of it, so one
            // layout of a part number can be left out while another stays.
            const QString key = vendor + QLatin1Char('|') + row.value(QStringLiteral("part_number")) + QLatin1Char('|') + row.value(QStringLiteral("layout_index"));
            if (leftOut.contains(key))
                continue;
            const QString group = row.value(QStringLiteral("product_group"));
            auto it = std::find_if(result.begin(), result.end(), [&](const Sheet &s) { return s.vendor == vendor && s.group == group; });
            if (it == result.end()) {
                result.append({vendor, group, {}});
                // append() may move the list's storage, so the iterator is taken afresh before it
                // is used below.
                it = result.end() - 1;
            }
            it->rows.append(row);
        }
        return result;
    }();
    return all;
}

// The difference has to be strictly below the tolerance.
bool near(double a, double b) { return std::abs(a - b) < kTolerance; }

// Fold lines the list gives must be on the label as given; a label the list gives none for may
// carry its own or take its design element's when read.
bool sameFoldLines(const QList<FoldLine> &have, const QList<FoldLine> &want)
{
    // An empty wish accepts whatever the label has. Otherwise the number, the order and the
    // direction of the lines all have to agree.
    if (want.isEmpty())
        return true;
    if (have.size() != want.size())
        return false;
    for (int i = 0; i < want.size(); ++i) {
        if (!near(have[i].x1, want[i].x1) || !near(have[i].y1, want[i].y1) || !near(have[i].x2, want[i].x2)
            || !near(have[i].y2, want[i].y2))
            return false;
    }
    return true;
}

// The label's top-left corner: direct-to-disc papers place their discs by the centre.
std::pair<double, double> corner(const Paper &paper, const Label &label)
{
    // A disc 120 wide and high with its centre at (60, 60) has its corner at (0, 0).
    if (paper.directToDisc)
        return {label.x - label.width / 2, label.y - label.height / 2};
    return {label.x, label.y};
}

} // namespace

// Reads the files directly to see their error texts. Later tests use the same files through
// database(), where a failed read would show only as missing records.
TEST(FormatsData, DatabasesReadAsTheReadersExpect)
{
    for (const char *name : {"Vosk_PaperFormats", "Vosk_PageSizes", "DesignElements", "SizePresets"}) {
        const XmlFile file = readDatabase(databasePath(name));
        EXPECT_TRUE(file.error.isEmpty()) << name << ": " << file.error.toStdString();
        EXPECT_FALSE(file.root.children.isEmpty()) << name;
        for (const XmlNode &record : file.root.children)
            EXPECT_FALSE(record.children.isEmpty()) << name << ": a record without fields";
    }
}

// Builds the labels each sheet should have from its list rows, then looks for them on the paper of
// every part number the sheet goes by. Equivalents share one set of expected labels, so their
// papers have to carry the same layout as the sheet's own.
TEST(FormatsData, EverySheetOfTheListHasItsPapersWithTheListsLabels)
{
    // An unreadable list gives no sheets, and without this check the loops below would pass over
    // nothing.
    ASSERT_FALSE(sheets().isEmpty());
    // Counts one paper for each part number of each sheet. The check at the end adds seven, the
    // number of cases in NamedMediaHaveTheirPapers, so a new named medium changes both places. Two
    // sheets that led to the same identifier would be counted twice and break the total.
    int expectedPapers = 0;
    for (const Sheet &sheet : sheets()) {
        // The labels the list gives for the sheet: kind, origin and size.
        QList<Label> expected;
        for (const ListRow &row : sheet.rows) {
            // Each origin is one label: "10,12;10,140" gives two, at (10, 12) and (10, 140), with
            // the same kind, size and fold lines taken from the row.
            for (const QString &origin : row.value(QStringLiteral("label_origins_mm")).split(QLatin1Char(';'))) {
                Label label;
                label.kind = kindOfListLabel(row.value(QStringLiteral("label_kind")));
                label.x = origin.section(QLatin1Char(','), 0, 0).toDouble();
                label.y = origin.section(QLatin1Char(','), 1, 1).toDouble();
                label.width = row.value(QStringLiteral("label_width_mm")).toDouble();
                label.height = row.value(QStringLiteral("label_height_mm")).toDouble();
                label.foldLines = foldLinesOfRow(row);
                expected.append(label);
            }
        }
        for (const QString &part : sheet.partNumbers()) {
            ++expectedPapers;
            const QString id = sheet.vendor + QLatin1Char(' ') + part;
            const Paper *paper = paperById(id);
            // Ends the test on a missing paper, since the lines below dereference the pointer.
            ASSERT_NE(paper, nullptr) << "no paper " << id.toStdString();
            EXPECT_EQ(paper->directToDisc, sheet.tray()) << id.toStdString();
            EXPECT_EQ(paper->manufacturer, sheet.tray() ? sheet.vendor + QStringLiteral(" (CD Tray)") : sheet.vendor);
            // Equal counts let the search below prove a full match: if every expected label finds
            // a partner of its own, no label on the paper is left over.
            ASSERT_EQ(paper->labels.size(), expected.size()) << id.toStdString();
            // Marks labels already matched, so that two equal expected labels need two labels on
            // the paper.
            QList<bool> used(paper->labels.size(), false);
            for (const Label &want : expected) {
                bool found = false;
                for (int i = 0; i < paper->labels.size() && !found; ++i) {
                    const Label &have = paper->labels[i];
                    // The list gives top-left corners, so a tray's disc, placed by its centre, is
                    // converted before the comparison.
                    const auto [x, y] = corner(*paper, have);
                    if (!used[i] && have.kind == want.kind && near(x, want.x) && near(y, want.y)
                        && near(have.width, want.width) && near(have.height, want.height)
                        && sameFoldLines(have.foldLines, want.foldLines)) {
                        used[i] = found = true;
                    }
                }
                EXPECT_TRUE(found) << id.toStdString() << ": no " << want.kind.toStdString() << " label at "
                                   << want.x << ", " << want.y << " sized " << want.width << " x " << want.height
                                   << " with " << want.foldLines.size() << " fold lines";
            }
        }
    }
    // Besides the sheets, the database holds the named drive and tray media and nothing else.
    EXPECT_EQ(papers().size(), expectedPapers + 7);
}

// Covers the papers that do not come from the list. Each has exactly one label, and that label has
// a hole.
TEST(FormatsData, NamedMediaHaveTheirPapers)
{
    struct Case {
        const char *id, *manufacturer, *kind;
        bool directToDisc;
    };
    const Case cases[] = {
        {"LightScribe Full Label", "LightScribe", "LightScribeFull", false},
        {"LightScribe Content Label", "LightScribe", "LightScribeContent", false},
        {"LightScribe Title Label", "LightScribe", "LightScribeTitle", false},
        {"Labelflash\u2122 Full Label", "Labelflash", "LabelFlashFull", false},
        {"DiscT@2\u2122 Label", "Labelflash", "DiscT@2", false},
        {"Primera CD/DVD (CD Tray)", "Primera (CD Tray)", "CDDisc", true},
        {"Epson Tray Type 1 (CD Tray)", "Epson (CD Tray)", "CDDisc", true},
    };
    for (const Case &c : cases) {
        // The identifiers hold a trademark sign and are read as UTF-8; manufacturers and kinds are
        // plain ASCII, so Latin-1 does for them.
        const Paper *paper = paperById(QString::fromUtf8(c.id));
        ASSERT_NE(paper, nullptr) << c.id;
        EXPECT_EQ(paper->manufacturer, QLatin1String(c.manufacturer)) << c.id;
        EXPECT_EQ(paper->directToDisc, c.directToDisc) << c.id;
        // Has to stop the test on a mismatch, because labels[0] is read next.
        ASSERT_EQ(paper->labels.size(), 1) << c.id;
        EXPECT_EQ(paper->labels[0].kind, QLatin1String(c.kind)) << c.id;
        EXPECT_GT(paper->labels[0].hole, 0) << c.id;
    }
    // The print dialog finds its media by a part of the identifier: the first paper holding the
    // text must be the medium meant.
    const auto firstContaining = [](const QString &text) {
        // Goes through the papers in database order, so the expectations below depend on the order
        // of the records as well as on the names.
        for (const Paper &p : papers()) {
            if (p.id.contains(text))
                return p.id;
        }
        return QString();
    };
    // "Labelflash" is only part of the identifier, so no other paper with that word in its
    // identifier may stand before this one.
    EXPECT_EQ(firstContaining(QStringLiteral("Labelflash")), QStringLiteral("Labelflash\u2122 Full Label"));
    EXPECT_EQ(firstContaining(QStringLiteral("LightScribe Full Label")), QStringLiteral("LightScribe Full Label"));
}

// Collects the page size identifiers first, then checks that each paper names one of them. The
// comparison respects case.
TEST(FormatsData, IdentifiersAreUniqueAndPageSizesKnown)
{
    QSet<QString> paperIds;
    for (const Paper &p : papers()) {
        EXPECT_FALSE(p.id.isEmpty());
        EXPECT_FALSE(p.manufacturer.isEmpty()) << p.id.toStdString();
        // Lookups by identifier return the first match, so a second paper of the same name would
        // stay hidden.
        EXPECT_FALSE(paperIds.contains(p.id)) << "paper identifier twice: " << p.id.toStdString();
        paperIds.insert(p.id);
    }
    QSet<QString> pageIds;
    for (const XmlNode &record : database("Vosk_PageSizes").children) {
        const QString id = record.childText(QStringLiteral("ID"));
        EXPECT_FALSE(pageIds.contains(id)) << "page size twice: " << id.toStdString();
        // A missing or unreadable length comes out as 0 and fails here too.
        EXPECT_GT(lengthMm(record.childText(QStringLiteral("Width"))), 0) << id.toStdString();
        EXPECT_GT(lengthMm(record.childText(QStringLiteral("Height"))), 0) << id.toStdString();
        pageIds.insert(id);
    }
    // The identifiers the menus translate, "Other" excepted: the menus add that item themselves.
    for (const char *id : {"A4", "A4-Long", "A5", "A3", "Letter", "Tabloid", "Canon CD Tray", "HP CD Tray",
                           "Microboards CD Tray", "Primera CD Tray", "DYMO DiscPainter CD Tray", "CD/DVD Tattoo"})
        EXPECT_TRUE(pageIds.contains(QLatin1String(id))) << id;
    EXPECT_FALSE(pageIds.contains(QStringLiteral("Other")));
    for (const Paper &p : papers()) {
        // "Other" has no page size record; a paper that names it brings its own width and height,
        // which EveryLabelLiesOnItsSheet uses.
        EXPECT_TRUE(pageIds.contains(p.pageSize) || p.pageSize == QLatin1String("Other"))
            << p.id.toStdString() << " names page size " << p.pageSize.toStdString();
    }
}

// Checks the labels with their grids expanded, so a wrong gap or count shows up as a copy running
// off the sheet.
TEST(FormatsData, EveryLabelLiesOnItsSheet)
{
    QMap<QString, std::pair<double, double>> pageSizes;
    for (const XmlNode &record : database("Vosk_PageSizes").children) {
        pageSizes.insert(record.childText(QStringLiteral("ID")),
                         {lengthMm(record.childText(QStringLiteral("Width"))), lengthMm(record.childText(QStringLiteral("Height")))});
    }
    for (const Paper &p : papers()) {
        // The paper's own width and height count only for "Other". An unknown page size gives a
        // pair of zeros, which the two assertions below catch.
        const auto [w, h] = p.pageSize == QLatin1String("Other") ? std::pair(p.pageWidth, p.pageHeight) : pageSizes.value(p.pageSize);
        ASSERT_GT(w, 0) << p.id.toStdString();
        ASSERT_GT(h, 0) << p.id.toStdString();
        EXPECT_FALSE(p.labels.isEmpty()) << p.id.toStdString();
        for (const Label &label : p.labels) {
            const auto [x, y] = corner(p, label);
            EXPECT_GT(label.width, 0) << p.id.toStdString();
            EXPECT_GT(label.height, 0) << p.id.toStdString();
            // Allows each edge just under 0.01 mm of overhang, for rounding: on a sheet 210 wide,
            // a label at 105 that is 105.005 wide ends at 210.005 and passes.
            EXPECT_TRUE(x > -kTolerance && y > -kTolerance && x + label.width < w + kTolerance && y + label.height < h + kTolerance)
                << p.id.toStdString() << ": label at " << x << ", " << y << " sized " << label.width << " x " << label.height
                << " off a sheet of " << w << " x " << h;
            // A label without a hole has 0 here and passes as long as its sides are positive.
            EXPECT_LT(label.hole, std::min(label.width, label.height)) << p.id.toStdString();
        }
    }
}

TEST(FormatsData, EveryKindOfTheListFindsAPaper)
{
    // Rows left out of the database add no kinds, because sheets() has already dropped them.
    QSet<QString> listKinds;
    for (const Sheet &sheet : sheets()) {
        for (const ListRow &row : sheet.rows)
            listKinds.insert(kindOfListLabel(row.value(QStringLiteral("label_kind"))));
    }
    // As the paper choice for a design element looks: a sheet, not a direct-to-disc medium.
    for (const QString &kind : listKinds) {
        // Trays add CDDisc to the kinds as well, but a tray's paper does not satisfy the search:
        // an ordinary sheet has to carry the label.
        const bool found = std::any_of(papers().begin(), papers().end(), [&](const Paper &p) {
            return !p.directToDisc && std::any_of(p.labels.begin(), p.labels.end(), [&](const Label &l) { return l.kind == kind; });
        });
        EXPECT_TRUE(found) << "no sheet with a " << kind.toStdString() << " label";
    }
}

// Checks both directions: each record in the database has to be a kind from this list, and each
// kind in the list needs a record. A new design element therefore has to be added in both places.
TEST(FormatsData, EveryKindOfDesignElementHasItsShape)
{
    const QStringList ids = {
        QStringLiteral("Label"), QStringLiteral("CDDisc"), QStringLiteral("CDCover"), QStringLiteral("CDTrayInsert"),
        QStringLiteral("CDBooklet"), QStringLiteral("CDSlimCaseInsert"), QStringLiteral("CDSpine"), QStringLiteral("CDCore"),
        QStringLiteral("DVDCover"), QStringLiteral("DVDBooklet"), QStringLiteral("DVDInsert"), QStringLiteral("DVDSlimCover"),
        QStringLiteral("Blu-RayCover"), QStringLiteral("Blu-RayBooklet"), QStringLiteral("Blu-RayInsert"), QStringLiteral("CDMini"),
        QStringLiteral("CDBusinessCard"), QStringLiteral("SuperJewelBoxCDBooklet"), QStringLiteral("SuperJewelBoxCDTrayInsertInside"),
        QStringLiteral("SuperJewelBoxCDTrayInsertOutside"), QStringLiteral("SuperJewelBoxDVDBooklet"),
        QStringLiteral("SuperJewelBoxDVDTrayInsertInside"), QStringLiteral("SuperJewelBoxDVDTrayInsertOutside"),
        QStringLiteral("LightScribeFull"), QStringLiteral("LightScribeContent"), QStringLiteral("LightScribeTitle"),
        QStringLiteral("LabelFlashFull"), QStringLiteral("DiscT@2"), QStringLiteral("VHSWrap"), QStringLiteral("VHSFace"),
        QStringLiteral("VHSSpine"), QStringLiteral("VizavVinylCD"), QStringLiteral("VizavSuperCD"), QStringLiteral("VizavPartialShort"),
        QStringLiteral("VizavPartialMedium"), QStringLiteral("VizavPartialLong"), QStringLiteral("VizavFullShort"),
        QStringLiteral("VizavFullLong"), QStringLiteral("CDDVDEnvelope"), QStringLiteral("CDMultipageBooklet"),
        QStringLiteral("DVDMultipageBooklet"), QStringLiteral("BluRayMultipageBooklet"),
    };
    // Points into the tree that database() keeps for the whole run, so the records are not copied.
    QMap<QString, const XmlNode *> records;
    for (const XmlNode &record : database("DesignElements").children) {
        const QString id = record.childText(QStringLiteral("ID"));
        EXPECT_TRUE(ids.contains(id)) << "unknown kind " << id.toStdString();
        if (!records.contains(id)) // lookups answer the first record of a kind
            records.insert(id, &record);
    }
    // A missing field gives 0, so the checks for a positive width and height also prove that the
    // fields are there.
    const auto length = [](const XmlNode *r, const char *field) { return lengthMm(r->childText(QLatin1String(field))); };
    for (const QString &id : ids) {
        // Has to end the test on a missing kind, because records[id] would otherwise insert a null
        // pointer that the next lines dereference.
        ASSERT_TRUE(records.contains(id)) << "no shape for " << id.toStdString();
        const XmlNode *r = records[id];
        const double w = length(r, "Width"), h = length(r, "Height");
        EXPECT_GT(w, 0) << id.toStdString();
        EXPECT_GT(h, 0) << id.toStdString();
        // Without an inner diameter this compares 0 and passes.
        EXPECT_LT(length(r, "InnerDiameterLarge"), std::min(w, h)) << id.toStdString();
        int folds = 0;
        if (const XmlNode *list = r->child(QStringLiteral("FoldLines"))) {
            // Each line has to state all four coordinates itself, although readFoldLines would
            // carry them over. The has() test is needed because a missing coordinate reads as 0,
            // which lies within the range. X is held against the width and Y against the height.
            for (const XmlNode &line : list->children) {
                ++folds;
                for (const char *x : {"X1", "X2"})
                    EXPECT_TRUE(line.has(QLatin1String(x)) && length(&line, x) >= 0 && length(&line, x) <= w) << id.toStdString();
                for (const char *y : {"Y1", "Y2"})
                    EXPECT_TRUE(line.has(QLatin1String(y)) && length(&line, y) >= 0 && length(&line, y) <= h) << id.toStdString();
            }
        }
        // Outlines with tabs and flaps read their fold lines by position: four for the inserts and
        // the envelope (with a pair of indents, or the outline is lost), two for the slim case.
        const bool tabbed = id.startsWith(QLatin1String("SuperJewelBox")) && id.contains(QLatin1String("TrayInsert"));
        if (tabbed || id == QLatin1String("CDDVDEnvelope")) {
            EXPECT_EQ(folds, 4) << id.toStdString();
            // An indent counts only when both its width and its height are positive. The inserts
            // may have the pair on either side, while the envelope needs it on the right.
            const bool left = length(r, "LeftIndent") > 0 && length(r, "LeftHeightIndent") > 0;
            const bool right = length(r, "RightIndent") > 0 && length(r, "RightHeightIndent") > 0;
            EXPECT_TRUE(id == QLatin1String("CDDVDEnvelope") ? right : left || right) << id.toStdString();
        } else if (id == QLatin1String("CDSlimCaseInsert")) {
            EXPECT_EQ(folds, 2);
        }
    }
}

// Checks each preset against the design elements and against the other presets. Uniqueness is
// judged by group and name together, so presets for different, ungrouped kinds may share a name.
TEST(FormatsData, SizePresetsNameTheirSourceAndAreUniqueInTheirGroup)
{
    // These kinds share one set of names. A preset called "Large" for CDDisc and another for
    // CDMini both give the key "disc|Large" and clash, while one for CDCover gives "CDCover|Large"
    // and does not.
    const QSet<QString> discGroup = {QStringLiteral("CDDisc"), QStringLiteral("CDMini"), QStringLiteral("VizavVinylCD"),
                                     QStringLiteral("VizavSuperCD")};
    QSet<QString> designIds;
    for (const XmlNode &record : database("DesignElements").children)
        designIds.insert(record.childText(QStringLiteral("ID")));
    QSet<QString> names;
    const XmlNode &root = database("SizePresets");
    EXPECT_FALSE(root.children.isEmpty());
    for (const XmlNode &record : root.children) {
        const QString id = record.childText(QStringLiteral("ID"));
        const QString name = record.childText(QStringLiteral("Name"));
        EXPECT_TRUE(designIds.contains(id)) << name.toStdString();
        // The source is the text of a <Comment> element, a field like the others; an XML comment
        // would be rejected by readDatabase.
        EXPECT_FALSE(record.childText(QStringLiteral("Comment")).isEmpty()) << name.toStdString() << " names no source";
        EXPECT_GT(lengthMm(record.childText(QStringLiteral("Width"))), 0) << name.toStdString();
        EXPECT_GT(lengthMm(record.childText(QStringLiteral("Height"))), 0) << name.toStdString();
        EXPECT_NE(name, QStringLiteral("Standard"));
        const QString key = (discGroup.contains(id) ? QStringLiteral("disc") : id) + QLatin1Char('|') + name;
        EXPECT_FALSE(names.contains(key)) << "preset name twice in its group: " << name.toStdString();
        names.insert(key);
    }
}
