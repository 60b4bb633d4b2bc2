/*
 * Exposes one guarded content object under two keys that differ only when it is absent. Both keys
 * derive from the same pointer, so the setter stores it once and then announces each of them.
 */
#include "platform/KeyValueObjectController.h"

namespace {
const QString kContent = QStringLiteral("content");
const QString kSelection = QStringLiteral("selection");
} // namespace

KeyValueObjectController::KeyValueObjectController(QObject *parent)
    : KeyValueObject(parent)
{
}

void KeyValueObjectController::setContent(KeyValueObject *content)
{
    if (m_content == content)
        return;
    m_content = content;
    didChangeValueForKey(kContent);
    didChangeValueForKey(kSelection);
}

QVariant KeyValueObjectController::valueForKey(const QString &key) const
{
    if (key == kSelection)
        return m_content ? kv::fromObject(m_content) : kv::noSelectionMarker();
    if (key == kContent)
        return m_content ? kv::fromObject(m_content) : QVariant();
    return KeyValueObject::valueForKey(key);
}

void KeyValueObjectController::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == kContent) {
        // A value that holds no key-value object converts to null and so clears the content.
        setContent(kv::toObject(value));
        return;
    }
    KeyValueObject::setValueForKey(value, key);
}
