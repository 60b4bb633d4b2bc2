/*
 * Exercises a text block along its whole path: setString fills the storage, the layout manager
 * breaks it into line fragments or vertical columns, and draw paints them into an image whose
 * pixels or flags are then read. Several blocks can share one storage once their containers sit in
 * one layout manager, so the chain tests watch who keeps that storage alive and who is told of
 * changes. The spelling and hyphenation tests run once with the installed dictionaries and once
 * with the library made unavailable, where the answers must turn harmless instead of failing.
 */
#include "TextBlockSupport.h"
#include "TextTestSupport.h"

#include "common/TestSupport.h"

#include "foundation/CDDDrawer.h"
#include "platform/RuntimeLibrary.h"
#include "text/CCHyphenator.h"
#include "text/CCSpellChecker.h"
#include "text/CCTextRuns_p.h"

#include <QImage>
#include <QPointer>
#include <QPainter>
#include <QTextCursor>

#include <gtest/gtest.h>

using lumora::test::linkAfter;
using lumora::test::TestBox;

TEST(TextBlock, NewBlockDefaultsAndContainerBounds)
{
    CDDTextBlock block(100, 50);
    EXPECT_EQ(block.GetInsetOffset(), 5.0);
    EXPECT_EQ(block.bulletTab1Location(), 2.0);
    EXPECT_EQ(block.bulletTab2Location(), 17.0);
    EXPECT_FALSE(block.IsHyphenation());
    EXPECT_EQ(block.getTextColor()->color(), QColor(Qt::black));
    EXPECT_EQ(block.GetAlignment(), 0); // empty text

    TestBox box(QRectF(10, 20, 100, 50));
    // The inset of 5 is taken from top and bottom only: y is 20 + 5 = 25 and the height 50 - 2 * 5
    // = 40, while x and width stay those of the frame.
    EXPECT_EQ(box.block.textContainer()->bounds(), QRectF(10, 25, 100, 40));
    // Needs at least one character: the same query answers 0 for an empty text, as checked above
    // on the other block.
    box.block.setString(CDDString(QStringLiteral("x")));
    EXPECT_EQ(int(box.block.GetAlignment()), 255); // no paragraph style of its own
}

// Each value is set twice running, because a method that merely flipped the state would pass the
// first call and fail the second.
TEST(TextBlock, SetHyphenationObeysItsArgument)
{
    CDDTextBlock block(100, 50);
    block.SetHyphenation(true);
    EXPECT_TRUE(block.IsHyphenation());
    block.SetHyphenation(true);
    EXPECT_TRUE(block.IsHyphenation()); // asking again keeps it on
    block.SetHyphenation(false);
    EXPECT_FALSE(block.IsHyphenation());
    block.SetHyphenation(false);
    EXPECT_FALSE(block.IsHyphenation());
}

