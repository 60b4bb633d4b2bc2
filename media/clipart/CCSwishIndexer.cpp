#include "media/clipart/CCSwishIndexer.h"

#include "foundation/FTUtilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcClipArtCategories)

namespace {

// How long the helper may take to open the index and to answer one query.
constexpr int kOpenTimeoutMs = 10000;
constexpr int kQueryTimeoutMs = 10000;
// A longer reply line is not a hit of a clip-art index.
constexpr qint64 kMaxLineBytes = 64 * 1024;

// Every swish-e index begins with the engine's magic number (eight bytes, big-endian), then an
// eight-byte stamp its property file begins with too.
const char kSwishMagic[8] = {0, 0, 0, 0, 0, char(0xac), 0x26, 0x56};

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128 && c.unicode() != 0; });
}

// The record of a hit; empty for one that names no picture.
QVariantMap recordOfDocPath(const QString &docPath)
{
    const QStringList fields = docPath.split(QLatin1Char(','));
    const QString name = QFileInfo(fields.first()).fileName();
    if (name.isEmpty() || name == QLatin1String("(null)") || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return {{QStringLiteral("name"), name}, {QStringLiteral("hint"), fields.size() > 1 ? fields.at(1) : name}};
}

void sortByDescriptor(QVariantList &records)
{
    std::stable_sort(records.begin(), records.end(), [](const QVariant &a, const QVariant &b) {
        return compareFileDescriptors(a.toMap(), b.toMap()) < 0;
    });
}

QByteArray firstBytes(const QString &path, qint64 count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

// The engine reads its index's header without bounds: a length or a count damaged by a byte
// makes it read past its buffers. The header is checked here first, as the engine walks it.
//
// The index holds at kHeaderPointerAt the header's place (eight bytes, big-endian). The header
// is a list of entries, each an id, a length and that many bytes, ended by the id 0; numbers
// are stored seven bits a byte, the first byte the highest, a set top bit for "more follows".
constexpr qint64 kHeaderPointerAt = 2120;
constexpr qint64 kMaxHeaderBytes = 16 * 1024 * 1024;
// Entries holding a NUL-ended text (the formats, the index's name, date, description, pointer
// and maintainer, the lists of word characters and of those ignored first and last...).
constexpr uint32_t kTextEntries[] = {2, 3, 4, 5, 7, 8, 9, 10, 11, 14, 15, 16, 17};
// Entries holding an eight-byte number (counts and totals).
constexpr uint32_t kNumberEntries[] = {12, 13, 19, 20, 22, 24, 32};
// An entry holding a table of numbers: its count, then the numbers.
constexpr uint32_t kNumberTableEntry = 26;
// The meta names: their count, then each one's name (its length, then its bytes) and five
// numbers.
constexpr uint32_t kMetaNamesEntry = 28;
constexpr int kMetaNameNumbers = 5;

class HeaderReader
{
public:
    HeaderReader(const QByteArray &bytes, qsizetype from, qsizetype end) : m_bytes(bytes), m_at(from), m_end(end) {}

    bool number(uint32_t *value)
    {
        uint32_t v = 0;
        for (int i = 0; i < 5 && m_at < m_end; ++i) {
            const auto byte = uchar(m_bytes.at(m_at++));
            v = (v << 7) | (byte & 0x7f);
            if (!(byte & 0x80)) {
                *value = v;
                return true;
            }
        }
        return false;
    }
    bool skip(qint64 count)
    {
        if (count > m_end - m_at)
            return false;
        m_at += qsizetype(count);
        return true;
    }
    qsizetype at() const { return m_at; }

private:
    const QByteArray &m_bytes;
    qsizetype m_at, m_end;
};

bool entryHolds(uint32_t id, const QByteArray &bytes, qsizetype from, qsizetype end)
{
    const auto among = [id](const auto &ids) { return std::find(std::begin(ids), std::end(ids), id) != std::end(ids); };
    if (among(kTextEntries))
        return std::memchr(bytes.constData() + from, 0, size_t(end - from)) != nullptr;
    if (among(kNumberEntries))
        return end - from >= 8;
    HeaderReader entry(bytes, from, end);
    uint32_t count = 0, value = 0;
    if (id == kNumberTableEntry) {
        if (!entry.number(&count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!entry.number(&value))
                return false;
    } else if (id == kMetaNamesEntry) {
        if (!entry.number(&count))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!entry.number(&value) || !entry.skip(value))
                return false;
            for (int n = 0; n < kMetaNameNumbers; ++n)
                if (!entry.number(&value))
                    return false;
        }
    }
    return true;
}

// Empty when the index's header can be handed to the engine; else what is wrong.
QString checkHeader(const QString &indexPath)
{
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kHeaderPointerAt))
        return QStringLiteral("the index file is cut short");
    const QByteArray pointer = file.read(8);
    if (pointer.size() != 8)
        return QStringLiteral("the index file is cut short");
    const quint64 start = qFromBigEndian<quint64>(pointer.constData());
    if (start < quint64(kHeaderPointerAt + 8) || start >= quint64(file.size()))
        return QStringLiteral("the index's header is missing");
    if (!file.seek(qint64(start)))
        return QStringLiteral("the index's header cannot be read");
    const QByteArray header = file.read(kMaxHeaderBytes);
    HeaderReader reader(header, 0, header.size());
    for (;;) {
        uint32_t id = 0, length = 0;
        if (!reader.number(&id))
            return QStringLiteral("the index's header is damaged");
        if (id == 0)
            return {};
        if (!reader.number(&length))
            return QStringLiteral("the index's header is damaged");
        const qsizetype data = reader.at();
        if (!reader.skip(length) || !entryHolds(id, header, data, reader.at()))
            return QStringLiteral("the index's header is damaged");
    }
}

} // namespace

