/*
 * Builds the laser pattern rows once, on first use, and hands out pointers to them that stay valid
 * until the program ends. Two run lists and one formula say where the T bytes of each level lie.
 * The Tables constructor expands them into full rows, and the lookup clamps the level before it
 * indexes.
 */
#include "discprint/LFGradationTables.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint8_t kT = 0x54;
constexpr uint8_t kJ = 0x4A;

// Position and length of the run of "T" bytes of each level from 1.
struct Run { int first; int length; };

constexpr Run kEvenDoubleRuns[] = {
    {6, 1}, {5, 2}, {5, 3}, {4, 4}, {4, 5}, {3, 6}, {3, 7}, {2, 8}, {1, 9}, {1, 10}, {0, 11}, {0, 12},
};
// The lengths do not grow steadily: level 4 has four T bytes and level 5 has one. First plus
// length must stay within 24, since the fill checks no bounds.
constexpr Run kNonEvenRuns[] = {
    {12, 1}, {12, 2}, {12, 3}, {12, 4}, {11, 1}, {10, 2}, {10, 3}, {10, 4}, {9, 5}, {9, 6},
    {8, 7}, {8, 8}, {7, 9}, {7, 10}, {6, 11}, {6, 12}, {5, 13}, {5, 14}, {4, 15}, {4, 16},
    {3, 17}, {3, 18}, {2, 19}, {2, 20}, {1, 21}, {1, 22}, {0, 23}, {2, 22}, {1, 23}, {0, 24},
};

struct Tables
{
    std::array<std::array<uint8_t, 12>, 13> evenDouble;
    std::array<std::array<uint8_t, 24>, 25> even;
    std::array<std::array<uint8_t, 24>, 31> nonEven;

    template<size_t N>
    static void put(std::array<uint8_t, N> &row, Run run)
    {
        row.fill(kJ);
        std::fill_n(row.begin() + run.first, run.length, kT);
    }

    Tables()
    {
        evenDouble[0].fill(kJ);
        for (int n = 1; n <= 12; ++n)
            put(evenDouble[n], kEvenDoubleRuns[n - 1]);
        even[0].fill(kJ);
        // The run grows round the middle: level 3 covers bytes 11 to 13, level 24 covers 0 to 23.
        for (int n = 1; n <= 24; ++n)
            put(even[n], Run{12 - n / 2, n});
        nonEven[0].fill(kJ);
        for (int n = 1; n <= 30; ++n)
            put(nonEven[n], kNonEvenRuns[n - 1]);
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

int LFGradationRowLength(LFGradationTable table)
{
    return table == LFGradationTable::EvenDouble ? 12 : 24;
}

int LFGradationMaxLevel(LFGradationTable table)
{
    switch (table) {
    case LFGradationTable::EvenDouble: return 12;
    case LFGradationTable::Even: return 24;
    case LFGradationTable::NonEven: return 30;
    }
    return 0;
}

const uint8_t *LFGradationRow(LFGradationTable table, int level)
{
    // Level 40 of Even reads row 24, and a negative level reads the all-J row 0.
    level = std::clamp(level, 0, LFGradationMaxLevel(table));
    switch (table) {
    case LFGradationTable::EvenDouble: return tables().evenDouble[level].data();
    case LFGradationTable::Even: return tables().even[level].data();
    case LFGradationTable::NonEven: return tables().nonEven[level].data();
    }
    return nullptr;
}
