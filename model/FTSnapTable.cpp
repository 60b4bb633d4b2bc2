#include "model/FTSnapTable.h"

#include "model/CFTSnapObject.h"

#include <algorithm>

namespace {
// Room a source may write beyond the count it announced (the base component announces its two
// edges but also writes its centre when both snapping preferences are on).
constexpr int kScratchSlack = 16;
} // namespace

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
