// Labels and papers: kinds and names, rotation, the stored dictionary forms and the mail texts.

#include "FormatsTestSupport.h"

#include "formats/CCDPaperFormat.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace formatstest;

namespace {

// Sets the kind first, which also sets the matching name; a test that wants another name has to
// call setName afterwards.
CCDLabelFormat label(int type, float x, float y, float w, float h)
{
    CCDLabelFormat l;
    l.setLabelType(type);
    l.setX(x);
    l.setY(y);
    l.setWidth(w);
    l.setHeight(h);
    return l;
}

// Kept in float like the label's own measures, so that expected values are rounded the same way.
constexpr float kMm = 72.0f / 25.4f;

} // namespace

TEST(LabelFormat, KindAndNameMoveTogether)
{
    CCDLabelFormat l;
    l.setLabelType(5);
    EXPECT_EQ(l.name(), QStringLiteral("CDTrayInsert"));
    // The link works in both directions: a known name selects its kind, and an unknown one gives
    // 44 while its text is kept as the name.
    l.setName(QStringLiteral("CDSpine"));
    EXPECT_EQ(l.labelType(), 8);
    l.setName(QStringLiteral("My own shape"));
    EXPECT_EQ(l.labelType(), 44);
    EXPECT_EQ(l.name(), QStringLiteral("My own shape"));
    // Copies keep their kind, except kinds without a label-type string.
    for (int kind = 0; kind <= 43; ++kind) {
        CCDLabelFormat k;
        k.setLabelType(kind);
        k.setDescription(QStringLiteral("d"));
        const CCDLabelFormat c = k.copy();
        // Kinds 1 and 2 have no label-type string to be recognised by, so their copies end as 44.
        EXPECT_EQ(c.labelType(), (kind == 1 || kind == 2) ? 44 : kind) << kind;
        EXPECT_EQ(c.description(), QStringLiteral("d"));
    }
    // Both ends out of range answer a null string instead of failing; 44 has no string because its
    // name is free text.
    EXPECT_EQ(FTLabelTypeString(-1), QString());
    EXPECT_EQ(FTLabelTypeString(44), QString());
    // Unlike documentTypeById, which falls back to 3, this lookup answers 44 for a null or unknown
    // string, and it is case-sensitive.
    EXPECT_EQ(FTLabelTypeFromString(QString()), 44);
    EXPECT_EQ(FTLabelTypeFromString(QStringLiteral("cddisc")), 44);
}

// The centre is (10 + 50, 20 + 20) = (60, 40). With the sides swapped to 40 by 100 the origin
// becomes (60 - 20, 40 - 50) = (40, -10), so a negative position is a valid result.
TEST(LabelFormat, RotationKeepsTheCentre)
{
    CCDLabelFormat l = label(4, 10, 20, 100, 40);
    l.setFoldLines({{1, 2, 3, 4}});
    l.rotate();
    EXPECT_EQ(l.x(), 40);
    EXPECT_EQ(l.y(), -10);
    EXPECT_EQ(l.width(), 40);
    EXPECT_EQ(l.height(), 100);
    // Rotating the label leaves its fold lines alone; they are turned by a separate call, which
    // swaps x and y at each end.
    EXPECT_EQ(l.getFoldLines()[0], (_foldLine{1, 2, 3, 4}));
    l.rotateFoldLines();
    EXPECT_EQ(l.getFoldLines()[0], (_foldLine{2, 1, 4, 3}));
}

