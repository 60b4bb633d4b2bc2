/*
 * Checks CDDText drawing by looking at the output: words and boxes read back from a PDF through
 * Poppler, and dark pixels counted in rendered images. The first three tests share one track list,
 * drawn in one fixed frame, and compare what they find with the layout manager's rectangles after
 * moving these from container to page coordinates. The later tests use short strings or empty text
 * in small images to check fill, outline, rotation, frames too low for a line, editing and
 * baseline shift. A painter has to be ended or destroyed before its PDF or image is examined.
 */
#include "foundation/CDDDrawer.h"
#include "foundation/CDDPen.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextEditorSession.h"
#include "text/CDDText.h"

#include "TextTestSupport.h"
#include "common/TestSupport.h"

#include <poppler-qt6.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>

using namespace lumora::test;

namespace {

// In points. On the 300 by 200 page of writePdf the frame ends at x = 290 and y = 180, so it lies
// wholly on the page.
const QRectF kFrame(10, 20, 280, 160);
// fillTrackList sets this on the text, and the tests add it to the frame's corner to find the
// container's origin on the page. Both uses must keep the same value.
constexpr double kInset = 4;

// A track list: tagged fields, list markers with their tab stops, an anchored run, outline text,
// underline and colour.
void fillTrackList(CDDText &text)
{
    // Local to this function, while the tests go on using the text after it returns.
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    const QTextCharFormat plain = fontFormat(QStringLiteral("DejaVu Sans"), 11);
    QTextBlockFormat item;
    // The same two stops go into the block format and into the TextListTab property, so change
    // them together. In a marker such as "\t1.\t" the first tab leads to 2 and the second to 17,
    // where the title begins.
    item.setTabPositions({QTextOption::Tab(2, QTextOption::LeftTab), QTextOption::Tab(17, QTextOption::LeftTab)});
    item.setProperty(CCTextProperty::TextListTab, QVariant::fromValue(QList<qreal>{2, 17}));
    const QStringList titles = {QStringLiteral("Opening"), QStringLiteral("Harbour Lights"), QStringLiteral("Closing")};
    const QStringList artists = {QStringLiteral("Northwind"), QStringLiteral("Ada Grey"), QStringLiteral("Northwind")};
    QTextCharFormat heading = fontFormat(QStringLiteral("Liberation Serif"), 16, true);
    heading.setForeground(QColor(20, 60, 140));
    // The first block exists already and gets its character format here; the later ones get theirs
    // from insertBlock.
    c.setBlockCharFormat(heading);
    c.insertText(QStringLiteral("Summer Sessions"), heading);
    for (int i = 0; i < titles.size(); ++i) {
        c.insertBlock(item, plain);
        QTextCharFormat marker = plain;
        marker.setProperty(CCTextProperty::TextList, QStringLiteral("tracks"));
        c.insertText(QStringLiteral("\t%1.\t").arg(i + 1), marker);
        QTextCharFormat title = fontFormat(QStringLiteral("DejaVu Sans"), 11, true);
        // Titles carry tag 6 and artists tag 7; the picture test highlights by that number.
        CCText::setTextTag(title, CCTextTagAttribute(6));
        c.insertText(titles[i], title);
        c.insertText(QStringLiteral(" by "), plain);
        QTextCharFormat artist = fontFormat(QStringLiteral("Liberation Sans"), 11, false, true);
        CCText::setTextTag(artist, CCTextTagAttribute(7));
        artist.setForeground(QColor(150, 30, 30));
        c.insertText(artists[i], artist);
    }
    // A fresh block format, so the track items' tab stops do not carry over to the last paragraph.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextCharFormat anchored = plain;
    anchored.setProperty(CCTextProperty::AnchorText, true);
    anchored.setFontUnderline(true);
    c.insertText(QStringLiteral("Anchored note"), anchored);
    c.insertText(QStringLiteral(" and "), plain);
    QTextCharFormat outlined = fontFormat(QStringLiteral("DejaVu Sans"), 14, true);
    outlined.setProperty(CCTextProperty::StrokeWidth, 3.0);
    c.insertText(QStringLiteral("Outlined"), outlined);
    text.setAttributedString(doc);
    text.setInset(kInset);
}

void drawTrackList(CDDText &text, QPainter *p, double scale, bool asCurves)
{
    // The scale only informs the drawer; a caller that wants a larger picture must scale the
    // painter as well.
    CDDDrawer drawer(p, scale);
    drawer.textAsCurves = asCurves;
    const CDDColor fill(QColor(250, 248, 235)), outline(QColor(120, 120, 120));
    const CDDPen pen(1.0, 0);
    text.draw(kFrame.x(), kFrame.y(), kFrame.width(), kFrame.height(), true, &fill, kTextAlignmentLeft, false, &drawer, 0,
              nullptr, &outline, &pen, drawer.textAsCurves);
}

QString writePdf(CDDText &text, const QString &name, bool asCurves)
{
    const QString path = QDir(artifactDir()).filePath(name);
    QPdfWriter writer(path);
    // At 72 dpi one painter unit is one point, so layout rectangles can be compared with Poppler's
    // boxes without conversion.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(300, 200), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    drawTrackList(text, &p, 1.0, asCurves);
    // Ending the painter completes the PDF, so callers can load the returned path at once.
    p.end();
    return path;
}

// Pixels of ink: dark in every channel (coloured fills do not count).
int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The heading (20, 60, 140) and the artists (150, 30, 30) count as ink, the fill (250,
            // 248, 235) and pure red do not. The grey frame outline (120, 120, 120) does count, so
            // measured areas must keep clear of it.
            n += qRed(c) < 160 && qGreen(c) < 160 && qBlue(c) < 160;
        }
    }
    return n;
}

} // namespace

