// The tolerant property-list reader: what it reads, what it skips (and logs), and its Base64.
#include "media/plist/CCSafePropertyList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Collects the reader's log lines while alive.
class LogCapture
{
public:
    // Empties the shared list first, so a new capture never sees an earlier one's lines. For the
    // same reason only one capture may be alive at a time: a second would wipe the first one's
    // lines and take over its messages.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Puts back the handler that was in force before, so messages after the scope go where they
    // went earlier.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Qt takes a plain function pointer, so the handler is static and can only store into static
    // data. It doesn't pass messages on, so they are not printed during a capture, and it drops
    // their severity.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Wraps the body in the XML header and plist element. The body is inserted as it stands, so two
// elements in it become two top-level values, and unbalanced tags make the whole document
// malformed.
QByteArray plist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
        + body + "\n</plist>\n";
}

TEST(SafePropertyList, ReadsWhatItCanAndSkipsTheRest)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        std::optional<QVariantMap> expected;  // none: no dictionary
        QString logged;                       // a log line holding this, when not empty
    };
    // Unreadable values drop out alone while their neighbours survive: the set inside the array
    // vanishes, leaving two entries. Integers keep their leading digits (12ab gives 12, x gives
    // 0), and twenty nines exceed the 64-bit range and stop at its maximum. All three good dates
    // are the same instant: 12:30 at +02:00 and 11:30 at +0100 are both 10:30 UTC. The data block
    // decodes line by line, TWFu to Man and TWE= to Ma, giving ManMa.
    const QList<Case> cases = {
        {"top-level array", "<array><string>a</string></array>", std::nullopt, "It has 0 top level dictionaries."},
        {"two dictionaries", "<dict/><dict/>", std::nullopt, "It has 2 top level dictionaries."},
        {"key, string, key", "<dict><key>a</key><string>x</string><key>b</key></dict>",
         QVariantMap{{"a", "x"}}, QString()},
        {"unknown element skipped", "<dict><key>s</key><set><string>x</string></set><key>n</key><integer>3</integer></dict>",
         QVariantMap{{"n", qint64(3)}}, "Could not read value of type set for key s"},
        {"key missing", "<dict><string>a</string><string>b</string><key>n</key><true/></dict>",
         QVariantMap{{"n", true}}, "Dictionary key is not found: string"},
        {"comment does not shift pairs",
         "<dict><key>a</key><!-- note --><integer>1</integer><!-- another --><key>b</key><false/></dict>",
         QVariantMap{{"a", qint64(1)}, {"b", false}}, QString()},
        {"later key replaces", "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
         QVariantMap{{"a", qint64(2)}}, QString()},
        {"integers", "<dict><key>a</key><integer>12ab</integer><key>b</key><integer>  -7</integer>"
                     "<key>c</key><integer>x</integer><key>d</key><integer>99999999999999999999</integer></dict>",
         QVariantMap{{"a", qint64(12)}, {"b", qint64(-7)}, {"c", qint64(0)}, {"d", std::numeric_limits<qint64>::max()}},
         QString()},
        {"reals", "<dict><key>a</key><real>1.5e3</real><key>b</key><real>-0.25x</real><key>c</key><real>q</real></dict>",
         QVariantMap{{"a", 1500.0}, {"b", -0.25}, {"c", 0.0}}, QString()},
        {"dates", "<dict><key>iso</key><date>2009-05-12T10:30:00Z</date>"
                  "<key>offset</key><date>2009-05-12T12:30:00+02:00</date>"
                  "<key>older</key><date>2009-05-12 11:30:00 +0100</date>"
                  "<key>bad</key><date>yesterday</date></dict>",
         QVariantMap{{"iso", QDateTime(QDate(2009, 5, 12), QTime(10, 30), QTimeZone::utc())},
                     {"offset", QDateTime(QDate(2009, 5, 12), QTime(10, 30), QTimeZone::utc())},
                     {"older", QDateTime(QDate(2009, 5, 12), QTime(10, 30), QTimeZone::utc())}},
         "Could not read value of type date for key bad"},
        {"nesting and data",
         "<dict><key>list</key><array><integer>1</integer><set/><dict><key>k</key><string> v </string></dict></array>"
         "<key>blob</key><data>\n  TWFu\n  TWE=\n</data></dict>",
         QVariantMap{{"list", QVariantList{qint64(1), QVariantMap{{"k", " v "}}}}, {"blob", QByteArray("ManMa")}},
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a line logged by an earlier case can't satisfy this one.
        LogCapture log;
        const std::optional<QVariantMap> read = CCSafePropertyList::dictionaryWithData(plist(c.body), "test.plist");
        // Must stop the test on a mismatch, since the expected map is dereferenced below whenever
        // a dictionary was read.
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_EQ(*read, *c.expected);
            // QVariant equality converts between number types, so an int 3 would equal a qint64 3.
            // The type ids are therefore compared too, for top-level values only.
            for (auto it = c.expected->cbegin(); it != c.expected->cend(); ++it)
                EXPECT_EQ(read->value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
        }
        // A case without expected text leaves the log unchecked; it doesn't demand silence.
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.lines().join('\n').contains(c.logged)) << log.lines().join('\n').toStdString();
        }
    }
}

