/*
 * Exercises the text box that sizes itself to its content, and the address text. Setting text
 * leaves the box to be fitted, and the next size read does the work, so the order of sets and
 * reads matters in these tests. They follow which edge or corner stays put, when a width set by
 * dragging gives way, what is derived for display without touching the content, and how older or
 * incomplete records are read. The spell check test replaces shared hooks and puts them back at
 * its end.
 */
#include "ComponentsTestSupport.h"

#include "foundation/CCEnvironment.h"
#include "model/CFTAddressText.h"
#include "model/CFTPhotoTitleFields.h"
#include "model/CFTText.h"
#include "model/FTSpellCheckStep.h"

#include <QTextCursor>

using namespace componentstest;

TEST(CFTText, FitsLazilyToItsText)
{
    CFTText text(50, 40, nullptr, false);
    // Before the first read the box is 3 wide and one line high.
    EXPECT_DOUBLE_EQ(text.CFTComponent::GetSizeX(), 3);
    const double lineHeight = text.CFTComponent::GetSizeY();
    EXPECT_GT(lineHeight, 5);
    text.SetString(CDDString("Hello world"));
    // This read does the fitting. The box grows to the right, so its origin stays at 50.
    const double w = text.GetSizeX();
    EXPECT_GT(w, 40);
    EXPECT_DOUBLE_EQ(text.GetOriginX(), 50);
    EXPECT_NEAR(text.GetSizeY(), lineHeight, 2);

    // Right aligned: the right edge stays; centred: the centre stays.
    CFTText right(100, 10, nullptr, false);
    right.SetAlignment(kTextAlignmentRight);
    right.SetString(CDDString("abc"));
    // Reading the size here fits the box to "abc", so the edge comes from a fitted box before the
    // longer text is set.
    const double edge = right.GetOriginX() + right.GetSizeX();
    right.SetString(CDDString("abcdefghij"));
    EXPECT_NEAR(right.GetOriginX() + right.GetSizeX(), edge, 1e-9);
    CFTText centred(100, 10, nullptr, false);
    centred.SetAlignment(kTextAlignmentCenter);
    centred.SetString(CDDString("abc"));
    const double centre = centred.GetOriginX() + centred.GetSizeX() / 2;
    centred.SetString(CDDString("abcdefghij"));
    EXPECT_NEAR(centred.GetOriginX() + centred.GetSizeX() / 2, centre, 1e-9);

    // Vertical expansion 2 keeps the bottom edge, also when rotated by 90 degrees (then the
    // bottom edge is the left side on the page).
    CFTText bottom(100, 100, nullptr, false);
    // The vertical expansion sits in the second hex digit of the alignment: 0x20 is expansion 2,
    // with no horizontal bits set.
    bottom.SetAlignment(textAlignment(0x20));
    bottom.SetString(CDDString("one"));
    const double bottomEdge = bottom.GetOriginY() + bottom.GetSizeY();
    bottom.SetString(CDDString("one\ntwo"));
    EXPECT_NEAR(bottom.GetOriginY() + bottom.GetSizeY(), bottomEdge, 1e-9);

    // Rotated, the box grows in its own frame: its bottom-left corner stays where it is on the
    // page.
    auto bottomLeft = [](const CFTText &t) {
        // Takes the corner in the box's own frame and turns it about the centre, which gives its
        // place on the page. Growing moves the centre, so the origin has to shift as well for this
        // point to stay still.
        double px = t.GetOriginX(), py = t.GetOriginY() + t.GetSizeY();
        rotatePoint(&px, &py, t.GetAngle(), t.GetOriginX() + t.GetSizeX() / 2, t.GetOriginY() + t.GetSizeY() / 2);
        return QPointF(px, py);
    };
    // A quarter turn and two angles off the axes, one of them negative, so a rule that works just
    // for right angles would fail.
    for (double angle : {M_PI / 2, 0.7, -2.0}) {
        CFTText turned(100, 100, nullptr, false);
        turned.SetAlignment(textAlignment(0x20));
        turned.SetString(CDDString("one"));
        turned.SetAngle(angle);
        const QPointF before = bottomLeft(turned);
        turned.SetString(CDDString("one more\ntwo\nthree"));
        const QPointF after = bottomLeft(turned);
        EXPECT_NEAR(after.x(), before.x(), 1e-6) << angle;
        EXPECT_NEAR(after.y(), before.y(), 1e-6) << angle;
    }

    // Spacing before and after a paragraph does not re-fit by itself.
    text.GetSizeX();
    text.SetSpacingAfterParagraph(20);
    EXPECT_FALSE(text.needAutoExpand());
}

