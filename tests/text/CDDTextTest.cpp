/*
 * Check how a text object reports and changes its style, splits into paragraphs, follows an editor
 * and lays itself out. Style lives in two places, the content and a separate default letter that
 * answers while the content is empty, so several tests look at both. Single characters are read by
 * index where one value for the whole text would hide a run that was missed. FakeEditor stands in
 * for a live editor, and its selection and typing attributes decide the answers while it is
 * attached.
 */
#include "foundation/CCEnvironment.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextRuns_p.h"
#include "text/CDDText.h"

#include "TextTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>

using namespace lumora::test;

namespace {
const QString kSans = QStringLiteral("DejaVu Sans");
const QString kSerif = QStringLiteral("Liberation Serif");

// Content "ab" with a in Sans 10 and b in Serif 14.
void twoFonts(CDDText &t)
{
    // The local document is gone once this returns, so the text has to keep a copy of its own.
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a"), fontFormat(kSans, 10));
    c.insertText(QStringLiteral("b"), fontFormat(kSerif, 14));
    t.setAttributedString(doc);
}

double sizeAt(const CDDText &t, int i)
{
    // Reads one character, because GetFont() gives a single font for the whole text. The document
    // is needed besides the format to work out the font in effect.
    return CCTextRuns::effectiveFont(t.contents(), CCTextRuns::charFormatAt(t.contents(), i)).pointSizeF();
}
} // namespace

TEST(CDDText, NewTextReportsTheStyleOfItsDefaultLetter)
{
    CDDText t;
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.isNewText());
    // The letter is there only to carry a style; the text still counts as empty.
    EXPECT_EQ(t.defaultText()->toPlainText(), QStringLiteral("M"));
    t.SetFontAttr(fontAttributes(kSerif, 20), false);
    // Starts as true so that the check proves GetFont() sets the flag to false, not merely that it
    // leaves it alone.
    bool mixed = true;
    const QFont f = t.GetFont(&mixed);
    EXPECT_FALSE(mixed);
    EXPECT_EQ(f.family(), kSerif);
    EXPECT_EQ(f.pointSizeF(), 20);
    // Setting text takes over the style of its first character for the default letter.
    const CCTextAttributes sans = fontAttributes(kSans, 9);
    t.setString(QStringLiteral("Hello\nWorld"), &sans);
    EXPECT_FALSE(t.isNewText());
    EXPECT_EQ(t.getString().getData(), QStringLiteral("Hello\nWorld"));
    // Emptying the text turns the question back to the default letter. It took Sans from "Hello"
    // above, so the Serif set at the start must be gone.
    t.setString(QString(), nullptr);
    EXPECT_EQ(t.GetFont(nullptr).family(), kSans);
}

TEST(CDDText, MixedFontsAreReportedAndNeverEqual)
{
    CDDText t;
    twoFonts(t);
    bool mixed = false;
    const QFont f = t.GetFont(&mixed);
    EXPECT_TRUE(mixed);
    // For mixed text the font of the first character is returned. Even so, IsEqualFont() refuses
    // that very font, since it does not hold for the whole text.
    EXPECT_EQ(f.family(), kSans);
    EXPECT_FALSE(t.IsEqualFont(pinnedFont(kSans, 10)));
    EXPECT_FALSE(t.IsEqualFont(pinnedFont(kSerif, 14)));
    // Cleared again because GetFont() has just set it, and GetFontAttr() must report the mixture
    // by itself.
    mixed = false;
    t.GetFontAttr(&mixed);
    EXPECT_TRUE(mixed);
}

TEST(CDDText, SetStringWithTheSameCharactersChangesNothing)
{
    CDDText t;
    const CCTextAttributes sans = fontAttributes(kSans, 9);
    t.setString(QStringLiteral("same"), &sans);
    const CCTextAttributes serif = fontAttributes(kSerif, 30);
    // The new attributes are ignored along with the unchanged characters, so this call cannot be
    // used just to restyle a text.
    t.setString(QStringLiteral("same"), &serif);
    EXPECT_EQ(t.GetFont(nullptr).family(), kSans);
}

