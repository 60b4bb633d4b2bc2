#pragma once

#include "platform/KeyValueObject.h"

#include <QPointer>

// The application object of key paths: the root that panels and menus bind to. It answers
// one key, "delegate", the application's delegate (the shell's document controller, or any
// object that answers "mainWCController").
class KeyValueApplication : public KeyValueObject
{
    Q_OBJECT
public:
    static KeyValueApplication *instance();

    explicit KeyValueApplication(QObject *parent = nullptr);

    KeyValueObject *delegate() const { return m_delegate; }
    void setDelegate(KeyValueObject *delegate);

    QVariant valueForKey(const QString &key) const override;

private:
    QPointer<KeyValueObject> m_delegate;
};
