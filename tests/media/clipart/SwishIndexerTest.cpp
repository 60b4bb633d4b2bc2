#include "media/clipart/CCSwishIndexer.h"
#include "media/clipart/HelperScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An index made by the swish-e program from documents given as ("swishdocpath", words).
QString makeIndex(const QTemporaryDir &dir, const QList<QPair<QByteArray, QByteArray>> &docs)
{
    QByteArray stream;
    for (const auto &doc : docs)
        stream += "Path-Name: " + doc.first + "\nContent-Length: " + QByteArray::number(doc.second.size()) +
                  "\nDocument-Type: TXT*\n\n" + doc.second;
    const QString input = dir.filePath(QStringLiteral("input.txt")), conf = dir.filePath(QStringLiteral("swish.conf"));
    const QString index = dir.filePath(QStringLiteral("my index.idx"));
    QFile in(input), c(conf);
    in.open(QIODevice::WriteOnly);
    in.write(stream);
    in.close();
    c.open(QIODevice::WriteOnly);
    c.write("IndexFile \"" + index.toUtf8() + "\"\nDefaultContents TXT*\n");
    c.close();
    QProcess swish;
    swish.setStandardInputFile(input);
    swish.start(QStringLiteral("swish-e"), {QStringLiteral("-c"), conf, QStringLiteral("-S"), QStringLiteral("prog"),
                                            QStringLiteral("-i"), QStringLiteral("stdin"), QStringLiteral("-v"),
                                            QStringLiteral("0")});
    swish.waitForFinished(60000);
    return swish.exitCode() == 0 ? index : QString();
}

QStringList names(const QVariantList &records)
{
    QStringList out;
    for (const QVariant &r : records)
        out << r.toMap().value(QStringLiteral("name")).toString();
    return out;
}

} // namespace

TEST(SwishIndexer, TokenizeQuery)
{
    const struct
    {
        const char *query, *widened;
    } cases[] = {
        {"red car", "red* car* not (red car)"},
        {"a big ox", "a big* ox not (a big ox)"},
        {"ox", "ox not (ox)"},
        {"star*", "star* not (star*)"},
        {"red  car", "red*  car* not (red  car)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CCSwishIndexer::tokenizeQuery(QLatin1String(c.query)), QLatin1String(c.widened)) << c.query;
}

class SwishIndexerSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("swish-e")).isEmpty());
        index =
            makeIndex(dir, {
                               {"Cars/red_car.pdf,Red car", "red car vehicle"},
                               {"red_car.jpg,Red car", "red car photo"},
                               {"Badges/red_car.hpi,Red car badge", "red car badge"},
                               {"zebra_red_car.png,Another red car", "red car"},
                               {"a_red_car.hpi,A red car", "red car"},
                               {"redder.jpg,Redder cars", "redder cars"},
                               {"reds.hpi,Reds in carts", "reds carts"},
                               {"nocomma.svg", "red cardinal"},
                               {"ox.svg,Ox", "ox farm"},
                           });
        ASSERT_FALSE(index.isEmpty());
        indexer = CCSwishIndexer::open(index);
        ASSERT_TRUE(indexer);
    }
    QTemporaryDir dir;
    QString index;
    std::unique_ptr<CCSwishIndexer> indexer;
};

using clipart_fixture::writeScript;