TEST(LabelFormat, DictionaryForms)
{
    ResourceScope fixture; // the tray insert's fold lines come from its design element
    struct Case
    {
        const char *name;
        QVariantMap dictionary;
        int type;
        float width, height, hole, corner;
        FTFoldLineList lines;
    };
    // One vertical line at half the width, in the older form.
    const QVariantList older{QVariantMap{{"Type", 1}, {"Size Type", 1}, {"Size", 0.5}, {"Position", 0}}};
    // Without a known kind, the measures decide. A corner radius gives 18 if there is a hole and 8
    // if not; without a corner, a diameter gives 3 and its absence 4, where the hole of 41 is
    // dropped. The tray insert is 10 wider and 4 taller than its element: the fold at 6.5 mm
    // stays, the one at 144.5 mm moves by 10, and both grow by 4. For the 300 by 400 label the
    // older fold is worked out as if it were 400 by 300, at x = 200, and then turned to y = 200.
    const Case cases[] = {
        {"circular: one diameter", {{"LabelType", "CDDisc"}, {"Diameter", 340.0}, {"HoleDiameter", 41.0}, {"CornerRadius", 9.0}},
         3, 340, 340, 41, 0, {}},
        {"unknown kind, no corner, no diameter: a cover without hole",
         {{"LabelType", "Whatever"}, {"Width", 300.0}, {"Height", 200.0}, {"HoleDiameter", 41.0}}, 4, 300, 200, 0, 0, {}},
        {"unknown kind with a diameter: a disc", {{"Diameter", 300.0}, {"HoleDiameter", 41.0}}, 3, 300, 300, 41, 0, {}},
        {"unknown kind, corner, no hole: a spine", {{"LabelType", ""}, {"Width", 300.0}, {"Height", 20.0}, {"CornerRadius", 2.0}},
         8, 300, 20, 0, 2, {}},
        {"unknown kind, corner and hole: a business card",
         {{"Width", 240.0}, {"Height", 170.0}, {"CornerRadius", 2.0}, {"HoleDiameter", 41.0}}, 18, 240, 170, 41, 2, {}},
        {"DVD cover without fold lines stays without", {{"LabelType", "DVDCover"}, {"Width", 770.0}, {"Height", 519.0}},
         10, 770, 519, 0, 0, {}},
        {"tray insert without fold lines takes its element's, stretched",
         {{"LabelType", "CDTrayInsert"}, {"Width", 151 * kMm + 10}, {"Height", 118 * kMm + 4}}, 5, 151 * kMm + 10,
         118 * kMm + 4, 0, 0, {{6.5 * kMm, 0, 6.5 * kMm, 118 * kMm + 4}, {144.5 * kMm + 10, 0, 144.5 * kMm + 10, 118 * kMm + 4}}},
        {"older fold lines convert, on the wider side",
         {{"LabelType", "CDBooklet"}, {"Width", 400.0}, {"Height", 300.0}, {"FoldLines", older}}, 6, 400, 300, 0, 0,
         {{200, 0, 200, 300}}},
        {"older fold lines of a tall label are turned",
         {{"LabelType", "CDBooklet"}, {"Width", 300.0}, {"Height", 400.0}, {"FoldLines", older}}, 6, 300, 400, 0, 0,
         {{0, 200, 300, 200}}},
        {"current fold lines as they are",
         {{"LabelType", "CDSpine"}, {"Width", 300.0}, {"Height", 20.0}, {"FoldLines", QVariantList{QVariantMap{{"X1", 5.0}, {"Y2", 7.0}}}}},
         8, 300, 20, 0, 0, {{5, 0, 0, 7}}},
    };
    for (const Case &c : cases) {
        const CCDLabelFormat l = CCDLabelFormat::labelFromDictionary(c.dictionary);
        EXPECT_EQ(l.labelType(), c.type) << c.name;
        // The name follows the kind that was settled on, so an unknown text such as "Whatever"
        // does not survive the reading.
        EXPECT_EQ(l.name(), FTLabelTypeString(c.type)) << c.name;
        EXPECT_FLOAT_EQ(l.width(), c.width) << c.name;
        EXPECT_FLOAT_EQ(l.height(), c.height) << c.name;
        EXPECT_FLOAT_EQ(l.holeDiameter(), c.hole) << c.name;
        EXPECT_FLOAT_EQ(l.cornerRadius(), c.corner) << c.name;
        const FTFoldLineList lines = l.getFoldLines();
        // The loop below indexes both lists with one counter, so differing sizes must stop the
        // test here.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i].x1, c.lines[i].x1, 1e-3) << c.name;
            EXPECT_NEAR(lines[i].y1, c.lines[i].y1, 1e-3) << c.name;
            EXPECT_NEAR(lines[i].x2, c.lines[i].x2, 1e-3) << c.name;
            EXPECT_NEAR(lines[i].y2, c.lines[i].y2, 1e-3) << c.name;
        }
    }

    // Written and read back.
    CCDLabelFormat disc = label(3, 10, 20, 340, 340);
    disc.setHoleDiameter(41);
    // A disc has no corners, so this radius is expected to be lost: it is neither written nor
    // found again after reading back.
    disc.setCornerRadius(5);
    const QVariantMap d = CCDLabelFormat::dictionaryFromLabel(disc);
    EXPECT_TRUE(d.contains("Diameter"));
    // A disc is stored by its one diameter, and fold lines and a description that were never set
    // leave no key behind.
    EXPECT_FALSE(d.contains("Width") || d.contains("Height") || d.contains("CornerRadius") || d.contains("FoldLines")
                 || d.contains("Description"));
    const CCDLabelFormat back = CCDLabelFormat::labelFromDictionary(d);
    EXPECT_EQ(back.width(), 340);
    EXPECT_EQ(back.height(), 340);
    EXPECT_EQ(back.cornerRadius(), 0);
    EXPECT_EQ(back.x(), 10);
    CCDLabelFormat spine = label(8, 1, 2, 300, 20);
    spine.setEllipse(true);
    spine.setDescription(QStringLiteral("strip"));
    spine.setFoldLines({{1, 2, 3, 4}});
    // The spine takes the other path: its width and height are stored separately, and the ellipse
    // flag, description and fold lines must all return unchanged.
    const CCDLabelFormat spineBack = CCDLabelFormat::labelFromDictionary(CCDLabelFormat::dictionaryFromLabel(spine));
    EXPECT_TRUE(spineBack.isEllipse());
    EXPECT_EQ(spineBack.description(), QStringLiteral("strip"));
    EXPECT_EQ(spineBack.getFoldLines(), spine.getFoldLines());
}

