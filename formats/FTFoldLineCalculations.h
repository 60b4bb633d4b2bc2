#pragma once

#include "foundation/FTDocumentType.h"
#include "model/CFTCoreDoc.h" // _foldLine

#include <QVariantList>

#include <vector>

using FTFoldLineList = std::vector<_foldLine>;

// Millimetres to points as the older fold-line entries were converted: the single-precision
// value of 72/25.4, used in double precision.
inline constexpr double kFoldLineMillimetre = 2.8346457481384277;

// Fold lines of the older description: a list of {"Type", "Size Type", "Size", "Position"}
// dictionaries (edge distances in millimetres or fractions of the element) turned into
// segments for an element of the given size and indents (points).
FTFoldLineList CalculateFoldLinesCoordinatesFromOldFoldLines(double x, double y, double width, double height,
                                                             double leftIndent, double leftHeightIndent,
                                                             double rightIndent, double rightHeightIndent,
                                                             double skewHeight, double skewLength, int type,
                                                             const QVariantList &entries);

// Whether a kind keeps its fold lines unturned when a label's orientation differs from its
// template's (slim-case insert, super-jewel-box inserts, envelope).
bool FTKeepsFoldLinesUnturned(int type);

// The lines with x and y exchanged in both end points; empty for the kinds above.
FTFoldLineList rotateFoldLines(int type, FTFoldLineList lines);

// The lines after the element grew by `delta` points in height: vertical lines lengthen,
// horizontal lines move by delta/2 (of a CD tray insert only the second line moves, by delta).
FTFoldLineList calculateNewFoldLinesHeigth(int type, FTFoldLineList lines, double delta);

// The same for a change of width.
FTFoldLineList calculateNewFoldLinesWidth(int type, FTFoldLineList lines, double delta);
