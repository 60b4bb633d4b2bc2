// Component lists of the core document: adding and removing, stacking order, values of the
// automatic fields, drawing order and the obstacles of wrapped text.

#include "model/CFTCoreDoc.h"

#include "foundation/CDDDrawer.h"
#include "foundation/CDDWrappingPath.h"
#include "model/CFTComponent.h"
#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextExtContainer.h"

#include <algorithm>
#include <optional>

namespace {

// Returns the first entry for the component, or the list's end when it is absent. Only the pointer
// is compared, so callers may look up null or an unknown component without it being dereferenced.
FTComponentList::iterator find(FTComponentList &list, const CFTComponent *c)
{
    return std::find(list.begin(), list.end(), c);
}

} // namespace

// The list runs from the bottom of the stack to the top. A new component goes directly below
// behind. If behind is null or not in this list, the insertion point is the end and the component
// lands on top. A null component or one already in the list is not inserted, so adding twice
// neither doubles the entry nor retains it again.
void CFTCoreDoc::AddObject(const CFTComponent *component, int page, bool back, bool master, int,
                           const CFTComponent *behind)
{
    FTComponentList *list = listFor(page, back, master);
    if (!list)
        return;
    if (component && find(*list, component) == list->end()) {
        auto *c = const_cast<CFTComponent *>(component);
        auto at = behind ? find(*list, behind) : list->end();
        list->insert(at, c);
        autoretain(component);
        // A box laid out before it was here had no obstacles: it flows around this element's now.
        if (auto *box = dynamic_cast<CFTTextExt *>(c); box && box->layoutManager())
            box->layoutManager()->textContainerChangedGeometry(box->block().textContainer());
    }
    // Runs after every call that found a list, even when nothing was inserted. A page field can
    // only show its value once this has reached it. The master flag doubles as the placeholder
    // flag.
    validateObjectsValue(master);
}

// Removes one entry and gives back the one retain that AddObject took, so the two calls must stay
// paired. Returns false, with nothing released, when the list or the component is not found.
bool CFTCoreDoc::DeleteObject(const CFTComponent *component, int page, bool back, bool master, int)
{
    FTComponentList *list = listFor(page, back, master);
    if (!list)
        return false;
    auto it = find(*list, component);
    if (it == list->end())
        return false;
    // The entry leaves the list before the reference is given up, so the list does not hold a
    // pointer whose retain is already gone.
    list->erase(it);
    autorelease(component);
    return true;
}

// Moves the component to the end of its list, which is drawn last. Ownership does not change, so
// there is no retain or release here.
void CFTCoreDoc::SendToFront(side page, bool back, CFTComponent *component, bool master)
{
    FTComponentList *list = listFor(page, back, master);
    if (!list || find(*list, component) == list->end())
        return;
    // All entries of the component are counted, removed and put back in the same number, which
    // keeps the entries balanced with their retains. For example, [a, b, a, c] with a sent to
    // front becomes [b, c, a, a].
    const auto n = std::count(list->begin(), list->end(), component);
    list->erase(std::remove(list->begin(), list->end(), component), list->end());
    list->insert(list->end(), size_t(n), component);
}

// The mirror of SendToFront: the same entries go back in at the beginning, so [b, a, c] with a
// becomes [a, b, c] and a is drawn first.
void CFTCoreDoc::SendToBack(side page, bool back, CFTComponent *component, bool master)
{
    FTComponentList *list = listFor(page, back, master);
    if (!list || find(*list, component) == list->end())
        return;
    const auto n = std::count(list->begin(), list->end(), component);
    list->erase(std::remove(list->begin(), list->end(), component), list->end());
    list->insert(list->begin(), size_t(n), component);
}

// Swaps the component with its direct neighbour above, whether or not the two overlap on the page.
// The topmost component stays where it is.
void CFTCoreDoc::StepToFront(side page, bool back, CFTComponent *component, bool master)
{
    FTComponentList *list = listFor(page, back, master);
    if (!list)
        return;
    auto it = find(*list, component);
    if (it == list->end() || it + 1 == list->end())
        return;
    std::iter_swap(it, it + 1);
}

