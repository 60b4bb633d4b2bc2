#include "text/CCTextRuns_p.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTagAttribute.h"

#include "TextTestSupport.h"

#include <QDataStream>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <QFile>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumora::test;

namespace {
// `back`, read from the coding of `stored`, has its text and every run's range, paragraph style
// and format; a tagged run's tag has the same number (its occurrence is the new text's own).
void expectReadAsStored(const QTextDocument &stored, const QTextDocument &back)
{
    ASSERT_EQ(back.toPlainText(), stored.toPlainText());
    const QList<CCTextRuns::Run> before = CCTextRuns::runs(&stored, false), after = CCTextRuns::runs(&back, false);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].range, before[i].range);
        EXPECT_TRUE(after[i].paragraph.properties() == before[i].paragraph.properties()) << "run " << i;
        QTextCharFormat a = after[i].character, b = before[i].character;
        EXPECT_EQ(CCText::hasTextTag(a), CCText::hasTextTag(b)) << "run " << i;
        EXPECT_EQ(CCText::textTag(a).tag(), CCText::textTag(b).tag()) << "run " << i;
        a.clearProperty(CCTextProperty::TextTag);
        b.clearProperty(CCTextProperty::TextTag);
        EXPECT_TRUE(a.properties() == b.properties()) << "run " << i;
    }
}

// The earlier stored form (version 1) of `doc`: every paragraph's style and mark format and every
// run's format written whole where it is met.
QByteArray earlierForm(const QTextDocument &doc)
{
    QByteArray data("LTXS");
    QDataStream out(&data, QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(1) << doc.defaultFont() << qint32(doc.blockCount());
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat style = b.blockFormat();
        const QList<QTextOption::Tab> tabs = style.tabPositions();
        style.clearProperty(QTextFormat::TabPositions);
        out << style << qint32(tabs.size());
        for (const QTextOption::Tab &t : tabs)
            out << double(t.position) << qint32(t.type) << t.delimiter;
        out << b.charFormat();
        QList<QTextFragment> runs;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs << it.fragment();
        out << qint32(runs.size());
        for (const QTextFragment &f : runs)
            out << f.text() << f.charFormat();
    }
    return data;
}
} // namespace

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
    expectReadAsStored(doc, back);
    // Runs that shared a field still share one; read back, it is a new field of the document.
    const CCTextTagAttribute first = CCText::textTag(CCTextRuns::charFormatAt(&back, 4));
    const CCTextTagAttribute second = CCText::textTag(CCTextRuns::charFormatAt(&back, back.characterCount() - 2));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, titleTag);
    EXPECT_EQ(back.begin().blockFormat().property(CCTextProperty::TextListTab).value<QList<qreal>>(), (QList<qreal>{2, 17}));
}

// A long text repeats a few styles and formats among many: each run and paragraph reads back
// with its own, whether it repeats the one before, one met long before, or differs from another
// only in its last property; cut inside a repeated format, the text is refused.
TEST(TextStorageCoding, RepeatedAndNearlyEqualFormatsReadBackEachAsStored)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    const auto style = [](int i) {
        QTextBlockFormat f;
        f.setAlignment(i % 2 ? Qt::AlignLeft : Qt::AlignRight);
        f.setTabPositions({QTextOption::Tab(10, QTextOption::LeftTab), QTextOption::Tab(20 + i % 23, QTextOption::LeftTab)});
        return f;
    };
    const auto format = [](int i) {
        QTextCharFormat f = fontFormat(QStringLiteral("DejaVu Sans"), 12);
        f.setForeground(QColor::fromHsv((i * 7) % 360, 200, 200)); // 40 colours, met again and again
        return f;
    };
    c.setBlockFormat(style(0));
    for (int i = 0; i < 400; ++i) {
        if (i)
            c.insertBlock(style(i), format(i + 3));
        QTextCharFormat field = format(i % 40);
        CCText::setTextTag(field, CCTextTagAttribute(1 + i % 3));
        c.insertText(QStringLiteral("cell %1").arg(i), field);
        c.insertText(QStringLiteral("\t"), format((i * 13) % 40));
        c.insertText(QStringLiteral("%1").arg(i % 9), format(i % 40 + 1));
    }
    const QByteArray data = CCTextStorageCoding::encode(doc);
    const QByteArray earlier = earlierForm(doc);
    for (const auto &[form, stored] : {std::pair{"as stored now", data}, std::pair{"in the earlier form", earlier}}) {
        SCOPED_TRACE(form);
        QTextDocument back;
        QString error;
        ASSERT_TRUE(CCTextStorageCoding::decode(stored, &back, &error)) << error.toStdString();
        expectReadAsStored(doc, back);
        for (QTextBlock x = doc.begin(), y = back.begin(); x.isValid() && y.isValid(); x = x.next(), y = y.next())
            EXPECT_TRUE(x.charFormat().properties() == y.charFormat().properties()) << "paragraph mark at " << x.position();

        QTextDocument kept;
        QTextCursor(&kept).insertText(QStringLiteral("keep me"));
        EXPECT_FALSE(CCTextStorageCoding::decode(stored.left(stored.size() - 20), &kept, &error));
        EXPECT_EQ(kept.toPlainText(), QStringLiteral("keep me"));
    }
}

