/*
 * Serves the single key "delegate" and leaves the rest to the base class lookup. Replacing the
 * delegate announces that key, so key paths running through it are looked up again from the new
 * object.
 */
#include "platform/KeyValueApplication.h"

#include <QCoreApplication>

namespace {
const QString kDelegate = QStringLiteral("delegate");
}

KeyValueApplication *KeyValueApplication::instance()
{
    static KeyValueApplication *app = new KeyValueApplication(QCoreApplication::instance());
    return app;
}

KeyValueApplication::KeyValueApplication(QObject *parent)
    : KeyValueObject(parent)
{
}

void KeyValueApplication::setDelegate(KeyValueObject *delegate)
{
    // Setting the same delegate again stays silent.
    if (m_delegate == delegate)
        return;
    m_delegate = delegate;
    didChangeValueForKey(kDelegate);
}

QVariant KeyValueApplication::valueForKey(const QString &key) const
{
    if (key == kDelegate)
        return m_delegate ? kv::fromObject(m_delegate) : QVariant();
    return KeyValueObject::valueForKey(key);
}