TEST(DrawText, PdfHoldsRealTextWhereTheLayoutPutsIt)
{
    CDDText text;
    fillTrackList(text);
    const QString path = writePdf(text, QStringLiteral("track-list.pdf"), false);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> page = pdf->page(0);
    ASSERT_TRUE(page);
    const auto words = page->textList();
    ASSERT_GE(words.size(), 15u);

    const QString plain = text.plainString();
    CCLayoutManager *lm = text.layoutManager();
    // Layout rectangles are relative to the container; this moves them by (14, 24) to the page.
    const QPointF origin(kFrame.x() + kInset, kFrame.y() + kInset);
    int from = 0, checked = 0;
    for (const auto &word : words) {
        // Searching on from the end of the previous word pairs repeated words such as "by" and
        // "Northwind" with their own occurrence. It relies on Poppler listing the words in text
        // order.
        const int at = plain.indexOf(word->text(), from);
        ASSERT_GE(at, 0) << word->text().toStdString();
        from = at + word->text().size();
        const QRectF laidOut = lm->boundingRectForGlyphRange({at, int(word->text().size())}, text.getContainer()).translated(origin);
        const QRectF found = word->boundingBox();
        EXPECT_NEAR(found.left(), laidOut.left(), 1.0) << word->text().toStdString();
        EXPECT_NEAR(found.right(), laidOut.right(), 1.0) << word->text().toStdString();
        // Vertically only the centre of the word has to lie in the laid-out box, as the two box
        // heights need not agree.
        EXPECT_TRUE(laidOut.contains(QPointF(found.center().x(), found.center().y()))) << word->text().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, int(words.size()));
    EXPECT_TRUE(plain.contains(QStringLiteral("Harbour Lights by Ada Grey")));
}

