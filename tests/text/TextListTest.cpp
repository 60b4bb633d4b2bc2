/*
 * Checks how a text block puts list markers into its text, rewrites them, removes them and stores
 * them. Markers are real characters of the text storage, told apart from typed text by a list
 * attribute in their character format. Most tests set a string, call SetListType and compare the
 * whole text, looking also at tab stops, margins or formats. With no editing session the call
 * works on all paragraphs; the tests that need a caret start editing first and then set the
 * editor's selection.
 */
#include "TextBlockSupport.h"

#include "text/CCTextList.h"
#include "text/CCTextRuns_p.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextBlockEditor.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using lumora::test::TestBox;

namespace {

QString text(const CDDTextBlock &b)
{
    return b.getString().getData();
}

// Keeps only the positions of the stops, in order, so comparisons ignore their type and delimiter.
QList<qreal> tabsOf(QTextDocument *s, int block)
{
    QList<qreal> out;
    for (const QTextOption::Tab &t : s->findBlockByNumber(block).blockFormat().tabPositions())
        out.append(t.position);
    return out;
}

} // namespace

TEST(TextList, MarkersCountAsTheListTypeSays)
{
    // n counts from zero, so numeric 9 reads "10.". Letters run in base 25, from A to Y: 24 is Y,
    // 25 carries to AA, 624 = 24 * 25 + 24 is XY and 625 = 25 * 25 takes a third letter. Bullets
    // and hyphens ignore n, and an unknown type such as 7 gives an empty marker, as kListNone
    // does.
    struct Case
    {
        int type, n;
        const char *marker;
    } cases[] = {
        {kListNumeric, 0, "\t1.\t"}, {kListNumeric, 1, "\t2.\t"}, {kListNumeric, 9, "\t10.\t"},
        {kListAlpha, 0, "\tA.\t"},   {kListAlpha, 24, "\tY.\t"},  {kListAlpha, 25, "\tAA.\t"},
        {kListAlpha, 26, "\tAB.\t"}, {kListAlpha, 49, "\tAY.\t"}, {kListAlpha, 50, "\tBA.\t"},
        {kListAlpha, 624, "\tXY.\t"}, {kListAlpha, 625, "\tAAA.\t"},
        {kListBullet, 5, "\t\u2022\t"}, {kListHyphen, 5, "\t-\t"}, {kListNone, 3, ""}, {7, 3, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCTextList(c.type).bulletMarkerForLineNumber(c.n), QString::fromUtf8(c.marker)) << c.type << " " << c.n;
}

TEST(TextList, BulletListOfUneditedParagraphsSetsListTabsOnceWithoutDrift)
{
    TestBox box(QRectF(0, 0, 300, 200));
    box.block.setString(CDDString(QStringLiteral("one\ntwo\nthree")));
    QTextDocument *s = box.block.textStorage();
    // A user tab stop at 50 on every paragraph.
    CCTextRuns::changeBlocks(s, {0, CCText::length(s)}, [](QTextBlockFormat &f) {
        f.setTabPositions({QTextOption::Tab(50, QTextOption::LeftTab)});
    });

    box.block.SetListType(kListBullet);
    EXPECT_EQ(text(box.block), QStringLiteral("\t\u2022\tone\n\t\u2022\ttwo\n\t\u2022\tthree"));
    for (int b = 0; b < 3; ++b) {
        // The list's own stops 2 and 17 come first, and the user's stop moves right by 19, from 50
        // to 69. The left margin equals the second stop, so wrapped lines start below the item's
        // text.
        EXPECT_EQ(tabsOf(s, b), (QList<qreal>{2, 17, 69}));
        EXPECT_EQ(s->findBlockByNumber(b).blockFormat().leftMargin(), 17);
    }
    EXPECT_EQ(box.block.GetListType(), kListBullet);

    // Changing the type again rewrites the markers but leaves the stops where they are.
    box.block.SetListType(kListNumeric);
    // Two further changes, because a shift applied again on each change would show here: 69 would
    // become 88, then 107.
    box.block.SetListType(kListHyphen);
    EXPECT_EQ(text(box.block), QStringLiteral("\t-\tone\n\t-\ttwo\n\t-\tthree"));
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(tabsOf(s, b), (QList<qreal>{2, 17, 69}));
}

TEST(TextList, WrappedLinesOfAnItemAlignWithItsText)
{
    // The box is only 120 wide, to force the single item onto a second line.
    TestBox box(QRectF(0, 0, 120, 200));
    box.block.setString(CDDString(QStringLiteral("many words that wrap over several lines of the box")));
    box.block.SetListType(kListNumeric);
    const std::vector<CCLineFragment> &lines = box.block.layoutManager()->lineFragments();
    ASSERT_GE(lines.size(), 2u);
    // The first line starts at 0 because its marker brings its own tabs; the next has no marker
    // and starts at the head indent, 17.
    EXPECT_NEAR(lines[0].used.x(), 0, 1e-6);
    EXPECT_NEAR(lines[1].used.x(), 17, 1e-6);
}

TEST(TextList, SwitchingTypeRewritesEveryItemAndRenumbersInsertedParagraph)
{
    TestBox box(QRectF(0, 0, 300, 200));
    box.block.setString(CDDString(QStringLiteral("a\nb\nc")));
    box.block.SetListType(kListNumeric);
    ASSERT_EQ(text(box.block), QStringLiteral("\t1.\ta\n\t2.\tb\n\t3.\tc"));

    // A paragraph typed (without a marker) between items 2 and 3.
    QTextDocument *s = box.block.textStorage();
    // The end of item 2: "b" is character 10, after the six characters of the first paragraph and
    // the four of the marker, so this is 11.
    const int afterB = int(text(box.block).indexOf(u'b')) + 1;
    QTextCursor c(s);
    c.setPosition(afterB);
    // The format of "b" itself, not of a marker, so the new paragraph's text carries no list
    // attribute.
    QTextCharFormat plain = CCTextRuns::charFormatAt(s, afterB - 1);
    c.insertBlock();
    c.insertText(QStringLiteral("new"), plain);

    box.block.startEditing();
    box.block.getEditor()->setSelectedRange({afterB - 1, 0}); // caret in item 2
    box.block.SetListType(kListAlpha);
    // A caret in one item is enough to rewrite the whole list. The unmarked paragraph becomes item
    // C, and "c" moves from 3 to D.
    EXPECT_EQ(text(box.block), QStringLiteral("\tA.\ta\n\tB.\tb\n\tC.\tnew\n\tD.\tc"));
    box.block.endEditing();
}

TEST(TextList, TextTypedAfterAMarkerIsNeverLost)
{
    TestBox box(QRectF(0, 0, 300, 200));
    box.block.setString(CDDString(QStringLiteral("a\nb")));
    box.block.SetListType(kListNumeric);
    QTextDocument *s = box.block.textStorage();
    // Text typed right after the second marker picked up the marker's attributes, list included.
    const int at = int(text(box.block).indexOf(QStringLiteral("b")));
    QTextCursor c(s);
    c.setPosition(at);
    c.insertText(QStringLiteral("typed "), CCTextRuns::charFormatAt(s, at - 1));
    // Makes sure the trap is set: the typed text must look like part of the marker, or the checks
    // below would prove nothing.
    ASSERT_TRUE(CCText::hasTextList(CCTextRuns::charFormatAt(s, at)));

    // Changed twice, since deleting the whole run that carries the list attribute would take
    // "typed " away with the old marker.
    box.block.SetListType(kListAlpha);
    box.block.SetListType(kListBullet);
    EXPECT_EQ(text(box.block), QStringLiteral("\t\u2022\ta\n\t\u2022\ttyped b"));
    // The rewrite also clears the attribute from the typed text, leaving it on the marker alone.
    EXPECT_FALSE(CCText::hasTextList(CCTextRuns::charFormatAt(s, int(text(box.block).indexOf(QStringLiteral("typed"))))));

    // Removing the list removes only the markers.
    box.block.SetListType(kListNone);
    EXPECT_EQ(text(box.block), QStringLiteral("a\ntyped b"));
}

TEST(TextList, TextAfterARemovedMarkerTakesTheNewDefaultStyle)
{
    TestBox box(QRectF(0, 0, 300, 200));
    box.block.setString(CDDString(QStringLiteral("a\nb\nc")));
    box.block.SetListType(kListNumeric);
    QTextDocument *s = box.block.textStorage();
    // While the markers stand, their list style is the paragraphs' style.
    box.block.SetListType(kListBullet);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(tabsOf(s, b), (QList<qreal>{2, 17}));
        // Absent while the list stands, so the mode found after its removal must come from the new
        // default style.
        EXPECT_FALSE(s->findBlockByNumber(b).blockFormat().hasProperty(CCTextProperty::LineBreakMode));
    }

    box.block.SetListType(kListNone);
    ASSERT_EQ(text(box.block), QStringLiteral("a\nb\nc"));
    for (int b = 0; b < 3; ++b) {
        const QTextBlockFormat style = s->findBlockByNumber(b).blockFormat();
        EXPECT_TRUE(style.tabPositions().isEmpty()) << b;
        EXPECT_EQ(style.leftMargin(), 56) << b; // head indent at the default second stop
        // The first line indent is thus -56: a paragraph's first line starts at the box's edge and
        // only its wrapped lines at 56.
        EXPECT_EQ(style.leftMargin() + style.textIndent(), 0) << b;
        EXPECT_EQ(style.intProperty(CCTextProperty::LineBreakMode), kCCLineBreakByTruncatingTail) << b;
    }
    EXPECT_EQ(box.block.GetListType(), kListNone);
}

