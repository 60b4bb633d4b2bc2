#pragma once

#include <QString>

// Measurement units the user can choose. Unit 3 is a second, unnamed points unit kept for
// stored settings; it converts exactly like points. The underlying type is fixed so that any
// stored number (an unknown unit included) is a valid value of the type.
enum cardUnits : int {
    kMillimeters = 0,
    kInches = 1,
    kPoints = 2,
    kPoints2 = 3,
    kCentimeters = 4,
};
constexpr int kCardUnitsCount = 5;

// Length of one unit of `from` expressed in `to` (row from, column to).
extern const double measurementUnitsConversionMatrix[kCardUnitsCount][kCardUnitsCount];

// `value` converted from one unit into another. Out-of-range units convert as points.
double SizeToSize(float value, cardUnits from, cardUnits to);

// The factor from points into `unit`.
double convertDotToMeasurementUnits(cardUnits unit);

// "Millimeters"/"mm", "Inches"/"in", "Points"/"pt", "Centimeters"/"cm"; a null string for
// unit 3 and for values outside the enum. Not localized.
QString nameOfMeasurementUnit(cardUnits unit, bool shortName);

// A length in points from a string such as the format databases hold: the leading run of
// digits, "." and "-" is the number, in inches when the letter "i" occurs anywhere in the
// string and in millimetres otherwise (`unitOut` receives the unit). Single precision, as
// the databases' lengths are. "120" gives 340.16 points, "4.75in" 342 points.
float GetFloatFromCFStringWithUnits(const QString &string, cardUnits *unitOut = nullptr);

// The decimal integer at the start of the string (leading blanks skipped, optional sign),
// clamped to the int range; 0 when there is none.
int GetIntFromCFString(const QString &string);
