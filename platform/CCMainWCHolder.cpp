/*
 * Answers one key with the member object controller itself, not with its content, and leaves other
 * keys to KeyValueObject.
 */
#include "platform/CCMainWCHolder.h"

const QString &CCMainWCHolder::mainWCControllerKey()
{
    static const QString key = QStringLiteral("mainWCController");
    return key;
}

CCMainWCHolder::CCMainWCHolder(QObject *parent)
    : KeyValueObject(parent)
{
}

void CCMainWCHolder::setFrontWindowController(KeyValueObject *windowController)
{
    m_controller.setContent(windowController);
}

QVariant CCMainWCHolder::valueForKey(const QString &key) const
{
    // The method is const, but kv::fromObject is given a mutable pointer.
    if (key == mainWCControllerKey())
        return kv::fromObject(const_cast<KeyValueObjectController *>(&m_controller));
    return KeyValueObject::valueForKey(key);
}
