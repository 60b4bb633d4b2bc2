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

FTChangeNotice::FTChangeNotice(FTKeyValueObserving *observer, std::initializer_list<const char *> keys)
    : m_observer(observer)
    , m_keys(keys)
{
    if (m_observer)
        for (const char *key : m_keys)
            m_observer->willChangeValueForKey(QString::fromLatin1(key));
}

FTChangeNotice::~FTChangeNotice()
{
    if (m_observer)
        for (const char *key : m_keys)
            m_observer->didChangeValueForKey(QString::fromLatin1(key));
}