TEST(SafePropertyList, FilesThatCannotBeReadGiveNoDictionary)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.xml");
    const QString broken = dir.filePath("broken.xml");
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(plist("<dict><key>Application Version</key><string>9.6</string></dict>"));
    // Closing flushes the buffered text to disk before the reader opens the file by its path.
    g.close();
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The string element is never closed, so this is malformed XML rather than an odd but readable
    // list.
    b.write(plist("<dict><key>a</key><string>x</dict>"));
    b.close();
    LogCapture log;
    ASSERT_TRUE(CCSafePropertyList::initSafeWithContentsOfFile(good).has_value());
    EXPECT_EQ(CCSafePropertyList::initSafeWithContentsOfFile(good)->value("Application Version").toString(), "9.6");
    EXPECT_FALSE(CCSafePropertyList::initSafeWithContentsOfFile(broken).has_value());
    EXPECT_FALSE(CCSafePropertyList::initSafeWithContentsOfFile(dir.filePath("missing.xml")).has_value());
    EXPECT_FALSE(CCSafePropertyList::initSafeWithContentsOfFile(QString()).has_value());
    EXPECT_FALSE(CCSafePropertyList::initSafeWithContentsOfURL(QUrl("http://example.invalid/a.xml")).has_value());
    // A lower bound over all six calls above; it doesn't tie a line to a particular failure.
    EXPECT_GE(log.lines().size(), 3);

    // Nesting beyond the bound gives no dictionary rather than a deep recursion.
    QByteArray deep = "<dict><key>a</key>";
    for (int i = 0; i < CCSafePropertyList::kMaxDepth + 10; ++i)
        deep += "<array>";
    // Closes as many arrays as were opened, so the XML is well formed and the depth alone can
    // cause the refusal.
    for (int i = 0; i < CCSafePropertyList::kMaxDepth + 10; ++i)
        deep += "</array>";
    deep += "</dict>";
    EXPECT_FALSE(CCSafePropertyList::dictionaryWithData(plist(deep), "deep").has_value());
}

TEST(SafePropertyList, Base64)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    // Each character carries six bits. TQ== holds T (19) and Q (16), twelve bits, of which the
    // first eight are 0x4D, M. Had decoding gone on after "=", TWFu=TWFu would give ManMan. A
    // character outside ASCII voids even the valid group before it, unlike the skipped asterisk.
    const QList<Case> cases = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},               // three values and "=": two bytes
        {"TQ==", "M"},                // two values and "=": one byte
        {"TWFuTWF", "Man"},           // three values without "=": dropped
        {" T W\nF u\t", "Man"},       // blanks and line breaks change nothing
        {"TW*Fu", "Man"},             // other characters are skipped
        {"TWFu=TWFu", "Man"},         // "=" ends decoding
        {"", ""},
        {QString::fromUtf8("TWFu\xC3\xA9"), ""},  // outside ASCII: nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCBase64::dataWithBase64EncodedString(c.text), c.bytes) << c.text.toStdString();
    // One, two and three input bytes cover each padding length: two signs, one and none.
    EXPECT_EQ(CCBase64::base64Encoding("M"), "TQ==");
    EXPECT_EQ(CCBase64::base64Encoding("Ma"), "TWE=");
    EXPECT_EQ(CCBase64::base64Encoding("Man"), "TWFu");
}

} // namespace
