#pragma once

#include "text/CCTextRange.h"

#include <QString>
#include <QStringList>

#include <memory>

// Spelling by Hunspell with the system's dictionaries (Debian's hunspell-en-us by default).
// The in-place editors and the document's spelling pass ask it for the next misspelled word.
class CCSpellChecker
{
public:
    // A checker over `affPath` and `dicPath`; invalid when they cannot be read.
    CCSpellChecker(const QString &affPath, const QString &dicPath);
    ~CCSpellChecker();
    CCSpellChecker(const CCSpellChecker &) = delete;
    CCSpellChecker &operator=(const CCSpellChecker &) = delete;

    // The checker of US English ("/usr/share/hunspell/en_US"); null when the dictionary is not
    // installed.
    static CCSpellChecker *shared();

    bool isValid() const;
    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word) const;
    // The first misspelled word of `text` at or after `from` (and before `to`, -1: the end);
    // an empty range at `to` when there is none. Words are runs of letters and apostrophes;
    // words with digits are passed over.
    CCTextRange checkSpellingOfString(const QString &text, int from, int to = -1) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
