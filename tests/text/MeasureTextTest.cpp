#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextRuns_p.h"
#include "text/CDDText.h"

#include "TextTestSupport.h"

#include <QTextCursor>

using namespace lumora::test;

namespace {
const QString kSans = QStringLiteral("DejaVu Sans");

void setText(CDDText &t, const QString &s, double size = 12)
{
    const CCTextAttributes a = fontAttributes(kSans, size);
    t.setString(s, &a);
}
} // namespace

TEST(MeasureText, ContentSizeOfShortAndEmptyTexts)
{
    CDDText t;
    setText(t, QStringLiteral("One"));
    // The used width holds the line-fragment padding (1 point) on both sides, plus 1.
    EXPECT_NEAR(t.getContSizeX(), 24.406 + 2 + 1, 0.001);
    EXPECT_EQ(t.getContSizeY(), 14);
    EXPECT_NEAR(t.GetBaseLineOffset(), 11.14, 0.01);
    EXPECT_EQ(t.getContOffsetX(), 1.0);
    EXPECT_EQ(t.minSizeY(), 14);

    setText(t, QStringLiteral("Two\nlines"));
    EXPECT_EQ(t.getContSizeY(), 28);

    // The measuring leaves the container as it found it.
    t.getContainer()->setContainerSize(QSizeF(20, 10));
    t.getContSizeX();
    t.getContSizeY();
    EXPECT_EQ(t.getContainer()->containerSize(), QSizeF(20, 10));

    // Empty lines use only their padding (2 points): the width starts from 3, so never less than 4.
    setText(t, QStringLiteral("\n"));
    EXPECT_EQ(t.getContSizeX(), 4.0);

    // Empty content measures the default letter's line.
    setText(t, QString());
    t.SetFontAttr(fontAttributes(kSans, 24), false);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.getContSizeY(), 28);
    EXPECT_NEAR(t.GetBaseLineOffset(), 28 - 5.66, 0.01); // line height plus the (negative) descender
}

TEST(MeasureText, DefaultLetterAndBlankWidths)
{
    CDDText t;
    setText(t, QStringLiteral("xyz"));
    EXPECT_NEAR(t.getDefXSpacing(), 10.344, 0.001); // "M" in DejaVu Sans 12
    EXPECT_NEAR(t.getSpaceXSpacing(" "), 3.8125, 0.001);
    EXPECT_NEAR(t.getSpaceXSpacing("  "), 7.625, 0.001);
}

TEST(MeasureText, JustifyingASingleLine)
{
    CDDText t;
    setText(t, QStringLiteral("x"));
    EXPECT_EQ(t.getCharacterSpacingForJustifyAligment(200), 0.0f);

    // Two characters: only the first one is spread, but the gap is divided by 2, so the width
    // halves its distance to the target each round.
    setText(t, QStringLiteral("ab"));
    const double natural = t.getContSizeX();
    const float kern = t.getCharacterSpacingForJustifyAligment(natural + 40);
    EXPECT_NEAR(kern, 40, 0.2);
    t.SetJustifiedSpacingCharacter(kern);
    EXPECT_NEAR(t.getContSizeX(), natural + 40, 0.2);
    EXPECT_EQ(CCText::kern(CCTextRuns::charFormatAt(t.contents(), 1)), 0.0);

    setText(t, QStringLiteral("Justify me"));
    const double width = t.getContSizeX() + 27;
    t.SetJustifiedSpacingCharacter(t.getCharacterSpacingForJustifyAligment(width));
    EXPECT_NEAR(t.getContSizeX(), width, 0.1);

    // Narrower than the text: no negative spacing.
    EXPECT_EQ(t.getCharacterSpacingForJustifyAligment(10), 0.0f);
}

TEST(MeasureText, JustifyingStopsWhenSpacingCannotReachTheTarget)
{
    // The target is out of reach of a finite kern: the rounds are capped, nothing hangs.
    CDDText t;
    setText(t, QStringLiteral("ab"));
    const float kern = t.getCharacterSpacingForJustifyAligment(1e9);
    EXPECT_GT(kern, 0.0f);
}

TEST(MeasureText, StyleTransferByDataFieldTag)
{
    CDDText source;
    {
        QTextDocument doc;
        CCText::prepareStorage(&doc);
        QTextCursor c(&doc);
        QTextCharFormat bold = fontFormat(kSans, 12, true);
        CCText::setTextTag(bold, CCTextTagAttribute(6));
        c.insertText(QStringLiteral("Title"), bold);
        c.insertText(QStringLiteral(" by "), fontFormat(kSans, 12, false, true));
        source.setAttributedString(doc);
    }
    QTextDocument target;
    CCText::prepareStorage(&target);
    QTextCursor c(&target);
    QTextCharFormat six, seven;
    CCText::setTextTag(six, CCTextTagAttribute(6));
    CCText::setTextTag(seven, CCTextTagAttribute(7));
    c.insertText(QStringLiteral("New title"), six);
    c.insertText(QStringLiteral(" plain "), QTextCharFormat());
    c.insertText(QStringLiteral("Artist"), seven);
    source.copyAttributesToString(&target);

    auto fontAt = [&](int i) { return CCTextRuns::effectiveFont(&target, CCTextRuns::charFormatAt(&target, i)); };
    EXPECT_TRUE(fontAt(0).bold());
    EXPECT_FALSE(fontAt(0).italic());
    EXPECT_TRUE(fontAt(10).italic());
    EXPECT_TRUE(fontAt(18).italic());
    EXPECT_FALSE(fontAt(18).bold());
    // Each run keeps its own tag.
    EXPECT_EQ(CCText::textTag(CCTextRuns::charFormatAt(&target, 0)).tag(), 6);
    EXPECT_FALSE(CCText::hasTextTag(CCTextRuns::charFormatAt(&target, 10)));
    EXPECT_EQ(CCText::textTag(CCTextRuns::charFormatAt(&target, 18)).tag(), 7);

    // Without untagged runs the default style is a tagged run's, without the tag.
    CDDText onlyTagged;
    {
        QTextDocument doc;
        CCText::prepareStorage(&doc);
        QTextCharFormat bold = fontFormat(kSans, 12, true);
        CCText::setTextTag(bold, CCTextTagAttribute(6));
        QTextCursor(&doc).insertText(QStringLiteral("Title"), bold);
        onlyTagged.setAttributedString(doc);
    }
    QTextDocument plain;
    CCText::prepareStorage(&plain);
    QTextCursor(&plain).insertText(QStringLiteral("untagged"));
    onlyTagged.copyAttributesToString(&plain);
    EXPECT_TRUE(CCTextRuns::effectiveFont(&plain, CCTextRuns::charFormatAt(&plain, 0)).bold());
    EXPECT_FALSE(CCText::hasTextTag(CCTextRuns::charFormatAt(&plain, 0)));
}
