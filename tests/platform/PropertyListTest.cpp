#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <QPointF>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QVariantMap everyKind()
{
    QVariantMap inner{{QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two"), 3.25, false}}};
    return QVariantMap{
        {QStringLiteral("string"), QStringLiteral("Grüße \"<&>\"")},
        {QStringLiteral("negative"), qint64(-5)},
        {QStringLiteral("big"), qint64(0x7fffffff12345678LL)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("yes"), true},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff binary", 10)},
        {QStringLiteral("date"), QDateTime(QDate(2026, 12, 12), QTime(18, 30, 5), QTimeZone::utc())},
        {QStringLiteral("empty list"), QVariantList()},
        {QStringLiteral("empty map"), QVariantMap()},
        {QStringLiteral("nested"), inner},
    };
}

// `depth` nested arrays; `beforeList` goes between the XML declaration and the list.
QByteArray deepXml(int depth, const QByteArray &beforeList = QByteArray())
{
    QByteArray xml = "<?xml version=\"1.0\"?>" + beforeList + "<plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

} // namespace

TEST(PropertyList, EveryKindRoundTripsInBothFormats)
{
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        QByteArray bytes;
        QString error;
        ASSERT_TRUE(PropertyList::write(everyKind(), format, &bytes, &error)) << error.toStdString();
        const auto result = PropertyList::read(bytes);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.format, format);
        EXPECT_EQ(result.value, QVariant(everyKind()));
        EXPECT_EQ(result.value.toMap().value(QStringLiteral("negative")).typeId(), QMetaType::LongLong);
    }
}

TEST(PropertyList, DamagedInputIsRefused)
{
    QByteArray good;
    ASSERT_TRUE(PropertyList::write(everyKind(), PropertyList::Format::Xml, &good));
    QByteArray goodBinary;
    ASSERT_TRUE(PropertyList::write(everyKind(), PropertyList::Format::Binary, &goodBinary));
    QByteArray badTrailer = goodBinary;
    badTrailer[badTrailer.size() - 1] = char(0xff); // offset table beyond the data

    // One data object that claims 2^40 bytes.
    QByteArray hugeData = QByteArray("bplist00") + char(0x4F) + char(0x13) + QByteArray::fromHex("0000010000000000");
    QByteArray hugeTrailer(32, '\0');
    hugeTrailer[6] = 1;
    hugeTrailer[7] = 1;
    hugeTrailer[15] = 1;
    hugeTrailer[31] = char(hugeData.size());
    hugeData += char(8);
    hugeData += hugeTrailer;

    // Deep enough that freeing the parsed tree alone exhausts the stack.
    const int deep = 300000;
    const QByteArray hiddenClosers = QByteArray("</array>").repeated(deep + 10);

    const QByteArray cases[] = {
        hugeData,
        QByteArray(),
        good.left(good.size() / 2),                                   // truncated XML
        "<plist><dict><key>a</key><string>x</string><integer>3</integer></dict></plist>",
        "<plist><string>\xff\xfe</string></plist>",                    // not UTF-8
        goodBinary.left(goodBinary.size() - 5),
        badTrailer,
        QByteArray("bplist00") + QByteArray(40, '\0'),
        deepXml(100000),                                               // would exhaust the parser's stack
        // The same with closing tags hidden where the parser steps over them, so a count of
        // the tags alone would let the nesting through.
        deepXml(deep, "<?hide " + hiddenClosers + "?>"),
        deepXml(deep, "<!DOCTYPE plist [ \"" + hiddenClosers + "\" ]>"),
        [&] {
            QByteArray xml = deepXml(deep);
            return xml.replace(xml.indexOf("<array>"), 7, "<array hide=\"" + hiddenClosers + "\">");
        }(),
    };
    for (const QByteArray &input : cases) {
        const auto result = PropertyList::read(input);
        EXPECT_FALSE(result.ok) << input.left(60).toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_FALSE(result.value.isValid());
        EXPECT_FALSE(result.tooLarge) << "damaged, not too large: " << input.left(60).toStdString();
    }
}

// A refusal for size (bytes or values past the limits, in either format) is told apart from
// damage, so that a reader can say which it was.
TEST(PropertyList, RefusalsForSizeAreToldApart)
{
    QVariantList values;
    for (int i = 0; i < 50; ++i)
        values << i;
    QByteArray xml, binary;
    ASSERT_TRUE(PropertyList::write(values, PropertyList::Format::Xml, &xml));
    ASSERT_TRUE(PropertyList::write(values, PropertyList::Format::Binary, &binary));
    PropertyList::Limits fewBytes;
    fewBytes.maxInputBytes = xml.size() - 1;
    PropertyList::Limits fewValues;
    fewValues.maxNodes = 20;
    const struct
    {
        const char *name;
        QByteArray input;
        PropertyList::Limits limits;
    } cases[] = {{"XML, bytes", xml, fewBytes}, {"XML, values", xml, fewValues}, {"binary, values", binary, fewValues}};
    for (const auto &c : cases) {
        const auto result = PropertyList::read(c.input, c.limits);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.tooLarge) << c.name;
        EXPECT_TRUE(PropertyList::read(c.input).ok) << c.name;
    }
}

TEST(PropertyList, NestingLimitHoldsForBothFormats)
{
    PropertyList::Limits limits;
    limits.maxDepth = 20;
    EXPECT_TRUE(PropertyList::read(deepXml(20), limits).ok);
    EXPECT_FALSE(PropertyList::read(deepXml(22), limits).ok);

    QVariant deep = QVariantList();
    for (int i = 0; i < 30; ++i)
        deep = QVariantList{deep};
    QByteArray binary;
    ASSERT_TRUE(PropertyList::write(deep, PropertyList::Format::Binary, &binary));
    EXPECT_FALSE(PropertyList::read(binary, limits).ok);
    EXPECT_TRUE(PropertyList::read(binary).ok);
    EXPECT_FALSE(PropertyList::write(deep, PropertyList::Format::Xml, &binary, nullptr, limits));
}

