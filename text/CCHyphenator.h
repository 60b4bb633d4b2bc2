#pragma once

#include <QList>
#include <QString>

#include <memory>

struct CCHyphenatorApi;

// Hyphenation of words by the system's hyphenation patterns (libhyphen; Debian's
// hyphen-en-us patterns by default).
class CCHyphenator
{
public:
    // A hyphenator over the pattern file at `path`; invalid when the file cannot be read or
    // libhyphen is not installed.
    explicit CCHyphenator(const QString &path);
    ~CCHyphenator();
    CCHyphenator(const CCHyphenator &) = delete;
    CCHyphenator &operator=(const CCHyphenator &) = delete;

    // The hyphenator of US English ("/usr/share/hyphen/hyph_en_US.dic"); null when the patterns
    // are not installed.
    static CCHyphenator *shared();

    bool isValid() const { return mDict != nullptr; }
    // Offsets inside `word` before which a hyphen may break it ("hyphenation" -> 2, 6, 7):
    // empty for words that cannot be broken or when no patterns are loaded.
    QList<int> hyphenationPoints(const QString &word) const;

private:
    const CCHyphenatorApi *mApi = nullptr; // libhyphen, opened by the first hyphenator made
    void *mDict = nullptr;
};
