/*
 * Passes the converter as a function pointer, so the model can call it without naming this
 * library.
 */
#include "formats/FTFormats.h"

#include "formats/FTFoldLineCalculations.h"
#include "model/FTFoldLines.h"

void FTRegisterFormats()
{
    FTSetOldFoldLinesCalculator(&CalculateFoldLinesCoordinatesFromOldFoldLines);
}
