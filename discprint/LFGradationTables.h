#pragma once

#include <cstdint>

// The laser patterns of one sample: bytes "T" (54h) and "J" (4Ah); level 0 is all "J" and level
// n has one run of "T" bytes.
enum class LFGradationTable {
    EvenDouble, // 12 bytes a row, levels 0-12: two samples per 24-byte frame
    Even,       // 24 bytes a row, levels 0-24
    NonEven,    // 24 bytes a row, levels 0-30
};

int LFGradationRowLength(LFGradationTable table);
int LFGradationMaxLevel(LFGradationTable table);
// The row of `level` (clamped to the table's levels).
const uint8_t *LFGradationRow(LFGradationTable table, int level);
