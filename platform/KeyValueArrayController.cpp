/*
 * Keeps two independent lists, the content as plain values and the selection as guarded pointers,
 * and answers both as lists by key. Setters store first and announce afterwards, so an observer
 * that reads back during the announcement sees the new list. Replacing both together goes through
 * a change batch.
 */
#include "platform/KeyValueArrayController.h"

const QString &KeyValueArrayController::contentKey()
{
    static const QString key = QStringLiteral("content");
    return key;
}

const QString &KeyValueArrayController::selectedObjectsKey()
{
    static const QString key = QStringLiteral("selectedObjects");
    return key;
}

KeyValueArrayController::KeyValueArrayController(QObject *parent)
    : KeyValueObject(parent)
{
}

KeyValueArrayController::KeyValueArrayController(const QVariantList &content, QObject *parent)
    : KeyValueObject(parent)
    , m_content(content)
{
}

void KeyValueArrayController::setContent(const QVariantList &content)
{
    m_content = content;
    didChangeValueForKey(contentKey());
}

QList<KeyValueObject *> KeyValueArrayController::selectedObjects() const
{
    QList<KeyValueObject *> objects;
    objects.reserve(m_selected.size());
    // The guarded pointer of a destroyed object reads as null, so the result can be shorter than
    // the stored list.
    for (const auto &p : m_selected)
        if (p)
            objects.append(p.data());
    return objects;
}

void KeyValueArrayController::setSelectedObjects(const QList<KeyValueObject *> &objects)
{
    m_selected.clear();
    m_selected.reserve(objects.size());
    for (KeyValueObject *o : objects)
        m_selected.append(o);
    didChangeValueForKey(selectedObjectsKey());
}

bool KeyValueArrayController::holdsExactly(const QList<KeyValueObject *> &objects) const
{
    // Equal sizes come first, because the loop indexes both lists by the positions of `objects`.
    if (m_selected.size() != objects.size() || m_content.size() != objects.size())
        return false;
    const QMetaType objectType = QMetaType::fromType<QObject *>();
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (m_selected.at(i).data() != objects.at(i))
            return false;
        const QVariant &held = m_content.at(i);
        // The type is compared before the cast, since the stored bytes may be read as a QObject
        // pointer only when the variant holds exactly that type. Content of another type, such as
        // a map, therefore counts as different.
        if (held.metaType() != objectType || *static_cast<QObject *const *>(held.constData()) != objects.at(i))
            return false;
    }
    return true;
}

void KeyValueArrayController::setContentAndSelection(const QList<KeyValueObject *> &objects)
{
    if (holdsExactly(objects)) {
        // The same objects (a command changed them, not which they are): announced all the same,
        // so what shows their values reads them again, without the lists being built anew.
        KeyValueChangeBatch batch;
        didChangeValueForKey(contentKey());
        didChangeValueForKey(selectedObjectsKey());
        return;
    }
    QVariantList content;
    content.reserve(objects.size());
    for (KeyValueObject *o : objects)
        content.append(kv::fromObject(o));
    // Both setters announce on their own. Inside the batch, key-path observers wait until content
    // and selection are both replaced, so they do not act on new content paired with the old
    // selection.
    KeyValueChangeBatch batch;
    setContent(content);
    setSelectedObjects(objects);
}

QVariant KeyValueArrayController::valueForKey(const QString &key) const
{
    if (key == selectedObjectsKey()) {
        QVariantList list;
        list.reserve(m_selected.size());
        for (const auto &p : m_selected)
            if (p)
                list.append(kv::fromObject(p.data()));
        return list;
    }
    if (key == contentKey())
        return m_content;
    return KeyValueObject::valueForKey(key);
}

void KeyValueArrayController::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == contentKey()) {
        setContent(value.toList());
        return;
    }
    // Only the content can be written by key here; "selectedObjects" goes to the base class like
    // any other key.
    KeyValueObject::setValueForKey(value, key);
}
