/*
 * Holds the one process-wide pointer through which the model reaches the user interface. The
 * lookups test it first and answer null without it. It is neither owned nor locked, so whoever
 * installs an object must replace or remove it before that object ends.
 */
#include "model/FTModelLinks.h"

namespace {
FTModelLinks *g_links = nullptr;
}

void FTSetModelLinks(FTModelLinks *links)
{
    g_links = links;
}

FTModelLinks *FTModelLinksInstalled()
{
    return g_links;
}

FTKeyValueObserving *FTWrapperForComponent(CFTComponent *component)
{
    return g_links && component ? g_links->wrapperForComponent(component) : nullptr;
}

FTWindowControllerLink *FTWindowControllerForComponent(CFTComponent *component)
{
    return g_links && component ? g_links->windowControllerForComponent(component) : nullptr;
}

FTWindowControllerLink *FTFrontMainWindowController()
{
    return g_links ? g_links->frontMainWindowController() : nullptr;
}

void FTComponentDestroyed(CFTComponent *component)
{
    if (g_links && component)
        g_links->componentDestroyed(component);
}

FTChangeNotice::FTChangeNotice(FTKeyValueObserving *observer, std::initializer_list<const char *> keys)
    : m_observer(observer)
{
    // Only the pointers are kept, so the keys must outlive the notice, as string literals do. A
    // fifth key is dropped.
    for (const char *key : keys)
        if (m_count < 4)
            m_keys[m_count++] = key;
    if (m_observer)
        for (int i = 0; i < m_count; ++i)
            m_observer->willChangeValueForKey(QString::fromLatin1(m_keys[i]));
}

FTChangeNotice::~FTChangeNotice()
{
    if (m_observer)
        for (int i = 0; i < m_count; ++i)
            m_observer->didChangeValueForKey(QString::fromLatin1(m_keys[i]));
}
