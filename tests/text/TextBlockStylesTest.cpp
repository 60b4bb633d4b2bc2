#include "TextBlockSupport.h"
#include "TextTestSupport.h"

#include "text/CCTextBlockEditor.h"
#include "text/CCTextRuns_p.h"

#include <QTextBlock>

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
