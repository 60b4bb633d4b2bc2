/*
 * Finds where a word may be hyphenated by running libhyphen's patterns over it. The library is
 * opened at run time, once, when the first CCHyphenator with an existing pattern file is made, and
 * later instances share its functions. If the file, the library or the dictionary cannot be had,
 * mDict stays null and hyphenationPoints answers an empty list.
 */
#include "text/CCHyphenator.h"

#include "platform/RuntimeLibrary.h"

#include <QFile>
#include <QLoggingCategory>

#include <hyphen.h>

#include <cstring>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcHyphenation, "lumora.text.hyphenation")
} // namespace

// libhyphen, opened when the first hyphenator is made.
struct CCHyphenatorApi
{
    decltype(&hnj_hyphen_load) load = nullptr;
    decltype(&hnj_hyphen_free) free = nullptr;
    decltype(&hnj_hyphen_hyphenate2) hyphenate2 = nullptr;

    static const CCHyphenatorApi *get(QString *error)
    {
        static CCHyphenatorApi api;
        // `api` has to be declared before the library, which writes the symbols into it.
        static const RuntimeLibrary library("libhyphen.so.0", {RuntimeLibrary::symbol("hnj_hyphen_load", api.load),
                                                               RuntimeLibrary::symbol("hnj_hyphen_free", api.free),
                                                               RuntimeLibrary::symbol("hnj_hyphen_hyphenate2", api.hyphenate2)});
        if (library.isAvailable())
            return &api;
        *error = library.error();
        return nullptr;
    }
};

CCHyphenator::CCHyphenator(const QString &path)
{
    if (!QFile::exists(path))
        return;
    QString why;
    mApi = CCHyphenatorApi::get(&why);
    if (!mApi) {
        // No hyphenation: words break only where they may anyway.
        qCWarning(lcHyphenation).noquote() << "Words are not hyphenated:" << why;
        return;
    }
    mDict = mApi->load(QFile::encodeName(path).constData());
}

CCHyphenator::~CCHyphenator()
{
    if (mDict)
        mApi->free(static_cast<HyphenDict *>(mDict));
}

CCHyphenator *CCHyphenator::shared()
{
    // Made on first use and kept, so a failed load is not tried again while the program runs.
    static CCHyphenator h(QStringLiteral("/usr/share/hyphen/hyph_en_US.dic"));
    return h.isValid() ? &h : nullptr;
}

QList<int> CCHyphenator::hyphenationPoints(const QString &word) const
{
    QList<int> out;
    if (!mDict || word.size() < 4 || word.size() > 100)
        return out;
    for (QChar c : word) {
        if (!c.isLetter())
            return out; // only plain words
    }
    // The patterns are lower-case UTF-8; the points are per byte, mapped back to characters.
    const QString lower = word.toLower();
    const QByteArray utf8 = lower.toUtf8();
    // libhyphen wants room for five bytes more than the word.
    std::vector<char> hyphens(size_t(utf8.size()) + 5, 0);
    char **rep = nullptr;
    int *pos = nullptr, *cut = nullptr;
    if (mApi->hyphenate2(static_cast<HyphenDict *>(mDict), utf8.constData(), int(utf8.size()), hyphens.data(), nullptr,
                              &rep, &pos, &cut)
        != 0)
        return out;
    // Set only when a break would change the spelling; the arrays then belong to the caller.
    if (rep) {
        for (int i = 0; i < utf8.size(); ++i)
            free(rep[i]);
        free(rep);
        free(pos);
        free(cut);
    }
    int chars = 0;
    for (int i = 0; i < utf8.size(); ++i) {
        // UTF-8 continuation bytes do not count: an accented e is two bytes but one character. Two
        // characters must stay on either side, so a word of four letters can break only in the
        // middle.
        if ((uchar(utf8[i]) & 0xC0) != 0x80)
            ++chars;
        // An odd value after byte i allows a break after it.
        if ((hyphens[size_t(i)] & 1) && chars >= 2 && chars <= lower.size() - 2)
            out.append(chars);
    }
    return out;
}