TEST(LabelFormat, MailTexts)
{
    // Measures are given in points and written in millimetres, without trailing zeros: 10 * kMm
    // must appear as "10 mm".
    CCDLabelFormat plain = label(4, 10 * kMm, 20 * kMm, 120 * kMm, 120 * kMm);
    EXPECT_EQ(CCDLabelFormat::dictionaryForMailFromLabel(plain).toStdString(),
              "\t\t<Label>\n"
              "\t\t\t<LabelType>CDCover</LabelType>\n"
              "\t\t\t<LeftMargin>10 mm</LeftMargin>\n"
              "\t\t\t<TopMargin>20 mm</TopMargin>\n"
              "\t\t\t<Width>120 mm</Width>\n"
              "\t\t\t<Height>120 mm</Height>\n"
              "\t\t</Label>\n");
    // Three decimals must survive the way through float points and back, and the equal sides are
    // written as one Diameter.
    CCDLabelFormat disc = label(3, 0, 0, 117.475f * kMm, 117.475f * kMm);
    disc.setHoleDiameter(41 * kMm);
    // Set but missing from the expected text, because the corner radius is not written for a disc.
    disc.setCornerRadius(3);
    EXPECT_EQ(CCDLabelFormat::dictionaryForMailFromLabel(disc).toStdString(),
              "\t\t<Label>\n"
              "\t\t\t<LabelType>CDDisc</LabelType>\n"
              "\t\t\t<LeftMargin>0 mm</LeftMargin>\n"
              "\t\t\t<TopMargin>0 mm</TopMargin>\n"
              "\t\t\t<Diameter>117.475 mm</Diameter>\n"
              "\t\t\t<HoleDiameter>41 mm</HoleDiameter>\n"
              "\t\t</Label>\n");
    CCDLabelFormat custom = label(4, 0, 0, 50 * kMm, 25 * kMm);
    // The free name moves the kind from 4 to 44 and is what LabelType carries, with its special
    // characters escaped for XML.
    custom.setName(QStringLiteral("Mine <A&B>"));
    custom.setCornerRadius(2 * kMm);
    custom.setEllipse(true);
    // Fold line coordinates of zero are left out, so X1 and X2 do not appear, whereas zero margins
    // are still written.
    custom.setFoldLines({{0, 5 * kMm, 0, 20 * kMm}});
    EXPECT_EQ(CCDLabelFormat::dictionaryForMailFromLabel(custom).toStdString(),
              "\t\t<Label>\n"
              "\t\t\t<LabelType>Mine &lt;A&amp;B&gt;</LabelType>\n"
              "\t\t\t<LeftMargin>0 mm</LeftMargin>\n"
              "\t\t\t<TopMargin>0 mm</TopMargin>\n"
              "\t\t\t<Width>50 mm</Width>\n"
              "\t\t\t<Height>25 mm</Height>\n"
              "\t\t\t<CornerRadius>2 mm</CornerRadius>\n"
              "\t\t\t<IsEllipse>1</IsEllipse>\n"
              "\t\t\t<FoldLines>\n"
              "\t\t\t\t<FoldLine>\n"
              "\t\t\t\t\t<Y1>5 mm</Y1>\n"
              "\t\t\t\t\t<Y2>20 mm</Y2>\n"
              "\t\t\t\t</FoldLine>\n"
              "\t\t\t</FoldLines>\n"
              "\t\t</Label>\n");

    CCDPaperFormat paper;
    paper.setManufacturer(QStringLiteral("A&B <Labels>"));
    paper.setId(QStringLiteral("Sheet 1"));
    paper.setPaperSize(QStringLiteral("Other"));
    // 612 by 792 points is 8.5 by 11 inches, or 215.9 by 279.4 mm. The page size is written as
    // bare numbers, without the "mm" that label measures carry.
    paper.setCustomPaperSize(QSizeF(612, 792));
    paper.setDirectToDisc(true);
    paper.addPrinter(QStringLiteral("Printer <1>"));
    paper.addLabel(plain);
    // The layout is compared character by character: the first Model follows the Models tag on the
    // same line, and the text ends without a line break. The label part is the label's own mail
    // text, inserted as it is.
    EXPECT_EQ(CCDPaperFormat::dictionaryForMailFromPaperFormat(paper).toStdString(),
              "<PaperFormat>\n"
              "\t<Manufacturer>A&amp;B &lt;Labels&gt;</Manufacturer>\n"
              "\t<ID>Sheet 1</ID>\n"
              "\t<PageSize>Other</PageSize>\n"
              "\t<PageWidth>215.9</PageWidth>\n"
              "\t<PageHeight>279.4</PageHeight>\n"
              "\t<DirectToDisc>1</DirectToDisc>\n"
              "\t<Models>\t\t<Model>\n"
              "\t\t\t<Description>Printer &lt;1&gt;</Description>\n"
              "\t\t</Model>\n"
              "\t</Models>\n"
              "\t<Labels>\n"
              + CCDLabelFormat::dictionaryForMailFromLabel(plain).toStdString()
              + "\t</Labels>\n"
                "</PaperFormat>");
    // A paper with nothing set still writes its Models and Manufacturer tags, with no content.
    CCDPaperFormat bare;
    const QString text = CCDPaperFormat::dictionaryForMailFromPaperFormat(bare);
    EXPECT_TRUE(text.contains(QStringLiteral("\t<Models>\t</Models>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t<Manufacturer></Manufacturer>\n")));
}

