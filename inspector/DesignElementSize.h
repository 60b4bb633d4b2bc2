#pragma once

#include "formats/FTFoldLineCalculations.h"

#include <QString>

#include <optional>

class CCMainWindowController;
class CCDSizePresets;
class CCDDesignElementFormat;

// The size of a design element as presets keep it: width and height of its first page, corner
// radius, inner and outer diameter, fold lines, and the name of the preset applied last.
struct DesignElementSize
{
    double width = 0;
    double height = 0;
    double cornerRadius = 0;
    double innerDiameter = 0;
    double outerDiameter = 0;
    FTFoldLineList foldLines;
    QString presetName;

    // The current element of the window's document; none without one.
    static std::optional<DesignElementSize> of(CCMainWindowController *controller);
    static DesignElementSize fromPreset(const CCDSizePresets &preset);
    // The standard size of a kind (its format in the database) under the name "Standard".
    static std::optional<DesignElementSize> standard(int documentType);
};

// Gives the current design element of the window a new size as one undo step "Change Document
// Size": undo puts back width, height (and the objects moved with them), corner radius,
// diameters, fold lines and the preset name as they were; redo puts back the size as it was
// applied. Setting an outer diameter other than the current one also makes it the width and
// height (a disc's size); of a business card (kind 18) the width only.
void applyDesignElementSize(CCMainWindowController *controller, const DesignElementSize &size);