TEST(CFTText, UserWidthStaysWhileTheTextFits)
{
    CFTText text(0, 0, nullptr, false);
    text.SetString(CDDString("Wide enough"));
    const double fitted = text.GetSizeX();
    // Drag the right edge 30 to the right.
    text.StartOperation(3, nullptr, 0, 14);
    int dot = 14;
    text.MoveDot(dot, 30, 0, nullptr);
    EXPECT_NEAR(text.GetSizeX(), fitted + 30, 1e-9);
    // Shorter text does not take back the width that the user chose.
    text.SetString(CDDString("W"));
    EXPECT_NEAR(text.GetSizeX(), fitted + 30, 1e-9);
    // Text wider than the box: the box follows the text again.
    text.SetString(CDDString("Much wider than it was before, by far"));
    EXPECT_GT(text.GetSizeX(), fitted + 30);
    // Once the text has outgrown the box, the width chosen by dragging is given up and the box may
    // resize itself again.
    EXPECT_FALSE(text.dontAutoResize());

    // The left drag stops where the box is as narrow as the text and moves again only after
    // the pointer came back past that point.
    CFTText limited(0, 0, nullptr, false);
    limited.SetString(CDDString("Text"));
    const double w = limited.GetSizeX();
    limited.StartOperation(3, nullptr, 0, 14);
    dot = 14;
    // The pointer's total travel is -100, then -5, then +10, and the width is w, w and w + 10. The
    // overshoot is remembered within the operation, so the box does not start to grow before the
    // pointer is back at the limit.
    limited.MoveDot(dot, -100, 0, nullptr);
    EXPECT_NEAR(limited.GetSizeX(), w, 1e-6);
    // The dot is set again before each move, so a change that MoveDot makes to it cannot carry
    // over.
    dot = 14;
    limited.MoveDot(dot, 95, 0, nullptr); // still 5 short of the limit
    EXPECT_NEAR(limited.GetSizeX(), w, 1e-6);
    dot = 14;
    limited.MoveDot(dot, 15, 0, nullptr);
    EXPECT_NEAR(limited.GetSizeX(), w + 10, 1e-6);

    EXPECT_EQ(limited.PickMyDot(limited.GetOriginX(), limited.GetOriginY() + 2, 3), 6);
    EXPECT_EQ(limited.PickMyDot(limited.GetOriginX() + limited.GetSizeX(), limited.GetOriginY() + 2, 3), 14);
    // A point 5 away from the left edge is outside the tolerance of 3, so no dot is hit and the
    // result is 0.
    EXPECT_EQ(limited.PickMyDot(limited.GetOriginX() + 5, limited.GetOriginY() + 2, 3), 0);
}

TEST(CFTText, CapitalisationUsesFullCaseMapping)
{
    struct Case
    {
        int mode;
        const char *in, *out;
    };
    const Case cases[] = {
        {1, "straße", "STRASSE"}, {2, "ÄRGER İst", "ärger i̇st"}, {4, "hello wORLD o'neil", "Hello World O'neil"},
        {0, "as Typed", "as Typed"},
    };
    for (const Case &c : cases) {
        CFTText text(0, 0, nullptr, false);
        text.SetString(CDDString(QString::fromUtf8(c.in)));
        text.setTextCapitalization(c.mode);
        EXPECT_EQ(text.getCapTextRef().plainString(), QString::fromUtf8(c.out)) << c.in;
        // The content itself is untouched.
        EXPECT_EQ(text.plainText(), QString::fromUtf8(c.in));
    }
    // The longer form keeps each character's attributes: the bold "ß" gives a bold "SS".
    CFTText styled(0, 0, nullptr, false);
    styled.SetString(CDDString(QString::fromUtf8("aßb")));
    QTextCursor cursor(styled.GetText()->contents());
    // Selects the single character between positions 1 and 2, the "ß".
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    styled.setTextCapitalization(1);
    QTextDocument *capped = styled.getCapTextRef().contents();
    ASSERT_EQ(capped->toPlainText(), QStringLiteral("ASSB"));
    auto weightAt = [&](int pos) {
        QTextCursor c(capped);
        // A cursor reports the format of the character before it, so the character at pos is read
        // from position pos + 1.
        c.setPosition(pos + 1);
        return c.charFormat().fontWeight();
    };
    // In "ASSB" characters 1 and 2 come from the bold "ß"; 0 and 3 must not pick up its weight.
    EXPECT_NE(weightAt(0), QFont::Bold);
    EXPECT_EQ(weightAt(1), QFont::Bold);
    EXPECT_EQ(weightAt(2), QFont::Bold);
    EXPECT_NE(weightAt(3), QFont::Bold);
}