TEST(CDDText, TogglesAndRunByRunChanges)
{
    CDDText t;
    twoFonts(t);
    // The first call sets a stroke of 3.0 and the second takes it back to 0.0, in the content and
    // in the default letter alike.
    t.outline();
    EXPECT_EQ(CCText::strokeWidth(CCTextRuns::charFormatAt(t.contents(), 1)), 3.0);
    t.outline();
    EXPECT_EQ(CCText::strokeWidth(CCTextRuns::charFormatAt(t.contents(), 1)), 0.0);
    EXPECT_EQ(CCText::strokeWidth(CCTextRuns::charFormatAt(t.defaultText(), 0)), 0.0);

    t.underline();
    EXPECT_TRUE(CCTextRuns::charFormatAt(t.contents(), 1).fontUnderline());
    t.underline();
    EXPECT_FALSE(CCTextRuns::charFormatAt(t.contents(), 0).fontUnderline());

    // The change is added run by run, 10 to 12 and 14 to 16, so the difference between the runs
    // stays. SetFontSize() below gives both the same size.
    t.ChangeFontSize(2);
    EXPECT_EQ(sizeAt(t, 0), 12);
    EXPECT_EQ(sizeAt(t, 1), 16);
    t.SetFontSize(11);
    EXPECT_EQ(sizeAt(t, 0), 11);
    EXPECT_EQ(sizeAt(t, 1), 11);
    // The environment's font must be set first, since SetDefaultFont() applies it to every
    // character and to the default letter.
    CCEnvironment::setDefaultFont(pinnedFont(QStringLiteral("Liberation Mono"), 9));
    t.SetDefaultFont();
    EXPECT_EQ(t.GetFont(nullptr).family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(sizeAt(t, 1), 9);
    EXPECT_EQ(t.defaultText()->defaultFont().family(), CCText::defaultFont().family());
    EXPECT_EQ(CCTextRuns::effectiveFont(t.defaultText(), CCTextRuns::charFormatAt(t.defaultText(), 0)).family(),
              QStringLiteral("Liberation Mono"));
    t.SetFontSize(11);
    t.setBold(true);
    EXPECT_TRUE(t.GetFont(nullptr).bold());
    EXPECT_TRUE(CCTextRuns::effectiveFont(t.contents(), CCTextRuns::charFormatAt(t.contents(), 1)).bold());

    // One step adds 0.1 and tightening takes it off again. As 0.1 is not exact in binary, these
    // checks allow a small error.
    t.loosenKerning();
    EXPECT_FLOAT_EQ(t.GetSpacingCharacter(), 0.1f);
    EXPECT_FLOAT_EQ(float(CCText::kern(CCTextRuns::charFormatAt(t.contents(), 1))), 0.1f);
    t.tightenKerning();
    EXPECT_NEAR(t.GetSpacingCharacter(), 0.0, 1e-6);

    t.setTextColor(CDDColor(QColor(Qt::red)));
    EXPECT_EQ(t.getTextColor()->color(), QColor(Qt::red));
    // Baseline changes add up: 1.5 twice gives 3.0, both exact in binary, so no tolerance is
    // needed.
    t.changeBaseline(1.5);
    t.changeBaseline(1.5);
    EXPECT_EQ(CCText::baselineOffset(CCTextRuns::charFormatAt(t.contents(), 1)), 3.0);
}

TEST(CDDText, AlignmentReplacesTheParagraphStyle)
{
    CDDText t;
    t.setString(QStringLiteral("one\ntwo"), nullptr);
    t.SetSpacingLine(4);
    t.SetSpacingAfterParagraph(6);
    EXPECT_EQ(t.GetSpacingLine(), 4);
    EXPECT_EQ(t.GetSpacingAfterParagraph(), 6);
    // A new alignment resets the line and paragraph spacing to 0 in every paragraph and in the
    // default letter. Code that wants both must therefore set the alignment first and the spacing
    // afterwards.
    t.SetAlignment(kTextAlignmentCenter);
    EXPECT_EQ(t.GetAlignment(), kTextAlignmentCenter);
    EXPECT_EQ(t.GetSpacingLine(), 0);
    EXPECT_EQ(t.GetSpacingAfterParagraph(), 0);
    EXPECT_EQ(CCText::lineSpacing(t.defaultText()->begin().blockFormat()), 0);
    EXPECT_EQ(t.contents()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);

    // The same alignment again leaves the content alone.
    t.SetSpacingLine(4);
    t.SetAlignment(kTextAlignmentCenter);
    EXPECT_EQ(t.GetSpacingLine(), 4);
}

TEST(CDDText, ParagraphRanges)
{
    CDDText t;
    // Ranges are a start and a length. Even an empty text has one paragraph, of length 0, so the
    // list is not empty.
    EXPECT_EQ(t.paragraphsRangeForRange({0, 0}), QList<CCTextRange>({{0, 0}}));
    t.setString(QStringLiteral("abc\ndef"), nullptr);
    EXPECT_EQ(t.paragraphsRangeForRange({5, 0}), QList<CCTextRange>({{4, 3}}));
    // A paragraph includes its line break, so "abc" spans 0 to 3 with length 4 and "def" starts at
    // 4. The range from 2 with length 3 reaches index 4 and so touches both.
    EXPECT_EQ(t.paragraphsRangeForRange({2, 3}), QList<CCTextRange>({{0, 4}, {4, 3}}));
    // A start beyond the 7 characters is taken as the end of the text and gives the last
    // paragraph.
    EXPECT_EQ(t.paragraphsRangeForRange({40, 0}), QList<CCTextRange>({{4, 3}}));
}

TEST(CDDText, AttributedCopiesKeepEveryParagraphStyle)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(right);
    c.insertText(QStringLiteral("first"));
    // A default format is passed so that the second paragraph does not inherit the right alignment
    // of the first.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("second"));
    CDDText t;
    t.setAttributedString(doc);
    // With differing paragraphs, the first one decides the reported alignment.
    EXPECT_EQ(t.GetAlignment(), kTextAlignmentRight);
    auto copy = t.getAttributedString();
    EXPECT_EQ(copy->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_EQ(copy->begin().blockFormat().alignment(), Qt::AlignRight);
    EXPECT_EQ(copy->lastBlock().blockFormat().alignment(), Qt::AlignLeft);
}

TEST(CDDText, WhileEditingTheEditorsSelectionDecides)
{
    CDDText t;
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    QTextCharFormat red, blue;
    red.setForeground(QColor(Qt::red));
    blue.setForeground(QColor(Qt::blue));
    c.insertText(QStringLiteral("red"), red);
    c.insertText(QStringLiteral("blue"), blue);
    t.setAttributedString(doc);
    FakeEditor editor;
    t.setEditingSession(&editor);
    EXPECT_TRUE(t.isEditing());

    // Characters 1 and 2 are both red, yet no colour is reported: having a selection at all is
    // what counts, not whether it is mixed.
    editor.mSelection = {1, 2};
    EXPECT_EQ(t.getTextColor(), nullptr); // a selection has no one colour
    editor.mSelection = {7, 0};           // insertion point at the end: the last character
    ASSERT_NE(t.getTextColor(), nullptr);
    EXPECT_EQ(t.getTextColor()->color(), QColor(Qt::blue));
    // With just an insertion point, the range reported is the whole text, 3 plus 4 characters.
    EXPECT_EQ(t.getEditorSelectedRange(), (CCTextRange{0, 7}));

    // An insertion point spaces the whole text; a selection only itself.
    t.SetSpacingCharacter(2);
    EXPECT_EQ(CCText::kern(CCTextRuns::charFormatAt(t.contents(), 6)), 2.0);
    // The selection covers "red" only, so index 3, the first letter of "blue", keeps the 2.0 set
    // before.
    editor.mSelection = {0, 3};
    t.SetSpacingCharacter(5);
    EXPECT_EQ(CCText::kern(CCTextRuns::charFormatAt(t.contents(), 0)), 5.0);
    EXPECT_EQ(CCText::kern(CCTextRuns::charFormatAt(t.contents(), 3)), 2.0);

    // The font while editing is the editor's typing font.
    editor.mTyping = fontAttributes(kSerif, 17);
    bool mixed = true;
    EXPECT_EQ(t.GetFont(&mixed).family(), kSerif);
    EXPECT_FALSE(mixed);
    // The editor is declared after the text and destroyed before it, so it is detached while both
    // still exist.
    t.setEditingSession(nullptr);
    EXPECT_FALSE(t.isEditing());
}

TEST(CDDText, ReplacingTheContentLaysItOutAfresh)
{
    CDDText t;
    t.setString(QStringLiteral("first text\nwith two lines"), nullptr);
    // 10 characters, the line break and 14 more make 25. Asking here also forces a first layout,
    // so an outdated one would show in the checks that follow.
    EXPECT_EQ(t.layoutManager()->glyphRangeForTextContainer(t.getContainer()), (CCTextRange{0, 25}));
    t.setString(QString(), nullptr);
    EXPECT_EQ(t.layoutManager()->glyphRangeForTextContainer(t.getContainer()), (CCTextRange{0, 0}));
    // An empty text still has one line.
    EXPECT_EQ(t.layoutManager()->numberOfLines(), 1);
    QTextDocument other;
    QTextCursor(&other).insertText(QStringLiteral("xyz"));
    t.setAttributedString(other);
    EXPECT_EQ(t.layoutManager()->glyphRangeForTextContainer(t.getContainer()), (CCTextRange{0, 3}));
    // The font is changed on the document directly, not through the text object, and the layout
    // must still notice. "xyz" was inserted without a font of its own, so it follows the
    // document's default and its line grows.
    t.contents()->setDefaultFont(pinnedFont(kSerif, 30));
    EXPECT_EQ(t.layoutManager()->lineFragments().front().rect.height(), 35);
}
