/*
 * Check that text keeps its characters and formats when it is archived and written as an XML
 * property list. Each test fills a storing archive, turns it into a separate loading one with
 * throughPropertyList(), and reads the text from there, so only what the list carries can reach
 * the result. The cases are styled text, text with no characters, text under an older key, and
 * data that must be refused.
 */
#include "foundation/CDDArchive.h"
#include "platform/PropertyList.h"
#include "text/CDDText.h"

#include "TextTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

using lumora::test::fontFormat;

// Character and paragraph formats of every run, with data-field tags compared by number.
QStringList describe(const QTextDocument &doc)
{
    // Flattens a document into lines of text, one for each block and one for each run, so that two
    // documents compare as lists and a failure prints what differs.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat bf = b.blockFormat();
        out << QStringLiteral("block align=%1 tabs=%2 listtabs=%3")
                   .arg(int(bf.alignment()))
                   .arg(bf.tabPositions().size())
                   .arg(bf.property(CCTextProperty::TextListTab).toString());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat f = frag.charFormat();
            // Here -1 stands for a run without a tag. The tag property is then removed from the
            // copied format, so that it takes no part in the list of properties below.
            const int tag = CCText::hasTextTag(f) ? CCText::textTag(f).tag() : -1;
            f.clearProperty(CCTextProperty::TextTag);
            QStringList props;
            const auto all = f.properties();
            // The properties come in a map sorted by key, so equal formats list them in the same
            // order.
            for (auto p = all.cbegin(); p != all.cend(); ++p)
                props << QStringLiteral("%1=%2").arg(p.key()).arg(p.value().toString());
            out << QStringLiteral("run \"%1\" tag=%2 %3").arg(frag.text()).arg(tag).arg(props.join(QLatin1Char(' ')));
        }
    }
    return out;
}

// Writes through the archive into an XML property list and reads it back into a new archive.
CDDArchive throughPropertyList(const CDDArchive &written)
{
    QByteArray xml;
    // EXPECT is used because ASSERT cannot return from a function that yields a value; after a
    // failure the archive is still returned and the caller's own checks go on.
    EXPECT_TRUE(PropertyList::write(written.Dettach(), PropertyList::Format::Xml, &xml));
    const auto parsed = PropertyList::read(xml);
    EXPECT_TRUE(parsed.ok);
    CDDArchive r(false, kPackageDocument);
    r.Attach(parsed.value.toMap());
    return r;
}

} // namespace

TEST(CDDTextArchive, TaggedStyledTextRoundTrips)
{
    QTextDocument source;
    QTextCursor c(&source);
    QTextBlockFormat para;
    para.setAlignment(Qt::AlignHCenter);
    para.setTabPositions({QTextOption::Tab(2, QTextOption::LeftTab), QTextOption::Tab(17, QTextOption::LeftTab)});
    para.setProperty(CCTextProperty::TextListTab, QVariant::fromValue(QList<qreal>{2, 17}));
    c.setBlockFormat(para);
    QTextCharFormat title = fontFormat(QStringLiteral("DejaVu Sans"), 14, true);
    CCText::setTextTag(title, CCTextTagAttribute(6));
    title.setForeground(QColor(200, 10, 30));
    c.insertText(QStringLiteral("Title"), title);
    QTextCharFormat artist = fontFormat(QStringLiteral("Liberation Serif"), 11, false, true);
    // The same number as the title's tag but a separate tag object, placed directly after it: two
    // neighbouring fields of one kind.
    CCText::setTextTag(artist, CCTextTagAttribute(6));
    artist.setProperty(CCTextProperty::AnchorText, true);
    artist.setProperty(CCTextProperty::Kern, 0.5);
    c.insertText(QStringLiteral("Artist"), artist);
    // A fresh block format is passed because a plain insertBlock() would carry the centring and
    // tabs over to the second paragraph.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("plain"), fontFormat(QStringLiteral("DejaVu Sans"), 9));

    CDDText text;
    text.setAttributedString(source);
    CDDArchive w(true, kPackageDocument);
    w.SetData(key_TextStorage2, text);
    // The styled text is kept as one block of bytes under its key, not as a nested map.
    EXPECT_EQ(w.value(key_TextStorage2).typeId(), QMetaType::QByteArray);

    const CDDArchive r = throughPropertyList(w);
    CDDText back;
    ASSERT_TRUE(r.GetData(key_TextStorage2, back));
    EXPECT_EQ(back.getString(), text.getString());
    // The comparison is with the stored CDDText and not with source, so anything
    // setAttributedString() adjusts is left out of it.
    EXPECT_EQ(describe(*back.contents()), describe(*text.contents()));
    // Two fields of one kind side by side stay two fields.
    const QTextBlock first = back.contents()->begin();
    int runs = 0;
    for (auto it = first.begin(); !it.atEnd(); ++it)
        ++runs;
    EXPECT_EQ(runs, 2);
}

TEST(CDDTextArchive, EmptyTextKeepsOnlyItsDefaultStyle)
{
    CDDText empty;
    empty.SetFontAttr(lumora::test::fontAttributes(QStringLiteral("Liberation Serif"), 20, true), false);
    ASSERT_TRUE(empty.isEmpty());
    CDDArchive w(true, kPackageDocument);
    w.SetData(key_Label, empty);
    // With no characters there is nothing under the key itself. The style goes under the same key
    // with "::DefValue" added, and that entry alone must be enough for GetData() to succeed below.
    EXPECT_FALSE(w.value(key_Label).isValid());
    EXPECT_TRUE(w.value("Label::DefValue").isValid());

    const CDDArchive r = throughPropertyList(w);
    CDDText back;
    back.setString(QStringLiteral(""));
    ASSERT_TRUE(r.GetData(key_Label, back));
    EXPECT_TRUE(back.isEmpty());
    bool mixed = false;
    const QFont font = back.GetFont(&mixed);
    EXPECT_EQ(font.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(font.pointSizeF(), 20);
    EXPECT_TRUE(font.bold());
}

TEST(CDDTextArchive, OlderTextStorageAnswersForAnAbsentKeyAndDamageIsRefused)
{
    CDDText original;
    original.setString(QStringLiteral("from an older writer"));
    CDDArchive w(true, kPackageDocument);
    // Written under key_TextStorage but read below under key_TextStorage2, which is absent here,
    // so the older entry has to answer.
    w.SetData(key_TextStorage, original);
    const CDDArchive r = throughPropertyList(w);

    CDDText back;
    ASSERT_TRUE(r.GetData(key_TextStorage2, back));
    EXPECT_EQ(back.getString(), QStringLiteral("from an older writer"));
    CDDText label;
    label.setString(QStringLiteral("kept"));
    // An absent key with no older entry to answer for it reports failure. The last check in this
    // test shows that neither this call nor the damaged one touched the label.
    EXPECT_FALSE(r.GetData(key_Label, label));

    CDDArchive damaged(false, kPackageDocument);
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end: 4 letters, 4 bytes and the 7 letters of "garbage" make 15. The last escape stops before
    // the g, which is not a hexadecimal digit.
    damaged.Attach({{QString::fromLatin1(key_Label), QByteArray("LTXS\x00\x00\x00\x01garbage", 15)}});
    EXPECT_FALSE(damaged.GetData(key_Label, label));
    EXPECT_EQ(label.getString(), QStringLiteral("kept"));
}
