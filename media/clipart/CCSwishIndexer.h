#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

// One opened swish-e keyword index of a clip-art library, searched through swish-e's C library.
// Each hit's "swishdocpath" holds "picture path,caption"; it becomes the item record
// {"name": last path component of the first field, "hint": the second field, or the name}.
// Not thread-safe: one indexer is used by one thread (the browser's, the main thread).
class CCSwishIndexer
{
public:
    // Opens the index; null (and logged: the engine's error, then "Error loading index at
    // '<path>'") when it cannot be opened. A path holding a double quote is refused.
    static std::unique_ptr<CCSwishIndexer> open(const QString &indexPath);
    ~CCSwishIndexer();

    // The hits of a query in the engine's order. Empty (ok false) for a query outside ASCII or
    // one the engine refuses; ok true with no records when nothing matched.
    QVariantList queryString(const QString &query, bool *ok = nullptr) const;

    // The widened query: each blank-separated part longer than 2 characters gets a trailing
    // "*" (unless it has one), then " not (<query>)". "red car" -> "red* car* not (red car)".
    static QString tokenizeQuery(const QString &query);

    // The two-pass search of the browser: the exact hits of the query, then the hits of the
    // widened query, each sorted by compareFileDescriptors (hpi < jpg < pdf < others, then
    // caption). The query is searched as given (the browser lower-cases the field's text).
    QVariantList pathsForKeywords(const QString &query) const;

private:
    explicit CCSwishIndexer(void *handle);
    void *m_handle;
};
