#include "TextBlockSupport.h"
#include "TextTestSupport.h"

#include "text/CCTextBlockEditor.h"
#include "text/CCTextRuns_p.h"

#include <QTextBlock>
#include <QTextCursor>

#include "platform/UndoManager.h"

#include <gtest/gtest.h>

using lumora::test::TestBox;

TEST(TextBlockStyles, KerningAtACaretTakesTheWordWithTheSpaceBefore)
{
    struct Case
    {
        int caret;
        CCTextRange kerned;
    } cases[] = {{5, {3, 4}}, {0, {0, 3}}, {11, {7, 6}}};
    for (const Case &c : cases) {
        TestBox box(QRectF(0, 0, 300, 100));
        box.block.setString(CDDString(QStringLiteral("one two three")));
        box.block.startEditing();
        box.block.getEditor()->setSelectedRange({c.caret, 0});
        box.block.SetSpacingCharacter(1.5f);
        QTextDocument *s = box.block.textStorage();
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(CCText::kern(CCTextRuns::charFormatAt(s, i)) == 1.5, c.kerned.contains(i)) << c.caret << " at " << i;
        box.block.endEditing();
    }
}

TEST(TextBlockStyles, ColourQueryUnderlineToggleAndJustifyingAnEmptyParagraph)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("red\n")));
    box.block.setTextColor(CDDColor(QColor(Qt::red)));
    box.block.startEditing();
    CCTextBlockEditor *ed = box.block.getEditor();
    ed->setSelectedRange({0, 2});
    EXPECT_EQ(box.block.getTextColor(), nullptr); // a range is selected
    ed->setSelectedRange({4, 0});
    ASSERT_NE(box.block.getTextColor(), nullptr);
    EXPECT_EQ(box.block.getTextColor()->color(), QColor(Qt::red)); // the last character's

    // Justifying at a caret in the empty last paragraph gives it a space to hold the style.
    box.block.SetAlignment(textAlignment(4));
    EXPECT_EQ(box.block.getString().getData(), QStringLiteral("red\n "));
    EXPECT_TRUE(box.block.textStorage()->lastBlock().blockFormat().alignment() & Qt::AlignJustify);
    box.block.endEditing();

    box.block.underline();
    EXPECT_TRUE(CCTextRuns::charFormatAt(box.block.textStorage(), 1).fontUnderline());
    box.block.underline();
    EXPECT_FALSE(CCTextRuns::charFormatAt(box.block.textStorage(), 1).fontUnderline());
}

TEST(TextBlockStyles, DataFieldsAreListedAndRestyledAlone)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("ab cd ef")));
    QTextDocument *s = box.block.textStorage();
    CCTextRuns::setProperty(s, {3, 2}, CCTextProperty::TextTag, QVariant::fromValue(CCTextTagAttribute(27)));
    CCTextRuns::setProperty(s, {0, 2}, CCTextProperty::TextTag, QVariant::fromValue(CCTextTagAttribute(6)));
    EXPECT_EQ(box.block.containDataFields(), (QStringList{"6", "27"}));

    box.block.SetHighlightedDataField(27);
    box.block.setTextColor(CDDColor(QColor(Qt::blue)));
    EXPECT_EQ(CCTextRuns::charFormatAt(s, 3).foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(CCTextRuns::charFormatAt(s, 0).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(box.block.getTextColor()->color(), QColor(Qt::blue));
}

// Setting text attributes sets the paragraph style they carry as well.
TEST(TextBlockStyles, FontAttributesCarryTheirParagraphStyle)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("one\ntwo")));
    CCTextAttributes attrs = lumora::test::fontAttributes(QStringLiteral("DejaVu Sans"), 20);
    attrs.paragraph.setAlignment(Qt::AlignHCenter);
    attrs.paragraph.setTopMargin(6);
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        if (editing) {
            box.block.SetAlignment(textAlignment(0));
            box.block.startEditing();
            box.block.getEditor()->setSelectedRange({5, 0}); // in the second paragraph only
        }
        box.block.SetFontAttr(&attrs, false);
        const QTextDocument *s = box.block.textStorage();
        EXPECT_EQ(s->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
        EXPECT_EQ(s->lastBlock().blockFormat().topMargin(), 6);
        EXPECT_EQ(s->firstBlock().blockFormat().alignment() == Qt::AlignHCenter, !editing);
        EXPECT_EQ(CCTextRuns::charFormatAt(s, 5).font().pointSizeF(), 20);
        if (editing) {
            box.block.getEditor()->undoManager()->undo();
            EXPECT_NE(s->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
            box.block.endEditing();
        }
    }
}