// Events handled until `done` or `ms` have passed; done's last answer.
bool processEventsUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A start not waited for: nothing is searched until the helper is ready, which is told from the
// event loop; a helper that hangs is not waited for when its indexer goes.
TEST_F(SwishIndexerSearch, AStartNotWaitedForIsToldFromTheEventLoop)
{
    QObject context;
    int settled = 0;
    auto started = CCSwishIndexer::start(index, &context, [&] { ++settled; });
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->isStarting());
    EXPECT_TRUE(started->pathsForKeywords(QStringLiteral("ox")).isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return settled > 0; }, 15000));
    EXPECT_FALSE(started->isStarting());
    EXPECT_TRUE(started->failure().isEmpty()) << started->failure().toStdString();
    EXPECT_EQ(names(started->pathsForKeywords(QStringLiteral("ox"))), QStringList {QStringLiteral("ox.svg")});

    QTemporaryDir helpers;
    ASSERT_TRUE(helpers.isValid());
    const QString hanging = writeScript(helpers, QStringLiteral("hanging-swish"), "#!/bin/sh\nexec sleep 60\n");
    ASSERT_FALSE(hanging.isEmpty());
    qputenv("LUMORA_SWISH_HELPER", hanging.toLocal8Bit());
    settled = 0;
    auto hangs = CCSwishIndexer::start(index, &context, [&] { ++settled; });
    qunsetenv("LUMORA_SWISH_HELPER");
    ASSERT_TRUE(hangs);
    EXPECT_FALSE(processEventsUntil([&] { return settled > 0; }, 300));
    QElapsedTimer clock;
    clock.start();
    hangs.reset();
    EXPECT_LT(clock.elapsed(), 900);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(settled, 0);
}

TEST_F(SwishIndexerSearch, ExactHitsFirstThenWidenedEachSortedByKindAndCaption)
{
    const QVariantList records = indexer->pathsForKeywords(QStringLiteral("red car"));
    EXPECT_EQ(names(records), (QStringList {
                                  // exact: hpi (captions "A red car" < "Red car badge"), jpg, pdf, other
                                  QStringLiteral("a_red_car.hpi"), QStringLiteral("red_car.hpi"),
                                  QStringLiteral("red_car.jpg"), QStringLiteral("red_car.pdf"),
                                  QStringLiteral("zebra_red_car.png"),
                                  // widened "red* car* not (red car)": never one of the exact hits
                                  QStringLiteral("reds.hpi"), QStringLiteral("redder.jpg"),
                                  QStringLiteral("nocomma.svg"),
                              }));
    // The caption follows the first comma; without one it is the file name.
    EXPECT_EQ(records.at(0).toMap().value(QStringLiteral("hint")).toString(), QStringLiteral("A red car"));
    EXPECT_EQ(records.last().toMap().value(QStringLiteral("hint")).toString(), QStringLiteral("nocomma.svg"));
}

TEST_F(SwishIndexerSearch, ShortWordsAndRefusedQueries)
{
    EXPECT_EQ(names(indexer->pathsForKeywords(QStringLiteral("ox"))), QStringList {QStringLiteral("ox.svg")});
    bool ok = true;
    EXPECT_TRUE(indexer->queryString(QStringLiteral("vélo"), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(indexer->queryString(QString(), &ok).isEmpty());
    EXPECT_FALSE(ok); // the engine reports that no search words were given
    EXPECT_TRUE(indexer->queryString(QStringLiteral("unicorn"), &ok).isEmpty());
    EXPECT_TRUE(indexer->pathsForKeywords(QStringLiteral("((( not")).isEmpty());
}

// A search not waited for: answered from the event loop with what the waited-for search finds
// (a query the engine refuses finds nothing); one asked before the last was answered replaces it;
// one whose receiver is gone is answered to nobody; meanwhile the indexer answers nothing else.
TEST_F(SwishIndexerSearch, ASearchNotWaitedForIsAnsweredFromTheEventLoop)
{
    QObject context;
    QList<QPair<QString, QVariantList>> answers;
    const auto ask = [&](const QString &query, QObject *to) {
        indexer->searchKeywords(query, to, [&answers, query](const QVariantList &hits) { answers.append({query, hits}); });
    };
    ask(QStringLiteral("red car"), &context);
    EXPECT_TRUE(indexer->isSearching());
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(indexer->pathsForKeywords(QStringLiteral("ox")).isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return !answers.isEmpty(); }, 15000));
    EXPECT_FALSE(indexer->isSearching());
    EXPECT_EQ(answers.first().second, indexer->pathsForKeywords(QStringLiteral("red car")));
    EXPECT_EQ(answers.first().second.size(), 8);

    answers.clear();
    ask(QStringLiteral("red car"), &context);
    ask(QStringLiteral("((( not"), &context);
    ask(QStringLiteral("ox"), &context);
    ASSERT_TRUE(processEventsUntil([&] { return !answers.isEmpty(); }, 15000));
    processEventsUntil([] { return false; }, 100);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().first, QStringLiteral("ox"));
    EXPECT_EQ(names(answers.first().second), QStringList {QStringLiteral("ox.svg")});

    answers.clear();
    ask(QStringLiteral("((( not"), &context);
    ASSERT_TRUE(processEventsUntil([&] { return !answers.isEmpty(); }, 15000));
    EXPECT_TRUE(answers.first().second.isEmpty());
    EXPECT_TRUE(indexer->failure().isEmpty()) << indexer->failure().toStdString();

    answers.clear();
    auto *gone = new QObject;
    ask(QStringLiteral("ox"), gone);
    delete gone;
    processEventsUntil([&] { return !indexer->isSearching(); }, 15000);
    processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(names(indexer->pathsForKeywords(QStringLiteral("ox"))), QStringList {QStringLiteral("ox.svg")});
}

