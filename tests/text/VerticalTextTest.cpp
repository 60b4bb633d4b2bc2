/*
 * Checks how Japanese text is laid out in vertical columns and painted. Some tests build a
 * QTextDocument and pass it straight to a CCVerticalTextFrame, then inspect the lines, cells, runs
 * and carets of the Frame it returns. Others go through a text block, where vertical text has to
 * be switched on and then renewed before a frame exists. Painting is checked on three kinds of
 * target: an image, a PDF read back through Poppler, and a device that only records the calls it
 * receives. Expected positions are worked out by hand from the font size and the box, so changing
 * either means recalculating them.
 */
#include "TextBlockSupport.h"
#include "TextTestSupport.h"

#include "common/TestSupport.h"

#include "foundation/CDDDrawer.h"
#include "text/CCVerticalTextFrame.h"

#include <poppler-qt6.h>

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>

using lumora::test::linkAfter;
using lumora::test::TestBox;

namespace {

// The expected positions rest on this font's ideographs filling a square of the font size: at size
// 20 a cell is 20 long, so a column of 120 takes six.
const QString kGothic = QStringLiteral("IPAexGothic");

// A text in IPAex Gothic, with or without the vertical-forms attribute.
std::unique_ptr<QTextDocument> japanese(const QString &text, bool verticalForms, double size = 20)
{
    // The format is set on the block as well as on the inserted text, so a document made from an
    // empty string still carries the font and the vertical attribute.
    auto doc = std::make_unique<QTextDocument>();
    CCText::prepareStorage(doc.get());
    QTextCharFormat f = lumora::test::fontFormat(kGothic, size);
    if (verticalForms)
        f.setProperty(CCTextProperty::VerticalForms, true);
    QTextCursor c(doc.get());
    c.setBlockCharFormat(f);
    c.insertText(text, f);
    return doc;
}

// A glyph id is an index into one font, so two ids can be compared only when both glyphs come from
// the same font. Id 0 is the font's missing-character glyph.
struct PlacedGlyph
{
    quint32 id;
    bool sideways;
};

// The glyphs of the frame's columns in order.
QList<PlacedGlyph> glyphsOf(const CCVerticalTextFrame::Frame &frame)
{
    QList<PlacedGlyph> out;
    // A run has one transform for all its glyphs. Its m12 is zero for upright glyphs and non-zero
    // once the run is turned, so that single element tells the two apart.
    for (const auto &line : frame.lines)
        for (const auto &run : line.runs)
            for (quint32 g : run.glyphs)
                out.append({g, run.transform.m12() != 0});
    return out;
}

void drawBox(TestBox &box, const QRectF &r, QPainter *p, bool asCurves)
{
    // The choice of curves reaches the block in two ways, as the drawer's flag and as an argument
    // of draw(). Both are fed from the same parameter so that they agree.
    CDDDrawer drawer(p, 1.0);
    drawer.textAsCurves = asCurves;
    box.block.draw(r.x(), r.y(), r.width(), r.height(), false, false, nullptr, textAlignment(0), &drawer, 0, nullptr,
                   nullptr, asCurves, false);
}

// A paint device that records what is painted on it: paths with their pen and brush, and text.
class RecordingDevice : public QPaintDevice
{
public:
    // One colour is kept per path: the brush's if the path is filled, otherwise the pen's. For a
    // path that is both filled and stroked, the pen's colour is not recorded.
    struct Path
    {
        qreal penWidth;
        bool stroked, filled;
        QColor colour;
    };
    QList<Path> paths;
    int textItems = 0;

    QPaintEngine *paintEngine() const override { return &mEngine; }

protected:
    // At 72 dots per inch one device pixel is one point, so recorded pen widths can be read
    // directly in points. The fall-through value suits the millimetre sizes: 200 / 72 x 25.4 is
    // about 70.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // Qt expects this metric as a fixed-point number, the ratio multiplied by its scale
        // factor; returning the bare factor means a ratio of 1.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 70;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming every feature keeps QPainter from emulating some of them by other means, so the
        // calls arrive here in the form in which they were made.
        explicit Engine(RecordingDevice *d) : QPaintEngine(QPaintEngine::AllFeatures), mDevice(d) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Qt reports only what changed since the last call, flagged in state(). Pen and brush are
        // therefore kept between calls, and reading one whose flag is not set could return a stale
        // value.
        void updateState(const QPaintEngineState &s) override
        {
            if (s.state() & DirtyPen)
                mPen = s.pen();
            if (s.state() & DirtyBrush)
                mBrush = s.brush();
        }
        void drawPath(const QPainterPath &) override
        {
            // A path counts as stroked or filled by the state at this moment, which Qt has brought
            // up to date through updateState() before the drawing call.
            const bool stroked = mPen.style() != Qt::NoPen, filled = mBrush.style() != Qt::NoBrush;
            mDevice->paths.append({mPen.widthF(), stroked, filled, filled ? mBrush.color() : mPen.color()});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &) override { ++mDevice->textItems; }
        Type type() const override { return User; }

