#include "foundation/FTUnits.h"

const double measurementUnitsConversionMatrix[kCardUnitsCount][kCardUnitsCount] = {
    // mm                  in                    pt                  unit 3              cm
    {1.0, 0.03937007874015748, 2.834645669291339, 2.834645669291339, 0.1},
    {25.4, 1.0, 72.0, 72.0, 2.54},
    {0.35277777777777775, 0.013888888888888888, 1.0, 1.0, 0.035277777777777776},
    {0.35277777777777775, 0.013888888888888888, 1.0, 1.0, 0.035277777777777776},
    {10.0, 0.39370078740157477, 28.346456692913385, 28.346456692913385, 1.0},
};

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
