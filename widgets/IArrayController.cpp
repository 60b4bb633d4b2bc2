/*
 * Merges reads of one key over the selected objects and fans writes of it out to them. The two
 * key-path overrides divert paths that begin with the selection key and leave other paths to the
 * base class. Reads go through a cache that lasts only until the global change stamp moves. Writes
 * run inside an undo group, a change batch and the will/did bracket, nested in that order.
 */
#include "widgets/IArrayController.h"

#include <algorithm>

SubcomponentsEditing::~SubcomponentsEditing() = default;

const QString &IArrayController::valueKey()
{
    static const QString key = QStringLiteral("value");
    return key;
}

const QString &IArrayController::multipleValueKey()
{
    static const QString key = QStringLiteral("multipleValue");
    return key;
}

IArrayController::IArrayController(QObject *parent)
    : KeyValueArrayController(parent)
{
}

IArrayController::~IArrayController()
{
    m_superComps.clear();
}

QList<KeyValueObject *> IArrayController::superComps() const
{
    QList<KeyValueObject *> objects;
    // The pointers turn null when their objects are destroyed, so the result can be shorter than
    // the list that was set.
    for (const auto &p : m_superComps)
        if (p)
            objects.append(p.data());
    return objects;
}

void IArrayController::setSuperComps(const QList<KeyValueObject *> &objects)
{
    // The same objects in the same order change nothing. An entry whose object has died compares
    // as null and so forces a rebuild when a live object stands in its place.
    if (m_superComps.size() == objects.size()
        && std::equal(objects.cbegin(), objects.cend(), m_superComps.cbegin(),
                      [](KeyValueObject *o, const QPointer<KeyValueObject> &held) { return held.data() == o; }))
        return;
    m_superComps.clear();
    m_superComps.reserve(objects.size());
    for (KeyValueObject *o : objects)
        m_superComps.append(o);
}

QString IArrayController::parseKeyPath(const QString &path)
{
    const QStringList keys = kv::splitKeyPath(path);
    // Keys beyond the second are ignored: "selectedObjects.a.b" gives "a".
    if (keys.size() < 2 || keys.first() != selectedObjectsKey())
        return QString();
    return keys.at(1);
}

QVariant IArrayController::mergedValueForKey(const QString &key) const
{
    const quint64 stamp = KeyValueObject::changeStamp();
    // The stamp is shared by all key-value objects, so a change anywhere drops the answers for
    // every key, not just the one asked for.
    if (stamp != m_mergeStamp) {
        m_mergeCache.clear();
        m_mergeStamp = stamp;
    }
    auto it = m_mergeCache.constFind(key);
    if (it != m_mergeCache.constEnd())
        return *it;
    QVariant merged = computeMerged(key);
    m_mergeCache.insert(key, merged);
    return merged;
}

// Values 3, 5, 5 are read from the end: 5 becomes the candidate, the next 5 agrees, 3 differs,
// giving value 5 with multiple true. Objects without a value are skipped and do not count as
// differing.
QVariant IArrayController::computeMerged(const QString &key) const
{
    const auto &selected = selectedPointers();
    QVariant candidate;
    bool found = false;
    bool multiple = false;
    // From the last selected object back: the last one's value is the one a stepper or a
    // slider continues from when the values differ.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        KeyValueObject *object = it->data();
        if (!object)
            continue;
        QVariant value = object->valueForKey(key);
        if (!value.isValid())
            continue;
        if (!found) {
            candidate = std::move(value);
            found = true;
        } else if (!(value == candidate)) {
            multiple = true;
            break;
        }
    }
    if (!found)
        return kv::noSelectionMarker();
    QVariantMap merged;
    merged.insert(valueKey(), candidate);
    merged.insert(multipleValueKey(), multiple);
    return merged;
}

void IArrayController::setValueForSelectedObjects(const QVariant &value, const QString &key)
{
    // Both lists are taken before the first write, so the will and did loops visit the same
    // objects even if a write alters the selection.
    const QList<KeyValueObject *> supers = superComps();
    const QList<KeyValueObject *> selected = selectedObjects();
    // A local guarded pointer: begin and end go to the same manager even if another is set
    // meanwhile, and the end is skipped if it has been destroyed.
    QPointer<UndoManager> undo = m_undoManager;
    if (undo)
        undo->beginUndoGrouping();
    {
        // The inner block ends the batch before the undo group closes, so whatever the batch does
        // on its destruction still falls inside the group.
        KeyValueChangeBatch batch;
        for (KeyValueObject *o : supers)
            if (auto *editing = dynamic_cast<SubcomponentsEditing *>(o))
                editing->willSetForSubcomponents();
        for (KeyValueObject *o : selected)
            o->setValueForKey(value, key);
        for (KeyValueObject *o : supers)
            if (auto *editing = dynamic_cast<SubcomponentsEditing *>(o))
                editing->didSetForSubcomponents();
    }
    if (undo)
        undo->endUndoGrouping();
}

QVariant IArrayController::valueForKeyPath(const QStringList &keys, int from) const
{
    // Counting starts at from: three keys with from 1 leave two, just enough for the selection key
    // and the key to merge.
    if (keys.size() - from >= 2 && keys.at(from) == selectedObjectsKey())
        return mergedValueForKey(keys.at(from + 1));
    return KeyValueArrayController::valueForKeyPath(keys, from);
}

void IArrayController::setValueForKeyPath(const QVariant &value, const QStringList &keys, int from)
{
    if (keys.size() - from >= 2 && keys.at(from) == selectedObjectsKey()) {
        setValueForSelectedObjects(value, keys.at(from + 1));
        return;
    }
    KeyValueArrayController::setValueForKeyPath(value, keys, from);
}
