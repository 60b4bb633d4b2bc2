/*
 * Exercises key-value lookup and observation, from single keys up to paths that run from an
 * application object to its front window. Item lets the tests build graphs of objects with
 * arbitrary keys and change them at any point, while Recorder lists what was announced, in order.
 * A path observer registers along such a graph and calls back when an object or value on its path
 * changes. The last tests build the long path strings and resolve them against a holder that
 * serves as the application's delegate.
 */
#include "platform/CCMainWCHolder.h"
#include "platform/KeyIdentityCache.h"
#include "platform/KeyPathObserver.h"
#include "platform/KeyValueApplication.h"
#include "platform/KeyValueArrayController.h"
#include "platform/KeyValueObject.h"
#include "platform/SelectionKeyPaths.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Keys held in a map; every set announces its key.
class Item : public KeyValueObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    using KeyValueObject::KeyValueObject;
    // Keys other than "name" land here, since setValueForKey sends that one to the base class.
    QVariantMap values;
    QString m_name;
    QString name() const { return m_name; }
    void setName(const QString &n) { m_name = n; }

    // The map is asked first and the base class second, which is how "name" is found as a Qt
    // property and how an unknown key comes back as an invalid value.
    QVariant valueForKey(const QString &key) const override
    {
        if (values.contains(key))
            return values.value(key);
        return KeyValueObject::valueForKey(key);
    }
    void setValueForKey(const QVariant &value, const QString &key) override
    {
        // The base class runs the property's setter and makes the announcement itself. Falling
        // through would announce "name" twice and leave a copy in the map that hides the property
        // from valueForKey.
        if (key == QLatin1String("name")) {
            KeyValueObject::setValueForKey(value, key);
            return;
        }
        // Stored before it is announced, so an observer that reads the key during the callback
        // gets the new value.
        values[key] = value;
        didChangeValueForKey(key);
    }
};

struct Recorder : KeyValueObserver
{
    // Keeps order and repeats, so a test can compare the exact sequence of announcements.
    QStringList seen;
    void observedValueChanged(KeyValueObject *, const QString &key) override { seen << key; }
};

} // namespace

TEST(KeyValueObject, KeysAndPathsWalkObjectsListsMapsAndMarkers)
{
    // The graph is root.child, which holds a map and a list of a and b. A list in the middle of a
    // path is read element by element: "child.items.n" takes 1 from a and 2 from b and gives the
    // list {1, 2}.
    Item root, child, a, b;
    root.setValueForKey(kv::fromObject(&child), QStringLiteral("child"));
    child.setValueForKey(QVariantMap{{QStringLiteral("x"), 7}}, QStringLiteral("map"));
    child.setValueForKey(QVariantList{kv::fromObject(&a), kv::fromObject(&b)}, QStringLiteral("items"));
    a.setValueForKey(1, QStringLiteral("n"));
    b.setValueForKey(2, QStringLiteral("n"));
    // A marker swallows the rest of its path, so "none.deeper.still" gives the marker back,
    // whereas a path through a key that does not exist gives an invalid value.
    root.setValueForKey(kv::noSelectionMarker(), QStringLiteral("none"));

    EXPECT_EQ(root.valueForKeyPath(QStringLiteral("child.map.x")), QVariant(7));
    EXPECT_EQ(root.valueForKeyPath(QStringLiteral("child.items.n")), QVariant(QVariantList{1, 2}));
    EXPECT_TRUE(kv::isMarker(root.valueForKeyPath(QStringLiteral("none.deeper.still")), KeyValueMarker::NoSelection));
    EXPECT_FALSE(root.valueForKeyPath(QStringLiteral("missing.x")).isValid());

    // Writing through a list sets every element.
    root.setValueForKeyPath(5, QStringLiteral("child.items.n"));
    EXPECT_EQ(a.valueForKey(QStringLiteral("n")), QVariant(5));
    EXPECT_EQ(b.valueForKey(QStringLiteral("n")), QVariant(5));

    // Qt properties answer as keys, and setting one announces it.
    QSignalSpy spy(&a, &KeyValueObject::valueChanged);
    a.setValueForKey(QStringLiteral("Alpha"), QStringLiteral("name"));
    EXPECT_EQ(a.valueForKey(QStringLiteral("name")), QVariant(QStringLiteral("Alpha")));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("name"));
}

