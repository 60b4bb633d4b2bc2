/*
 * Gives tests a small object tree in which reads and writes of a selection can be followed through
 * value maps, a text log and an undo manager. SetUp links the tree; select() then creates the
 * components and puts them into both array controllers. The fixture owns the components, while
 * lists and controllers are handed plain pointers.
 */
#pragma once

// A fake front window with a selection of key-value objects, reached from the application
// object through the real key paths: application -> holder -> window controller -> array
// controllers -> selected objects.

#include "platform/CCMainWCHolder.h"
#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"
#include "platform/UndoManager.h"
#include "widgets/IArrayController.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace lumora::test {

// A component wrapper stand-in: keys in a map, an undoable setter, the edit bracket logged.
class FakeComponent : public KeyValueObject, public SubcomponentsEditing
{
public:
    // Neither pointer is owned, and either may be null, which switches off undo or logging for
    // this component.
    FakeComponent(QString name, UndoManager *undo, QStringList *log)
        : m_name(std::move(name))
        , m_undo(undo)
        , m_log(log)
    {
    }

    // Public so that tests can fill in starting values without a log entry or an undo step.
    QVariantMap values;

    QVariant valueForKey(const QString &key) const override { return values.value(key); }
    void setValueForKey(const QVariant &value, const QString &key) override
    {
        // The old value must be read before it is overwritten. Undo calls this same setter, which
        // registers the opposite change and so makes redo possible. A key that was missing comes
        // back as an invalid value, not as a removed key.
        const QVariant old = values.value(key);
        if (m_undo)
            m_undo->registerUndo(this, [this, old, key] { setValueForKey(old, key); });
        values[key] = value;
        if (m_log)
            *m_log << m_name + QStringLiteral(".set ") + key;
        // Comes after the store, so an observer that reads the key gets the new value.
        didChangeValueForKey(key);
    }
    void willSetForSubcomponents() override
    {
        if (m_log)
            *m_log << m_name + QStringLiteral(".will");
    }
    void didSetForSubcomponents() override
    {
        if (m_log)
            *m_log << m_name + QStringLiteral(".did");
    }

private:
    QString m_name;
    UndoManager *m_undo;
    QStringList *m_log;
};

class FakeWindowController : public KeyValueObject
{
public:
    IArrayController selected;  // "selectedComponentsController"
    IArrayController selected2; // "selectedComponents2Controller"

    QVariant valueForKey(const QString &key) const override
    {
        // The const_cast is needed because this lookup is const while callers must be able to
        // change the controller. Other keys give an invalid variant.
        if (key == QLatin1String("selectedComponentsController"))
            return kv::fromObject(const_cast<IArrayController *>(&selected));
        if (key == QLatin1String("selectedComponents2Controller"))
            return kv::fromObject(const_cast<IArrayController *>(&selected2));
        return {};
    }
};

class SelectionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.setDelegate(&holder);
        holder.setFrontWindowController(&window);
        window.selected.setUndoManager(&undo);
        window.selected2.setUndoManager(&undo);
        // Keeps undo steps from depending on turns of the event loop, so tests can count the
        // groups the code itself makes.
        undo.setGroupsByEvent(false);
    }

    // Makes `values.size()` objects with `key` set to each value and selects them in both
    // array controllers.
    void select(const QString &key, const QVariantList &values)
    {
        QList<KeyValueObject *> list;
        for (const QVariant &v : values) {
            // Numbering continues over repeated calls, since earlier objects are kept: c0 and c1,
            // then c2.
            auto c = std::make_unique<FakeComponent>(QStringLiteral("c%1").arg(objects.size()), &undo, &log);
            // An invalid value leaves the key out altogether, which is how tests make an object
            // without a value.
            if (v.isValid())
                c->values[key] = v;
            list.append(c.get());
            objects.push_back(std::move(c));
        }
        selectObjects(list);
    }

    // The same list serves as the super-components, so each object acts as its own group.
    void selectObjects(const QList<KeyValueObject *> &list)
    {
        window.selected.setContentAndSelection(list);
        window.selected.setSuperComps(list);
        window.selected2.setContentAndSelection(list);
        window.selected2.setSuperComps(list);
    }

    void clearSelection() { selectObjects({}); }

    // The index counts all objects made so far, not the current selection; at() throws when it is
    // out of range.
    QVariant valueOf(int i, const QString &key) const { return objects.at(std::size_t(i))->values.value(key); }

    // Members are destroyed in reverse order, so the components go before the log and the undo
    // manager they point to.
    UndoManager undo;
    QStringList log;
    KeyValueApplication app;
    CCMainWCHolder holder;
    FakeWindowController window;
    std::vector<std::unique_ptr<FakeComponent>> objects;
};

} // namespace lumora::test