TEST(DrawText, TextAsCurvesLeavesNoTextButTheSameInk)
{
    CDDText text;
    fillTrackList(text);
    const QString asText = writePdf(text, QStringLiteral("track-list-text.pdf"), false);
    const QString asCurves = writePdf(text, QStringLiteral("track-list-curves.pdf"), true);
    auto render = [](const QString &path, bool *hasText) {
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
        std::unique_ptr<Poppler::Page> page = pdf->page(0);
        *hasText = !page->textList().empty();
        // 144 dpi gives two pixels per point, which is where the factors of 2 below come from.
        return page->renderToImage(144, 144);
    };
    // Both start as the opposite of what is expected, so a value that was never set fails the
    // test.
    bool textFound = false, curvesFound = true;
    const QImage a = render(asText, &textFound), b = render(asCurves, &curvesFound);
    EXPECT_TRUE(textFound);
    EXPECT_FALSE(curvesFound);
    ASSERT_EQ(a.size(), b.size());
    // Two points inside the frame on each side, to leave out its outline: pixels (24, 44), 552
    // wide and 312 high.
    const QRect area = QRectF(2 * (kFrame.x() + 2), 2 * (kFrame.y() + 2), 2 * (kFrame.width() - 4), 2 * (kFrame.height() - 4)).toRect();
    const int inkText = darkPixels(a, area), inkCurves = darkPixels(b, area);
    EXPECT_GT(inkText, 1000);
    EXPECT_GT(inkCurves, 1000);
    // Outlines rasterise heavier than the viewer's hinted text, but the ink sits in the same words.
    const QString plain = text.plainString();
    const QPointF origin(kFrame.x() + kInset, kFrame.y() + kInset);
    for (const QString &word : {QStringLiteral("Summer"), QStringLiteral("Lights"), QStringLiteral("Outlined")}) {
        const int at = plain.indexOf(word);
        const QRectF r = text.layoutManager()->boundingRectForGlyphRange({at, int(word.size())}, text.getContainer()).translated(origin);
        const QRect px = QRectF(2 * r.x(), 2 * r.y(), 2 * r.width(), 2 * r.height()).toRect();
        // The allowance grows with the ink: a word with 500 dark pixels as text may differ by 220
        // as curves.
        EXPECT_NEAR(double(darkPixels(b, px)), double(darkPixels(a, px)), darkPixels(a, px) * 0.4 + 20) << word.toStdString();
    }
    saveArtifact(a, QStringLiteral("track-list-pdf-text.png"));
    saveArtifact(b, QStringLiteral("track-list-pdf-curves.png"));
}

TEST(DrawText, PictureAtTwiceTheResolutionShowsTheRunsWhereTheLayoutSays)
{
    CDDText text;
    fillTrackList(text);
    // Field 7 is the artists, so "Ada Grey" is checked below with its highlight on and "Harbour
    // Lights" without one.
    text.layoutManager()->setHighlightedDataField(7);
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    drawTrackList(text, &p, 2.0, false);
    p.end();
    saveArtifact(image, QStringLiteral("track-list.png"));

    // Ink inside the box of every tagged field, none right of the longest line.
    const QString plain = text.plainString();
    const QPointF origin(kFrame.x() + kInset, kFrame.y() + kInset);
    for (const QString &field : {QStringLiteral("Harbour Lights"), QStringLiteral("Ada Grey")}) {
        const int at = plain.indexOf(field);
        const QRectF r = text.layoutManager()->boundingRectForGlyphRange({at, int(field.size())}, text.getContainer()).translated(origin);
        EXPECT_GT(darkPixels(image, QRectF(2 * r.x(), 2 * r.y(), 2 * r.width(), 2 * r.height()).toRect()), 50) << field.toStdString();
    }
    // This covers 250 to 280 points across and 50 to 150 down, short of the frame's right outline
    // at 290.
    EXPECT_EQ(darkPixels(image, QRect(2 * 250, 2 * 50, 60, 200)), 0);
}

