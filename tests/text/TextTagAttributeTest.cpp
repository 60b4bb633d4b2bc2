#include "text/CCTextRuns_p.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTagAttribute.h"

#include "TextTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

using namespace lumora::test;

TEST(TextTagAttribute, NumberFromKeyAndDescription)
{
    const struct { const char *key; int tag; } cases[] = {
        {"12", 12}, {"x", 0}, {"", 0}, {"27abc", 27}, {" 6", 6}, {"-3", -3}, {"99999999999", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CCTextTagAttribute::textTagAttributeWithKey(QString::fromLatin1(c.key)).tag(), c.tag) << c.key;
    EXPECT_EQ(CCTextTagAttribute(27).description(), QStringLiteral("27"));
    EXPECT_EQ(CCTextTagAttribute().description(), QStringLiteral("0"));
}

TEST(TextTagAttribute, SeparateFieldsOfOneKindStayTwoRunsWhileCopiesMerge)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    QTextCharFormat title, artist;
    CCText::setTextTag(title, CCTextTagAttribute(6));
    CCText::setTextTag(artist, CCTextTagAttribute(6));
    c.insertText(QStringLiteral("Title"), title);
    c.insertText(QStringLiteral("Artist"), artist);
    const auto runs = CCTextRuns::runs(&doc);
    ASSERT_EQ(runs.size(), 2);
    const CCTextTagAttribute a = CCText::textTag(runs[0].character), b = CCText::textTag(runs[1].character);
    EXPECT_TRUE(a.isEqualTo(b));
    EXPECT_NE(a, b);

    // Typing inside a field extends it; a copied field is the same field.
    c.setPosition(2);
    c.insertText(QStringLiteral("x"));
    EXPECT_EQ(CCTextRuns::runs(&doc).size(), 2);
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(&doc));
    EXPECT_EQ(CCText::textTag(CCTextRuns::charFormatAt(&copy, 0)), CCText::textTag(CCTextRuns::charFormatAt(&doc, 0)));
}

TEST(TextStorageCoding, KeepsTagsListsAnchorsAndParagraphStyles)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    QTextBlockFormat listParagraph;
    listParagraph.setTabPositions({QTextOption::Tab(2, QTextOption::LeftTab), QTextOption::Tab(17, QTextOption::LeftTab)});
    listParagraph.setProperty(CCTextProperty::TextListTab, QVariant::fromValue(QList<qreal>{2, 17}));
    listParagraph.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(listParagraph);
    QTextCharFormat marker = fontFormat(QStringLiteral("Liberation Sans"), 11);
    marker.setProperty(CCTextProperty::TextList, QStringLiteral("list-1"));
    QTextCharFormat field = fontFormat(QStringLiteral("DejaVu Sans"), 12, true);
    const CCTextTagAttribute titleTag(6);
    CCText::setTextTag(field, titleTag);
    QTextCharFormat anchored;
    anchored.setProperty(CCTextProperty::AnchorText, true);
    anchored.setProperty(CCTextProperty::Kern, 0.5);
    c.insertText(QStringLiteral("\t1.\t"), marker);
    c.insertText(QStringLiteral("Title"), field);
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("anchor"), anchored);
    c.insertText(QStringLiteral(" Title"), field); // the same field object again

    const QByteArray data = CCTextStorageCoding::encode(doc);
    QTextDocument back;
    QString error;
    ASSERT_TRUE(CCTextStorageCoding::decode(data, &back, &error)) << error.toStdString();
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    const QList<CCTextRuns::Run> before = CCTextRuns::runs(&doc, false), after = CCTextRuns::runs(&back, false);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].range, before[i].range);
        EXPECT_TRUE(after[i].paragraph.properties() == before[i].paragraph.properties());
        QTextCharFormat a = after[i].character, b = before[i].character;
        if (CCText::hasTextTag(b)) {
            ASSERT_TRUE(CCText::hasTextTag(a));
            EXPECT_EQ(CCText::textTag(a).tag(), CCText::textTag(b).tag());
            a.clearProperty(CCTextProperty::TextTag);
            b.clearProperty(CCTextProperty::TextTag);
        }
        EXPECT_TRUE(a.properties() == b.properties()) << "run " << i;
    }
    // Runs that shared a field still share one; read back, it is a new field of the document.
    const CCTextTagAttribute first = CCText::textTag(CCTextRuns::charFormatAt(&back, 4));
    const CCTextTagAttribute second = CCText::textTag(CCTextRuns::charFormatAt(&back, back.characterCount() - 2));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, titleTag);
    EXPECT_EQ(back.begin().blockFormat().property(CCTextProperty::TextListTab).value<QList<qreal>>(), (QList<qreal>{2, 17}));
}

TEST(TextStorageCoding, AnAttributeThatCannotBeStoredFailsTheWholeText)
{
    struct Opaque
    {
        int v = 0;
        bool operator==(const Opaque &o) const { return v == o.v; }
    };
    QTextDocument doc;
    QTextCharFormat f;
    f.setProperty(CCTextProperty::TextList, QVariant::fromValue(Opaque{1}));
    QTextCursor(&doc).insertText(QStringLiteral("x"), f);
    QString error;
    EXPECT_TRUE(CCTextStorageCoding::encode(doc, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextStorageCoding, DamagedDataIsRefusedAndLeavesTheStorageAlone)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("keep me"));
    QTextDocument source;
    QTextCursor(&source).insertText(QStringLiteral("stored text"));
    const QByteArray good = CCTextStorageCoding::encode(source);

    QByteArray future = good;
    future[7] = char(99); // version 99
    const QByteArray cases[] = {QByteArray(), QByteArray("LTXS"), QByteArray("XXXX\0\0\0\1", 8), good.left(good.size() - 3),
                                good + QByteArray("junk"), future};
    for (const QByteArray &bad : cases) {
        QString error;
        EXPECT_FALSE(CCTextStorageCoding::decode(bad, &doc, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep me"));
    }
}

// Stored lengths and counts come from the file: declaring far more than the data holds is
// refused like any other damage, whatever the stream would have to allocate.
TEST(TextStorageCoding, EnormousDeclaredSizesAreRefused)
{
    QTextDocument source;
    QTextCursor cursor(&source);
    QTextCharFormat format;
    format.setProperty(QTextFormat::UserProperty + 7, QVariantList{1, 2, 3});
    cursor.insertText(QStringLiteral("MARKER"), format);
    const QByteArray good = CCTextStorageCoding::encode(source);
    ASSERT_FALSE(good.isEmpty());

    // The run's text is stored as a UTF-16 length in bytes followed by its characters; the
    // list of three numbers as a count followed by its elements.
    const QByteArray text = QByteArray::fromHex("004d00410052004b00450052");
    const qsizetype textAt = good.indexOf(text);
    ASSERT_GT(textAt, 4);
    const QByteArray three = QByteArray::fromHex("00000003");
    const qsizetype countAt = good.indexOf(three, textAt + text.size());
    ASSERT_GT(countAt, 0);

    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("keep me"));
    for (const auto &[at, size] : {std::pair{textAt - 4, QByteArray::fromHex("7ffffffe")},
                                   std::pair{countAt, QByteArray::fromHex("fffffff0")},
                                   std::pair{countAt, QByteArray::fromHex("40000000")}}) {
        QByteArray bad = good;
        bad.replace(at, 4, size);
        QString error;
        EXPECT_FALSE(CCTextStorageCoding::decode(bad, &doc, &error)) << size.toHex().constData();
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep me"));
    }
}