TEST(TextList, NoListInAnEmptyItemRemovesItAndElsewhereChangesNothing)
{
    TestBox box(QRectF(0, 0, 300, 200));
    box.block.setString(CDDString(QStringLiteral("a\n\nplain")));
    box.block.SetListType(kListNumeric);
    ASSERT_EQ(text(box.block), QStringLiteral("\t1.\ta\n\t2.\t\n\t3.\tplain"));
    box.block.startEditing();
    CCTextBlockEditor *ed = box.block.getEditor();
    // Just past the four characters of the marker "2.", which is the end of the empty item.
    ed->setSelectedRange({int(text(box.block).indexOf(QStringLiteral("\t2.\t"))) + 4, 0});
    box.block.SetListType(kListNone);
    // The item goes with its paragraph break, and the item after it keeps its number 3.
    EXPECT_EQ(text(box.block), QStringLiteral("\t1.\ta\n\t3.\tplain"));
    box.block.endEditing();

    TestBox other(QRectF(0, 0, 300, 200));
    other.block.setString(CDDString(QStringLiteral("no list here")));
    other.block.startEditing();
    other.block.getEditor()->setSelectedRange({3, 0});
    other.block.SetListType(kListNone);
    EXPECT_EQ(text(other.block), QStringLiteral("no list here"));
    other.block.endEditing();
}

