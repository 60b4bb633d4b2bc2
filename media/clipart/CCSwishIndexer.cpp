#include "media/clipart/CCSwishIndexer.h"

#include "foundation/FTUtilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QVariantMap>

#include <algorithm>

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

QVariantMap recordOfDocPath(const QString &docPath)
{
    const QStringList fields = docPath.split(QLatin1Char(','));
    const QString name = QFileInfo(fields.first()).fileName();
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

} // namespace

CCSwishIndexer::CCSwishIndexer() = default;

CCSwishIndexer::~CCSwishIndexer()
{
    if (m_helper && m_helper->state() != QProcess::NotRunning) {
        m_helper->closeWriteChannel();
        if (!m_helper->waitForFinished(1000)) {
            m_helper->kill();
            m_helper->waitForFinished(1000);
        }
    }
}

QString CCSwishIndexer::helperPath()
{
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
    return {};
}

std::unique_ptr<CCSwishIndexer> CCSwishIndexer::open(const QString &indexPath, QString *error)
{
    const QString quoted = QLatin1Char('"') + indexPath + QLatin1Char('"');
    const auto refuse = [&](const QString &reason) -> std::unique_ptr<CCSwishIndexer> {
        if (!reason.isEmpty())
            qCWarning(lcClipArtCategories).noquote() << reason;
        qCWarning(lcClipArtCategories).noquote() << QStringLiteral("Error loading index at '%1'").arg(quoted);
        if (error)
            *error = reason;
        return nullptr;
    };
    if (indexPath.isEmpty() || indexPath.contains(QLatin1Char('"')) || !isAscii(indexPath) ||
        !QFileInfo(indexPath).isFile())
        return refuse(QStringLiteral("the index file is missing"));
    if (const QString damage = checkIndexPair(indexPath); !damage.isEmpty())
        return refuse(damage);

    std::unique_ptr<CCSwishIndexer> indexer(new CCSwishIndexer);
    indexer->m_helper = std::make_unique<QProcess>();
    QProcess *helper = indexer->m_helper.get();
    // The engine's own messages go to the program's standard error.
    helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper->start(helperPath(), {indexPath});
    if (!helper->waitForStarted(kOpenTimeoutMs))
        return refuse(QStringLiteral("the search helper %1 could not be started").arg(helperPath()));
    QByteArray line;
    if (!indexer->readLine(&line, kOpenTimeoutMs))
        return refuse(indexer->m_failure);
    if (!line.startsWith("ready"))
        return refuse(QString::fromLatin1(line.startsWith("error ") ? line.mid(6) : line));
    return indexer;
}

void CCSwishIndexer::fail(const QString &reason) const
{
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
    if (!m_helper || !m_failure.isEmpty() || !isAscii(query))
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
        if (!line.isEmpty())
            records.append(recordOfDocPath(QString::fromUtf8(line)));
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
    if (!sendQuery(query))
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