struct CCSwishIndexer::Pending
{
    // The connections with the helper and the limit hang on `hub`.
    QObject hub;
    QTimer limit;
    // Each query sent and not answered, oldest first: its search's number and its pass (0 the
    // exact query, 1 the widened one).
    struct Query
    {
        int search = 0;
        int pass = 0;
    };
    std::deque<Query> unanswered;
    // The answer being read: its "hits <n>" line, its hits, its "end".
    enum class Expect { Count, Hit, End } expect = Expect::Count;
    int hitsLeft = 0;
    QVariantList hits;
    // The search that is answered (the last one asked), and its passes read so far.
    int search = 0;
    int passesLeft = 0;
    QVariantList passes[2];
    QPointer<QObject> context;
    std::function<void(const QVariantList &)> answered;
};

CCSwishIndexer::CCSwishIndexer() = default;

CCSwishIndexer::~CCSwishIndexer()
{
    // A pending search is not answered, and its helper, which may hang, is not waited for.
    const bool searching = isSearching();
    m_pending.reset();
    if ((std::exchange(m_starting, false) || searching) && m_helper) {
        // A helper still starting may be one that hangs: it is not waited for (and its end
        // settles no start).
        m_helper->kill();
        m_helper->waitForFinished(1000);
    } else if (m_helper && m_helper->state() != QProcess::NotRunning) {
        m_helper->closeWriteChannel();
        if (!m_helper->waitForFinished(1000)) {
            m_helper->kill();
            m_helper->waitForFinished(1000);
        }
    }
}

QString CCSwishIndexer::helperPath()
{
    if (const QString chosen = qEnvironmentVariable("LUMORA_SWISH_HELPER"); !chosen.isEmpty())
        return chosen;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/lumora-swish");
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef LUMORA_SWISH_HELPER_BUILT
    return QStringLiteral(LUMORA_SWISH_HELPER_BUILT);
#else
    return beside;
#endif
}

QString CCSwishIndexer::checkIndexPair(const QString &indexPath)
{
    const QFileInfo index(indexPath), properties(indexPath + QStringLiteral(".prop"));
    if (!index.isFile())
        return QStringLiteral("the index file is missing");
    if (!properties.isFile())
        return QStringLiteral("the index's property file is missing");
    const QByteArray head = firstBytes(indexPath, 16);
    if (head.size() < 16 || !head.startsWith(QByteArray(kSwishMagic, 8)))
        return QStringLiteral("the index file is not a keyword index");
    if (firstBytes(properties.filePath(), 8) != head.mid(8, 8))
        return QStringLiteral("the index's property file is empty or belongs to another index");
    return checkHeader(indexPath);
}

std::unique_ptr<CCSwishIndexer> CCSwishIndexer::launch(const QString &indexPath, QString *reason)
{
    if (indexPath.isEmpty() || indexPath.contains(QLatin1Char('"')) || !isAscii(indexPath) ||
        !QFileInfo(indexPath).isFile()) {
        *reason = QStringLiteral("the index file is missing");
        return nullptr;
    }
    if (const QString damage = checkIndexPair(indexPath); !damage.isEmpty()) {
        *reason = damage;
        return nullptr;
    }
    std::unique_ptr<CCSwishIndexer> indexer(new CCSwishIndexer);
    indexer->m_helper = std::make_unique<QProcess>();
    // The engine's own messages go to the program's standard error.
    indexer->m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    indexer->m_helper->start(helperPath(), {indexPath});
    return indexer;
}