    private:
        RecordingDevice *mDevice;
        QPen mPen;
        QBrush mBrush;
    };
    // Mutable because paintEngine() is const yet has to hand out a non-const pointer. The engine
    // writes its records back through the device pointer it is given here.
    mutable Engine mEngine{this};
};

} // namespace

TEST(VerticalText, PunctuationAndTheLongVowelMarkTakeTheirVerticalForms)
{
    // The two flags are independent: an ideograph keeps its ordinary glyph and stands upright,
    // while a Latin letter keeps its ordinary glyph and is turned even with the attribute set.
    struct Case
    {
        QString text;
        bool verticalForm; // another glyph than the horizontal one
        bool upright;
    };
    const Case cases[] = {
        {QStringLiteral("、"), true, true},  {QStringLiteral("。"), true, true},  {QStringLiteral("「"), true, true},
        {QStringLiteral("」"), true, true},  {QStringLiteral("ー"), true, true},  {QStringLiteral("日"), false, true},
        {QStringLiteral("か"), false, true}, {QStringLiteral("A"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The same character is laid out with and without the attribute in the same font, so a
        // differing glyph id can only come from the vertical form.
        auto vertical = japanese(c.text, true), plain = japanese(c.text, false);
        CCVerticalTextFrame v(vertical.get()), h(plain.get());
        const QList<PlacedGlyph> a = glyphsOf(v.frame(QRectF(0, 0, 100, 100)));
        const QList<PlacedGlyph> b = glyphsOf(h.frame(QRectF(0, 0, 100, 100)));
        ASSERT_EQ(a.size(), 1);
        ASSERT_EQ(b.size(), 1);
        EXPECT_NE(a[0].id, 0u); // the font has the character
        EXPECT_EQ(a[0].id != b[0].id, c.verticalForm);
        EXPECT_EQ(!a[0].sideways, c.upright);
        EXPECT_TRUE(b[0].sideways); // without vertical forms every glyph lies on its side
    }

    // A font without the character: the glyph comes from a font that has it, still upright.
    auto doc = std::make_unique<QTextDocument>();
    CCText::prepareStorage(doc.get());
    QTextCharFormat latin = lumora::test::fontFormat(QStringLiteral("DejaVu Sans"), 20);
    latin.setProperty(CCTextProperty::VerticalForms, true);
    // The two characters must end up in separate runs, since a run holds one font and one
    // transform: the A stays in the requested font and is turned, the ideograph comes from another
    // font and is upright.
    QTextCursor(doc.get()).insertText(QStringLiteral("A日"), latin);
    CCVerticalTextFrame mixed(doc.get());
    const CCVerticalTextFrame::Frame &f = mixed.frame(QRectF(0, 0, 100, 100));
    ASSERT_EQ(f.lines.size(), 1);
    ASSERT_EQ(f.lines[0].runs.size(), 2);
    EXPECT_EQ(f.lines[0].runs[0].font.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_NE(f.lines[0].runs[1].font.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(f.lines[0].runs[1].font.supportsCharacter(U'日'));
    // value(0) yields 0 for an empty list, so a run without glyphs fails this check instead of
    // reading out of range.
    EXPECT_NE(f.lines[0].runs[1].glyphs.value(0), 0u);
    EXPECT_FALSE(f.lines[0].runs[1].transform.m12() != 0); // upright
}

TEST(VerticalText, CellsAreGraphemeClustersAndTheCaretStepsOverThem)
{
    // "e" + combining acute, an ideograph, a surrogate pair (an ideograph of extension B).
    const QString text = QStringLiteral("e\u0301日") + QString::fromUcs4(U"\U00020B9F");
    // Offsets count UTF-16 units: e is 0, the accent 1, the ideograph 2 and the surrogate pair 3
    // and 4. The text is thus 5 long but has three cells.
    auto doc = japanese(text, true);
    CCVerticalTextFrame layouter(doc.get());
    const CCVerticalTextFrame::Frame &f = layouter.frame(QRectF(0, 0, 100, 200));
    ASSERT_EQ(f.lines.size(), 1);
    const auto &cells = f.lines[0].cells;
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].characters, (CCTextRange{0, 2})); // the accent stays on its base
    EXPECT_EQ(cells[1].characters, (CCTextRange{2, 1}));
    EXPECT_EQ(cells[2].characters, (CCTextRange{3, 2}));
    // The accent's glyph is drawn in the base's cell, over it.
    const auto &runs = f.lines[0].runs;
    int glyphs = 0;
    for (const auto &r : runs)
        glyphs += int(r.glyphs.size());
    // A lower bound, because a font may draw the accented letter as one composed glyph (3 in all)
    // or as base and accent (4).
    EXPECT_GE(glyphs, 3);
    EXPECT_EQ(f.visibleLength, int(text.size()));

    // Carets: one per cell edge, none inside a cluster.
    EXPECT_TRUE(f.caretRect(1).isNull());
    // Offsets 1 and 4 fall inside a cluster, between e and its accent and between the two
    // surrogates, so a null rectangle is the answer there.
    EXPECT_TRUE(f.caretRect(4).isNull());
    EXPECT_NEAR(f.caretRect(2).center().y(), cells[1].rect.top(), 0.01);
    // No cell starts at offset 5, the end of the text, so that caret sits on the bottom edge of
    // the last cell. The caret is a horizontal bar as wide as the column.
    EXPECT_NEAR(f.caretRect(5).center().y(), cells[2].rect.bottom(), 0.01);
    EXPECT_EQ(f.caretRect(2).width(), f.lines[0].rect.width());
    EXPECT_EQ(f.movedCaret(0, CCVerticalTextFrame::Move::Down), 2);
    EXPECT_EQ(f.movedCaret(2, CCVerticalTextFrame::Move::Down), 3);
    EXPECT_EQ(f.movedCaret(5, CCVerticalTextFrame::Move::Up), 3);
    EXPECT_EQ(f.movedCaret(0, CCVerticalTextFrame::Move::Up), 0);
    // Hit tests answer the nearer edge of the cell under the point.
    const QPointF mid = cells[1].rect.center();
    // The middle of the cell is the dividing line: one point above it gives the offset where the
    // cell starts, 2, and one point below gives the offset where it ends, 3.
    EXPECT_EQ(f.characterIndexAtPoint(mid - QPointF(0, 1)), 2);
    EXPECT_EQ(f.characterIndexAtPoint(mid + QPointF(0, 1)), 3);
    EXPECT_EQ(f.characterIndexAtPoint(QPointF(mid.x() - 40, 1000)), 5); // left of the column, below the text
}

TEST(VerticalText, ColumnsBreakAtOpportunitiesRunRightToLeftAndAlign)
{
    // Latin words lie on their side and break between words; the column is 80 points long.
    auto doc = japanese(QStringLiteral("alpha beta gamma"), true, 20);
    CCVerticalTextFrame layouter(doc.get());
    const CCVerticalTextFrame::Frame &f = layouter.frame(QRectF(0, 0, 200, 80));
    ASSERT_GE(f.lines.size(), 2);
    auto textOf = [&](const CCVerticalTextFrame::Line &l) {
        return CCText::plainText(doc.get()).mid(l.characters.location, l.characters.length);
    };
    // The space at which a column breaks belongs to the column it ends, so the next one starts
    // directly with a letter.
    EXPECT_EQ(textOf(f.lines[0]), QStringLiteral("alpha "));
    EXPECT_EQ(textOf(f.lines[1]), QStringLiteral("beta "));
    for (int i = 1; i < f.lines.size(); ++i)
        EXPECT_LT(f.lines[i].rect.right(), f.lines[i - 1].rect.left() + 0.01); // right to left
    EXPECT_NEAR(f.lines[0].rect.right(), 200, 0.01);

    // Ideographs may break anywhere, but never before the closing mark.
    auto cjk = japanese(QStringLiteral("日本語の文章。"), true, 20);
    CCVerticalTextFrame cjkLayouter(cjk.get());
    const CCVerticalTextFrame::Frame &g = cjkLayouter.frame(QRectF(0, 0, 200, 120)); // six cells of 20
    // Seven characters meet room for six. Filling the column would put the full stop at the head
    // of the next one, which is forbidden, so the break moves back one character and 章 goes along
    // with it: 5 and 2 instead of 6 and 1.
    ASSERT_EQ(g.lines.size(), 2);
    EXPECT_EQ(g.lines[0].characters, (CCTextRange{0, 5}));
    EXPECT_EQ(g.lines[1].characters, (CCTextRange{5, 2}));
    // The caret crosses into the next column on the left, and back, at the same height.
    EXPECT_EQ(g.movedCaret(1, CCVerticalTextFrame::Move::Left), 6);
    // Caret 1 lies one cell below the top of the first column. The second column starts at offset
    // 5, so the same height there is 5 + 1 = 6, and moving right from 6 leads back to 1.
    EXPECT_EQ(g.movedCaret(6, CCVerticalTextFrame::Move::Right), 1);
    EXPECT_EQ(g.movedCaret(1, CCVerticalTextFrame::Move::Right), 1); // no column to the right

    // Alignment runs along the column: left = top, centre, right = bottom.
    const struct
    {
        Qt::Alignment alignment;
        // Two cells of 20 fill 40 of the 120 long column and leave 80: none of it goes above the
        // text, half of it (40), or all of it (80).
        qreal top;
    } cases[] = {{Qt::AlignLeft, 0}, {Qt::AlignHCenter, 40}, {Qt::AlignRight, 80}};
    for (const auto &c : cases) {
        auto two = japanese(QStringLiteral("日本"), true, 20);
        QTextBlockFormat bf;
        bf.setAlignment(c.alignment);
        QTextCursor(two.get()).setBlockFormat(bf);
        CCVerticalTextFrame l(two.get());
        const CCVerticalTextFrame::Frame &h = l.frame(QRectF(0, 0, 100, 120));
        ASSERT_EQ(h.lines.size(), 1);
        EXPECT_NEAR(h.lines[0].cells[0].rect.top(), c.top, 0.01) << int(c.alignment);
        EXPECT_NEAR(h.lines[0].cells[0].rect.height(), 20, 0.01);
    }

    // Tabs go to the paragraph's stops along the column, then to the default interval; a tab
    // past the column's end hangs and the text goes on in the next column.
    auto tabs = japanese(QStringLiteral("日\t本\t語\t\t文"), true, 20);
    // Traced along the column: 日 takes 0 to 20, the tab reaches the stop at 50, 本 ends at 70, the
    // next tab reaches 84, 語 ends at 104, and a tab reaches 112. The tab after that would go to
    // 140, beyond 120, so it stays as the seventh cell and 文, at offset 7, opens the next column.
    QTextBlockFormat stops;
    stops.setTabPositions({QTextOption::Tab(50, QTextOption::LeftTab)});
    QTextCursor(tabs.get()).setBlockFormat(stops);
    CCVerticalTextFrame tabbed(tabs.get());
    const CCVerticalTextFrame::Frame &t = tabbed.frame(QRectF(0, 0, 100, 120));
    ASSERT_EQ(t.lines.size(), 2);
    ASSERT_EQ(t.lines[0].cells.size(), 7);
    EXPECT_NEAR(t.lines[0].cells[2].rect.top(), 50, 0.01); // 本 at the stop
    EXPECT_NEAR(t.lines[0].cells[4].rect.top(), 84, 0.01); // 語 at the default interval (3 x 28)
    EXPECT_NEAR(t.lines[0].cells[5].rect.bottom(), 112, 0.01);
    EXPECT_EQ(t.lines[1].characters, (CCTextRange{7, 1}));  // the second tab hangs, 文 goes on
}

TEST(VerticalText, RenewalMarksTheWholeTextAndTurningItOnWaitsForIt)
{
    TestBox box(QRectF(0, 0, 80, 80));
    CCTextAttributes attrs = lumora::test::fontAttributes(kGothic, 12);
    box.block.setString(CDDString(QStringLiteral("縦書き\nABC")), &attrs);
    // Visits each fragment of each block and gives up at the first one without the attribute. A
    // document without fragments would count as marked, so the text has to be set before the first
    // check.
    auto marked = [&] {
        for (QTextBlock b = box.block.textStorage()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (!it.fragment().charFormat().property(CCTextProperty::VerticalForms).toBool())
                    return false;
        return true;
    };
    box.block.SetVerticalForms(true);
    EXPECT_FALSE(marked());
    EXPECT_EQ(box.block.verticalFrame(), nullptr); // drawn horizontally until renewed
    // Setting the inset is what triggers the renewal here: the attribute gets applied to the text
    // and the vertical frame comes into being. The tests below use the same pair of calls, in this
    // order.
    box.block.SetInsetOffset(5);
    EXPECT_TRUE(marked());
    ASSERT_NE(box.block.verticalFrame(), nullptr);
    EXPECT_EQ(box.block.verticalFrame()->lines.size(), 2);
    // The layout follows later edits; turning vertical text off keeps the attribute.
    QTextCursor(box.block.textStorage()).insertText(QStringLiteral("新しい"));
    // A new cursor stands at offset 0, so the three characters go in front of the three already in
    // the first paragraph: range 0 to 6, with the paragraph separator left out.
    EXPECT_EQ(box.block.verticalFrame()->lines[0].characters, (CCTextRange{0, 6}));
    box.block.SetVerticalForms(false);
    EXPECT_TRUE(marked());
    EXPECT_EQ(box.block.verticalFrame(), nullptr);
}

TEST(VerticalText, TrackListFlowsThroughTwoLinkedBoxesIntoPngAndPdf)
{
    // The first box is the right-hand one, since vertical text is read from right to left. Both
    // fit a page of 310 by 150.
    const QRectF r1(170, 10, 120, 130), r2(20, 10, 120, 130);
    TestBox first(r1), second(r2);
    linkAfter(first, second, 1);
    CCTextAttributes title = lumora::test::fontAttributes(kGothic, 16);
    const QString text = QStringLiteral("夏の記録「海」\n"
                                        "一、夜明けの港\n"
                                        "二、灯りの坂道\n"
                                        "三、ロードムービー\n"
                                        "四、Harbour Lights 帰り道。\n"
                                        "五、星空と海");
    first.block.setString(CDDString(text), &title);
    // Each box needs its own switch and renewal, although the text was set on the first one alone.
    for (TestBox *b : {&first, &second}) {
        b->block.SetVerticalForms(true);
        b->block.SetInsetOffset(5);
    }
    // Fetched after the renewal, as there is no frame before it. The pointers are used again
    // further down to locate characters, so the text and the boxes must stay unchanged until then.
    const CCVerticalTextFrame::Frame *f1 = first.block.verticalFrame();
    const CCVerticalTextFrame::Frame *f2 = second.block.verticalFrame();
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(f1->start, 0);
    EXPECT_GT(f1->visibleLength, 0);
    EXPECT_EQ(f2->start, f1->visibleLength); // the second box goes on where the first ended
    // visibleLength is counted from the start of the whole text, not from the frame's own start.
    // That is why the second frame's value equals the full length, and why the first frame's value
    // is also where the second one starts.
    EXPECT_EQ(f2->visibleLength, int(text.size()));

    QImage png(930, 450, QImage::Format_ARGB32);
    png.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved. The scale of 3 maps the 310 by 150 layout onto 930 by 450 pixels.
        QPainter p(&png);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(3, 3);
        for (const QRectF &r : {r1, r2})
            p.fillRect(r, QColor(245, 245, 250));
        drawBox(first, r1, &p, false);
        drawBox(second, r2, &p, false);
    }
    lumora::test::saveArtifact(png, QStringLiteral("vertical-track-list.png"));
    EXPECT_FALSE(first.block.isNeedDrawSpecialDot()); // the rest is in the second box
    EXPECT_FALSE(second.block.isNeedDrawSpecialDot());

    auto writePdf = [&](const QString &name, bool asCurves) {
        const QString path = QDir(lumora::test::artifactDir()).filePath(name);
        QPdfWriter writer(path);
        // With 72 units to the inch and no margins, painter coordinates are points measured from
        // the page corner. The boxes' rectangles therefore hold on the page unchanged, which the
        // lookup of characters by column depends on.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(310, 150), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        drawBox(first, r1, &p, asCurves);
        drawBox(second, r2, &p, asCurves);
        // Ending the painter completes the PDF, so the file can be loaded as soon as the path is
        // returned.
        p.end();
        return path;
    };
    // Poppler finds the characters where the columns put them: read column by column (right to
    // left, each top down), they are the text's ideographs and kana in order.
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(writePdf(QStringLiteral("vertical-track-list.pdf"), false));
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> page = pdf->page(0);
    ASSERT_TRUE(page);
    struct Found
    {
        QChar c;
        QRectF box;
    };
    QList<Found> found;
    for (const auto &word : page->textList())
        for (int i = 0; i < word->text().size(); ++i)
            found.append({word->text().at(i), word->charBoundingBox(i)});
    // Collected in reading order, the first box's columns before the second's, so an index into
    // this list serves directly as a sort key.
    QList<const CCVerticalTextFrame::Line *> columns;
    for (const auto *f : {f1, f2})
        for (const auto &l : f->lines)
            columns.append(&l);
    // A character belongs to the column that contains the centre of its box, so a box slightly
    // wider than the column still matches. One outside them all gets -1, sorts to the front and
    // fails the check in the loop below.
    auto columnOf = [&](const QRectF &b) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i]->rect.contains(b.center()))
                return i;
        return -1;
    };
    std::stable_sort(found.begin(), found.end(), [&](const Found &a, const Found &b) {
        const int ca = columnOf(a.box), cb = columnOf(b.box);
        return ca != cb ? ca < cb : a.box.center().y() < b.box.center().y();
    });
    // Only these three scripts are compared. Latin letters, punctuation and the long vowel mark,
    // whose script is Common, are dropped from both strings alike.
    QString read, expected;
    for (const Found &f : found) {
        EXPECT_GE(columnOf(f.box), 0) << QString(f.c).toStdString();
        if (f.c.script() == QChar::Script_Han || f.c.script() == QChar::Script_Hiragana || f.c.script() == QChar::Script_Katakana)
            read += f.c;
    }
    for (QChar c : text)
        if (c.script() == QChar::Script_Han || c.script() == QChar::Script_Hiragana || c.script() == QChar::Script_Katakana)
            expected += c;
    // (Qt's PDF maps a glyph back to the first character that has it: a Kangxi radical for an
    // ideograph that shares its glyph, equal under compatibility normalisation.)
    EXPECT_EQ(read.normalized(QString::NormalizationForm_KC), expected);

    // Text as curves leaves no text, but draws the same ink.
    std::unique_ptr<Poppler::Document> curves = Poppler::Document::load(writePdf(QStringLiteral("vertical-track-list-curves.pdf"), true));
    ASSERT_TRUE(curves);
    std::unique_ptr<Poppler::Page> curvesPage = curves->page(0);
    EXPECT_TRUE(curvesPage->textList().empty());
    // Both kinds of smoothing are set on both documents, because one page paints its glyphs as
    // text and the other as paths; otherwise their edges would be rendered differently and the ink
    // counts would drift apart.
    for (Poppler::Document *d : {pdf.get(), curves.get()})
        d->setRenderHint(Poppler::Document::Antialiasing), d->setRenderHint(Poppler::Document::TextAntialiasing);
    // 216 dots per inch is three times 72, which gives the same 930 by 450 pixels as the PNG.
    const QImage a = page->renderToImage(216, 216), b = curvesPage->renderToImage(216, 216);
    lumora::test::saveArtifact(b, QStringLiteral("vertical-track-list-curves.png"));
    // Counts the pixels darker than middle grey; each comparison adds 0 or 1.
    auto ink = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    // Without this lower bound two blank pages would pass the comparison that follows. That one
    // allows 30 percent, so 1000 dark pixels on one page accept 700 to 1300 on the other.
    EXPECT_GT(ink(a), 500);
    EXPECT_NEAR(double(ink(b)), double(ink(a)), ink(a) * 0.3);
}

