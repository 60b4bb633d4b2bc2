/*
 * Collects snap lines into bounded tables and holds the snapping preferences steady during a pass.
 * A source is asked first for its count, then for its values, which land in a scratch buffer
 * before those that fit are copied. Values lie in one flat array and owners keep only counts, so
 * both must grow together and in the same order. The settings pointer and shared tables have no
 * lock.
 */
#include "model/FTSnapTable.h"

#include "model/CFTSnapObject.h"

#include "foundation/CCEnvironment.h"

#include <algorithm>

namespace {
// Room a source may write beyond the count it announced (the base component announces its two
// edges but also writes its centre when both snapping preferences are on).
constexpr int kScratchSlack = 16;

const FTSnapSettings *g_passSettings = nullptr;
} // namespace

FTSnapSettings FTSnapSettings::read()
{
    return FTSnapSettings{CCEnvironment::edgeComponentsSnapping(), CCEnvironment::centerComponentsSnapping()};
}

FTSnapSettings FTSnapSettings::current()
{
    return g_passSettings ? *g_passSettings : read();
}

FTSnapSettingsScope::FTSnapSettingsScope() : m_outer(g_passSettings)
{
    static unsigned long long passes = 0;
    // A nested scope copies the outer settings with their pass number, so results kept for that
    // pass stay valid. Counting starts at 1, as 0 means no pass.
    if (m_outer) {
        m_settings = *m_outer;
    } else {
        m_settings = FTSnapSettings::read();
        m_settings.pass = ++passes;
    }
    g_passSettings = &m_settings;
}

FTSnapSettingsScope::~FTSnapSettingsScope()
{
    g_passSettings = m_outer;
}

int FTSnapValues(float *out, double lo, double hi, double centre)
{
    if (!out)
        return 2;
    // Both edges are written before the preferences are looked at, so two slots are touched even
    // when the answer is 1 or 0. For 10 to 30 with centre 20, centres alone leave 20 in the first
    // slot.
    out[0] = float(lo);
    out[1] = float(hi);
    const FTSnapSettings settings = FTSnapSettings::current();
    if (settings.edges && settings.centres) {
        out[2] = float(centre);
        return 3;
    }
    if (settings.centres) {
        out[0] = float(centre);
        return 1;
    }
    return settings.edges ? 2 : 0;
}

FTSnapAxis::FTSnapAxis()
{
    m_values.reserve(kMaxValues);
    m_owners.reserve(kMaxOwners);
    m_scratch.resize(64);
}

void FTSnapAxis::clear()
{
    m_values.clear();
    m_owners.clear();
}

int FTSnapAxis::add(const CFTSnapObject *source, bool x, bool from)
{
    if (!source)
        return 0;
    auto ask = [&](float *out) {
        if (x)
            return from ? source->getXSnapArrayFrom(out) : source->getXSnapArrayTo(out);
        return from ? source->getYSnapArrayFrom(out) : source->getYSnapArrayTo(out);
    };
    const int announced = ask(nullptr);
    // With 510 values held, a source announcing 2 is skipped whole, since only 1 place is left.
    if (announced < 0 || announced > kMaxValues - count())
        return 0;
    if (int(m_owners.size()) >= kMaxOwners)
        return 0;
    if (int(m_scratch.size()) < announced + kScratchSlack)
        m_scratch.resize(size_t(announced + kScratchSlack));
    const int written = ask(m_scratch.data());
    return addValues(source, m_scratch.data(), std::min(written, int(m_scratch.size())));
}

int FTSnapAxis::addValues(const CFTSnapObject *source, const float *values, int n)
{
    if (!values || n <= 0 || int(m_owners.size()) >= kMaxOwners)
        return 0;
    n = std::min(n, kMaxValues - count());
    if (n <= 0)
        return 0;
    m_values.insert(m_values.end(), values, values + n);
    m_owners.push_back(FTSnapOwner{const_cast<CFTSnapObject *>(source), n});
    return n;
}

CFTSnapObject *FTSnapAxis::ownerOf(int index) const
{
    if (index < 0)
        return nullptr;
    // With counts 2 and 3, index 3 passes the first owner, becomes 1 and falls to the second.
    for (const FTSnapOwner &o : m_owners) {
        if (index < o.count)
            return o.source;
        index -= o.count;
    }
    return nullptr;
}

void FTSnapTables::clear()
{
    xFrom.clear();
    yFrom.clear();
    xTo.clear();
    yTo.clear();
}

FTSnapTables &FTSnapTables::shared()
{
    static FTSnapTables tables;
    return tables;
}