TEST(CFTText, EmptyTextShowsItsLabelOnScreenOnly)
{
    CFTText text(10, 10, nullptr, false);
    text.setLabel(CDDString("Placeholder text"));
    EXPECT_GT(text.GetSizeX(), 50); // measured on the label
    auto inkIn = [](const QImage &image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y).lightness() < 200;
        return dark;
    };
    // The last argument tells output from the screen: the same empty text shows its label with
    // false and draws nothing with true.
    const QImage screen = render(200, 60, [&](CDDDrawer &d) { text.Draw(&d, false, false, false); });
    const QImage output = render(200, 60, [&](CDDDrawer &d) { text.Draw(&d, false, false, true); });
    EXPECT_GT(inkIn(screen), 20);
    EXPECT_EQ(inkIn(output), 0);
}

TEST(CFTText, ArchiveKeysAndMissingLabel)
{
    ComponentClassesScope classes;
    CFTAddressText text(5, 5, 5, nullptr);
    text.SetString(CDDString("Kept"));
    // Horizontal alignment and vertical expansion share one number, so both parts have to survive
    // the archive.
    text.SetAlignment(textAlignment(kTextAlignmentRight | 0x10));
    text.setTextCapitalization(2);
    text.setLineNumber(3);
    text.SetFilled(true);
    const CDDColor yellow{QColor(Qt::yellow)};
    text.SetFillColor(&yellow);
    auto back = roundTrip(text);
    ASSERT_TRUE(back);
    // The cast checks that the record brought back the same class and not just some text
    // component.
    auto *read = dynamic_cast<CFTAddressText *>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plainText(), QStringLiteral("Kept"));
    EXPECT_EQ(int(read->GetAlignment()), kTextAlignmentRight | 0x10);
    EXPECT_EQ(read->textCapitalization(), 2);
    EXPECT_EQ(read->lineNumber(), 3);
    EXPECT_TRUE(read->IsFilled());
    EXPECT_EQ(*read->GetFillColor(), yellow);

    // A text of class 3 read without "Text Category": an address text of category 128 whose
    // label is empty even though it stored one.
    QVariantMap record = recordOf(text);
    record.insert(QStringLiteral("Class ID"), QStringLiteral("Text"));
    record.remove(QStringLiteral("Text Category"));
    back = readRecord(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getClassID(), CFTAddressText::kClassID);
    EXPECT_EQ(back->GetTextCategory(), 128);
    EXPECT_TRUE(back->getLabel()->getData().isEmpty());
    // Category 27 reads as an iPhoto title field; 130 and 105 are dropped.
    record.insert(QStringLiteral("Text Category"), QStringLiteral("27"));
    back = readRecord(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getClassID(), 27);
    for (const char *dropped : {"130", "105"}) {
        record.insert(QStringLiteral("Text Category"), QString::fromLatin1(dropped));
        EXPECT_FALSE(readRecord(record)) << dropped;
    }
}