void CFTCoreDoc::StepToBack(side page, bool back, CFTComponent *component, bool master)
{
    FTComponentList *list = listFor(page, back, master);
    if (!list)
        return;
    auto it = find(*list, component);
    // The first entry has no neighbour below, and stepping before begin would be undefined.
    if (it == list->end() || it == list->begin())
        return;
    std::iter_swap(it, it - 1);
}

// Gives the next entry towards the top, or null when the component is topmost or not in the list.
CFTComponent *CFTCoreDoc::higherCompInZOrder(const CFTComponent *component, int page, bool back, bool master) const
{
    FTComponentList *list = listFor(page, back, master);
    if (!list)
        return nullptr;
    auto it = find(*list, component);
    if (it == list->end() || it + 1 == list->end())
        return nullptr;
    return *(it + 1);
}

// Walks the page's list from the top down, so the order of the candidates does not matter.
// Candidates that are not in this list are ignored. With the list [a, b, c] and the candidates {b,
// a} the answer is b.
CFTComponent *CFTCoreDoc::mostTopInZOrder(const FTComponentList &candidates, int page, bool back, bool master) const
{
    FTComponentList *list = listFor(page, back, master);
    if (!list)
        return nullptr;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (std::find(candidates.begin(), candidates.end(), *it) != candidates.end())
            return *it;
    return nullptr;
}

// --- values of iterated and automatic fields -------------------------------------------------

void CFTCoreDoc::valueFields(const FTComponentList &list, int sideIndex, bool placeholders, int pageNumber)
{
    const int pageCount = int(mPages.size());
    // One value (and one reading of the clock) for the whole list: asking the time zone once
    // per component made adding to a crowded page slow.
    std::optional<CDDVariant> base;
    // The shared value is built when the first responding component turns up, so a list without
    // any costs no more than the filtering.
    for (CFTComponent *c : GetRespondingComponentsFromComponents(list, kSituationContent)) {
        if (!base) {
            base.emplace();
            base->SetStringValue1(getDocumentAuthor());
            base->SetStringValue2(getDocumentName());
            base->showPlaceholders = placeholders;
        }
        // Each component gets its own copy, so the type and numbers set for one field do not leak
        // into the next.
        CDDVariant value = *base;
        const textCategory category = c->GetTextCategory();
        if (category == kTextCategoryDate) {
            value.type = CDDVariant::Object;
        } else if (category >= kTextCategoryPageFirst && category <= kTextCategoryPageLast) {
            value.type = CDDVariant::Integers;
            // A page number of zero or more is used as given. A negative one means the side's own
            // position counts, from one: side index 2 shows 3.
            value.value1 = pageNumber >= 0 ? pageNumber : sideIndex + 1;
            value.value2 = pageCount;
        }
        // Components that are neither date nor page fields keep the default type and are left
        // untouched.
        if (value.type != CDDVariant::None)
            c->SetValue2(value);
    }
}

// Refreshes the fields of all master pages and pages, background and foreground. One pass over
// everything is needed because each page field also carries the page count. Here a master page is
// numbered by its place among the masters. The number of the page it is shown on comes from
// validateMasterPageObjectsValueForPage.
void CFTCoreDoc::validateObjectsValue(bool placeholders)
{
    for (size_t i = 0; i < mMasterPages.size(); ++i) {
        valueFields(mMasterPages[i]->background, int(i), placeholders, -1);
        valueFields(mMasterPages[i]->foreground, int(i), placeholders, -1);
    }
    for (size_t i = 0; i < mPages.size(); ++i) {
        valueFields(mPages[i]->background, int(i), placeholders, -1);
        valueFields(mPages[i]->foreground, int(i), placeholders, -1);
    }
}

// Several pages can share one master, and its fields hold one value at a time. So this must run
// directly before the master is drawn for a page, as DrawPage does; otherwise the number of the
// last page handled would show. Page index 4 gives the fields the number 5.
void CFTCoreDoc::validateMasterPageObjectsValueForPage(int page)
{
    if (!doesPageHasMasterPage(page))
        return;
    ftSide *master = mPages[size_t(page)]->master;
    valueFields(master->background, page, false, page + 1);
    valueFields(master->foreground, page, false, page + 1);
}