TEST(VerticalText, CurvesAreFilledInTheirColoursAndOutlineTextIsStrokedAtASizeThirtieth)
{
    // An upright and a turned run in red, then outline text at 12 points.
    auto doc = japanese(QString(), true, 12);
    QTextCursor c(doc.get());
    QTextCharFormat red = lumora::test::fontFormat(kGothic, 12);
    red.setProperty(CCTextProperty::VerticalForms, true);
    red.setForeground(QColor(200, 0, 0));
    c.insertText(QStringLiteral("日A"), red);
    // Derived from the red format to keep the font and the vertical attribute. Clearing the
    // foreground brings back the default black, which lets the recorded paths be told apart by
    // colour.
    QTextCharFormat outline = red;
    outline.clearForeground();
    outline.setProperty(CCTextProperty::StrokeWidth, 3.0);
    outline.setFontUnderline(true);
    c.insertText(QStringLiteral("本"), outline);
    CCVerticalTextFrame layouter(doc.get());
    const CCVerticalTextFrame::Frame &f = layouter.frame(QRectF(0, 0, 100, 100));
    // The underline runs along the underlined cell, left of the column's centre.
    ASSERT_EQ(f.lines.size(), 1);
    const auto &line = f.lines[0];
    ASSERT_EQ(line.underlines.size(), 1);
    EXPECT_LT(line.underlines[0].first.right(), line.rect.center().x());
    EXPECT_GT(line.underlines[0].first.left(), line.rect.left());
    // Cell 2 is the underlined 本, after 日 and the turned A. The bar has to span exactly that cell
    // and not reach into its neighbours.
    EXPECT_EQ(line.underlines[0].first.top(), line.cells[2].rect.top());
    EXPECT_EQ(line.underlines[0].first.bottom(), line.cells[2].rect.bottom());

    for (bool asCurves : {false, true}) {
        SCOPED_TRACE(asCurves ? "as curves" : "as text");
        // A new device for each pass, so the counts start from zero.
        RecordingDevice device;
        {
            QPainter p(&device);
            CCVerticalTextFrame::draw(&p, f, asCurves);
        }
        EXPECT_EQ(device.textItems, asCurves ? 0 : 2); // the upright and the turned red run
        int filled = 0, stroked = 0, bars = 0;
        for (const auto &path : device.paths) {
            // The glyphs are either filled in red or stroked without a fill, which leaves the
            // underline as the only black fill.
            if (path.filled && path.colour == QColor(Qt::black)) {
                ++bars; // the underline
            } else if (path.filled) {
                ++filled;
                EXPECT_FALSE(path.stroked);
                EXPECT_EQ(path.colour, QColor(200, 0, 0));
            } else {
                ++stroked;
                // The pen is a thirtieth of the font size: 12 / 30 = 0.4. Taking the property's
                // 3.0 as a percentage would give 0.36, far outside the tolerance.
                EXPECT_NEAR(path.penWidth, 0.4, 1e-9);
                EXPECT_EQ(path.colour, QColor(Qt::black));
            }
        }
        EXPECT_EQ(filled, asCurves ? 2 : 0);
        EXPECT_EQ(bars, 1);
        // The outlined character is a path in both modes. This is also why the text pass counts
        // two text items for three characters.
        EXPECT_EQ(stroked, 1);
    }
}