void CCSwishIndexer::logRefusal(const QString &indexPath, const QString &reason)
{
    if (!reason.isEmpty())
        qCWarning(lcClipArtCategories).noquote() << reason;
    qCWarning(lcClipArtCategories).noquote()
        << QStringLiteral("Error loading index at '%1'").arg(QLatin1Char('"') + indexPath + QLatin1Char('"'));
}

std::unique_ptr<CCSwishIndexer> CCSwishIndexer::open(const QString &indexPath, QString *error, HelperEnd *helperEnd)
{
    QString reason;
    std::unique_ptr<CCSwishIndexer> indexer = launch(indexPath, &reason);
    const auto refuse = [&](const QString &why) -> std::unique_ptr<CCSwishIndexer> {
        if (indexer && helperEnd) {
            // A helper that said why it cannot open the index is ending: its status is awaited.
            if (indexer->m_helper->state() != QProcess::NotRunning && indexer->m_failure.isEmpty())
                indexer->m_helper->waitForFinished(1000);
            indexer->noteHelperEnd();
            *helperEnd = indexer->m_helperEnd;
        }
        logRefusal(indexPath, why);
        if (error)
            *error = why;
        return nullptr;
    };
    if (!indexer)
        return refuse(reason);
    if (!indexer->m_helper->waitForStarted(kOpenTimeoutMs))
        return refuse(QStringLiteral("the search helper %1 could not be started").arg(helperPath()));
    QByteArray line;
    if (!indexer->readLine(&line, kOpenTimeoutMs))
        return refuse(indexer->m_failure);
    if (!line.startsWith("ready"))
        return refuse(QString::fromLatin1(line.startsWith("error ") ? line.mid(6) : line));
    return indexer;
}

std::unique_ptr<CCSwishIndexer> CCSwishIndexer::start(const QString &indexPath, QObject *context,
                                                      std::function<void()> settled, QString *error)
{
    QString reason;
    std::unique_ptr<CCSwishIndexer> indexer = launch(indexPath, &reason);
    if (!indexer) {
        logRefusal(indexPath, reason);
        if (error)
            *error = reason;
        return nullptr;
    }
    indexer->m_starting = true;
    CCSwishIndexer *self = indexer.get();
    QProcess *helper = self->m_helper.get();
    // Everything that watches the start hangs on `watch`, gone once the start is settled (the
    // queries then read the helper's lines themselves).
    auto *watch = new QObject(helper);
    auto *limit = new QTimer(watch);
    limit->setSingleShot(true);
    const auto settle = [self, watch, indexPath, context, settled](const QString &failure) {
        if (!self->m_starting)
            return;
        self->m_starting = false;
        watch->deleteLater();
        if (!failure.isEmpty()) {
            logRefusal(indexPath, failure);
            self->fail(failure);
        }
        // Told from the event loop: the owner may then delete the indexer, which this call
        // may not.
        QMetaObject::invokeMethod(context, settled, Qt::QueuedConnection);
    };
    const auto readAnswer = [self, helper, settle] {
        if (!self->m_starting)
            return;
        if (!helper->canReadLine()) {
            if (helper->bytesAvailable() > kMaxLineBytes)
                settle(QStringLiteral("the search helper answered a line too long"));
            return;
        }
        QByteArray line = helper->readLine(kMaxLineBytes + 1);
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.startsWith("ready"))
            settle(QString());
        else
            settle(QString::fromLatin1(line.startsWith("error ") ? line.mid(6) : line));
    };
    QObject::connect(helper, &QProcess::readyReadStandardOutput, watch, readAnswer);
    QObject::connect(helper, &QProcess::finished, watch, [readAnswer, settle] {
        // A line it wrote before it ended is read first.
        readAnswer();
        settle(QStringLiteral("the index is damaged (the search ended)"));
    });
    QObject::connect(helper, &QProcess::errorOccurred, watch, [settle](QProcess::ProcessError what) {
        if (what == QProcess::FailedToStart)
            settle(QStringLiteral("the search helper %1 could not be started").arg(helperPath()));
    });
    QObject::connect(limit, &QTimer::timeout, watch, [settle] { settle(QStringLiteral("the index did not answer in time")); });
    limit->start(kQueryTimeoutMs); // the limit of a search
    return indexer;
}