TEST(PaperFormat, KindsAndQueries)
{
    const struct
    {
        QString maker;
        // The two makers are matched differently: LightScribe needs the exact case, while
        // Labelflash is found in any case and anywhere within the text.
        bool lightScribe, labelFlash;
    } makers[] = {{"LightScribe", true, false},
                  {"lightscribe", false, false},
                  {"Yamaha LABELFLASH media", false, true},
                  {QString(), false, false}};
    for (const auto &m : makers) {
        CCDPaperFormat p;
        p.setManufacturer(m.maker);
        EXPECT_EQ(p.isLightScribe(), m.lightScribe) << m.maker.toStdString();
        EXPECT_EQ(p.isLabelFlash(), m.labelFlash) << m.maker.toStdString();
    }
    CCDPaperFormat p;
    {
        // The inner block ends the capture before the rest of the test, which puts the earlier
        // message handler back.
        LogCapture log;
        EXPECT_FALSE(p.isLabelFlashDiscTatoo());
        EXPECT_EQ(p.getColumns(), 0);
        // An index past the end answers a null pointer and logs a message, so callers must check
        // the result.
        EXPECT_EQ(p.labelAtIndex(3), nullptr);
        EXPECT_TRUE(log.messages().contains(QStringLiteral("Invalid label index =3")));
    }
    CCDLabelFormat a = label(3, 0, 0, 100, 100);
    // The paper reports the columns of its labels: 0 while it has none, and 2 once this label has
    // been added.
    a.setColumns(2);
    p.addLabel(a);
    p.addLabel(label(29, 100, 0, 100, 100));
    p.addLabel(label(42, 0, 200, 100, 100));
    EXPECT_EQ(p.getColumns(), 2);
    // One label of kind 29 among others is not enough here, while a single booklet label, the
    // third, already makes the paper a multipage booklet.
    EXPECT_FALSE(p.isLabelFlashDiscTatoo());
    EXPECT_TRUE(p.isMultipageBooklet());
    EXPECT_EQ(p.labelIndexWithType(29), 1);
    // Positions match within a small tolerance: an offset of 0.0005 still finds the label, 0.002
    // does not. The kind has to agree as well, so a label of kind 3 at the same place is not
    // found.
    EXPECT_EQ(p.labelIndexWithLabel(label(29, 100.0005f, 0, 100, 100)), 1);
    EXPECT_EQ(p.labelIndexWithLabel(label(29, 100.002f, 0, 100, 100)), -1);
    EXPECT_EQ(p.labelIndexWithLabel(label(3, 100, 0, 100, 100)), -1);
    // Removing the array is more than emptying it: a printer added afterwards is ignored, and the
    // dictionary gets no Models key.
    p.removePrintersArray();
    p.addPrinter(QStringLiteral("x"));
    EXPECT_FALSE(p.hasPrinters());
    EXPECT_TRUE(p.printersArray().isEmpty());
    EXPECT_FALSE(CCDPaperFormat::dictionaryFromPaperFormat(p).contains("Models"));

    CCDPaperFormat other;
    other.setPaperSize(QStringLiteral("Other"));
    other.setCustomPaperSize(QSizeF(612, 792));
    // The argument selects unit and precision together: 612 / 72 = 8.5 is shown with three
    // decimals in inches, while 21.59 cm is rounded to 21.6. The value 3 has no text and answers
    // an empty string.
    EXPECT_EQ(other.paperSizeString(1), QStringLiteral("8.500x11.000 in"));
    EXPECT_EQ(other.paperSizeString(0), QStringLiteral("215.9x279.4 mm"));
    EXPECT_EQ(other.paperSizeString(2), QStringLiteral("612.00x792.00 pt"));
    EXPECT_EQ(other.paperSizeString(4), QStringLiteral("21.6x27.9 cm"));
    EXPECT_EQ(other.paperSizeString(3), QString());
}