// A list of records, as a drag from the records view makes it: many paragraphs whose runs share
// a few formats (each field's runs one tag) are stored with each format once, in a fraction of
// the earlier form's room, and read back as stored.
TEST(TextStorageCoding, AListOfRecordsStoresEachFormatOnce)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    const QTextCharFormat plain = fontFormat(QStringLiteral("DejaVu Sans"), 12);
    std::vector<QTextCharFormat> fields;
    for (int tag : {1, 2, 6}) {
        QTextCharFormat f = plain;
        CCText::setTextTag(f, CCTextTagAttribute(tag));
        fields.push_back(f);
    }
    for (int i = 0; i < 2000; ++i) {
        if (i)
            c.insertBlock(QTextBlockFormat(), plain);
        c.insertText(QString::number(i + 1), fields[0]);
        c.insertText(QStringLiteral("\t"), plain);
        c.insertText(QStringLiteral("Song %1").arg(i), fields[1]);
        c.insertText(QStringLiteral("\t"), plain);
        c.insertText(QStringLiteral("3:%1").arg(i % 60, 2, 10, QLatin1Char('0')), fields[2]);
    }
    const QByteArray data = CCTextStorageCoding::encode(doc);
    EXPECT_LT(data.size() * 4, earlierForm(doc).size());
    EXPECT_LT(data.size(), 2000 * 5 * 20); // text and a format's number per run, about
    QTextDocument back;
    QString error;
    ASSERT_TRUE(CCTextStorageCoding::decode(data, &back, &error)) << error.toStdString();
    expectReadAsStored(doc, back);
    // The runs of one field share one tag in the text read.
    const CCTextTagAttribute first = CCText::textTag(back.firstBlock().begin().fragment().charFormat());
    const CCTextTagAttribute last = CCText::textTag(back.lastBlock().begin().fragment().charFormat());
    EXPECT_EQ(first.tag(), 1);
    EXPECT_EQ(first, last);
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

