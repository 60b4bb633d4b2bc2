#pragma once

#include <QString>

#include <cstdint>

// Texts and kinds of the LightScribe host library's LSError codes.
namespace LightScribe {

constexpr int kCancelled = 537;
constexpr int kNoDisc = 4114;

// The message shown for `code`, localized ("An unknown error occurred." for a code without one).
QString getMessage(int code);
// Codes of a disc the user can change (turn over, insert, replace) before trying again.
bool isMediaError(int code);
// Codes that ask for an update of the LightScribe software.
bool isUpdateCode(int code);

} // namespace LightScribe

// Time left of a LightScribe label from its progress and the library's estimate. Times are
// seconds since the epoch in 64 bits.
class ProgressCalculator
{
public:
    int64_t current = 0;
    int64_t total = 0;
    int64_t estimate = 0; // the library's duration of the label, 0 for none
    int64_t startTime = 0;

    // Seconds remaining at `now`; -1 when nothing can be said (no progress and no estimate).
    int64_t getTimeRemaining(int64_t now) const;
    // "Less than 1 minute remaining" or "9 minutes remaining"; empty when nothing can be said.
    QString getFuzzyEstimate(int64_t now) const;
};

// Time left of a Labelflash label: an expected duration counted down at half the elapsed time;
// the text is given only when the whole minutes shown drop.
class LFProgressCalculator
{
public:
    int64_t current = 0;
    int64_t total = 0;
    int64_t estimate = 0;
    int64_t startTime = 0;
    double expectedDuration = 0; // seconds
    int lastMinutes = 100;

    double getTimeRemaining(int64_t now) const;
    // A text when the minutes shown drop, or in the last minute; else empty (the status stays).
    QString getFuzzyEstimate(int64_t now);
};
