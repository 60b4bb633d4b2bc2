#pragma once

#include "platform/KeyValueObject.h"

#include <QPointer>

#include <functional>
#include <vector>

// Watches one key path from a root object and calls back whenever the value at its end may
// have changed: a change of the last key of any object at the end, or a change of any key
// on the way (then the objects further along are looked up again).
//
// A step whose value is a list of objects (the selected objects of an array controller)
// watches the next key on every element. Announcements made inside a change batch are
// gathered and reported once when the batch closes.
class KeyPathObserver final : public KeyValueObserver, private kv::detail::BatchClient
{
public:
    using Callback = std::function<void()>;

    KeyPathObserver(KeyValueObject *root, const QString &path, Callback changed);
    ~KeyPathObserver() override;
    KeyPathObserver(const KeyPathObserver &) = delete;
    KeyPathObserver &operator=(const KeyPathObserver &) = delete;

    KeyValueObject *root() const { return m_root; }
    const QString &path() const { return m_path; }
    const QStringList &keys() const { return m_keys; }

    // The value at the end of the path, asked of the root.
    QVariant value() const;
    void setValue(const QVariant &value);

    // Number of objects observed at the last step (for tests and diagnostics).
    int observedLeafCount() const;
    // The objects currently asked for keys()[level].
    const std::vector<KeyValueObject *> &objectsAt(int level) const { return m_levels.at(std::size_t(level)); }

    void observedValueChanged(KeyValueObject *object, const QString &key) override;
    void observedObjectDestroyed(KeyValueObject *object) override;

private:
    void flushBatch() override;
    void rebuildFrom(int level);
    void detachFrom(int level);
    void notify(int changedLevel);

    KeyValueObject *m_root;
    QPointer<KeyValueObject> m_rootGuard;
    QString m_path;
    QStringList m_keys;
    Callback m_changed;
    // m_levels[i]: the objects asked for m_keys[i]
    std::vector<std::vector<KeyValueObject *>> m_levels;
    int m_pendingLevel = -1; // lowest level changed during a batch; -1 none
    bool m_pendingLeaf = false;
    bool m_building = false;
};
