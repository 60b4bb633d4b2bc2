/*
 * Converts lengths between units and reads numbers from stored strings. The conversions take their
 * factors from one table, with unitIndex() turning a unit into a row or column that exists. The
 * two parsers look at no more than the first 255 characters and report no failure: text without a
 * leading number gives 0.
 */
#include "foundation/FTUnits.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <limits>

// Rows and columns follow the numeric values of cardUnits, so the enum and the table must change
// together. 2 inches in centimetres is 2 times row 1, column 4: 5.08.
const double measurementUnitsConversionMatrix[kCardUnitsCount][kCardUnitsCount] = {
    // mm                  in                    pt                  unit 3              cm
    {1.0, 0.03937007874015748, 2.834645669291339, 2.834645669291339, 0.1},
    {25.4, 1.0, 72.0, 72.0, 2.54},
    {0.35277777777777775, 0.013888888888888888, 1.0, 1.0, 0.035277777777777776},
    {0.35277777777777775, 0.013888888888888888, 1.0, 1.0, 0.035277777777777776},
    {10.0, 0.39370078740157477, 28.346456692913385, 28.346456692913385, 1.0},
};

// A stored number outside 0 to 4 becomes points, which keeps the index inside the table.
static int unitIndex(cardUnits unit)
{
    const int i = static_cast<int>(unit);
    return (i >= 0 && i < kCardUnitsCount) ? i : static_cast<int>(kPoints);
}

double SizeToSize(float value, cardUnits from, cardUnits to)
{
    return static_cast<double>(value) * measurementUnitsConversionMatrix[unitIndex(from)][unitIndex(to)];
}

double convertDotToMeasurementUnits(cardUnits unit)
{
    return measurementUnitsConversionMatrix[kPoints][unitIndex(unit)];
}

QString nameOfMeasurementUnit(cardUnits unit, bool shortName)
{
    switch (unit) {
    case kMillimeters:
        return shortName ? QStringLiteral("mm") : QStringLiteral("Millimeters");
    case kInches:
        return shortName ? QStringLiteral("in") : QStringLiteral("Inches");
    case kPoints:
        return shortName ? QStringLiteral("pt") : QStringLiteral("Points");
    case kCentimeters:
        return shortName ? QStringLiteral("cm") : QStringLiteral("Centimeters");
    case kPoints2:
        break;
    }
    return QString();
}

namespace {

// The databases' strings are short byte strings: only the first 255 characters count.
constexpr int kMaxDatabaseStringLength = 255;

} // namespace

float GetFloatFromCFStringWithUnits(const QString &string, cardUnits *unitOut)
{
    if (unitOut)
        *unitOut = kMillimeters;
    const QString text = string.left(kMaxDatabaseStringLength);
    QByteArray run;
    for (const QChar c : text) {
        // isDigit() also accepts the digits of other scripts; the limit of 128 leaves only ASCII,
        // so the cast to char below loses nothing.
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            break;
        run.append(char(c.unicode()));
    }
    // The longest prefix of the run that reads as a number, as the C library would take it.
    double number = 0;
    // Parsing stops where the number does: "1.2.3" gives 1.2 and "5-7" gives 5. When nothing can
    // be read, as with a lone "-", number keeps its 0.
    if (!run.isEmpty())
        std::from_chars(run.constData(), run.constData() + run.size(), number);
    float factor = 72.0f / 25.4f;
    // The search covers the shortened text, not just what follows the number, and is for the
    // lowercase letter: "2in" gives 144 points.
    if (text.contains(QLatin1Char('i'))) {
        factor = 72.0f;
        if (unitOut)
            *unitOut = kInches;
    }
    return static_cast<float>(number * static_cast<double>(factor));
}

int GetIntFromCFString(const QString &string)
{
    const QString text = string.left(kMaxDatabaseStringLength);
    int i = 0;
    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    while (i < text.size()
        && (text.at(i) == QLatin1Char(' ') || (text.at(i).unicode() >= 9 && text.at(i).unicode() <= 13)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // The bound is 2147483648, the magnitude of the smallest int, so "-2147483648" is read
        // exactly while "2147483648" is clamped to 2147483647. Stopping here also keeps a long row
        // of digits from overflowing value.
        if (value > 1LL + std::numeric_limits<int>::max())
            break; // clamped below; no need to read further
    }
    if (negative)
        value = -value;
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