TEST(VerticalText, AfterEditsTheLayoutIsTheOneOfAFreshLayouter)
{
    auto doc = japanese(QStringLiteral("一、夜明け\n二、港の灯り\n三、Harbour Lights\n四、帰り道"), true, 12);
    // This layouter lives through all the edits and has to keep up with them, while a new one is
    // made after each edit to supply the expected result.
    CCVerticalTextFrame kept(doc.get());
    const QRectF box(0, 0, 300, 60);
    // The edits build on one another, so each position refers to the text left by the ones before,
    // and reordering them changes what they hit. The third, for example, removes offsets 5 to 14:
    // by then that is け, a paragraph break and the whole second paragraph with the inserted 新, so
    // two paragraphs are joined.
    const std::function<void(QTextCursor &)> edits[] = {
        [](QTextCursor &c) { c.setPosition(8), c.insertText(QStringLiteral("新")); },          // inside a paragraph
        [](QTextCursor &c) { c.setPosition(3), c.insertBlock(); },                             // a new paragraph
        [](QTextCursor &c) { c.setPosition(5), c.setPosition(14, QTextCursor::KeepAnchor), c.removeSelectedText(); },
        [](QTextCursor &c) {
            QTextCharFormat red;
            red.setForeground(Qt::red);
            // The range runs from 夜 across two paragraph breaks to the H of Harbour. It changes
            // colour and no text, so runs have to be split and recoloured while the characters
            // stay the same.
            c.setPosition(2), c.setPosition(9, QTextCursor::KeepAnchor), c.mergeCharFormat(red);
        },
        [](QTextCursor &c) { c.movePosition(QTextCursor::End), c.insertText(QStringLiteral("。")); },
        [](QTextCursor &c) { c.setPosition(0), c.deleteChar(); },
    };
    for (int i = 0; i < int(std::size(edits)); ++i) {
        SCOPED_TRACE(i);
        // Gives the kept layouter a finished layout that the edit then makes out of date; without
        // it the first round would compare two first-time layouts.
        kept.frame(box); // laid out before the edit
        QTextCursor c(doc.get());
        edits[i](c);
        CCVerticalTextFrame fresh(doc.get());
        const CCVerticalTextFrame::Frame &a = kept.frame(box), &b = fresh.frame(box);
        // The sizes are asserted, not just expected, because the loops index both layouts with the
        // same counter.
        ASSERT_EQ(a.lines.size(), b.lines.size());
        EXPECT_EQ(a.visibleLength, b.visibleLength);
        for (int l = 0; l < a.lines.size(); ++l) {
            EXPECT_EQ(a.lines[l].characters, b.lines[l].characters);
            ASSERT_EQ(a.lines[l].cells.size(), b.lines[l].cells.size());
            for (int k = 0; k < a.lines[l].cells.size(); ++k) {
                EXPECT_EQ(a.lines[l].cells[k].characters, b.lines[l].cells[k].characters);
                EXPECT_EQ(a.lines[l].cells[k].rect, b.lines[l].cells[k].rect);
            }
            ASSERT_EQ(a.lines[l].runs.size(), b.lines[l].runs.size());
            for (int r = 0; r < a.lines[l].runs.size(); ++r) {
                EXPECT_EQ(a.lines[l].runs[r].glyphs, b.lines[l].runs[r].glyphs);
                EXPECT_EQ(a.lines[l].runs[r].colour, b.lines[l].runs[r].colour);
            }
        }
    }
}