TEST(KeyValueObject, DependentKeysAreAnnouncedWithTheirKey)
{
    // Dependencies belong to the class, not to one object, so they are set before any Item exists.
    // They also chain: "label" depends only on "size", yet a change of "width" reaches it through
    // "size".
    KeyValueObject::setDependentKeys(&Item::staticMetaObject, QStringLiteral("width"),
                                     {QStringLiteral("area"), QStringLiteral("size")});
    KeyValueObject::setDependentKeys(&Item::staticMetaObject, QStringLiteral("size"), {QStringLiteral("label")});
    Item item;
    Recorder all;
    // An empty key observes all keys of the object.
    item.addObserver(&all, QString());
    item.setValueForKey(3, QStringLiteral("width"));
    EXPECT_EQ(all.seen, (QStringList{QStringLiteral("width"), QStringLiteral("area"), QStringLiteral("size"),
                                     QStringLiteral("label")}));

    // A dependency made after announcements of the same key, announced with the very same
    // string, is told from then on.
    const QString width = QStringLiteral("width");
    // Gives any remembered list of dependents for this string the chance to exist before the next
    // line makes it out of date.
    item.setValueForKey(4, width);
    KeyValueObject::setDependentKeys(&Item::staticMetaObject, width, {QStringLiteral("perimeter")});
    all.seen.clear();
    item.setValueForKey(5, width);
    EXPECT_TRUE(all.seen.contains(QStringLiteral("perimeter"))) << all.seen.join(u',').toStdString();
    // The recorder is declared after the item and so destroyed first; it has to be taken off while
    // both are alive.
    item.removeObserver(&all);
}

// The cache in front of key lookups answers by the key's text and its owner, whether the
// string is a copy sharing the cached data or a new string with the same letters, and keeps
// the right answers when many keys meet in few entries.
TEST(KeyIdentityCache, AnswersFollowTheKeysTextAndOwner)
{
    KeyIdentityCache<int, 4> cache;
    int lookups = 0;
    // Both hold 0 on purpose: only their addresses tell the owners apart.
    const int ownerA = 0, ownerB = 0;
    const auto answer = [&](const void *owner) {
        // The answer encodes key length and owner, so a mix-up shows: three letters give 31 for
        // ownerA and 32 for ownerB. The owner is captured by value because the outer lambda's
        // parameter is gone when the lookup runs.
        return [&, owner](const QString &key) {
            ++lookups;
            return key.size() * 10 + (owner == &ownerA ? 1 : 2);
        };
    };
    QStringList keys;
    for (int i = 0; i < 40; ++i)
        keys << QString(i + 1, QLatin1Char('k'));
    // The second round asks for keys whose entries later keys may have replaced in the first.
    for (int round = 0; round < 2; ++round)
        for (const QString &key : keys) {
            const QString fresh = QString(key.size(), QLatin1Char('k')); // new data, same text
            EXPECT_EQ(cache.value(&ownerA, key, answer(&ownerA)), key.size() * 10 + 1);
            EXPECT_EQ(cache.value(&ownerA, fresh, answer(&ownerA)), key.size() * 10 + 1);
            EXPECT_EQ(cache.value(&ownerB, key, answer(&ownerB)), key.size() * 10 + 2);
        }
    // Whether the one-letter key is still cached after the rounds is left open, so zero or one
    // lookup is accepted; the answer is 1 * 10 + 1 = 11 in both cases.
    lookups = 0;
    const QString copy = keys.first();
    EXPECT_EQ(cache.value(&ownerA, copy, answer(&ownerA)), 11);
    EXPECT_EQ(cache.value(&ownerA, copy, answer(&ownerA)), 11);
    EXPECT_LE(lookups, 1); // the second ask is answered from the cache
    cache.clear();
    EXPECT_EQ(cache.value(&ownerA, copy, answer(&ownerA)), 11);
}

TEST(KeyValueObject, ObserverRemovedDuringAnAnnouncementIsNotCalled)
{
    Item item;
    struct Remover : KeyValueObserver
    {
        KeyValueObserver *victim = nullptr;
        void observedValueChanged(KeyValueObject *o, const QString &) override { o->removeObserver(victim); }
    } remover;
    Recorder victim;
    remover.victim = &victim;
    // The remover is added first because the test needs it called while the victim still waits for
    // its turn in the same announcement.
    item.addObserver(&remover, QStringLiteral("k"));
    item.addObserver(&victim, QStringLiteral("k"));
    item.setValueForKey(1, QStringLiteral("k"));
    EXPECT_TRUE(victim.seen.isEmpty());
    item.removeObserver(&remover);
}

