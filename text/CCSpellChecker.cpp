/*
 * Finds misspelled words in a text and offers replacements through Hunspell, whose functions are
 * looked up at run time. One function table serves all checkers, while each checker owns its
 * dictionary handle. Scanning splits the text into words and passes each to the single-word check,
 * which encodes it for the dictionary. Without a library or dictionary there is no handle: every
 * word then counts as correct and suggestions are empty.
 */
#include "text/CCSpellChecker.h"

#include "platform/RuntimeLibrary.h"

#include <QFile>
#include <QLoggingCategory>

#include <hunspell.h>

namespace {
Q_LOGGING_CATEGORY(lcSpelling, "lumora.text.spelling")

// Hunspell's C interface, opened when the first checker is made.
struct HunspellApi
{
    // decltype takes each signature from Hunspell's header without calling the function, so these
    // declarations need no linking to the library.
    decltype(&Hunspell_create) create = nullptr;
    decltype(&Hunspell_destroy) destroy = nullptr;
    decltype(&Hunspell_spell) spell = nullptr;
    decltype(&Hunspell_suggest) suggest = nullptr;
    decltype(&Hunspell_free_list) freeList = nullptr;
    decltype(&Hunspell_get_dic_encoding) dicEncoding = nullptr;
};

const HunspellApi *hunspellApi(QString *error)
{
    static HunspellApi api;
    // Both statics are set up once, on the first call; a failed load is therefore not retried, and
    // later callers get the same error.
    static const RuntimeLibrary library(
        "libhunspell-1.7.so.0",
        {RuntimeLibrary::symbol("Hunspell_create", api.create), RuntimeLibrary::symbol("Hunspell_destroy", api.destroy),
         RuntimeLibrary::symbol("Hunspell_spell", api.spell), RuntimeLibrary::symbol("Hunspell_suggest", api.suggest),
         RuntimeLibrary::symbol("Hunspell_free_list", api.freeList),
         RuntimeLibrary::symbol("Hunspell_get_dic_encoding", api.dicEncoding)});
    if (library.isAvailable())
        return &api;
    *error = library.error();
    return nullptr;
}
} // namespace

struct CCSpellChecker::Impl
{
    const HunspellApi *api = nullptr;
    Hunhandle *hunspell = nullptr;
    bool utf8 = false;

    ~Impl()
    {
        if (hunspell)
            api->destroy(hunspell);
    }
};

CCSpellChecker::CCSpellChecker(const QString &affPath, const QString &dicPath) : d(std::make_unique<Impl>())
{
    // Tested before the library is loaded, so a missing dictionary leaves the checker invalid
    // without a warning.
    if (!QFile::exists(affPath) || !QFile::exists(dicPath))
        return;
    QString why;
    d->api = hunspellApi(&why);
    if (!d->api) {
        // Spelling is off: every word passes.
        qCWarning(lcSpelling).noquote() << "Spelling is not checked:" << why;
        return;
    }
    d->hunspell = d->api->create(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData());
    if (d->hunspell) {
        const char *encoding = d->api->dicEncoding(d->hunspell);
        d->utf8 = encoding && qstrcmp(encoding, "UTF-8") == 0;
    }
}

CCSpellChecker::~CCSpellChecker() = default;

CCSpellChecker *CCSpellChecker::shared()
{
    // Built once: if the dictionary is missing at the first call, this returns null until the
    // program restarts.
    static CCSpellChecker c(QStringLiteral("/usr/share/hunspell/en_US.aff"), QStringLiteral("/usr/share/hunspell/en_US.dic"));
    return c.isValid() ? &c : nullptr;
}

bool CCSpellChecker::isValid() const
{
    return d->hunspell != nullptr;
}

bool CCSpellChecker::isCorrect(const QString &word) const
{
    if (!d->hunspell)
        return true;
    // An English dictionary holds no words of other scripts (ideographs, kana, Hebrew, ...):
    // those are left alone, whatever the dictionary's encoding.
    for (QChar c : word) {
        const QChar::Script script = c.script();
        if (script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited)
            return true;
    }
    // An ISO 8859-1 dictionary: words it cannot encode are left alone.
    QByteArray w;
    if (d->utf8) {
        w = word.toUtf8();
    } else {
        for (QChar c : word) {
            // U+2019 is let through because the next step turns it into a plain apostrophe. A word
            // such as "œuvre" (U+0153) is accepted unchecked.
            if (c.unicode() > 0xFF && c != QChar(0x2019))
                return true;
        }
        w = QString(word).replace(QChar(0x2019), u'\'').toLatin1();
    }
    return d->api->spell(d->hunspell, w.constData()) != 0;
}

QStringList CCSpellChecker::suggestions(const QString &word) const
{
    QStringList out;
    if (!d->hunspell)
        return out;
    const QByteArray w = d->utf8 ? word.toUtf8() : word.toLatin1();
    char **list = nullptr;
    const int n = d->api->suggest(d->hunspell, &list, w.constData());
    for (int i = 0; i < n; ++i)
        out.append(d->utf8 ? QString::fromUtf8(list[i]) : QString::fromLatin1(list[i]));
    // The strings were copied into `out` above, so Hunspell's list can go back to Hunspell, which
    // allocated it.
    if (list)
        d->api->freeList(d->hunspell, &list, n);
    return out;
}

CCTextRange CCSpellChecker::checkSpellingOfString(const QString &text, int from, int to) const
{
    if (to < 0 || to > text.size())
        to = int(text.size());
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'\'' || c == QChar(0x2019); };
    int i = qBound(0, from, to);
    // Start at a word boundary.
    while (i > 0 && i < to && isWordChar(text[i - 1]) && isWordChar(text[i]))
        --i;
    while (i < to) {
        while (i < to && !isWordChar(text[i]))
            ++i;
        int j = i;
        bool digits = false;
        // Reads past `to` so that a word is seen whole; one that crosses the limit is then
        // dropped. In "the wrld" with `to` 6, the second word ends at 8, so the result is {6, 0}.
        while (j < text.size() && isWordChar(text[j])) {
            digits = digits || text[j].isDigit();
            ++j;
        }
        if (j > to)
            break;
        // Strips quotes around the word but keeps inner apostrophes: 'helo' in single quotes at 0
        // gives {1, 4}. A run of quotes alone shrinks to nothing and is skipped.
        int s = i, e = j;
        while (s < e && (text[s] == u'\'' || text[s] == QChar(0x2019)))
            ++s;
        while (e > s && (text[e - 1] == u'\'' || text[e - 1] == QChar(0x2019)))
            --e;
        if (e > s && !digits && !isCorrect(text.mid(s, e - s)))
            return {s, e - s};
        i = j;
    }
    return {to, 0};
}