TEST(DrawText, FrameFillOutlineRotationAndTooSmallFrames)
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    // Each call starts from a white image, and its painter is gone on return, so the pixels can be
    // read straight away.
    auto draw = [&image](CDDText &t, double angle, const CDDColor *outline, const CDDPen *pen, QRectF frame = QRectF(20, 40, 80, 40)) {
        image.fill(Qt::white);
        QPainter p(&image);
        CDDDrawer drawer(&p, 1.0);
        const CDDColor red{QColor(Qt::red)};
        t.draw(frame.x(), frame.y(), frame.width(), frame.height(), true, &red, kTextAlignmentLeft, false, &drawer, angle,
               nullptr, outline, pen, false);
    };
    // Empty text: the red frame only.
    CDDText empty;
    draw(empty, 0, nullptr, nullptr);
    EXPECT_EQ(image.pixelColor(60, 60), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(21, 41), QColor(Qt::red));
    // An outline colour without a pen draws no outline; with a pen it does.
    const CDDColor blue{QColor(Qt::blue)};
    const CDDPen pen(2.0, 0);
    draw(empty, 0, &blue, nullptr);
    EXPECT_EQ(image.pixelColor(20, 60), QColor(Qt::red));
    draw(empty, 0, &blue, &pen);
    EXPECT_EQ(image.pixelColor(20, 60), QColor(Qt::blue));
    // Rotated by 0.5 about the frame's centre: the corner is outside, the centre inside.
    draw(empty, 0.5, nullptr, nullptr);
    // The angle is in radians. The pixel lies 38 left of and 18 above the centre; turned back by
    // 0.5 it falls outside the 80 by 40 frame, whereas half a degree would leave it inside.
    EXPECT_EQ(image.pixelColor(22, 42), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(60, 60), QColor(Qt::red));
    // A frame lower than the first line draws no text.
    CDDText big;
    const CCTextAttributes huge = fontAttributes(QStringLiteral("DejaVu Sans"), 40);
    big.setString(QStringLiteral("Tall"), &huge);
    // A 40 point line of this font is about 47 high, so it does not fit in 30 but does in the 60
    // used next.
    draw(big, 0, nullptr, nullptr, QRectF(20, 40, 80, 30));
    EXPECT_EQ(darkPixels(image, QRect(0, 0, 120, 120)), 0);
    draw(big, 0, nullptr, nullptr, QRectF(10, 40, 100, 60));
    EXPECT_GT(darkPixels(image, QRect(0, 0, 120, 120)), 100);
}

TEST(DrawText, WhileEditingOnlyTheEditorFrameIsDrawnOneDevicePixelWide)
{
    // Declared before the text, so it outlives the text that is given its address.
    FakeEditor editor;
    CDDText text;
    text.setString(QStringLiteral("Being edited"), nullptr);
    text.setEditingSession(&editor);
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(2, 2);
    CDDDrawer drawer(&p, 2.0);
    text.draw(20, 20, 60, 30, false, nullptr, kTextAlignmentLeft, false, &drawer, 0, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(editor.frame(), QRectF(20, 20, 60, 30));
    // A turned component that moved: the editor keeps its origin and is not turned.
    text.draw(30, 25, 60, 30, false, nullptr, kTextAlignmentLeft, false, &drawer, 0.7, nullptr, nullptr, nullptr, false);
    p.end();
    EXPECT_EQ(editor.frame(), QRectF(20, 20, 60, 30));
    // The top edge at y = 20 points is one device pixel high; no text inside.
    int rows = 0;
    // Rows 30 to 49 are 15 to 25 points down, so column 100 can cross the frame's top edge but not
    // its bottom one at 50 points. The limit of 250 catches even a faint line.
    for (int y = 30; y < 50; ++y)
        rows += qGray(image.pixel(100, y)) < 250;
    EXPECT_EQ(rows, 1);
    // The area starts and ends at least two points inside the editor frame, so its edges are not
    // taken for text.
    EXPECT_EQ(darkPixels(image, QRect(44, 44, 110, 50)), 0);
}

TEST(DrawText, BaselineShiftRaisesTheGlyphsAsTextAndAsCurves)
{
    // Returns the topmost row with a dark pixel, or -1 when nothing was drawn, which the assertion
    // on the unshifted text catches.
    auto inkTop = [](double shift, bool asCurves) {
        CDDText text;
        const CCTextAttributes a = fontAttributes(QStringLiteral("DejaVu Sans"), 20);
        text.setString(QStringLiteral("x"), &a);
        text.setBaseline(float(shift));
        QImage image(60, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        CDDDrawer drawer(&p, 1.0);
        text.draw(10, 30, 40, 40, false, nullptr, kTextAlignmentLeft, false, &drawer, 0, nullptr, nullptr, nullptr, asCurves);
        p.end();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return y;
        return -1;
    };
    for (bool curves : {false, true}) {
        const int flat = inkTop(0, curves);
        ASSERT_GT(flat, 0);
        // The painter is not scaled, so 8 points are 8 pixels, and rows count downwards: ink that
        // began at row 40 must begin at 32, give or take one.
        EXPECT_NEAR(inkTop(8, curves), flat - 8, 1) << (curves ? "curves" : "text");
    }
}
