#pragma once

#include "platform/KeyValueObject.h"

#include <QPointer>

// Holds one content object and answers two keys about it:
// - "content": the object itself (null when there is none);
// - "selection": the object itself as well, or the no-selection marker when there is none,
//   so that a key path through "selection" ends in the marker instead of failing.
// Setting the content announces both keys.
class KeyValueObjectController : public KeyValueObject
{
    Q_OBJECT
public:
    explicit KeyValueObjectController(QObject *parent = nullptr);

    KeyValueObject *content() const { return m_content; }
    void setContent(KeyValueObject *content);

    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;

private:
    QPointer<KeyValueObject> m_content;
};