// Calls f for every component that has an iterator, masters first and then pages. Masters are
// visited through their own list and not through the pages, so a master shared by three pages is
// advanced or reset once, not three times. f must not add or remove components, since the lists
// are being walked.
template <class F>
void CFTCoreDoc::forEachIterated(F f)
{
    auto visit = [&](const FTComponentList &list) {
        for (CFTComponent *c : GetRespondingComponentsFromComponents(list, kSituationContent))
            if (c->haveIterator())
                f(c);
    };
    for (auto &m : mMasterPages) {
        visit(m->background);
        visit(m->foreground);
    }
    for (auto &p : mPages) {
        visit(p->background);
        visit(p->foreground);
    }
}

// Hands the same value to every iterated component in the document; resetObjects and clearObjects
// reach the same set of components.
void CFTCoreDoc::setValueObjects(int value)
{
    forEachIterated([value](CFTComponent *c) { c->SetValue(value); });
}

void CFTCoreDoc::resetObjects()
{
    forEachIterated([](CFTComponent *c) { c->Reset(); });
}

void CFTCoreDoc::clearObjects()
{
    forEachIterated([](CFTComponent *c) { c->Clear(); });
}

// --- drawing ---------------------------------------------------------------------------------

void CFTCoreDoc::DrawComponents(const FTComponentList &list, CDDDrawer *drawer, bool)
{
    // List order is stacking order, so later components paint over earlier ones.
    for (CFTComponent *c : list)
        c->Draw(drawer, false, true, true);
}

// Draws only the iterated components of the side itself, background before foreground. Components
// of its master are not included. A negative page is caught before the cast, which would turn it
// into a huge index.
void CFTCoreDoc::DrawCounterComponents(int page, CDDDrawer *drawer)
{
    ftSide *s = page >= 0 ? getPage(unsigned(page), false) : nullptr;
    if (!s)
        return;
    for (const FTComponentList *list : {&s->background, &s->foreground})
        for (CFTComponent *c : GetRespondingComponentsFromComponents(*list, kSituationContent))
            if (c->haveIterator())
                c->Draw(drawer, false, false, true);
}

void CFTCoreDoc::DrawPage(int page, CDDDrawer *drawer, bool showingMasterPages)
{
    ftSide *s = page >= 0 ? getPage(unsigned(page), showingMasterPages) : nullptr;
    if (!s)
        return;
    // The master lies under the page's own components. Its fields are set to this page's number
    // first, because they may still hold another page's. When master pages themselves are shown,
    // the side is drawn alone.
    if (!showingMasterPages && s->master) {
        validateMasterPageObjectsValueForPage(page);
        DrawComponents(s->master->background, drawer, false);
        DrawComponents(s->master->foreground, drawer, false);
    }
    DrawComponents(s->background, drawer, false);
    DrawComponents(s->foreground, drawer, false);
}

// --- wrap obstacles --------------------------------------------------------------------------

std::vector<CDDWrappingPath *> CFTCoreDoc::GetPathsForTextWrap(const CDDDrawer *, const QRectF &, bool, textWrap)
{
    return {};
}

