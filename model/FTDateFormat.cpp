// Date patterns through ICU's date formatter.

#include "model/FTDateFormat.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

QString FTFormatDateWithPattern(const QDateTime &date, const QString &pattern)
{
    // ICU calls return at once when the status already holds a failure, so it must start as
    // U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // QString and UnicodeString both hold UTF-16, so the text passes over unconverted, with its
    // length in code units.
    const icu::UnicodeString icuPattern(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    icu::SimpleDateFormat formatter(icuPattern, icu::Locale::getDefault(), status);
    if (U_FAILURE(status))
        return pattern;
    icu::UnicodeString out;
    // UDate counts milliseconds since 1970 in UTC, as Qt does here. The formatter applies the
    // default time zone, so the zone carried by the date has no effect on the output.
    formatter.format(UDate(date.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

namespace {

icu::DateFormat::EStyle icuStyle(FTDateStyle style)
{
    switch (style) {
    case FTDateStyle::Short: return icu::DateFormat::kShort;
    case FTDateStyle::Medium: return icu::DateFormat::kMedium;
    case FTDateStyle::Long: return icu::DateFormat::kLong;
    case FTDateStyle::Full: return icu::DateFormat::kFull;
    case FTDateStyle::None: break;
    }
    return icu::DateFormat::kNone;
}

} // namespace

QString FTDatePatternForStyles(FTDateStyle date, FTDateStyle time)
{
    if (date == FTDateStyle::None && time == FTDateStyle::None)
        return QString();
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), icu::Locale::getDefault()));
    // Only SimpleDateFormat has a pattern to give. Casting null gives null, so the one test below
    // also covers a failed creation.
    auto *simple = dynamic_cast<icu::SimpleDateFormat *>(format.get());
    if (!simple)
        return QString();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return QString(reinterpret_cast<const QChar *>(pattern.getBuffer()), pattern.length());
}
