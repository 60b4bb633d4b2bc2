#pragma once

#include "model/CFTCoreDoc.h"

#include <QVariantList>

#include <vector>

// Turns the fold lines of the older description ({"Size", "Type", "Size Type", "Position"}
// entries) into fold lines of a design element. The formats library installs the calculator;
// without it such fold lines cannot be read and the element's read report says so.
using FTOldFoldLinesCalculator = std::vector<_foldLine> (*)(double x, double y, double width, double height,
                                                            double leftIndent, double leftHeightIndent,
                                                            double rightIndent, double rightHeightIndent,
                                                            double skewHeight, double skewLength, int documentType,
                                                            const QVariantList &oldFoldLines);

// Installs the calculator (null removes it); answers the previous one.
FTOldFoldLinesCalculator FTSetOldFoldLinesCalculator(FTOldFoldLinesCalculator calculator);