TEST(VerticalText, TheHighlightedDataFieldIsMarkedInItsCells)
{
    TestBox box(QRectF(0, 0, 60, 60));
    QTextDocument text;
    CCText::prepareStorage(&text);
    QTextCursor c(&text);
    const QTextCharFormat plain = lumora::test::fontFormat(kGothic, 12);
    QTextCharFormat field = plain;
    // The number of the tag is what links the text to the highlight: the same 6 is given to
    // setHighlightedDataField() below, and only the middle character carries it.
    CCText::setTextTag(field, CCTextTagAttribute(6));
    c.insertText(QStringLiteral("日"), plain);
    c.insertText(QStringLiteral("本"), field);
    c.insertText(QStringLiteral("語"), plain);
    box.block.setAttributedString(&text);
    box.block.SetVerticalForms(true);
    box.block.SetInsetOffset(5);
    box.block.layoutManager()->setHighlightedDataField(6);

    QImage img(60, 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        drawBox(box, QRectF(0, 0, 60, 60), &p, false);
    }
    // The expected colour is read from the application's palette, so the test does not depend on
    // the theme it runs under.
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const auto &cells = box.block.verticalFrame()->lines.at(0).cells;
    ASSERT_EQ(cells.size(), 3);
    // Samples four pixels, one inside each corner of the cell, and returns how many have exactly
    // the highlight colour, 0 to 4. Stepping in by one pixel keeps the samples off the border
    // shared with the next cell. Cell rectangles can address the image directly because it is
    // painted unscaled.
    auto highlighted = [&](const QRectF &r) {
        int n = 0;
        const QRect px = r.toRect().adjusted(1, 1, -1, -1);
        for (const QPoint &at : {px.topLeft(), px.topRight(), px.bottomLeft(), px.bottomRight()})
            n += img.pixelColor(at) == highlight;
        return n;
    };
    EXPECT_EQ(highlighted(cells[0].rect), 0);
    EXPECT_GE(highlighted(cells[1].rect), 3); // the corners, where the glyph leaves room
    EXPECT_EQ(highlighted(cells[2].rect), 0);
}
