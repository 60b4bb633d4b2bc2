#pragma once

#include "platform/KeyValueArrayController.h"
#include "platform/UndoManager.h"

#include <QHash>
#include <QPointer>

// What a selected object's wrapper does around an edit of many objects at once: before the
// first object is set and after the last one. A group's wrapper recomputes the group once in
// didSetForSubcomponents and registers the bracket for undo.
class SubcomponentsEditing
{
public:
    virtual ~SubcomponentsEditing();
    virtual void willSetForSubcomponents() = 0;
    virtual void didSetForSubcomponents() = 0;
};

// The array controller of a window's selection: its selected objects are the wrappers of the
// selected components, and a key asked of the whole selection ("selectedObjects.<key>")
// answers one merged value:
//   {"value": the value of the last selected object that has one,
//    "multipleValue": true when another selected object has a different one}
// or the no-selection marker when nothing selected has a value. Writing such a key writes
// every selected object, bracketed by the super-components (the selected objects as the user
// selected them, groups as wholes) and, when an undo manager is set, as one undo step.
class IArrayController : public KeyValueArrayController
{
    Q_OBJECT
public:
    explicit IArrayController(QObject *parent = nullptr);
    ~IArrayController() override;

    QList<KeyValueObject *> superComps() const;
    void setSuperComps(const QList<KeyValueObject *> &objects);

    // The document's undo manager; a merged write is one undo group in it.
    void setUndoManager(UndoManager *undoManager) { m_undoManager = undoManager; }
    UndoManager *undoManager() const { return m_undoManager; }

    // "selectedObjects.<key>" -> key; any other path -> null.
    static QString parseKeyPath(const QString &path);

    // The merged answer for one key of the selected objects.
    QVariant mergedValueForKey(const QString &key) const;
    // Writes one key of every selected object inside the will/did bracket.
    void setValueForSelectedObjects(const QVariant &value, const QString &key);

    using KeyValueArrayController::setValueForKeyPath;
    using KeyValueArrayController::valueForKeyPath;
    QVariant valueForKeyPath(const QStringList &keys, int from = 0) const override;
    void setValueForKeyPath(const QVariant &value, const QStringList &keys, int from = 0) override;

    static const QString &valueKey();         // "value"
    static const QString &multipleValueKey(); // "multipleValue"

private:
    QVariant computeMerged(const QString &key) const;

    QList<QPointer<KeyValueObject>> m_superComps;
    // Merged answers by key, valid while no announcement was made anywhere: the controls of
    // a panel bound to one key share one merge.
    mutable QHash<QString, QVariant> m_mergeCache;
    mutable quint64 m_mergeStamp = ~quint64(0);
    QPointer<UndoManager> m_undoManager;
};
