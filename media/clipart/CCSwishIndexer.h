#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QObject;
class QProcess;

// One opened swish-e keyword index of a clip-art library. The index is opened and searched by
// the helper program "lumora-swish" (swish-e's C library, which ends the process it runs in on
// some damaged indexes): a damaged index ends the helper, never the program. Each hit's
// "swishdocpath" holds "picture path,caption"; it becomes the item record {"name": last path
// component of the first field, "hint": the second field, or the name}; a hit naming no picture
// (no path, or the engine's "(null)" for one a damaged index lost) is left out.
// Not thread-safe: one indexer is used by one thread (the browser's, the main thread), which
// searchKeywords never holds up.
class CCSwishIndexer
{
public:
    // Opens the index; null (and logged: the engine's error, then "Error loading index at
    // '<path>'") when it cannot be opened. A path holding a double quote is refused; the index
    // and its property file ("<index>.prop") are checked first (checkIndexPair). `error`, when
    // given, receives the reason; `helperEnd`, when given, how the helper ended when it ended
    // by itself while opening.
    struct HelperEnd;
    static std::unique_ptr<CCSwishIndexer> open(const QString &indexPath, QString *error = nullptr,
                                                HelperEnd *helperEnd = nullptr);
    // Starts the helper on the index without waiting for it, for a caller that must not block
    // (the window's thread): null (logged, `error` set) when the index pair is refused at once
    // (as open() refuses it); else an indexer that isStarting() until the helper said it is
    // ready, refused the index, ended, or did not answer within the limit of a search (10 s).
    // `settled` is then called from the event loop, unless `context` is gone; failure() says
    // why the start failed (empty when the index answers).
    static std::unique_ptr<CCSwishIndexer> start(const QString &indexPath, QObject *context,
                                                 std::function<void()> settled, QString *error = nullptr);
    ~CCSwishIndexer();

    // True while a helper begun by start() has not said it is ready; queries answer nothing
    // meanwhile.
    bool isStarting() const { return m_starting; }

    // Why the index pair cannot be used (empty when it may be): the index and "<index>.prop"
    // must be non-empty regular files, the index must begin as swish-e's indexes begin, and its
    // header must hold together (every entry, text, number table and meta name within its
    // bounds: the engine reads them without looking).
    static QString checkIndexPair(const QString &indexPath);

    // The helper program: the one LUMORA_SWISH_HELPER names when set, else "lumora-swish"
    // beside the running program, else the one in the build tree.
    static QString helperPath();

    // The hits of a query in the engine's order. Empty (ok false) for a query outside ASCII or
    // one the engine refuses; ok true with no records when nothing matched. When the helper
    // ended or stopped answering (a damaged index), the indexer is broken: this and every later
    // query answer nothing and failure() says why. Nothing while a search of searchKeywords is
    // pending.
    QVariantList queryString(const QString &query, bool *ok = nullptr) const;

    // Empty while the index answers; the reason once the helper ended or stopped answering.
    QString failure() const { return m_failure; }

    // How the helper ended by itself (not stopped by the indexer): through a signal (a crash,
    // or past its CPU time) or with an exit status (the engine's exit on a damaged index, a
    // sanitizer's report). `ended` false while it runs or when the indexer stopped it.
    struct HelperEnd
    {
        bool ended = false;
        bool bySignal = false;
        int code = 0; // the exit status, or the signal
    };
    HelperEnd helperEnd() const { return m_helperEnd; }

    // The widened query: each blank-separated part longer than 2 characters gets a trailing
    // "*" (unless it has one), then " not (<query>)". "red car" -> "red* car* not (red car)".
    static QString tokenizeQuery(const QString &query);

    // The two-pass search of the browser: the exact hits of the query, then the hits of the
    // widened query, each sorted by compareFileDescriptors (hpi < jpg < pdf < others, then
    // caption). The query is searched as given (the browser lower-cases the field's text).
    // Both queries go to the helper at once, then both answers are read.
    // Nothing while a search of searchKeywords is pending.
    QVariantList pathsForKeywords(const QString &query) const;

    // The two-pass search of pathsForKeywords without waiting (for the window's thread): both
    // queries go to the helper, and `answered` is called from the event loop, unless `context`
    // is gone, with the records once both are answered; with none once the helper ended,
    // answered something else or did not answer within the limit of a search (failure() then
    // says why), or when nothing could be asked (a query outside ASCII, a broken or starting
    // indexer). A search asked while another is pending replaces it: the earlier one is never
    // answered (its answers are read and dropped).
    void searchKeywords(const QString &query, QObject *context, std::function<void(const QVariantList &)> answered);
    // True while a search of searchKeywords waits for its answers.
    bool isSearching() const;

private:
    CCSwishIndexer();
    // The index pair checked, then the helper started on it; null (`reason` set) when refused.
    static std::unique_ptr<CCSwishIndexer> launch(const QString &indexPath, QString *reason);
    // The log of an index that cannot be opened: the reason, then "Error loading index at".
    static void logRefusal(const QString &indexPath, const QString &reason);
    bool readLine(QByteArray *line, int timeoutMs) const;
    // The queries of searchKeywords sent and not yet answered, and the answer being read.
    struct Pending;
    // Reads the lines the helper has written for the pending queries (never waits).
    void readAnswers();
    // The helper failed while queries were pending: the pending search is answered with none.
    void failPending(const QString &reason);
    void answerPending(const QVariantList &records);
    // One query line to the helper; false (nothing sent) for a query outside ASCII or once the
    // indexer is broken.
    bool sendQuery(const QString &query) const;
    // The answer to the oldest query sent and not yet answered.
    QVariantList readHits(bool *ok) const;
    void fail(const QString &reason) const;

    // Notes how the helper ended, once it has.
    void noteHelperEnd() const;

    std::unique_ptr<QProcess> m_helper;
    // Made by the first searchKeywords; gone before the helper (its connections with it).
    std::unique_ptr<Pending> m_pending;
    mutable QString m_failure;
    mutable HelperEnd m_helperEnd;
    bool m_starting = false;
};