TEST(KeyPathObserver, FollowsChangesAlongThePathAndAtItsEnd)
{
    Item root, first, second;
    first.setValueForKey(1, QStringLiteral("v"));
    second.setValueForKey(2, QStringLiteral("v"));
    root.setValueForKey(kv::fromObject(&first), QStringLiteral("current"));

    int calls = 0;
    // Building the observer does not call back: the count is still 1 after the first change below.
    KeyPathObserver observer(&root, QStringLiteral("current.v"), [&] { ++calls; });
    EXPECT_EQ(observer.value(), QVariant(1));

    first.setValueForKey(10, QStringLiteral("v"));
    EXPECT_EQ(calls, 1);

    // Swapping the object in the middle re-targets the observation.
    root.setValueForKey(kv::fromObject(&second), QStringLiteral("current"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(observer.value(), QVariant(2));
    first.setValueForKey(11, QStringLiteral("v"));
    EXPECT_EQ(calls, 2) << "the old object is no longer observed";
    second.setValueForKey(20, QStringLiteral("v"));
    EXPECT_EQ(calls, 3);
    // Shows that the observer took its registration off the old object, and does not merely ignore
    // what it says.
    EXPECT_EQ(first.observerCount(), 0);
}

TEST(KeyPathObserver, BatchDeliversOnceAndSurvivesDestroyedObjects)
{
    KeyValueArrayController controller;
    // On the heap, so that it can be destroyed while it is observed.
    auto *a = new Item;
    Item b;
    controller.setSelectedObjects({a, &b});
    int calls = 0;
    KeyPathObserver observer(&controller, QStringLiteral("selectedObjects.v"), [&] { ++calls; });
    // The list fans the path out into one observed end for each selected object.
    EXPECT_EQ(observer.observedLeafCount(), 2);
    {
        // Callbacks are held back until the batch leaves its scope, where two changes become one
        // call.
        KeyValueChangeBatch batch;
        a->setValueForKey(1, QStringLiteral("v"));
        b.setValueForKey(1, QStringLiteral("v"));
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);

    delete a; // the observer drops it without touching it again
    EXPECT_EQ(observer.observedLeafCount(), 1);
    b.setValueForKey(2, QStringLiteral("v"));
    // Only b's change added to the count, so the deletion itself made no call.
    EXPECT_EQ(calls, 2);
}

TEST(SelectionKeyPaths, BuildersAndMarkers)
{
    EXPECT_EQ(mainWCKey(), QStringLiteral("delegate.mainWCController.content"));
    // A null suffix is not the same as no argument: it gives the selection path, not the content
    // path. A suffix is appended as it stands and must bring its own leading dot.
    EXPECT_EQ(mainWCKey(nullptr), QStringLiteral("delegate.mainWCController.selection"));
    EXPECT_EQ(mainWCKey(".window.toolbar.visible"),
              QStringLiteral("delegate.mainWCController.selection.window.toolbar.visible"));
    const QString base = QStringLiteral("delegate.mainWCController.selection.selectedComponentsController.selectedObjects");
    EXPECT_EQ(selCompKey(), base);
    EXPECT_EQ(selCompKey(".hasShadow"), base + QStringLiteral(".hasShadow"));
    EXPECT_EQ(selComp2Key(".originX"),
              QStringLiteral("delegate.mainWCController.selection.selectedComponents2Controller.selectedObjects.originX"));
    EXPECT_EQ(selCompKey("."), base + QStringLiteral(".")); // logged, then built as asked

    for (auto kind : {KeyValueMarker::NoSelection, KeyValueMarker::MultipleValues, KeyValueMarker::NotApplicable})
        EXPECT_FALSE(nilInsteadOfMarker(kv::marker(kind)).isValid());
    EXPECT_EQ(nilInsteadOfMarker(QVariant(3)), QVariant(3));
}

TEST(CCMainWCHolder, FrontWindowControllerThroughTheApplicationObject)
{
    KeyValueApplication app;
    CCMainWCHolder holder;
    app.setDelegate(&holder);
    Item window;
    window.setValueForKey(QStringLiteral("front"), QStringLiteral("title"));

    // No document window in front: the content is null and the selection path ends in the marker.
    EXPECT_FALSE(nilInsteadOfMarker(app.valueForKeyPath(mainWCKey())).isValid());
    EXPECT_TRUE(kv::isMarker(app.valueForKeyPath(mainWCKey(".title")), KeyValueMarker::NoSelection));

    int calls = 0;
    KeyPathObserver observer(&app, mainWCKey(".title"), [&] { ++calls; });
    holder.setFrontWindowController(&window);
    // One switch of window may announce more than one key along the path, so the exact number of
    // calls is left open.
    EXPECT_GE(calls, 1);
    EXPECT_EQ(kv::toObject(app.valueForKeyPath(mainWCKey())), &window);
    EXPECT_EQ(observer.value(), QVariant(QStringLiteral("front")));

    // The observer's value must fall back to the marker and not keep the last title.
    holder.setFrontWindowController(nullptr);
    EXPECT_TRUE(kv::isMarker(observer.value(), KeyValueMarker::NoSelection));
}

#include "KeyValueTest.moc"