// A helper that ends in the middle of a search not waited for: the search is answered with
// nothing at once (not at the limit of a search), and the indexer says why.
TEST_F(SwishIndexerSearch, AHelperThatEndsInTheMiddleOfASearchAnswersItWithNothing)
{
    QTemporaryDir helpers;
    ASSERT_TRUE(helpers.isValid());
    const QString ends = writeScript(helpers, QStringLiteral("swish-that-ends"),
                                     "#!/bin/sh\necho ready\nread query\nprintf 'hits 2\\nox.svg,Ox\\n'\nexit 3\n");
    ASSERT_FALSE(ends.isEmpty());
    qputenv("LUMORA_SWISH_HELPER", ends.toLocal8Bit());
    auto ending = CCSwishIndexer::open(index);
    qunsetenv("LUMORA_SWISH_HELPER");
    ASSERT_TRUE(ending);
    QObject context;
    int answered = 0;
    QVariantList hits {QStringLiteral("not yet")};
    QElapsedTimer clock;
    clock.start();
    ending->searchKeywords(QStringLiteral("ox"), &context, [&](const QVariantList &h) {
        ++answered;
        hits = h;
    });
    ASSERT_TRUE(processEventsUntil([&] { return answered > 0; }, 15000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_EQ(ending->failure(), QStringLiteral("the index is damaged (the search ended)"));
    EXPECT_TRUE(ending->helperEnd().ended);
    EXPECT_EQ(ending->helperEnd().code, 3);
    // Later searches answer nothing, at once.
    ending->searchKeywords(QStringLiteral("ox"), &context, [&](const QVariantList &h) {
        ++answered;
        hits = h;
    });
    EXPECT_TRUE(processEventsUntil([&] { return answered > 1; }, 1000));
    EXPECT_TRUE(hits.isEmpty());
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(answered, 2);
}

TEST(SwishIndexer, MissingOrDamagedIndexIsNotOpened)
{
    QTemporaryDir dir;
    EXPECT_FALSE(CCSwishIndexer::open(dir.filePath(QStringLiteral("none.idx"))));
    EXPECT_FALSE(CCSwishIndexer::open(QStringLiteral("/tmp/with\"quote.idx")));
    QFile bad(dir.filePath(QStringLiteral("bad.idx")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    EXPECT_FALSE(CCSwishIndexer::open(bad.fileName()));
}

// Index pairs the swish-e library ends its process on (the first bytes of an index with an
// empty property file; a whole index with its property file empty, cut, or another index's):
// opening refuses them with a reason, or the search that meets the damage answers nothing, the
// indexer says why, and this process goes on.
TEST(SwishIndexer, DamagedIndexPairsAreRefusedOrFailWithoutEndingTheProgram)
{
    QTemporaryDir dir;
    const QString index = makeIndex(dir, {{"red_car.hpi,Red car", "red car"}, {"ox.svg,Ox", "ox farm"}});
    ASSERT_FALSE(index.isEmpty());
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray whole = read(index), properties = read(index + QStringLiteral(".prop"));
    ASSERT_GT(properties.size(), 16);
    // Another index's property file: its stamp (the time it was made) differs.
    QByteArray otherProperties = properties;
    otherProperties[7] = char(otherProperties.at(7) ^ 0x5a);
    const struct
    {
        const char *what;
        QByteArray index, properties;
        bool opens;
    } cases[] = {
        {"first 8 bytes, empty property file", whole.left(8), QByteArray(), false},
        {"first 8 bytes, whole property file", whole.left(8), properties, false},
        {"whole index, empty property file", whole, QByteArray(), false},
        {"whole index, another index's property file", whole, otherProperties, false},
        {"whole index, property file cut after its stamp", whole, properties.left(12), true},
        {"whole index, property file cut in half", whole, properties.left(properties.size() / 2), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString damaged = dir.filePath(QStringLiteral("damaged.idx"));
        for (const auto &[path, bytes] : {std::pair {damaged, c.index}, std::pair {damaged + QStringLiteral(".prop"), c.properties}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        QString reason;
        auto indexer = CCSwishIndexer::open(damaged, &reason);
        if (!c.opens) {
            EXPECT_FALSE(indexer);
            EXPECT_FALSE(reason.isEmpty());
            continue;
        }
        ASSERT_TRUE(indexer) << reason.toStdString();
        // "ox" is the last document: its properties lie beyond either cut.
        bool ok = true;
        EXPECT_TRUE(indexer->queryString(QStringLiteral("ox"), &ok).isEmpty());
        EXPECT_FALSE(ok);
        EXPECT_FALSE(indexer->failure().isEmpty());
        // Broken for good: later searches answer nothing at once.
        EXPECT_TRUE(indexer->pathsForKeywords(QStringLiteral("red")).isEmpty());
    }
    // The whole pair still searches.
    auto indexer = CCSwishIndexer::open(index);
    ASSERT_TRUE(indexer);
    EXPECT_EQ(names(indexer->pathsForKeywords(QStringLiteral("ox"))), QStringList {QStringLiteral("ox.svg")});
    EXPECT_TRUE(indexer->failure().isEmpty());
}

// The library reads its index's header without bounds: one to three damaged bytes there made it
// read past its buffers and answer hits named "(null)". Such an index is refused at open, with
// the reason, before the library reads it.
TEST(SwishIndexer, IndexesWithADamagedHeaderAreRefused)
{
    QTemporaryDir dir;
    const QString index = makeIndex(dir, {{"red_car.hpi,Red car", "red car"}, {"ox.svg,Ox", "ox farm"}});
    ASSERT_FALSE(index.isEmpty());
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const auto at = [&whole](const QByteArray &text) {
        const qsizetype found = whole.indexOf(text);
        EXPECT_GE(found, 0) << text.constData();
        return found;
    };
    const struct
    {
        const char *what;
        qsizetype offset;
        char value;
    } cases[] = {
        // A meta name's last-but-one number given a "more follows" bit: the names after it are
        // read from the wrong place (the hits came back named "(null)").
        {"a meta name's number", at("swishdbfile") + qsizetype(sizeof "swishdbfile" - 1) + 3, char(0xb6)},
        // The format text without its end: the library's copy runs on past it.
        {"a text's end", at("# SWISH format") + qsizetype(sizeof "# SWISH format: 2.4.7" - 1), 'x'},
        // The table of 256 numbers said to hold 384.
        {"a table's count", at(QByteArray("\x82\x00\x01\x02\x03", 5)), char(0x83)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.offset, 0);
        QByteArray damaged = whole;
        damaged[c.offset] = c.value;
        QFile out(index);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        QString reason;
        EXPECT_FALSE(CCSwishIndexer::open(index, &reason));
        EXPECT_TRUE(reason.contains(QLatin1String("header"))) << reason.toStdString();
    }
    QFile restore(index);
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    restore.write(whole);
    restore.close();
    auto indexer = CCSwishIndexer::open(index);
    ASSERT_TRUE(indexer);
    EXPECT_EQ(names(indexer->pathsForKeywords(QStringLiteral("ox"))), QStringList {QStringLiteral("ox.svg")});
}