TEST(TextBlock, HyphenationBreaksAWordThatDoesNotFit)
{
    // 90 points are too narrow for the whole text on one line, so the long word must either move
    // down or be split.
    TestBox box(QRectF(0, 0, 90, 100));
    QTextCharFormat f = lumora::test::fontFormat(QStringLiteral("DejaVu Sans"), 12);
    CCTextAttributes attrs{f, QTextBlockFormat()};
    box.block.setString(CDDString(QStringLiteral("a hyphenation")), &attrs);
    CCLayoutManager *lm = box.block.layoutManager();
    ASSERT_GE(lm->lineFragments().size(), 2u);
    // Location 0, length 2: the "a" and the space after it. Without hyphenation the whole word
    // goes to the second line.
    EXPECT_EQ(lm->lineFragments()[0].characters, (CCTextRange{0, 2}));
    EXPECT_FALSE(lm->lineFragments()[0].hyphenated);

    box.block.SetHyphenation(true);
    // Read again after the switch, since turning hyphenation on lays the lines out anew.
    const CCLineFragment &first = lm->lineFragments()[0];
    EXPECT_TRUE(first.hyphenated);
    // The text has 13 characters, 2 before the word and 11 in it. A length strictly between 2 and
    // 13 therefore means that the line ends inside the word.
    EXPECT_GT(first.characters.length, 2);
    EXPECT_LT(first.characters.length, 13);
    EXPECT_EQ(box.block.getString().getData(), QStringLiteral("a hyphenation")); // the text stays as typed

    QImage img(90, 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CDDDrawer drawer(&p, 1.0);
    box.block.draw(0, 0, 90, 60, false, false, nullptr, textAlignment(0), &drawer, 0, nullptr, nullptr, false, false);
    // The painter has to be finished before the image is saved.
    p.end();
    lumora::test::saveArtifact(img, QStringLiteral("hyphenated-text.png"));
}

TEST(TextBlock, SetStringOfTheSameTextChangesNothing)
{
    TestBox box(QRectF(0, 0, 200, 100));
    box.block.setString(CDDString(QStringLiteral("same")));
    // The kerning is the witness: it is set on the storage directly, behind the block's back, so a
    // second setString that wrote the text again would lose it.
    CCTextRuns::setProperty(box.block.textStorage(), {0, 4}, CCTextProperty::Kern, 2.0);
    box.block.setString(CDDString(QStringLiteral("same")));
    EXPECT_EQ(CCText::kern(CCTextRuns::charFormatAt(box.block.textStorage(), 1)), 2.0);
}

TEST(TextBlock, ChainSharesOneStorageAndLetsGoOfOwnersAndStorage)
{
    auto a = std::make_unique<TestBox>(QRectF(0, 0, 120, 30));
    auto b = std::make_unique<TestBox>(QRectF(0, 100, 120, 30));
    // A QPointer turns null when its document is destroyed, which lets the test see the moment a
    // storage goes without owning it.
    QPointer<QTextDocument> storageOfB = b->block.textStorage();
    linkAfter(*a, *b, 1);
    EXPECT_TRUE(storageOfB.isNull()); // b's own text went with its last box
    EXPECT_EQ(b->block.textStorage(), a->block.textStorage());
    EXPECT_EQ(b->block.textStorageForOwning(), a->block.textStorage());
    EXPECT_EQ(b->block.textContainer()->index(), 1);

    // Text flows from a into b; a style set on one box reaches the whole chain.
    a->block.setString(CDDString(QStringLiteral("one two three four five six seven eight nine ten eleven twelve")));
    // The first box is too small for all twelve words, so the second must hold some of them.
    EXPECT_FALSE(b->block.characterRange().isEmpty());
    a->block.SetFont(lumora::test::pinnedFont(QStringLiteral("Liberation Serif"), 10));
    bool mixed = false;
    EXPECT_EQ(b->block.GetFont(&mixed).family(), QStringLiteral("Liberation Serif"));

    // The first box goes: the second keeps the text; nothing refers to the gone owner.
    QPointer<QTextDocument> shared = a->block.textStorage();
    CCTextExtContainer *containerOfA = a->block.textContainer();
    (void)containerOfA;
    // Only the first box goes. The remaining container moves up from index 1 to 0, and its text
    // again starts with the first words, so nothing was lost with the box that showed them.
    a.reset();
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(b->block.textContainer()->index(), 0);
    EXPECT_TRUE(b->block.getString().getData().startsWith(QStringLiteral("one two")));
    // With the last box of the chain the shared storage goes too.
    b.reset();
    EXPECT_TRUE(shared.isNull());
}

TEST(TextBlock, GoingBlockNeverCallsItsOwner)
{
    // While a box is destroyed its owner is already half gone: leaving the chain must not call
    // back into it.
    struct CountingOwner : TestBox
    {
        using TestBox::TestBox;
        // Counts how often the owner is called about its storage; the call reaches no block, so
        // the count is the only effect.
        void setTextStorageForOwning(QTextDocument *) override { ++calls; }
        int calls = 0;
    };
    TestBox first(QRectF(0, 0, 100, 20));
    CountingOwner owner(QRectF(0, 40, 100, 20));
    // The block is separate from the one inside its owner, so it can be destroyed while the owner
    // is still whole and able to count a late call.
    auto block = std::make_unique<CDDTextBlock>(100, 20);
    block->textContainer()->setOwner(&owner);
    CCTextExtContainer *c = block->textContainer();
    // A container leaves its own layout manager before it enters the other chain, the same order
    // linkAfter keeps.
    c->layoutManager()->removeTextContainerAtIndex(0);
    first.block.layoutManager()->insertTextContainer(c, 1);
    // Taken after the linking, so that only calls made by the destruction can raise the count
    // further.
    const int before = owner.calls;
    EXPECT_GT(before, 0); // the owner hears of the move while both live
    block.reset();
    EXPECT_EQ(owner.calls, before);
    // The destroyed block took its container out of the chain, leaving the one of the first box.
    EXPECT_EQ(first.block.layoutManager()->textContainers().size(), 1);
}

TEST(TextBlock, VerticalTextDrawsRightToLeftAndFlagsOverflow)
{
    TestBox box(QRectF(0, 0, 60, 60));
    QTextCharFormat f = lumora::test::fontFormat(QStringLiteral("IPAexGothic"), 12);
    CCTextAttributes attrs{f, QTextBlockFormat()};
    box.block.setString(CDDString(QStringLiteral("日本")), &attrs);
    box.block.SetVerticalForms(true);
    box.block.SetInsetOffset(5); // renews the vertical layout

    QImage img(60, 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved and its pixels are read.
        QPainter p(&img);
        CDDDrawer drawer(&p, 1.0);
        box.block.draw(0, 0, 60, 60, false, false, nullptr, textAlignment(0), &drawer, 0, nullptr, nullptr, false, false);
    }
    lumora::test::saveArtifact(img, QStringLiteral("vertical-text.png"));
    EXPECT_FALSE(box.block.isNeedDrawSpecialDot());
    // Upright ideographs one below the other in the right-most column (12 points wide at 12
    // points); the inset has no effect; the rest is empty.
    auto inkIn = [&img](QRect r) {
        // Counts pixels darker than middle grey, so faint edge smoothing is left out. QRect's
        // right and bottom are the last pixels inside, hence the inclusive loops: a rectangle at
        // 48 of width 12 covers 48 to 59.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(inkIn(QRect(48, 0, 12, 12)), 10);  // 日
    EXPECT_GT(inkIn(QRect(48, 12, 12, 12)), 10); // 本
    // The column starts at 60 - 12 = 48; stopping at 46 leaves two pixels for glyph edges.
    EXPECT_EQ(inkIn(QRect(0, 0, 46, 60)), 0);    // no second column
    // Two characters of 12 points end at 24, and the check starts at 26 with the same allowance.
    EXPECT_EQ(inkIn(QRect(46, 26, 14, 34)), 0);  // nothing below

    // Text that cannot fit sets the overflow flag at the next drawing.
    box.block.setString(CDDString(QString(40, u'W')), &attrs);
    box.block.invalidateVTextLayout();
    // The picture is not cleared for this second drawing, since only the flag is looked at
    // afterwards.
    QPainter p(&img);
    CDDDrawer drawer(&p, 1.0);
    box.block.draw(0, 0, 60, 60, false, false, nullptr, textAlignment(0), &drawer, 0, nullptr, nullptr, false, false);
    EXPECT_TRUE(box.block.isNeedDrawSpecialDot());
}

TEST(TextBlock, SpellingFindsTheMisspelledWordAndHyphenationBreaksWords)
{
    CCSpellChecker *checker = CCSpellChecker::shared();
    ASSERT_NE(checker, nullptr) << "hunspell-en-us not installed";
    const QString text = QStringLiteral("The quick brwn fox, 42nd street, don't recieve");
    // A search returns the first misspelled range at or after the given index. Here it is location
    // 10, length 4, so the next search starts at 14 and finds the later word; "42nd" and "don't"
    // are passed over.
    const CCTextRange first = checker->checkSpellingOfString(text, 0);
    EXPECT_EQ(text.mid(first.location, first.length), QStringLiteral("brwn"));
    const CCTextRange next = checker->checkSpellingOfString(text, first.end());
    EXPECT_EQ(text.mid(next.location, next.length), QStringLiteral("recieve"));
    // An empty range means that nothing more was found.
    EXPECT_TRUE(checker->checkSpellingOfString(text, next.end()).isEmpty());

    CCHyphenator *h = CCHyphenator::shared();
    ASSERT_NE(h, nullptr) << "hyphen-en-us not installed";
    EXPECT_FALSE(h->hyphenationPoints(QStringLiteral("hyphenation")).isEmpty());
    EXPECT_TRUE(h->hyphenationPoints(QStringLiteral("cat")).isEmpty());
}

TEST(TextBlock, WithoutHunspellSpellingIsOff)
{
    // Declared ahead of the checker so that the library already counts as unavailable when the
    // checker is built. The checker is a local one because other tests need shared() to work.
    const RuntimeLibrary::ScopedUnavailable missing("libhunspell-1.7.so.0");
    const CCSpellChecker checker(QStringLiteral("/usr/share/hunspell/en_US.aff"), QStringLiteral("/usr/share/hunspell/en_US.dic"));
    EXPECT_FALSE(checker.isValid());
    // Without the library each word asked about here passes as correct, even one the shared
    // checker reports, so a text gets no false marks.
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("brwn")));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("brwn")).isEmpty());
    const QString text = QStringLiteral("The quick brwn fox");
    EXPECT_TRUE(checker.checkSpellingOfString(text, 0).isEmpty());
}

TEST(TextBlock, SpellingSuggestsWords)
{
    CCSpellChecker *checker = CCSpellChecker::shared();
    ASSERT_NE(checker, nullptr) << "hunspell-en-us not installed";
    // Looks for the word anywhere in the list, as the order of suggestions is up to the
    // dictionary.
    EXPECT_TRUE(checker->suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
}

TEST(TextBlock, WithoutLibhyphenWordsAreNotHyphenated)
{
    const RuntimeLibrary::ScopedUnavailable missing("libhyphen.so.0");
    const CCHyphenator hyphenator(QStringLiteral("/usr/share/hyphen/hyph_en_US.dic"));
    EXPECT_FALSE(hyphenator.isValid());
    // The shared hyphenator finds break points in this same word, so the empty answer comes from
    // the absent library and not from the word.
    EXPECT_TRUE(hyphenator.hyphenationPoints(QStringLiteral("hyphenation")).isEmpty());
}
