/*
 * Watches a key path level by level: m_levels[i] holds the objects observed for m_keys[i], and
 * their values supply the next level. A change at the last level just runs the callback; one
 * higher up first looks up the levels below it again. Inside a change batch both wait for
 * flushBatch(). Reads and writes go through the root instead of the levels.
 */
#include "platform/KeyPathObserver.h"

#include <algorithm>

namespace {

// A list gives its objects in order, repeats included, and skips other elements; a value that is
// neither gives nothing, which can leave the levels below empty.
void appendObjects(const QVariant &value, std::vector<KeyValueObject *> &out)
{
    if (KeyValueObject *object = kv::toObject(value)) {
        out.push_back(object);
        return;
    }
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &element : *static_cast<const QVariantList *>(value.constData()))
            if (KeyValueObject *object = kv::toObject(element))
                out.push_back(object);
    }
}

} // namespace

KeyPathObserver::KeyPathObserver(KeyValueObject *root, const QString &path, Callback changed)
    : m_root(root)
    , m_rootGuard(root)
    , m_path(path)
    , m_keys(kv::splitKeyPath(path))
    , m_changed(std::move(changed))
{
    m_levels.resize(static_cast<std::size_t>(m_keys.size()));
    if (m_root)
        m_levels[0].push_back(m_root);
    m_building = true;
    rebuildFrom(0);
    m_building = false;
}

KeyPathObserver::~KeyPathObserver()
{
    detachFrom(0);
}

QVariant KeyPathObserver::value() const
{
    if (!m_rootGuard)
        return kv::noSelectionMarker();
    return m_root->valueForKeyPath(m_keys, 0);
}

void KeyPathObserver::setValue(const QVariant &value)
{
    if (m_rootGuard)
        m_root->setValueForKeyPath(value, m_keys, 0);
}

int KeyPathObserver::observedLeafCount() const
{
    return m_levels.empty() ? 0 : static_cast<int>(m_levels.back().size());
}

void KeyPathObserver::detachFrom(int level)
{
    for (std::size_t i = static_cast<std::size_t>(level); i < m_levels.size(); ++i) {
        for (KeyValueObject *object : m_levels[i])
            object->removeObserver(this, m_keys.at(static_cast<int>(i)));
        m_levels[i].clear();
    }
}

// Looks up again the objects after `level` and observes them; the objects at `level` itself
// are observed already, except when building the first time. A level that finds the same
// objects as before keeps its observations (a change of the selection's values leaves the
// selected objects as they were: a thousand of them are not let go and observed again).
void KeyPathObserver::rebuildFrom(int level)
{
    const int n = static_cast<int>(m_levels.size());
    if (m_building && level < n)
        for (KeyValueObject *object : m_levels[static_cast<std::size_t>(level)])
            object->addObserver(this, m_keys.at(level));
    for (int i = level + 1; i < n; ++i) {
        std::vector<KeyValueObject *> found;
        const QString &above = m_keys.at(i - 1);
        for (KeyValueObject *object : m_levels[static_cast<std::size_t>(i - 1)])
            appendObjects(object->valueForKey(above), found);
        auto &objects = m_levels[static_cast<std::size_t>(i)];
        // Goes on rather than stops: a batch may have merged a change further down into this one.
        if (!m_building && found == objects)
            continue;
        const QString &key = m_keys.at(i);
        for (KeyValueObject *object : objects)
            object->removeObserver(this, key);
        objects = std::move(found);
        for (KeyValueObject *object : objects)
            object->addObserver(this, key);
    }
}

void KeyPathObserver::observedValueChanged(KeyValueObject *object, const QString &key)
{
    const int n = static_cast<int>(m_levels.size());
    int level = n - 1;
    // An object may stand at several levels with the same key; the first match wins, as rebuilding
    // from there covers the later ones.
    for (int i = 0; i + 1 < n; ++i) {
        const auto &objects = m_levels[static_cast<std::size_t>(i)];
        if (m_keys.at(i) == key && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            level = i;
            break;
        }
    }
    if (KeyValueObject::isInChangeBatch()) {
        // The smallest level is kept, since its rebuild covers the deeper ones: changes at 2, then
        // 1, leave 1. A last-level change leaves it alone, so -1 at the flush means no rebuild.
        if (level < n - 1 && (m_pendingLevel < 0 || level < m_pendingLevel))
            m_pendingLevel = level;
        m_pendingLeaf = true;
        scheduleFlush();
        return;
    }
    notify(level < n - 1 ? level : -1);
}

void KeyPathObserver::flushBatch()
{
    // Reset before notify(), so that a batched change made by the callback is recorded afresh.
    const int level = m_pendingLevel;
    m_pendingLevel = -1;
    m_pendingLeaf = false;
    notify(level);
}

void KeyPathObserver::notify(int changedLevel)
{
    if (changedLevel >= 0)
        rebuildFrom(changedLevel);
    if (m_changed)
        m_changed();
}

void KeyPathObserver::observedObjectDestroyed(KeyValueObject *object)
{
    // Repeats go too, so that a later detachFrom() or rebuild doesn't call into the destroyed
    // object.
    for (auto &objects : m_levels)
        objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    if (object == m_root)
        m_root = nullptr;
}
