/*
 * Cuts a paragraph into word and non-word pieces and answers word moves and double clicks from
 * them. segments() gathers boundaries from two sources, Qt's finder outside runs of dictionary
 * scripts and ICU's iterator inside them, then sorts them and marks the pieces that hold word
 * content. The three lookups call it afresh each time and keep nothing between calls; only the ICU
 * iterator lasts, one for each thread.
 */
#include "text/CCTextWords.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// Characters whose words ICU's dictionaries find (no spaces between the words).
bool isDictionaryScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        // The long-vowel mark and the iteration marks belong to the kana or ideographs around them.
        return c == 0x30FC || c == 0x3005 || c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE;
    }
}

bool isWordContent(char32_t c)
{
    // Symbols such as "+" pass, as only spaces, punctuation, control and format characters are
    // turned down.
    return !QChar::isSpace(c) && !QChar::isPunct(c) && QChar::category(c) != QChar::Other_Control
           && QChar::category(c) != QChar::Other_Format;
}

// ICU's word iterator, made once per thread (making one loads the rules and dictionaries).
icu::BreakIterator *dictionaryWords()
{
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        // A failed creation is remembered as null for the thread, and segments() then splits no
        // run.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return it.get();
}

// The code point at `i` and its length in UTF-16 units.
char32_t codePointAt(const QString &s, int i, int *units)
{
    const QChar c = s.at(i);
    // An unpaired surrogate comes back as itself with length 1, so the callers' loops still move
    // on.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

} // namespace

namespace CCTextWords {

QList<Segment> segments(const QString &paragraph)
{
    const int n = int(paragraph.size());
    QList<int> bounds;
    if (n == 0)
        return {};
    // Unicode's word boundaries, outside runs of dictionary scripts.
    QList<bool> inRun(n + 1, false); // a place strictly inside a run of a dictionary script
    QList<std::pair<int, int>> runs;
    for (int i = 0; i < n;) {
        int units = 1;
        if (!isDictionaryScript(codePointAt(paragraph, i, &units))) {
            i += units;
            continue;
        }
        const int start = i;
        while (i < n && isDictionaryScript(codePointAt(paragraph, i, &units)))
            i += units;
        runs.append({start, i});
        // Only places strictly inside are closed: in "ab漢字" the run is 2 to 4 and place 3 is
        // closed, so Qt's boundary at 2 still counts.
        for (int k = start + 1; k < i; ++k)
            inRun[k] = true;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, paragraph);
    for (int p = 0; p >= 0 && p <= n; p = finder.toNextBoundary()) {
        if (!inRun[p])
            bounds.append(p);
        if (p == n)
            break;
    }
    // Inside each run: the words ICU's dictionaries find.
    if (icu::BreakIterator *it = runs.isEmpty() ? nullptr : dictionaryWords()) {
        for (const auto &[start, end] : runs) {
            // Points at the paragraph's own characters without a copy; the iterator's places count
            // from the run's start and need `start` added.
            const icu::UnicodeString run(false, reinterpret_cast<const char16_t *>(paragraph.constData()) + start, end - start);
            it->setText(run);
            for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
                if (p > 0 && p < end - start)
                    bounds.append(start + p);
        }
        it->setText(icu::UnicodeString());
    }
    // Both ends go in whatever the finders gave, and dropping duplicates leaves no empty piece, so
    // the pieces cover the paragraph without gaps.
    bounds.append(0);
    bounds.append(n);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    QList<Segment> out;
    out.reserve(bounds.size());
    for (int k = 0; k + 1 < bounds.size(); ++k) {
        Segment s{bounds[k], bounds[k + 1], false};
        for (int i = s.start; i < s.end && !s.word;) {
            int units = 1;
            s.word = isWordContent(codePointAt(paragraph, i, &units));
            i += units;
        }
        out.append(s);
    }
    return out;
}

int nextWordStart(const QString &paragraph, int from)
{
    const int n = int(paragraph.size());
    for (const Segment &s : segments(paragraph))
        if (s.word && s.start > from)
            return s.start;
    return n;
}

int previousWordStart(const QString &paragraph, int from)
{
    const QList<Segment> all = segments(paragraph);
    // Strictly before `from`: standing on a word's first letter goes on to the word before it.
    for (int k = int(all.size()) - 1; k >= 0; --k)
        if (all[k].word && all[k].start < from)
            return all[k].start;
    return 0;
}

CCTextRange wordAt(const QString &paragraph, int at)
{
    const QList<Segment> all = segments(paragraph);
    const Segment *starting = nullptr, *ending = nullptr, *holding = nullptr;
    for (const Segment &s : all) {
        if (s.start == at)
            starting = &s;
        if (s.end == at)
            ending = &s;
        if (s.start <= at && at < s.end)
            holding = &s;
    }
    // For "ab, c", place 2 picks "ab", which ends there, as the comma starting there is no word;
    // place 3 picks the space. At the paragraph's end no piece holds the place, so the one ending
    // there is taken.
    const Segment *pick = starting && starting->word ? starting : ending && ending->word ? ending : holding ? holding : ending;
    if (!pick)
        return {at, 0};
    return {pick->start, pick->end - pick->start};
}

} // namespace CCTextWords