TEST(CFTAddressText, DefaultsAndLegacyReads)
{
    CFTAddressText text(0, 0, 5, nullptr);
    // The constructor's 5 is the type; the category is a separate value, set here and checked
    // apart from it.
    text.SetTextCategory(128);
    EXPECT_EQ(text.getClassID(), 9);
    EXPECT_EQ(text.getType(), 5);
    EXPECT_EQ(text.GetMenuAllowMask(), 16);
    EXPECT_EQ(text.GetTextCategory(), 128);
    EXPECT_EQ(text.fieldMode(), 2);
    EXPECT_TRUE(text.GetToFrom());
    EXPECT_TRUE(text.IsPreferredAddress());
    // The expected source comes from the environment, so the check does not depend on which
    // default is set there.
    EXPECT_EQ(text.GetAddressType(), CCEnvironment::preferredDefaultAddressSource());
    EXPECT_EQ(text.textCapitalization(), 0);
    EXPECT_TRUE(text.getLabel()->getData().isEmpty());

    // The two flags are flipped from their defaults, so a read that skipped their keys and kept
    // the defaults would fail the checks at the end.
    text.SetToFrom(false);
    text.SetAddressType(3);
    text.SetPreferredAddress(false);
    const QVariantMap saved = recordOf(text);
    struct Case
    {
        const char *what;
        QVariantMap changes;
        QStringList removed;
        int fieldMode, category;
    };
    // Field mode 2 is the fallback: it results when the key is missing, and also when "Enabled" is
    // "NO", which overrides the stored 7. Category -1 counts as not set and becomes 128, while 104
    // is taken as stored.
    const Case cases[] = {
        {"as saved", {}, {}, 2, 128},
        {"field mode 7", {{"Field Mode", "7"}}, {}, 7, 128},
        {"Enabled wins", {{"Field Mode", "7"}, {"Enabled", "NO"}}, {}, 2, 128},
        {"no field mode", {}, {"Field Mode"}, 2, 128},
        {"category -1", {{"Text Category", "-1"}}, {}, 2, 128},
        {"category 104 kept", {{"Text Category", "104"}}, {}, 2, 104},
    };
    for (const Case &c : cases) {
        QVariantMap record = saved;
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
            record.insert(it.key(), it.value());
        for (const QString &key : c.removed)
            record.remove(key);
        auto back = readRecord(record);
        ASSERT_TRUE(back) << c.what;
        auto *read = static_cast<CFTAddressText *>(back.get());
        EXPECT_EQ(read->fieldMode(), c.fieldMode) << c.what;
        EXPECT_EQ(read->GetTextCategory(), c.category) << c.what;
        EXPECT_FALSE(read->GetToFrom()) << c.what;
        EXPECT_EQ(read->GetAddressType(), 3) << c.what;
        EXPECT_FALSE(read->IsPreferredAddress()) << c.what;
    }
}

TEST(CFTAddressText, SpellCheckStepEditsOnlyMisspelledTexts)
{
    auto &checker = FTSpellCheckStep::installed();
    // A plain auto makes a copy and not a second reference, so the hooks replaced below can be put
    // back.
    const auto saved = checker;
    int edited = 0;
    // Gives the position of the first misspelling, or -1 when there is none. For "teh cat" that is
    // 0, so position 0 has to count as a hit.
    checker.firstMisspelledWord = [](const QString &text) { return int(text.indexOf(QLatin1String("teh"))); };
    checker.startEditing = [&edited](CFTComponent *) { ++edited; };
    CFTAddressText fine(0, 0, 128, nullptr), wrong(0, 0, 128, nullptr);
    fine.SetString(CDDString("the cat"));
    wrong.SetString(CDDString("teh cat"));
    fine.spellCheckingForNextSubComponent();
    EXPECT_EQ(edited, 0);
    wrong.spellCheckingForNextSubComponent();
    EXPECT_EQ(edited, 1);
    // The startEditing hook refers to the local counter, so it must not stay installed after the
    // test returns.
    checker = saved;
}

// A text box grows while its text is edited in place, and answers for its own storage only.
TEST(CFTText, GrowsWhileEditedInPlace)
{
    CFTText text(50, 40, nullptr, false);
    text.SetString(CDDString("Disc"));
    const double w = text.GetSizeX();
    text.startEditText(nullptr);
    QTextDocument *storage = text.GetText()->contents();
    CFTText other(0, 0, nullptr, false);
    EXPECT_TRUE(text.isTextEqual(storage));
    EXPECT_FALSE(other.isTextEqual(storage));
    // The text is changed through the document itself, without SetString, so the box has to notice
    // the change and fit again.
    QTextCursor c(storage);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" title, side A"));
    EXPECT_GT(text.GetSizeX(), w + 40);
    c.insertBlock();
    c.insertText(QStringLiteral("second line"));
    EXPECT_GT(text.GetSizeY(), 20);
    text.endEditText();
}
