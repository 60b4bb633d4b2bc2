#pragma once

#include <QString>

#include <cstddef>

// A small direct-mapped cache in front of a lookup by string key that is asked for the same few
// keys over and over (a write to a selection looks up the same key for every object). An entry
// is found by its owner and the key's string data, without hashing or comparing characters: an
// entry holds a copy of its key, which keeps that string data alive and unchanged (shared data
// is copied before anyone writes to it; raw data must not change while any copy of it exists),
// so a key with the same data and length is the same key. Not shared between threads: keep one
// per thread (thread_local) or per owner.
template <typename Value, std::size_t Entries = 64>
class KeyIdentityCache
{
public:
    // The cached answer for (owner, key), or lookup(key) remembered for next time.
    template <typename Lookup>
    const Value &value(const void *owner, const QString &key, Lookup &&lookup)
    {
        const quint64 data = quint64(quintptr(key.constData()));
        const quint64 mixed = (quint64(quintptr(owner)) * 31u ^ data ^ quint64(key.size())) * 0x9E3779B97F4A7C15ull;
        Set &set = m_sets[(mixed >> 32) % Sets];
        for (Entry &entry : set.ways)
            if (entry.owner == owner && quint64(quintptr(entry.key.constData())) == data && entry.key.size() == key.size())
                return entry.value;
        // Two ways a set: keys that meet in one set take turns instead of pushing each other out.
        Entry &entry = set.ways[set.victim];
        set.victim ^= 1;
        entry.value = lookup(key);
        entry.owner = owner;
        entry.key = key;
        return entry.value;
    }

    void clear()
    {
        for (Set &set : m_sets)
            set = Set();
    }

private:
    struct Entry
    {
        const void *owner = nullptr;
        QString key;
        Value value{};
    };
    struct Set
    {
        Entry ways[2];
        int victim = 0;
    };
    static constexpr std::size_t Sets = Entries / 2;
    Set m_sets[Sets];
};