TEST(PaperFormat, DictionaryForm)
{
    CCDPaperFormat a4;
    a4.setManufacturer(QStringLiteral("Maker"));
    a4.setId(QStringLiteral("Sheet"));
    a4.setPaperSize(QStringLiteral("A4"));
    a4.setIgnorePageSize(true);
    a4.addPrinter(QStringLiteral("P1"));
    a4.addLabel(label(8, 1, 2, 300, 20));
    const CCDPaperFormat back = CCDPaperFormat::paperFormatFromDictionary(CCDPaperFormat::dictionaryFromPaperFormat(a4));
    EXPECT_EQ(back.manufacturer(), QStringLiteral("Maker"));
    EXPECT_EQ(back.paperSize(), QStringLiteral("A4"));
    EXPECT_TRUE(back.ignorePageSize());
    // The reader goes by the presence of the key, as the last case below shows, so the writer must
    // leave it out when the flag is off.
    EXPECT_FALSE(back.directToDisc());
    EXPECT_EQ(back.printersArray(), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(back.labelCount(), 1);
    // A custom size overrides the named one: the paper was set to A4, yet reads back as "Other".
    a4.setCustomPaperSize(QSizeF(100, 100));
    EXPECT_EQ(CCDPaperFormat::paperFormatFromDictionary(CCDPaperFormat::dictionaryFromPaperFormat(a4)).paperSize(),
              QStringLiteral("Other"));

    // The older PageSize key wins over PaperSize when both are there. A custom size needs both
    // sides: with a width of 0 the height of 400 is ignored, A4 stays and the custom size remains
    // empty.
    const struct
    {
        const char *name;
        QVariantMap dictionary;
        QString paperSize;
        QSizeF custom;
        bool directToDisc;
    } cases[] = {
        {"older custom page size", {{"PageSize", "Custom"}, {"CustomPageSize", QVariantMap{{"Width", 300}, {"Height", 400}}}},
         "Other", {300, 400}, false},
        {"older page size replaces the new key", {{"PaperSize", "A4"}, {"PageSize", "Letter"}}, "Letter", {0, 0}, false},
        {"a zero width keeps the identifier", {{"PaperSize", "A4"}, {"PaperWidth", 0}, {"PaperHeight", 400}}, "A4", {0, 0}, false},
        {"direct-to-disc by presence", {{"DirectToDisc", false}}, "", {0, 0}, true},
    };
    for (const auto &c : cases) {
        const CCDPaperFormat p = CCDPaperFormat::paperFormatFromDictionary(c.dictionary);
        EXPECT_EQ(p.paperSize(), c.paperSize) << c.name;
        EXPECT_EQ(p.customPaperSize(), c.custom) << c.name;
        EXPECT_EQ(p.directToDisc(), c.directToDisc) << c.name;
    }
}

TEST(LabelFormat, FoldLinesDrawnDashedAndTurnedWithTheLabel)
{
    ResourceScope fixture; // the slim-case insert draws its element's fold lines
    // Counts drawn pixels along one row or column. The images start transparent, so alpha tells
    // ink from background whatever the pen colour, and the limit of 20 skips faint antialiased
    // edges.
    auto darkPixels = [](const QImage &image, bool row, int at) {
        int n = 0;
        for (int i = 0; i < (row ? image.width() : image.height()); ++i)
            n += qAlpha(row ? image.pixel(i, at) : image.pixel(at, i)) > 20 ? 1 : 0;
        return n;
    };
    // A spine draws its own line: vertical at x = 40, dashed (2 on, 5 off).
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before any are counted.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is read.
        QPainter p(&image);
        CCDLabelFormat spine = label(8, 0, 0, 180, 80);
        spine.setFoldLines({{40, 0, 40, 80}});
        CCDLabelFormat::drawFoldLinesForRect(&p, QRectF(10, 10, 180, 80), spine, 1, 1);
    }
    // The rectangle starts at x = 10, so the label's line at 40 falls on column 50.
    const int on = darkPixels(image, false, 10 + 40);
    EXPECT_GT(on, 15);
    EXPECT_LT(on, 40) << "dashed, not solid";
    EXPECT_EQ(darkPixels(image, false, 30), 0);

    // A tall slim-case insert is drawn turned: its element's vertical folds become horizontal.
    const std::vector<_foldLine> lines = CCDLabelFormat::drawnFoldLines(label(7, 0, 0, 343, 394));
    ASSERT_EQ(lines.size(), 2u);
    // Larger than the label on both sides, so lines near its edges are not cut off.
    QImage tall(360, 420, QImage::Format_ARGB32_Premultiplied);
    tall.fill(Qt::transparent);
    {
        QPainter p(&tall);
        CCDLabelFormat insert = label(7, 0, 0, 343, 394);
        insert.setFoldLines({{1, 1, 1, 300}}); // not drawn: the element's lines are
        CCDLabelFormat::drawFoldLinesForRect(&p, QRectF(0, 0, 343, 394), insert, 1, 1);
    }
    // The lines come back unturned, so the x of a vertical fold is the row where it appears in the
    // turned drawing.
    EXPECT_GT(darkPixels(tall, true, int(lines[0].x1 + 0.5)), 15);
    // If the label's own line at x = 1 were drawn and turned, it would fill this row.
    EXPECT_EQ(darkPixels(tall, true, 1), 0) << "the label's own line is not drawn";
}