TEST(TextList, ListsSurviveTheStoredFormSharingOneListPerList)
{
    TestBox box(QRectF(0, 0, 300, 200));
    box.block.setString(CDDString(QStringLiteral("x\ny")));
    box.block.SetListType(kListAlpha);
    QString error;
    const QByteArray data = CCTextStorageCoding::encode(*box.block.textStorage(), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    TestBox copy(QRectF(0, 0, 300, 200));
    ASSERT_TRUE(CCTextStorageCoding::decode(data, copy.block.textStorage(), &error)) << error.toStdString();
    EXPECT_EQ(text(copy.block), text(box.block));
    QTextDocument *s = copy.block.textStorage();
    const CCTextListRef first = CCText::textList(CCTextRuns::charFormatAt(s, 0));
    // The first character of the second paragraph is its marker's tab, which carries the list.
    const CCTextListRef second = CCText::textList(CCTextRuns::charFormatAt(s, s->findBlockByNumber(1).position()));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first, second);
    // Decoding makes a list of its own, so changing the copy's list does not reach the source's.
    EXPECT_NE(first, CCText::textList(CCTextRuns::charFormatAt(box.block.textStorage(), 0)));
    // The shared list renumbers both items.
    copy.block.SetListType(kListNumeric);
    EXPECT_EQ(text(copy.block), QStringLiteral("\t1.\tx\n\t2.\ty"));
}
