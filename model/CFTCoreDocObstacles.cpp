/*
 * Connects text layout with the document that holds the text box. Obstacle queries from a text
 * container pass through the adapter to the document's wrapObstaclesForRect and come back as the
 * text engine's own type. A locked, process-wide set of live documents lets a component be traced
 * to its holder, provided documents are registered while they exist. When obstacles change, the
 * boxes are told to lay out again, which leads to new queries.
 */
#include "model/CFTCoreDocObstacles.h"

#include "model/CFTCoreDoc.h"
#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextExtContainer.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace {

// Every element alive in this process. A linked text box finds its obstacles through the element
// that holds it, whoever draws it: the document window, an export or print run (on the export
// thread), the assistant's previews or Lumorapeek.
struct LiveElements
{
    // Guards the set; hold it for every access.
    std::mutex lock;
    std::unordered_set<const CFTCoreDoc *> elements;
};

LiveElements &liveElements()
{
    static LiveElements live;
    return live;
}

} // namespace

QList<CCWrapObstacle> CFTCoreDocObstacles::GetIntersectPathForRect(const QRectF &rect, double offsetX, double offsetY,
                                                                   double centreX, double centreY, double angle,
                                                                   const CCTextExtContainer *container,
                                                                   textWrap filter) const
{
    QList<CCWrapObstacle> result;
    for (const CFTCoreDoc::WrapObstacle &o :
         m_document->wrapObstaclesForRect(rect, offsetX, offsetY, centreX, centreY, angle, container, filter))
        result.append(CCWrapObstacle{o.path, o.wrapType, o.key});
    return result;
}

const CCTextObstacleSource *CFTCoreDoc::textObstacleSource() const
{
    // The document keeps ownership, so the pointer must not outlive it.
    return mObstacles.get();
}

// Registering twice or removing an unknown element has no effect, because the set holds each
// address once.
void CFTCoreDoc::registerLiveElement(const CFTCoreDoc *element, bool alive)
{
    LiveElements &live = liveElements();
    const std::lock_guard<std::mutex> guard(live.lock);
    if (alive)
        live.elements.insert(element);
    else
        live.elements.erase(element);
}

bool CFTCoreDoc::holdsComponent(const CFTComponent *component) const
{
    if (!component)
        return false;
    const auto holds = [component](const FTComponentList &list) {
        return std::find(list.begin(), list.end(), component) != list.end();
    };
    for (const auto &page : mPages)
        if (page && (holds(page->foreground) || holds(page->background)))
            return true;
    for (const auto &master : mMasterPages)
        if (master && (holds(master->foreground) || holds(master->background)))
            return true;
    return false;
}

// The lock is held for the whole search, so no element can be unregistered while its lists are
// read. The mutex is not recursive: nothing called from here may register an element.
const CFTCoreDoc *CFTCoreDoc::elementHolding(const CFTComponent *component, const CFTCoreDoc *hint)
{
    if (!component)
        return nullptr;
    LiveElements &live = liveElements();
    const std::lock_guard<std::mutex> guard(live.lock);
    // The hint is looked up by address before it is used, so a pointer to a document that has
    // unregistered is not dereferenced.
    if (hint && live.elements.count(hint) && hint->holdsComponent(component))
        return hint;
    for (const CFTCoreDoc *element : live.elements)
        if (element != hint && element->holdsComponent(component))
            return element;
    return nullptr;
}

// Boxes not yet laid out have no layout manager and are skipped.
void CFTCoreDoc::invalidateTextWrapping()
{
    const auto relayout = [](const FTComponentList &list) {
        for (CFTComponent *component : list)
            if (auto *box = dynamic_cast<CFTTextExt *>(component); box && box->layoutManager())
                box->layoutManager()->textContainerChangedGeometry(box->block().textContainer());
    };
    for (const auto &page : mPages)
        if (page) {
            relayout(page->background);
            relayout(page->foreground);
        }
    for (const auto &master : mMasterPages)
        if (master) {
            relayout(master->background);
            relayout(master->foreground);
        }
}
