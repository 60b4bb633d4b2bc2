#include "text/CCSpellChecker.h"

#include <QFile>

#include <hunspell.hxx>

struct CCSpellChecker::Impl
{
    std::unique_ptr<Hunspell> hunspell;
};

CCSpellChecker::CCSpellChecker(const QString &affPath, const QString &dicPath) : d(std::make_unique<Impl>())
{
    if (QFile::exists(affPath) && QFile::exists(dicPath))
        d->hunspell = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData());
}

CCSpellChecker::~CCSpellChecker() = default;

CCSpellChecker *CCSpellChecker::shared()
{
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
    const std::string enc = d->hunspell->get_dict_encoding();
    std::string w;
    if (enc == "UTF-8") {
        w = word.toStdString();
    } else {
        for (QChar c : word) {
            if (c.unicode() > 0xFF && c != QChar(0x2019))
                return true;
        }
        w = QString(word).replace(QChar(0x2019), u'\'').toLatin1().toStdString();
    }
    return d->hunspell->spell(w);
}

QStringList CCSpellChecker::suggestions(const QString &word) const
{
    QStringList out;
    if (!d->hunspell)
        return out;
    const bool utf8 = d->hunspell->get_dict_encoding() == "UTF-8";
    const std::string w = utf8 ? word.toStdString() : word.toLatin1().toStdString();
    for (const std::string &s : d->hunspell->suggest(w))
        out.append(utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.data(), qsizetype(s.size())));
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
        while (j < text.size() && isWordChar(text[j])) {
            digits = digits || text[j].isDigit();
            ++j;
        }
        if (j > to)
            break;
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
