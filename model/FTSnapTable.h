#pragma once

#include <vector>

class CFTSnapObject;

// One axis of collected snap lines: the values, and for each source that contributed values a
// pair (source, number of values), in filling order. Both are bounded: an axis never holds
// more than kMaxValues values nor more than kMaxOwners sources; a source that does not fit is
// left out on that axis. The storage is reserved once, so refilling it allocates nothing.
struct FTSnapOwner
{
    CFTSnapObject *source = nullptr;
    int count = 0;
};

class FTSnapAxis
{
public:
    static constexpr int kMaxValues = 511;
    static constexpr int kMaxOwners = 256;

    FTSnapAxis();

    void clear();
    // Adds the "From" (from = true) or "To" values of an axis (x = true) of a source. The source
    // is asked for its count first; it is skipped when the values already held plus that count
    // would exceed kMaxValues, or when the owner table is full. What it then writes is copied
    // only up to the room left, whatever it answers. Answers the number of values added.
    int add(const CFTSnapObject *source, bool x, bool from);
    // Adds values of a source directly (guidelines, tests), with the same bounds.
    int addValues(const CFTSnapObject *source, const float *values, int count);

    int count() const { return int(m_values.size()); }
    const float *values() const { return m_values.data(); }
    const std::vector<FTSnapOwner> &owners() const { return m_owners; }
    // The source that owns the value at index i; null outside the table.
    CFTSnapObject *ownerOf(int index) const;

private:
    std::vector<float> m_values;
    std::vector<FTSnapOwner> m_owners;
    std::vector<float> m_scratch;
};

// Which lines of a component snap, as the preferences "FTEdgeComponentsSnapping" and
// "FTCenterComponentsSnapping" say. A snap pass reads them once, through an FTSnapSettingsScope
// around it, however many components (and nested groups) it asks; outside a pass every
// question reads the preferences.
struct FTSnapSettings
{
    bool edges = true;
    bool centres = false;
    // The running snap pass, 0 outside one. Nothing moves during a pass, so what a source
    // computed for it (a group's collected values) holds until the pass ends.
    unsigned long long pass = 0;

    static FTSnapSettings read();
    static FTSnapSettings current();
};

class FTSnapSettingsScope
{
public:
    FTSnapSettingsScope();
    ~FTSnapSettingsScope();
    FTSnapSettingsScope(const FTSnapSettingsScope &) = delete;
    FTSnapSettingsScope &operator=(const FTSnapSettingsScope &) = delete;

private:
    FTSnapSettings m_settings;
    const FTSnapSettings *m_outer;
};

// The snap values of a span from `lo` to `hi` with its middle at `centre`. Without `out`
// answers 2 (the edges), the count components announce. Otherwise writes the edges and the
// centre when both preferences are on (3), the centre alone (1), the edges alone (2) or
// nothing (0), and answers that count: `out` must hold 3 values.
int FTSnapValues(float *out, double lo, double hi, double centre);

// The process-wide tables of one drag step (the mouse is in one window at a time).
struct FTSnapTables
{
    FTSnapAxis xFrom, yFrom, xTo, yTo;
    // Who filled the tables last, and a count of the fillings, so that an engine can tell
    // whether the lines it collected are still there.
    const void *filledBy = nullptr;
    unsigned long long generation = 0;

    void clear();
    static FTSnapTables &shared();
};