void CCSwishIndexer::noteHelperEnd() const
{
    if (m_helperEnd.ended || !m_helper || m_helper->state() != QProcess::NotRunning)
        return;
    m_helperEnd.ended = true;
    m_helperEnd.bySignal = m_helper->exitStatus() == QProcess::CrashExit;
    m_helperEnd.code = m_helper->exitCode();
}

void CCSwishIndexer::fail(const QString &reason) const
{
    noteHelperEnd();
    if (m_failure.isEmpty())
        m_failure = reason;
    if (m_helper && m_helper->state() != QProcess::NotRunning) {
        m_helper->kill();
        m_helper->waitForFinished(1000);
    }
}

bool CCSwishIndexer::readLine(QByteArray *line, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_helper->canReadLine()) {
        if (m_helper->bytesAvailable() > kMaxLineBytes) {
            fail(QStringLiteral("the search helper answered a line too long"));
            return false;
        }
        if (m_helper->state() == QProcess::NotRunning) {
            fail(QStringLiteral("the index is damaged (the search ended)"));
            return false;
        }
        if (deadline.hasExpired()) {
            fail(QStringLiteral("the index did not answer in time"));
            return false;
        }
        m_helper->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        if (m_helper->state() == QProcess::NotRunning && !m_helper->canReadLine() && !m_helper->bytesAvailable()) {
            fail(QStringLiteral("the index is damaged (the search ended)"));
            return false;
        }
    }
    *line = m_helper->readLine(kMaxLineBytes + 1);
    if (line->endsWith('\n'))
        line->chop(1);
    return true;
}

bool CCSwishIndexer::sendQuery(const QString &query) const
{
    if (!m_helper || m_starting || !m_failure.isEmpty() || !isAscii(query))
        return false;
    // One query is one line to the helper.
    QByteArray words = query.toLatin1();
    words.replace('\n', ' ').replace('\r', ' ');
    if (m_helper->write(words + '\n') < 0) {
        fail(QStringLiteral("the index is damaged (the search ended)"));
        return false;
    }
    return true;
}

QVariantList CCSwishIndexer::readHits(bool *ok) const
{
    if (ok)
        *ok = false;
    QByteArray line;
    if (!readLine(&line, kQueryTimeoutMs))
        return {};
    if (line.startsWith("error"))
        return {};
    bool counted = false;
    const int count = line.startsWith("hits ") ? line.mid(5).toInt(&counted) : 0;
    if (!counted || count < 0) {
        fail(QStringLiteral("the search helper answered something else than hits"));
        return {};
    }
    QVariantList records;
    records.reserve(std::min(count, 1000));
    for (int i = 0; i < count; ++i) {
        if (!readLine(&line, kQueryTimeoutMs))
            return {};
        if (const QVariantMap record = recordOfDocPath(QString::fromUtf8(line)); !record.isEmpty())
            records.append(record);
    }
    if (!readLine(&line, kQueryTimeoutMs))
        return {};
    if (line != "end") {
        fail(QStringLiteral("the search helper answered something else than hits"));
        return {};
    }
    if (ok)
        *ok = true;
    return records;
}

QVariantList CCSwishIndexer::queryString(const QString &query, bool *ok) const
{
    if (ok)
        *ok = false;
    if (isSearching() || !sendQuery(query))
        return {};
    return readHits(ok);
}

QString CCSwishIndexer::tokenizeQuery(const QString &query)
{
    QStringList parts = query.split(QLatin1Char(' '));
    for (QString &part : parts)
        if (part.size() > 2 && !part.endsWith(QLatin1Char('*')))
            part += QLatin1Char('*');
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" not (") + query + QLatin1Char(')');
}

QVariantList CCSwishIndexer::pathsForKeywords(const QString &query) const
{
    if (isSearching())
        return {};
    // One trip to the helper for both: the second query is on its way while the first is
    // answered.
    const bool exactSent = sendQuery(query);
    const bool widenedSent = sendQuery(tokenizeQuery(query));
    QVariantList exact = exactSent ? readHits(nullptr) : QVariantList();
    QVariantList widened = widenedSent ? readHits(nullptr) : QVariantList();
    sortByDescriptor(exact);
    sortByDescriptor(widened);
    return exact + widened;
}

bool CCSwishIndexer::isSearching() const
{
    return m_pending && !m_pending->unanswered.empty();
}

