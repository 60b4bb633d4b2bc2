/*
 * Turns the older fold-line dictionaries into segments in points, and adjusts finished segments
 * when an element is turned or resized. The converter goes through the entries once, choosing a
 * placement by size type, position and direction; one entry gives at most two segments. The other
 * functions work on the segments alone, taking the list by value and returning the result. List
 * order matters, since resizing a tray insert goes by index.
 */
#include "formats/FTFoldLineCalculations.h"

#include <QVariantMap>

namespace {

double number(const QVariantMap &entry, const char *key)
{
    // The older entries stored these as single-precision numbers.
    return double(float(entry.value(QLatin1String(key)).toDouble()));
}

// A missing key reads as 0, which the converter takes as a horizontal line measured in
// millimetres.
int integer(const QVariantMap &entry, const char *key)
{
    return entry.value(QLatin1String(key)).toInt();
}

} // namespace

FTFoldLineList CalculateFoldLinesCoordinatesFromOldFoldLines(double x, double y, double width, double height,
                                                             double leftIndent, double leftHeightIndent,
                                                             double rightIndent, double rightHeightIndent,
                                                             double skewHeight, double skewLength, int type,
                                                             const QVariantList &entries)
{
    const double k = kFoldLineMillimetre;
    // q and v bound a span of rightHeightIndent centred in the height: for y = 0, height 300 and
    // rightHeightIndent 200 they are 50 and 250.
    const double q = y + (height - rightHeightIndent) / 2;
    const double v = y + (height + rightHeightIndent) / 2;
    FTFoldLineList lines;
    // Drops a segment that starts exactly at (0, 0), so whether a line on the element's edge is
    // kept depends on the element's origin.
    auto add = [&lines](double x1, double y1, double x2, double y2) {
        if (x1 == 0 && y1 == 0)
            return;
        lines.push_back({x1, y1, x2, y2});
    };
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        const bool vertical = integer(entry, "Type") == 1;
        const double size = number(entry, "Size");
        // Size is a fraction here and Position is not read: 0.5 of a width of 200 puts a vertical
        // line at x + 100.
        if (integer(entry, "Size Type") == 1) {
            if (vertical)
                add(x + size * width, y, x + size * width, y + height);
            else
                add(x, y + size * height, x + width, y + size * height);
            continue;
        }
        const double position = number(entry, "Position");
        const double s = k * size;
        // Both -1 and -2 are exact in single precision, so == is reliable. -1 gives a pair centred
        // in the element, Size apart: s = 20 in a width of 200 gives x + 90 and x + 110.
        if (position == -1) {
            if (vertical) {
                add(x + width / 2 - s / 2, y, x + width / 2 - s / 2, y + height);
                add(x + width / 2 + s / 2, y, x + width / 2 + s / 2, y + height);
            } else {
                add(x, y + height / 2 - s / 2, x + width, y + height / 2 - s / 2);
                add(x, y + height / 2 + s / 2, x + width, y + height / 2 + s / 2);
            }
        } else if (position == -2) {
            if (vertical) {
                double e1 = 0, e2 = 0;
                // The line on the indented side spans that side's height indent, the opposite one
                // skewHeight, both centred; without indents both run the full height. The left
                // pair wins if both are set.
                if (leftIndent > 0 && leftHeightIndent > 0) {
                    e1 = (height - leftHeightIndent) / 2;
                    e2 = (height - skewHeight) / 2;
                } else if (rightIndent > 0 && rightHeightIndent > 0) {
                    e1 = (height - skewHeight) / 2;
                    e2 = (height - rightHeightIndent) / 2;
                }
                add(x + s, y + e1, x + s, y + height - e1);
                add(x + width - s, y + e2, x + width - s, y + height - e2);
            } else {
                double u1 = x, u2 = x + width;
                // An envelope passes over the left indents but can still take the right-indent
                // case.
                if (leftIndent > 0 && leftHeightIndent > 0 && type != kDocTypeCDDVDEnvelope) {
                    u1 = x + width - leftIndent - skewLength;
                    u2 = x + width - leftIndent;
                } else if (rightIndent > 0 && rightHeightIndent > 0) {
                    u1 = x + skewLength;
                    u2 = x + skewLength + rightIndent;
                }
                add(u1, y + s, u2, y + s);
                add(u1, y + height - s, u2, y + height - s);
            }
        } else {
            const double d = k * position;
            if (vertical) {
                if (rightHeightIndent == 0) {
                    add(x + d, y, x + d, y + height);
                } else if (type == kDocTypeCDDVDEnvelope) {
                    add(x + d, q, x + d, v);
                } else {
                    // Measured from the right edge: for width 200, d = 50 and k * size = 10 the
                    // lines lie at x + 150 and x + 160.
                    add(x + width - d, q, x + width - d, v);
                    add(x + width - d + k * size, q, x + width - d + k * size, v);
                }
            } else {
                add(x, y + height - d, x + width, y + height - d);
            }
        }
    }
    return lines;
}

bool FTKeepsFoldLinesUnturned(int type)
{
    switch (type) {
    case kDocTypeSlimCaseInsert:
    case kDocTypeSJBoxInsideInsert:
    case kDocTypeSJBoxOutsideInsert:
    case kDocTypeDVDSJBoxInsideInsert:
    case kDocTypeDVDSJBoxOutsideInsert:
    case kDocTypeCDDVDEnvelope:
        return true;
    default:
        return false;
    }
}

FTFoldLineList rotateFoldLines(int type, FTFoldLineList lines)
{
    if (FTKeepsFoldLinesUnturned(type))
        return {};
    // The braces build a whole new line before the assignment, so no coordinate is overwritten
    // before it is read.
    for (_foldLine &l : lines)
        l = {l.y1, l.x1, l.y2, l.x2};
    return lines;
}

FTFoldLineList calculateNewFoldLinesHeigth(int type, FTFoldLineList lines, double delta)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        _foldLine &l = lines[i];
        // Only y2 moves, so y1 must be the end that stays put.
        if (l.x1 == l.x2) {
            l.y2 += delta;
        } else if (type == kDocTypeTrayInsert) {
            // The index counts the vertical lines in the list too, so reordering the list changes
            // which line moves.
            if (i == 1) {
                l.y1 += delta;
                l.y2 += delta;
            }
        } else {
            l.y1 += delta / 2;
            l.y2 += delta / 2;
        }
    }
    return lines;
}

FTFoldLineList calculateNewFoldLinesWidth(int type, FTFoldLineList lines, double delta)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        _foldLine &l = lines[i];
        if (l.y1 == l.y2) {
            l.x2 += delta;
        } else if (type == kDocTypeTrayInsert) {
            if (i == 1) {
                l.x1 += delta;
                l.x2 += delta;
            }
        } else {
            // Half the growth keeps a centred line centred: at x = 100 in a width of 200, a delta
            // of 20 moves it to 110 of 220.
            l.x1 += delta / 2;
            l.x2 += delta / 2;
        }
    }
    return lines;
}
