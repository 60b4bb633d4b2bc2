#pragma once

#include <QString>

#include <initializer_list>

class CFTComponent;

// The model reaches the user-interface layers only through the interfaces of this file and the
// coalesced notifications of FTModelNotifications.h. The document layer installs the links when
// it starts; until then (Lumorapeek, tests without a window) every lookup answers nothing and
// the model announces nothing.

// An object whose bound controls follow key-value changes: a component's wrapper, a document,
// a document window's controller.
class FTKeyValueObserving
{
public:
    virtual ~FTKeyValueObserving() = default;
    virtual void willChangeValueForKey(const QString &key) = 0;
    virtual void didChangeValueForKey(const QString &key) = 0;
};

// A document window's controller as the model sees it. Its address is the object of the
// model's notifications: the controller observes them with `this` (this interface's address)
// as the sender.
class FTWindowControllerLink : public FTKeyValueObserving
{
public:
    // The controller's document ("documentType" is announced on it); null when none.
    virtual FTKeyValueObserving *documentObserver() = 0;
};

class FTModelLinks
{
public:
    virtual ~FTModelLinks() = default;
    // The one wrapper of a component, made on first use; null when there is none.
    virtual FTKeyValueObserving *wrapperForComponent(CFTComponent *component) = 0;
    // The window controller of the document that holds the component (wrapper, document,
    // window controller); null when the component is in no document with a window.
    virtual FTWindowControllerLink *windowControllerForComponent(CFTComponent *component) = 0;
    // The front main window's controller; null when there is no document window.
    virtual FTWindowControllerLink *frontMainWindowController() = 0;
    // A component is being destroyed: whatever stands for it (its wrapper) ends with it.
    virtual void componentDestroyed(CFTComponent * /*component*/) {}
};

// Installs the links (not owned; null removes them) and answers the ones installed.
void FTSetModelLinks(FTModelLinks *links);
FTModelLinks *FTModelLinksInstalled();

// Helpers that tolerate missing links.
FTKeyValueObserving *FTWrapperForComponent(CFTComponent *component);
FTWindowControllerLink *FTWindowControllerForComponent(CFTComponent *component);
FTWindowControllerLink *FTFrontMainWindowController();
void FTComponentDestroyed(CFTComponent *component);

// Brackets a change with will-change and did-change notices for the keys, in the order given
// (did-change in the same order; at most four); nothing when the observer is null.
class FTChangeNotice
{
public:
    FTChangeNotice(FTKeyValueObserving *observer, std::initializer_list<const char *> keys);
    ~FTChangeNotice();
    FTChangeNotice(const FTChangeNotice &) = delete;
    FTChangeNotice &operator=(const FTChangeNotice &) = delete;

private:
    FTKeyValueObserving *m_observer;
    const char *m_keys[4] = {};
    int m_count = 0;
};