TEST(PropertyList, SharedObjectsCannotExpandBeyondTheNodeLimit)
{
    // A binary list whose arrays refer many times to one object grows when expanded: eight
    // levels of ten references each are 10^8 values built from a file of a few hundred bytes.
    QByteArray body = "bplist00";
    QList<quint64> offsets;
    offsets << quint64(body.size());
    body += char(0x08); // object 0: false
    for (int level = 1; level <= 8; ++level) {
        offsets << quint64(body.size());
        body += char(0xA0 | 10);
        for (int i = 0; i < 10; ++i)
            body += char(level - 1);
    }
    const quint64 tableOffset = quint64(body.size());
    for (quint64 off : offsets)
        body += char(off);
    QByteArray trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = char(offsets.size());
    trailer[23] = char(offsets.size() - 1);
    trailer[31] = char(tableOffset);
    body += trailer;

    const auto result = PropertyList::read(body);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("too large")));

    PropertyList::Limits generous;
    generous.maxNodes = qint64(200) * 1000 * 1000;
    body[body.size() - 32 + 23] = char(3); // top object: three levels, 1,111 values
    EXPECT_TRUE(PropertyList::read(body, generous).ok);
}

TEST(PropertyList, SharedObjectsCannotNestBeyondTheDepthLimit)
{
    // Chains of 250 arrays, each chain ending in the previous one; the top array lists every
    // chain's head, first to last. Walking the top, each chain is entered only once and its
    // own path stays under the limit, yet the last head lies 30,000 levels deep. Taken in, the
    // parser would expand close to two million values before anything could refuse them.
    const int chainLength = 250, chains = 120;
    auto bigEndian = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    QList<QByteArray> objects{QByteArray(1, char(0x09))}; // object 0: true
    QByteArray top = QByteArray("\xAF\x12", 2) + bigEndian(quint32(chains));
    for (int c = 0; c < chains; ++c) {
        for (int i = 0; i < chainLength; ++i)
            objects << QByteArray(1, char(0xA1)) + bigEndian(quint32(objects.size() - 1));
        top += bigEndian(quint32(objects.size() - 1));
    }
    objects << top;
    QByteArray body = "bplist00";
    QByteArray table;
    for (const QByteArray &object : objects) {
        table += bigEndian(quint32(body.size()));
        body += object;
    }
    QByteArray trailer(32, '\0');
    trailer[6] = 4;
    trailer[7] = 4;
    qToBigEndian(quint64(objects.size()), trailer.data() + 8);
    qToBigEndian(quint64(objects.size() - 1), trailer.data() + 16);
    qToBigEndian(quint64(body.size()), trailer.data() + 24);
    body += table + trailer;

    const auto result = PropertyList::read(body);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("nested too deeply"))) << result.error.toStdString();
}

TEST(PropertyList, WriterRefusesWhatAListCannotHold)
{
    QByteArray out;
    QString error;
    const QVariant refused[] = {
        QVariant::fromValue(QPointF(1, 2)),
        QVariant(qQNaN()),
        QVariant(QString::fromUtf8("a\0b", 3)),
        QVariant(QDateTime(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc())),
        QVariant(std::numeric_limits<quint64>::max()),
        QVariant(),
    };
    for (const QVariant &v : refused) {
        error.clear();
        EXPECT_FALSE(PropertyList::write(QVariantMap{{QStringLiteral("k"), v}}, PropertyList::Format::Xml, &out, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, WriteFileReplacesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.thread"));
    ASSERT_TRUE(PropertyList::writeFile(everyKind(), PropertyList::Format::Xml, path));
    const QVariant unwritable = QVariantMap{{QStringLiteral("k"), QVariant::fromValue(QPointF())}};
    EXPECT_FALSE(PropertyList::writeFile(unwritable, PropertyList::Format::Xml, path));
    const auto again = PropertyList::readFile(path);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.value, QVariant(everyKind()));
}

// Arrays read from the binary form come back whole and in order, a long one included (the
// archive fuzz seed of 200,000 references to one integer).
TEST(PropertyList, LongBinaryArraysReadWholeAndInOrder)
{
    QVariantList items;
    for (int i = 0; i < 5000; ++i)
        items << (i % 3 == 0 ? QVariant(qint64(i)) : i % 3 == 1 ? QVariant(QString::number(i)) : QVariant(QVariantList{qint64(i)}));
    const QVariantMap root{{QStringLiteral("items"), items}};
    QByteArray bytes;
    ASSERT_TRUE(PropertyList::write(root, PropertyList::Format::Binary, &bytes));
    const auto result = PropertyList::read(bytes);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.value, QVariant(root));

    QFile seed(QStringLiteral(LUMORA_SOURCE_DIR "/tests/fuzz/corpus/archive/array-200000-items.bin"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const auto big = PropertyList::read(seed.readAll());
    ASSERT_TRUE(big.ok) << big.error.toStdString();
    EXPECT_EQ(big.format, PropertyList::Format::Binary);
    const QVariantList list = big.value.toList();
    ASSERT_EQ(list.size(), 200000);
    EXPECT_TRUE(std::all_of(list.cbegin(), list.cend(), [](const QVariant &v) { return v == QVariant(qint64(7)); }));

    // A damaged item inside a long array still fails the whole read with its own message.
    seed.seek(0);
    QByteArray damaged = seed.readAll();
    damaged[8] = char(0x5f); // the shared item becomes a string with a count that runs off
    EXPECT_FALSE(PropertyList::read(damaged).ok);
}