void CCSwishIndexer::searchKeywords(const QString &query, QObject *context,
                                    std::function<void(const QVariantList &)> answered)
{
    if (!m_pending) {
        m_pending = std::make_unique<Pending>();
        m_pending->limit.setSingleShot(true);
        QObject::connect(&m_pending->limit, &QTimer::timeout, &m_pending->hub,
                         [this] { failPending(QStringLiteral("the index did not answer in time")); });
        if (m_helper) {
            QObject::connect(m_helper.get(), &QProcess::readyReadStandardOutput, &m_pending->hub, [this] { readAnswers(); });
            QObject::connect(m_helper.get(), &QProcess::finished, &m_pending->hub, [this] {
                // The lines it wrote before it ended are read first.
                readAnswers();
                if (isSearching())
                    failPending(QStringLiteral("the index is damaged (the search ended)"));
            });
        }
    }
    Pending &pending = *m_pending;
    // The earlier search, if pending, is replaced: its answers are dropped as they come.
    ++pending.search;
    pending.context = context;
    pending.answered = std::move(answered);
    pending.passesLeft = 0;
    const QString passes[2] = {query, tokenizeQuery(query)};
    for (int pass = 0; pass < 2; ++pass) {
        pending.passes[pass].clear();
        if (sendQuery(passes[pass])) {
            pending.unanswered.push_back({pending.search, pass});
            ++pending.passesLeft;
        }
    }
    if (!m_failure.isEmpty()) {
        failPending(m_failure);
        return;
    }
    if (pending.passesLeft == 0) {
        answerPending({});
        return;
    }
    if (!pending.limit.isActive())
        pending.limit.start(kQueryTimeoutMs); // for the oldest query unanswered
}

void CCSwishIndexer::readAnswers()
{
    if (!isSearching() || !m_helper)
        return;
    Pending &pending = *m_pending;
    while (!pending.unanswered.empty() && m_helper->canReadLine()) {
        QByteArray line = m_helper->readLine(kMaxLineBytes + 1);
        if (line.endsWith('\n'))
            line.chop(1);
        bool answerDone = false;
        switch (pending.expect) {
        case Pending::Expect::Count: {
            if (line.startsWith("error")) {
                // The engine refused the query: that pass finds nothing.
                answerDone = true;
                break;
            }
            bool counted = false;
            const int count = line.startsWith("hits ") ? line.mid(5).toInt(&counted) : 0;
            if (!counted || count < 0) {
                failPending(QStringLiteral("the search helper answered something else than hits"));
                return;
            }
            pending.hitsLeft = count;
            pending.expect = count > 0 ? Pending::Expect::Hit : Pending::Expect::End;
            break;
        }
        case Pending::Expect::Hit:
            if (const QVariantMap record = recordOfDocPath(QString::fromUtf8(line)); !record.isEmpty())
                pending.hits.append(record);
            if (--pending.hitsLeft == 0)
                pending.expect = Pending::Expect::End;
            break;
        case Pending::Expect::End:
            if (line != "end") {
                failPending(QStringLiteral("the search helper answered something else than hits"));
                return;
            }
            answerDone = true;
            break;
        }
        if (!answerDone)
            continue;
        const Pending::Query query = pending.unanswered.front();
        pending.unanswered.pop_front();
        QVariantList hits = std::exchange(pending.hits, {});
        pending.expect = Pending::Expect::Count;
        if (pending.unanswered.empty())
            pending.limit.stop();
        else
            pending.limit.start(kQueryTimeoutMs); // now for the next one
        if (query.search != pending.search)
            continue;
        sortByDescriptor(hits);
        pending.passes[query.pass] = hits;
        if (--pending.passesLeft == 0)
            answerPending(pending.passes[0] + pending.passes[1]);
    }
    if (isSearching() && !m_helper->canReadLine() && m_helper->bytesAvailable() > kMaxLineBytes)
        failPending(QStringLiteral("the search helper answered a line too long"));
}

void CCSwishIndexer::failPending(const QString &reason)
{
    Pending &pending = *m_pending;
    pending.unanswered.clear();
    pending.hits.clear();
    pending.expect = Pending::Expect::Count;
    pending.limit.stop();
    fail(reason);
    if (pending.answered)
        answerPending({});
}

void CCSwishIndexer::answerPending(const QVariantList &records)
{
    Pending &pending = *m_pending;
    pending.passesLeft = 0;
    // Told from the event loop: the owner may then delete the indexer, which this call may not.
    if (pending.answered && pending.context)
        QMetaObject::invokeMethod(
            pending.context, [answered = std::move(pending.answered), records] { answered(records); }, Qt::QueuedConnection);
    pending.answered = nullptr;
}
