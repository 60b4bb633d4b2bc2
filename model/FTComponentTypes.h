#pragma once

#include "foundation/CDDWrappingPath.h"
#include "foundation/FTGeometry.h"
#include "foundation/FTUtilities.h"

// The enumerations of the component interface. They are plain 32-bit integers: documents store
// them as numbers, and subclasses add values of their own.

// Kind of fill.
using fillType = int;
inline constexpr fillType kFillColor = 0;
inline constexpr fillType kFillImage = 1;
inline constexpr fillType kFillLinearGradient = 2;
inline constexpr fillType kFillRadialGradient = 3;

// How text flows around an object (`textWrap`, values of the text engine; 3 is no wrapping,
// 5 only a query filter for every kind).
inline constexpr textWrap kTextWrapNone = 3;
inline constexpr textWrap kTextWrapAny = 5;

// What acts for a component: 0 geometry (a group answers as one object), 1 content (a group
// answers with its leaf components).
using ft_situation = int;
inline constexpr ft_situation kSituationGeometry = 0;
inline constexpr ft_situation kSituationContent = 1;

// Out-value of hit tests.
using actionType = int;
inline constexpr actionType kActionNone = 0;
inline constexpr actionType kActionOnFrame = 3;
inline constexpr actionType kActionInside = 6;
inline constexpr actionType kActionThroughSelected = 7;

// Cursors: 0 horizontal resize, 1 vertical, 2 and 3 the diagonals, 0x101-0x108 rotation
// (bit 0x100), 12 the canvas default, 15 and 16 over guidelines.
using cursorType = int;
inline constexpr cursorType kCursorRotationBit = 0x100;

// Which frame corners receive rotation-cursor rectangles: 0 all, 1 first and third, 2 second
// and fourth.
using pointsOfRectForCursorRects = int;

// The view engine's running mouse operation. The base records the starting frame for 2
// (pressed on a component), 3 (pressed on a handle), 5 (sizing a new component) and 8
// (resizing by a handle).
using operModeType = int;

// Kind of a text-like component: -1 none, 25 counter, 26 file field, 27/40/41 photo titles,
// 104-106 address parts, 128 plain text, 129-135 smart fields.
using textCategory = int;
inline constexpr textCategory kTextCategoryNone = -1;
inline constexpr textCategory kTextCategoryDate = 129;
inline constexpr textCategory kTextCategoryPageFirst = 131;
inline constexpr textCategory kTextCategoryPageLast = 133;

using placingMode = int;
using fillingMode = int;
using compType = int;
using lineStyle = int;
using listType = int;
using enTextCapitalization = int;
using addressType = int;

// A rectangle of four doubles in model points (cursor rectangles).
using SRect = FTRect;

// Modifier masks the model tests.
inline constexpr int kShiftKeyMask = 0x20000;
inline constexpr int kCommandKeyMask = 0x100000;