// Finds the wrapping paths that a line of text has to avoid. The line's rectangle is moved into
// page coordinates, the box owning the text container is located, and the paths of the components
// above that box in the same list are collected. Components below the box, or in another layer, do
// not push its text aside. The result is empty when no component owns the container. The paths
// still belong to their components.
std::vector<CDDWrappingPath *> CFTCoreDoc::GetIntersectPathForRect(const QRectF &lineRect, double originX,
                                                                   double originY, double centreX, double centreY,
                                                                   double angle, const void *textContainer,
                                                                   textWrap wrapType)
{
    // The corners are moved by the origin first and then turned about the centre, so the centre
    // must be given in page coordinates.
    double xs[4] = {lineRect.left(), lineRect.right(), lineRect.right(), lineRect.left()};
    double ys[4] = {lineRect.top(), lineRect.top(), lineRect.bottom(), lineRect.bottom()};
    for (int i = 0; i < 4; ++i) {
        xs[i] += originX;
        ys[i] += originY;
        if (angle != 0)
            rotatePoint(&xs[i], &ys[i], angle, centreX, centreY);
    }
    // The upright bounding box of the turned corners is tested, which is larger than the line
    // itself at slanted angles. A line covering x 50 to 150 and y 30 to 50, given a quarter turn
    // about (100, 40), is tested as x 90 to 110 and y -10 to 90.
    const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    const double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    const QRectF test(left, top, right - left, bottom - top);

    // Every line of a box asks, and the box is found among all the element's components: the
    // place of the last box asked for (on this thread) is tried first, and kept while the list
    // it was found in is still one of this element's and holds the box at that place.
    struct Place
    {
        const CFTCoreDoc *element = nullptr;
        const void *container = nullptr;
        const FTComponentList *list = nullptr;
        size_t index = 0;
    };
    thread_local Place last;
    const FTComponentList *found = nullptr;
    FTComponentList::const_iterator box;
    // The remembered list pointer may be stale, so it is first compared with the addresses of this
    // document's current lists and only then dereferenced. The index and the owner are checked as
    // well, since components may have been moved or removed since.
    if (last.element == this && last.container == textContainer && textContainer) {
        bool ours = false;
        for (auto &p : mPages)
            ours = ours || last.list == &p->foreground || last.list == &p->background;
        for (auto &m : mMasterPages)
            ours = ours || last.list == &m->foreground || last.list == &m->background;
        if (ours && last.index < last.list->size() && (*last.list)[last.index]->ownsTextContainer(textContainer)) {
            found = last.list;
            box = found->begin() + std::ptrdiff_t(last.index);
        }
    }
    auto search = [&](const FTComponentList &list) {
        if (found)
            return;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->ownsTextContainer(textContainer)) {
                found = &list;
                box = it;
                return;
            }
        }
    };
    // Does nothing when the remembered place was still good, because search returns at once if
    // found is set.
    for (auto &p : mPages) {
        search(p->foreground);
        search(p->background);
    }
    for (auto &m : mMasterPages) {
        search(m->foreground);
        search(m->background);
    }
    if (!found)
        return {};
    // The place is stored as an index and not as an iterator, because a later insertion could
    // invalidate an iterator.
    last = Place{this, textContainer, found, size_t(box - found->begin())};

    CDDDrawer drawer(false);
    std::vector<CDDWrappingPath *> result = GetPathsForTextWrap(&drawer, test, true, wrapType);
    // Walks from the top of the list down to the entry just above the box. With five entries and
    // the box at index 2, entries 4 and 3 are visited. A topmost box visits none.
    for (auto it = found->end(); it != box + 1;) {
        --it;
        for (CDDWrappingPath *path : (*it)->GetPathForTextWrap()) {
            if (!path || path->getWrapType() == kTextWrapNone)
                continue;
            // QRectF does not count touching edges as an intersection, so a path starting exactly
            // where the line ends is no obstacle.
            if (!path->getPath().boundingRect().intersects(test))
                continue;
            if (wrapType == kTextWrapAny || path->getWrapType() == wrapType)
                result.push_back(path);
        }
    }
    return result;
}

// Const form of the query for the text side. The cast is needed because GetIntersectPathForRect is
// not const. The key is the address of the path object, which lets a caller tell obstacles apart;
// it is not meant to be followed.
std::vector<CFTCoreDoc::WrapObstacle> CFTCoreDoc::wrapObstaclesForRect(const QRectF &lineRect, double originX,
                                                                       double originY, double centreX, double centreY,
                                                                       double angle, const void *textContainer,
                                                                       textWrap wrapType) const
{
    auto *self = const_cast<CFTCoreDoc *>(this);
    std::vector<WrapObstacle> result;
    for (CDDWrappingPath *p : self->GetIntersectPathForRect(lineRect, originX, originY, centreX, centreY, angle,
                                                            textContainer, wrapType))
        result.push_back(WrapObstacle{p->getPath(), p->getWrapType(), quintptr(p)});
    return result;
}
