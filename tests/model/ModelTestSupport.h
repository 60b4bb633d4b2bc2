#pragma once

#include "foundation/CDDArchive.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/FTComponentFactory.h"
#include "model/FTModelLinks.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace modeltest {

// A plain box that can rotate, flip, fill, stroke and cast a shadow. It stands in for the
// concrete components of later layers; `category` and `iterator` make it act as an automatic
// or iterated field. Every instance is tracked, so a test can see what is alive and catch a
// second destruction.
class TestBox : public CFTComponent
{
public:
    static constexpr int kClassID = 19;

    TestBox(double x = 0, double y = 0, double w = 10, double h = 10);
    ~TestBox() override;

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    bool canRotate() const override { return rotatable; }
    bool canFlipX() const override { return true; }
    bool canFlipY() const override { return true; }
    bool canFill() const override { return true; }
    bool canStrok() const override { return true; }
    bool CanHaveShadow() const override { return true; }
    textCategory GetTextCategory() const override { return category; }
    bool haveIterator() const override { return iterator; }
    void SetValue(int v) override { lastValue = v; }
    void Reset() override { ++resets; }
    void Clear() override { ++clears; }
    void SetValue2(CDDVariant v) override { lastVariant = v; ++variants; }
    bool ownsTextContainer(const void *container) const override { return container && container == textContainer; }
    void Draw(const CDDDrawer *, bool, bool, bool /*output*/) override { ++draws; drawOrder().push_back(this); }

    bool rotatable = true;
    textCategory category = kTextCategoryNone;
    bool iterator = false;
    bool failReading = false;
    QString label; // stored under "Test Label"
    int lastValue = -1, resets = 0, clears = 0, variants = 0, draws = 0;
    int readVersion = 0; // the bundle version of the record it was read from
    CDDVariant lastVariant;
    const void *textContainer = nullptr;

    static std::set<const CFTComponent *> &alive();
    static int &doubleDestructions();
    static std::vector<const CFTComponent *> &drawOrder();
};

// Registers TestBox for its class identifier (and, optionally, as the text classes 9 and 27)
// while the object lives.
class TestFactoryScope
{
public:
    explicit TestFactoryScope(bool textClasses = false);
    ~TestFactoryScope();

private:
    FTComponentMaker m_previous[3];
};

// Records the key-value notices and answers one window controller for everything.
class FakeObserver : public FTKeyValueObserving
{
public:
    void willChangeValueForKey(const QString &key) override { events << QStringLiteral("will ") + key; }
    void didChangeValueForKey(const QString &key) override { events << QStringLiteral("did ") + key; }
    QStringList events;
};

class FakeWindowController : public FTWindowControllerLink
{
public:
    void willChangeValueForKey(const QString &key) override { events << QStringLiteral("will ") + key; }
    void didChangeValueForKey(const QString &key) override { events << QStringLiteral("did ") + key; }
    FTKeyValueObserving *documentObserver() override { return &document; }
    QStringList events;
    FakeObserver document;
};

class FakeLinks : public FTModelLinks
{
public:
    FakeLinks() { FTSetModelLinks(this); }
    ~FakeLinks() override { FTSetModelLinks(nullptr); }
    FTKeyValueObserving *wrapperForComponent(CFTComponent *c) override { return &wrappers[c]; }
    FTWindowControllerLink *windowControllerForComponent(CFTComponent *) override { return &controller; }
    FTWindowControllerLink *frontMainWindowController() override { return &controller; }
    std::map<const CFTComponent *, FakeObserver> wrappers;
    FakeWindowController controller;
};

// Archive round trips: write through `write` into a storing root archive, pass the dictionary
// through an XML property list, and hand a reading archive of it to `read`.
QVariantMap writeRoot(const std::function<void(CDDArchive &)> &write);
QVariantMap throughPropertyList(const QVariantMap &root);
CDDArchive readingArchive(const QVariantMap &root, int bundleVersion = -1);

// Field-by-field comparison of model objects (doubles within the archive's three decimals).
void expectComponentsEqual(const CFTComponent *a, const CFTComponent *b, const std::string &where);
void expectListsEqual(const FTComponentList &a, const FTComponentList &b, const std::string &where);
void expectSidesEqual(const CFTCoreDoc &da, const CFTCoreDoc::ftSide *a, const CFTCoreDoc &db,
                      const CFTCoreDoc::ftSide *b, const std::string &where);
void expectElementsEqual(const CFTCoreDoc &a, const CFTCoreDoc &b, const std::string &where);

} // namespace modeltest
