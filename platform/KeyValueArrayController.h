#pragma once

#include "platform/KeyValueObject.h"

#include <QList>
#include <QPointer>
#include <QVariantList>

// Holds an array of content (any values: key-value objects, maps of "id"/"lname" choices)
// and the subset of selected objects, and answers the keys:
// - "content": the content as a list;
// - "selectedObjects": the selected key-value objects as a list.
// Replacing either announces its key. A key path through "selectedObjects" reaches every
// selected object; subclasses merge what they answer (IArrayController).
class KeyValueArrayController : public KeyValueObject
{
    Q_OBJECT
public:
    explicit KeyValueArrayController(QObject *parent = nullptr);
    explicit KeyValueArrayController(const QVariantList &content, QObject *parent = nullptr);

    const QVariantList &content() const { return m_content; }
    void setContent(const QVariantList &content);

    // The selected objects, in selection order. Destroyed objects drop out.
    QList<KeyValueObject *> selectedObjects() const;
    int selectionCount() const { return static_cast<int>(m_selected.size()); }
    void setSelectedObjects(const QList<KeyValueObject *> &objects);

    // Content and selection replaced as a whole, each announced once.
    void setContentAndSelection(const QList<KeyValueObject *> &objects);

    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;

    static const QString &contentKey();
    static const QString &selectedObjectsKey();

protected:
    const QList<QPointer<KeyValueObject>> &selectedPointers() const { return m_selected; }

private:
    // Whether content and selection are both these objects, in this order.
    bool holdsExactly(const QList<KeyValueObject *> &objects) const;

    QVariantList m_content;
    QList<QPointer<KeyValueObject>> m_selected;
};