namespace {

// A text holding every kind of value a stored text carries: fonts with family lists, brushes of
// every gradient kind, a dashed pen with a gradient, list tab stops, polygons and nested lists.
QTextDocument *richText(QObject *parent)
{
    auto *doc = new QTextDocument(parent);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(11.5);
    doc->setDefaultFont(font);
    QTextCursor cursor(doc);
    QLinearGradient linear(0, 0, 10, 10);
    linear.setColorAt(0, Qt::red);
    linear.setColorAt(1, Qt::blue);
    QRadialGradient radial(5, 5, 4, 2, 2);
    radial.setColorAt(0.5, Qt::green);
    QConicalGradient conical(1, 2, 30);
    conical.setColorAt(0.2, Qt::yellow);
    QPen pen(QBrush(radial), 2.5);
    pen.setDashPattern({1, 2, 3, 4});
    const QBrush brushes[] = {QBrush(Qt::darkCyan), QBrush(linear), QBrush(radial), QBrush(conical)};
    for (const QBrush &brush : brushes) {
        QTextCharFormat f;
        f.setFont(font);
        f.setForeground(brush);
        f.setTextOutline(pen);
        f.setProperty(QTextFormat::UserProperty + 9, QVariantList{1, QStringLiteral("two"), QVariantList{3.5}});
        f.setProperty(QTextFormat::UserProperty + 10, QPolygonF({QPointF(1, 2), QPointF(3, 4)}));
        QTextBlockFormat b;
        b.setProperty(CCTextProperty::TextListTab, QVariant::fromValue(QList<qreal>{12.0, 24.0}));
        b.setTabPositions({QTextOption::Tab(36, QTextOption::RightTab)});
        cursor.insertBlock(b, f);
        cursor.insertText(QStringLiteral("gradient text"), f);
    }
    return doc;
}

} // namespace

TEST(TextStorageCoding, EveryKindOfValueReadsBackThroughTheCountChecks)
{
    QObject owner;
    const QTextDocument *source = richText(&owner);
    const QByteArray stored = CCTextStorageCoding::encode(*source);
    ASSERT_FALSE(stored.isEmpty());
    QTextDocument read;
    QString error;
    ASSERT_TRUE(CCTextStorageCoding::decode(stored, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.toPlainText(), source->toPlainText());
    EXPECT_EQ(read.defaultFont().families(), source->defaultFont().families());
    for (QTextBlock a = source->begin(), b = read.begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
        EXPECT_EQ(a.charFormat().textOutline(), b.charFormat().textOutline());
        EXPECT_EQ(a.charFormat().foreground(), b.charFormat().foreground());
        EXPECT_EQ(a.blockFormat().tabPositions(), b.blockFormat().tabPositions());
        EXPECT_EQ(a.blockFormat().property(CCTextProperty::TextListTab), b.blockFormat().property(CCTextProperty::TextListTab));
    }
}

namespace {
// The most address space the process ever had, in bytes: reservations count even untouched.
qint64 peakAddressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}
} // namespace

// Every count the stream would reserve room for is checked against the bytes that remain: no
// damaged count anywhere in a stored text makes the reader ask for gigabytes of address space.
TEST(TextStorageCoding, NoDamagedCountReservesMemory)
{
    QObject owner;
    const QByteArray stored = CCTextStorageCoding::encode(*richText(&owner));
    ASSERT_FALSE(stored.isEmpty());
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(out[0]);
        const qint64 before = peakAddressSpace();
        QByteArray report;
        // A default font whose family declares an odd number of bytes: the stream stops reading
        // that string but goes on reading the font's other fields one byte early, and the list
        // of families took its count from the middle of the sizes.
        const QByteArray slipped =
            QByteArray::fromBase64("TFRYUwAAAAEAAAABAAAAAAAAAAAAAAAAAAAAAAAAAQQAAAAAAAAlAAAAAAAeAAAQAAAAAAAAAAAA");
        QTextDocument read;
        if (CCTextStorageCoding::decode(slipped, &read) || peakAddressSpace() - before > (qint64(256) << 20))
            report = "a font whose family has an odd length";
        for (qsizetype at = 4; report.isEmpty() && at + 4 <= stored.size(); ++at) {
            for (const char *count : {"\x0f\xff\xff\xf0", "\x03\xff\xff\xf0"}) {
                QByteArray bad = stored;
                bad.replace(at, 4, QByteArray(count, 4));
                QTextDocument doc;
                CCTextStorageCoding::decode(bad, &doc);
                if (peakAddressSpace() - before > (qint64(256) << 20)) {
                    report = "a damaged count at offset " + QByteArray::number(at);
                    break;
                }
            }
            if (!report.isEmpty())
                break;
        }
        (void)!::write(out[1], report.constData(), size_t(report.size()));
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(report.isEmpty()) << report.constData() << " reserved memory";
}
