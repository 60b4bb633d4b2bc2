#include "media/clipart/CCSwishIndexer.h"

#include "foundation/FTUtilities.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>

#include <swish-e.h>

Q_DECLARE_LOGGING_CATEGORY(lcClipArtCategories)

namespace {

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

} // namespace

CCSwishIndexer::CCSwishIndexer(void *handle)
    : m_handle(handle)
{
}

CCSwishIndexer::~CCSwishIndexer()
{
    if (m_handle)
        SwishClose(static_cast<SW_HANDLE>(m_handle));
}

std::unique_ptr<CCSwishIndexer> CCSwishIndexer::open(const QString &indexPath)
{
    const QString quoted = QLatin1Char('"') + indexPath + QLatin1Char('"');
    if (indexPath.isEmpty() || indexPath.contains(QLatin1Char('"')) || !isAscii(indexPath) ||
        !QFileInfo(indexPath).isFile()) {
        qCWarning(lcClipArtCategories).noquote() << QStringLiteral("Error loading index at '%1'").arg(quoted);
        return nullptr;
    }
    QByteArray name = quoted.toLatin1();
    SW_HANDLE handle = SwishInit(name.data());
    if (!handle || SwishError(handle)) {
        if (handle) {
            qCWarning(lcClipArtCategories).noquote() << QString::fromLatin1(SwishErrorString(handle)) << ':'
                                                    << QString::fromLatin1(SwishLastErrorMsg(handle));
            SwishClose(handle);
        }
        qCWarning(lcClipArtCategories).noquote() << QStringLiteral("Error loading index at '%1'").arg(quoted);
        return nullptr;
    }
    return std::unique_ptr<CCSwishIndexer>(new CCSwishIndexer(handle));
}

QVariantList CCSwishIndexer::queryString(const QString &query, bool *ok) const
{
    if (ok)
        *ok = false;
    if (!m_handle || !isAscii(query))
        return {};
    auto handle = static_cast<SW_HANDLE>(m_handle);
    QByteArray words = query.toLatin1();
    SW_RESULTS results = SwishQuery(handle, words.data());
    if (!results || SwishError(handle)) {
        if (results)
            Free_Results_Object(results);
        return {};
    }
    QVariantList records;
    records.reserve(std::min(SwishHits(results), 1000));
    while (SW_RESULT result = SwishNextResult(results)) {
        char name[] = "swishdocpath";
        const char *docPath = SwishResultPropertyStr(result, name);
        if (docPath && *docPath)
            records.append(recordOfDocPath(QString::fromUtf8(docPath)));
    }
    Free_Results_Object(results);
    if (ok)
        *ok = true;
    return records;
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
    QVariantList exact = queryString(query);
    sortByDescriptor(exact);
    QVariantList widened = queryString(tokenizeQuery(query));
    sortByDescriptor(widened);
    return exact + widened;
}