// Styles handed to new text: the target's own paragraph style goes, the source's comes along.
TEST(TextBlockStyles, CopiedAttributesReplaceTheTargetsParagraphStyle)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("source")));
    box.block.SetAlignment(textAlignment(2));
    QTextDocument target;
    QTextCursor c(&target);
    QTextBlockFormat indented;
    indented.setLeftMargin(30);
    c.setBlockFormat(indented);
    c.insertText(QStringLiteral("new"));
    box.block.copyAttributesToString(&target);
    EXPECT_EQ(target.firstBlock().blockFormat().leftMargin(), 0);
    EXPECT_EQ(target.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute, Qt::AlignRight);
}

// A change of paragraphs over a range reaches the paragraphs the range meets and no other, and
// for an empty range the one holding its place.
TEST(TextBlockStyles, ParagraphChangesReachThoseTheRangeMeets)
{
    // Paragraphs at 0, 4, 8, 12 and 16, each three letters and its mark.
    const struct
    {
        const char *what;
        CCTextRange range;
        QList<int> changed;
    } cases[] = {{"within one", {5, 1}, {1}},
                 {"across three", {6, 8}, {1, 2, 3}},
                 {"one with its mark", {4, 4}, {1}},
                 {"ending where the next begins", {0, 8}, {0, 1}},
                 {"empty, at a paragraph's start", {8, 0}, {2}},
                 {"empty, at a mark", {11, 0}, {2}},
                 {"all and beyond", {0, 100}, {0, 1, 2, 3, 4}},
                 {"empty, past the end", {40, 0}, {}},
                 {"past the end", {30, 5}, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc(QStringLiteral("aaa\nbbb\nccc\nddd\neee"));
        CCTextRuns::changeBlocks(&doc, c.range, [](QTextBlockFormat &f) { f.setLeftMargin(7); });
        QList<int> margins;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.blockFormat().leftMargin() == 7)
                margins << b.blockNumber();
        EXPECT_EQ(margins, c.changed);
    }
}

// While editing, alignments other than left, centre, right and justified align left, and give an
// empty paragraph a space to hold the style; 0 to 2 never add one.
TEST(TextBlockStyles, AlignmentValuesWhileEditing)
{
    struct Case
    {
        int alignment;
        Qt::Alignment expected;
        QString text;
    } cases[] = {
        {1, Qt::AlignHCenter, QStringLiteral("one\n")},
        {3, Qt::AlignLeft, QStringLiteral("one\n ")},
        {5, Qt::AlignLeft, QStringLiteral("one\n ")},
        {4, Qt::AlignJustify, QStringLiteral("one\n ")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.alignment);
        TestBox box(QRectF(0, 0, 300, 100));
        box.block.setString(CDDString(QStringLiteral("one\n")));
        box.block.SetAlignment(textAlignment(2));
        box.block.startEditing();
        box.block.getEditor()->setSelectedRange({4, 0});
        box.block.SetAlignment(textAlignment(k.alignment));
        EXPECT_EQ(box.block.textStorage()->lastBlock().blockFormat().alignment() & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute),
                  k.expected & ~Qt::AlignAbsolute);
        EXPECT_EQ(box.block.getString().getData(), k.text);
        box.block.endEditing();
    }
}

// The style a box reports (its font and whether it is mixed) comes from the paragraphs it shows
// only, and is what the whole storage's runs say: for every stretch of a storage with styled
// runs and empty paragraphs, the run found within it has the attributes of the run at its start
// and reaches as far through it as that run does.
TEST(TextBlockStyles, TheRunWithinAStretchIsTheStoragesRunAsFarAsTheStretchGoes)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    const QTextCharFormat plain = lumora::test::fontFormat(QStringLiteral("DejaVu Sans"), 12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertText(QStringLiteral("one "), plain);
    c.insertText(QStringLiteral("two"), bold);
    c.insertBlock(QTextBlockFormat(), plain); // an empty paragraph follows
    c.insertBlock(QTextBlockFormat(), bold);
    c.insertText(QStringLiteral("three"), bold);
    c.insertBlock(centred, plain);
    c.insertText(QStringLiteral("four five"), plain);
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("six"), plain);

    const int length = CCText::length(&doc);
    for (int from = 0; from < length; ++from)
        for (int to = from + 1; to <= length; ++to) {
            const CCTextRuns::Run whole = CCTextRuns::runAt(&doc, from);
            const CCTextRuns::Run within = CCTextRuns::runAt(&doc, CCTextRange{from, to - from});
            ASSERT_TRUE(within.range.contains(from)) << from << "-" << to;
            EXPECT_TRUE(CCText::sameFormat(within.character, whole.character)) << from << "-" << to;
            EXPECT_TRUE(CCText::sameFormat(within.paragraph, whole.paragraph)) << from << "-" << to;
            EXPECT_EQ(std::min(within.range.end(), to), std::min(whole.range.end(), to)) << from << "-" << to;
        }
}
