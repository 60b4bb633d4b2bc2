// Pages, master pages and sides of the core document; orientation, size, guidelines and the
// kept lists.

#include "model/CFTCoreDoc.h"

#include "foundation/CDDArchive.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDocObstacles.h"
#include "model/CFTDefComponent.h"
#include "model/CFTGroup.h"
#include "model/FTModelLinks.h"
#include "model/FTModelNotifications.h"

#include <algorithm>
#include <set>

namespace {

// Holds a document as two ordered lists of sides, pages and master pages, owned through
// unique_ptr, while a page refers to its master by plain pointer. Sides hold components and
// guidelines as plain pointers too: cleaning a side or deleting a guideline passes them to the
// kept lists through autorelease, autoretain takes them off again, and the destructor deletes what
// has gathered there. Lookups of a missing side answer null or a shared empty list. Orientation
// belongs to a side but the label size to the whole document, and changes to either are announced
// to the front window controller.
const FTComponentList &emptyComponents()
{
    static const FTComponentList empty;
    return empty;
}

const FTGuidelineList &emptyGuidelines()
{
    // A static list gives the getters something to refer to when there is no such side; returning
    // a local one would leave a dangling reference.
    static const FTGuidelineList empty;
    return empty;
}

template <class List, class T>
bool contains(const List &list, const T &value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// --- sides -----------------------------------------------------------------------------------

CFTCoreDoc::ftSide::ftSide(ftSide *masterPage)
    : master(masterPage)
{
}

CFTCoreDoc::ftSide::~ftSide() = default;

// Hands the contents of the side to the owner's kept lists and empties it; nothing is deleted
// here. Without an owner the side stays as it is. The side's own destructor does not touch the
// contents, so clean() has to run before a side is destroyed.
void CFTCoreDoc::ftSide::clean(CFTCoreDoc *owner)
{
    if (!owner)
        return;
    for (const CFTComponent *c : background)
        owner->autorelease(c);
    for (const CFTComponent *c : foreground)
        owner->autorelease(c);
    for (const CFTLayoutGuideline *g : guidelines)
        owner->autorelease(g);
    background.clear();
    foreground.clear();
    guidelines.clear();
}

// Makes a deep copy by writing the contents to in-memory archives and reading them back as new
// objects. The caller owns the result. The master page is shared, not cloned, and the margins are
// not carried over, so duplicateMasterPage() copies them itself.
CFTCoreDoc::ftSide *CFTCoreDoc::ftSide::clone() const
{
    auto *copy = new ftSide(nullptr);
    CDDArchive back(true, kPackageInMemory);
    CDDArchive front(true, kPackageInMemory);
    CDDArchive guides(true, kPackageInMemory);
    // Copies of the lists are needed because SerializeComponents() takes a pointer to a non-const
    // list and this method is const; the components themselves are not duplicated by this.
    FTComponentList backList = background, frontList = foreground;
    SerializeComponents(back, &backList);
    SerializeComponents(front, &frontList);
    if (!guidelines.empty()) {
        guides.BeginArrayData();
        for (CFTLayoutGuideline *g : guidelines) {
            CDDArchive child(&guides, g, static_cast<FTComponentList *>(nullptr));
            guides.SetData(nullptr, child);
        }
        guides.EndArrayData(key_LayoutGuidelines);
    }
    // Switches the same archives from writing to reading, so this must follow the last write and
    // precede the first read.
    back.storing = front.storing = guides.storing = false;
    SerializeComponents(back, &copy->background);
    SerializeComponents(front, &copy->foreground);
    CDDArchive list(&guides, -1);
    if (guides.GetData(key_LayoutGuidelines, list)) {
        for (int i = 0; i < list.countObjectsInArray(); ++i)
            CFTLayoutGuideline::SerializeFromArchive(CDDArchive(&list, i), &copy->guidelines);
    }
    copy->orientation = orientation;
    copy->note = note;
    copy->comment = comment;
    copy->master = master;
    return copy;
}

// --- construction and destruction ------------------------------------------------------------

CFTCoreDoc::CFTCoreDoc()
    : mDefBox(std::make_unique<CFTDefComponentBox>())
    , mDefText(std::make_unique<CFTDefComponentText>())
{
    // A new document starts with one page that has no master page.
    mPages.push_back(std::make_unique<ftSide>(nullptr));
    mObstacles = std::make_shared<CFTCoreDocObstacles>(this);
    registerLiveElement(this, true);
}

CFTCoreDoc::~CFTCoreDoc()
{
    // First of all: no text box looks for its obstacles here any more.
    registerLiveElement(this, false);
    // Moves the contents of the remaining sides to the kept lists, so the steps below find both
    // these and the objects removed earlier in one place.
    destroyAllSides();
    // Every component once. A component held by a group (directly or in a nested group) is the
    // group's: the group destroys it, even when it also went through the kept list.
    std::vector<CFTComponent *> roots;
    // Deleting an object twice would be fatal, so a component listed more than once goes into
    // roots a single time.
    std::set<const CFTComponent *> seen;
    for (const CFTComponent *c : mKeptComponents)
        if (c && seen.insert(c).second)
            roots.push_back(const_cast<CFTComponent *>(c));
    std::vector<const CFTGroup *> groups;
    for (CFTComponent *c : roots)
        if (auto *g = dynamic_cast<const CFTGroup *>(c))
            groups.push_back(g);
    mKeptComponents.clear();
    std::vector<CFTComponent *> owned;
    for (CFTComponent *c : roots) {
        // If group G and its child C are both in roots, C is skipped here and destroyed when G is
        // deleted.
        const bool ownedByGroup = std::any_of(groups.begin(), groups.end(), [&](const CFTGroup *g) {
            return g != c && g->containsDescendant(c);
        });
        if (!ownedByGroup)
            owned.push_back(c);
    }
    // Deletion waits until the ownership of all roots is settled, because containsDescendant()
    // above must not run on groups or components that are already gone.
    for (CFTComponent *c : owned)
        delete c;
    // The set drops duplicates, so a guideline is deleted once.
    std::set<const CFTLayoutGuideline *> guides(mKeptGuidelines.begin(), mKeptGuidelines.end());
    for (const CFTLayoutGuideline *g : guides)
        delete g;
    mKeptGuidelines.clear();
}

void CFTCoreDoc::destroyAllSides()
{
    // The sides are moved out first, so the document's own lists are already empty while the
    // contents are handed over. The sides themselves live until this vector goes out of scope,
    // after the last clean().
    std::vector<std::unique_ptr<ftSide>> sides;
    for (auto &p : mPages)
        sides.push_back(std::move(p));
    for (auto &m : mMasterPages)
        sides.push_back(std::move(m));
    mPages.clear();
    mMasterPages.clear();
    for (auto &s : sides)
        s->clean(this);
}

// --- side addressing -------------------------------------------------------------------------

CFTCoreDoc::ftSide *CFTCoreDoc::findSide(int sideIndex, bool master) const
{
    if (sideIndex < 0)
        return nullptr;
    // A master index beyond the master pages falls through to the pages: with one master page and
    // three pages, index 2 with master set answers page 2. getPage() differs and answers null
    // there.
    if (master && sideIndex < int(mMasterPages.size()))
        return mMasterPages[size_t(sideIndex)].get();
    if (sideIndex < int(mPages.size()))
        return mPages[size_t(sideIndex)].get();
    return nullptr;
}

int CFTCoreDoc::getSidesCount(bool master) const
{
    return int(master ? mMasterPages.size() : mPages.size());
}

// The index is unsigned, so callers holding an int rule out negative values before converting.
CFTCoreDoc::ftSide *CFTCoreDoc::getPage(unsigned index, bool master) const
{
    const auto &list = master ? mMasterPages : mPages;
    return index < list.size() ? list[index].get() : nullptr;
}

FTComponentList *CFTCoreDoc::listFor(int page, bool back, bool master) const
{
    if (page < 0)
        return nullptr;
    ftSide *s = getPage(unsigned(page), master);
    if (!s)
        return nullptr;
    // The pointer leads into the side itself: changes through it change the document, and it is
    // valid only as long as that side exists.
    return back ? &s->background : &s->foreground;
}

const FTComponentList &CFTCoreDoc::GetComponents(int page, bool back, bool master, int) const
{
    const FTComponentList *list = listFor(page, back, master);
    return list ? *list : emptyComponents();
}

FTComponentList *CFTCoreDoc::GetComponentsPtr(int page, bool back, bool master, int) const
{
    return listFor(page, back, master);
}

const FTGuidelineList &CFTCoreDoc::GetLayoutGuidelines(int sideIndex, bool master) const
{
    const ftSide *s = findSide(sideIndex, master);
    return s ? s->guidelines : emptyGuidelines();
}

FTGuidelineList *CFTCoreDoc::GetLayoutGuidelinesPtr(int page) const
{
    ftSide *s = page >= 0 ? getPage(unsigned(page), false) : nullptr;
    return s ? &s->guidelines : nullptr;
}

FTGuidelineList *CFTCoreDoc::GetMasterLayoutGuidelinesPtr(int master) const
{
    ftSide *s = master >= 0 ? getPage(unsigned(master), true) : nullptr;
    return s ? &s->guidelines : nullptr;
}

const FTGuidelineList &CFTCoreDoc::GetMasterLayoutGuidelinesByPage(int page) const
{
    const ftSide *m = page >= 0 ? getMasterPageForPage(unsigned(page)) : nullptr;
    return m ? m->guidelines : emptyGuidelines();
}

// Null means either that there is no such page or that the page has no master page; the callers
// treat both alike.
CFTCoreDoc::ftSide *CFTCoreDoc::getMasterPageForPage(unsigned page) const
{
    const ftSide *s = getPage(page, false);
    return s ? s->master : nullptr;
}

int CFTCoreDoc::getMasterPageIndexForPage(unsigned page) const
{
    const ftSide *m = getMasterPageForPage(page);
    if (!m)
        return -1;
    // Pages store a pointer and not an index, so the index is found by searching. It therefore
    // stays right after master pages are inserted or removed.
    for (size_t i = 0; i < mMasterPages.size(); ++i)
        if (mMasterPages[i].get() == m)
            return int(i);
    return -1;
}

bool CFTCoreDoc::doesPageHasMasterPage(int page) const
{
    return page >= 0 && page < int(mPages.size()) && mPages[size_t(page)]->master;
}

const FTComponentList &CFTCoreDoc::GetMasterPageComponentsForPage(int page, bool back) const
{
    const FTComponentList *list = GetMasterPageComponentsPtrForPage(page, back);
    return list ? *list : emptyComponents();
}

FTComponentList *CFTCoreDoc::GetMasterPageComponentsPtrForPage(int page, bool back) const
{
    if (page < 0 || page >= int(mPages.size()))
        return nullptr;
    ftSide *m = mPages[size_t(page)]->master;
    if (!m)
        return nullptr;
    return back ? &m->background : &m->foreground;
}

// --- pages -----------------------------------------------------------------------------------

int CFTCoreDoc::addPage(int mode, int index, int masterIndex)
{
    const int count = int(mPages.size());
    // A master index that names no master page gives a page without one.
    ftSide *master = masterIndex >= 0 && masterIndex < int(mMasterPages.size())
                         ? mMasterPages[size_t(masterIndex)].get()
                         : nullptr;
    int position;
    switch (mode) {
    case 1: // after page `index`
        // The page named here must exist. With three pages, index 2 gives position 3, which is the
        // end.
        if (index < 0 || index >= count)
            return -1;
        position = index + 1;
        break;
    case 2: // at the end
        position = count;
        break;
    case 3: // before page `index`
        // An index equal to the page count is accepted and puts the page at the end, so an empty
        // document can be given a page with index 0.
        if (index < 0 || index > count)
            return -1;
        position = index;
        break;
    default:
        return -1;
    }
    mPages.insert(mPages.begin() + position, std::make_unique<ftSide>(master));
    return position;
}

// Inserts a clone and leaves the source untouched. The index may equal the page count, which
// appends; the result is the index of the new page, or -1.
int CFTCoreDoc::insertPageAtIndex(const ftSide *source, int index, bool dropMaster)
{
    if (!source || index < 0 || index > int(mPages.size()))
        return -1;
    std::unique_ptr<ftSide> copy(source->clone());
    // A master page of another element (a page pasted from there) is not this element's to show.
    const bool ownMaster = std::any_of(mMasterPages.begin(), mMasterPages.end(),
                                       [&](const std::unique_ptr<ftSide> &m) { return m.get() == copy->master; });
    if (dropMaster || !ownMaster)
        copy->master = nullptr;
    mPages.insert(mPages.begin() + index, std::move(copy));
    return index;
}

// The copy goes to the end of the document, not next to its original, and keeps the same master
// page.
int CFTCoreDoc::duplicatePage(int index)
{
    if (index < 0 || index >= int(mPages.size()))
        return -1;
    mPages.push_back(std::unique_ptr<ftSide>(mPages[size_t(index)]->clone()));
    return int(mPages.size()) - 1;
}

int CFTCoreDoc::movePageToBePage(int from, int to)
{
    const int count = int(mPages.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return -1;
    std::unique_ptr<ftSide> page = std::move(mPages[size_t(from)]);
    mPages.erase(mPages.begin() + from);
    // The page was taken out before this insertion, so `to` is its final index: moving A in A B C
    // D from 0 to 2 gives B C A D.
    mPages.insert(mPages.begin() + to, std::move(page));
    return 0;
}

int CFTCoreDoc::movePageBackward(int index)
{
    // Page 0 has no page before it to swap with, so it is refused like an index out of range.
    if (index < 1 || index >= int(mPages.size()))
        return -1;
    std::swap(mPages[size_t(index)], mPages[size_t(index - 1)]);
    return 0;
}

int CFTCoreDoc::movePageForward(int index)
{
    // The last page has no successor, so the highest index accepted is the count minus 2; with a
    // single page that is -1 and the move is refused.
    if (index < 0 || index > int(mPages.size()) - 2)
        return -1;
    std::swap(mPages[size_t(index)], mPages[size_t(index + 1)]);
    return 0;
}

int CFTCoreDoc::removePage(int index)
{
    if (index < 0 || index >= int(mPages.size()))
        return -1;
    ftSide *page = mPages[size_t(index)].get();
    // Cleaning comes before erasing, since erasing destroys the side and its lists, and the
    // pointers to its components would be lost.
    page->clean(this);
    mPages.erase(mPages.begin() + index);
    return 0;
}

void CFTCoreDoc::setMasterPageForPage(int page, int master)
{
    if (page < 0 || page >= int(mPages.size()))
        return;
    // A master index out of range, such as -1, takes the master page away from the page.
    mPages[size_t(page)]->master =
        master >= 0 && master < int(mMasterPages.size()) ? mMasterPages[size_t(master)].get() : nullptr;
}

int CFTCoreDoc::addMasterPageAt(int index)
{
    const int count = int(mMasterPages.size());
    // An index outside the existing master pages means "append". Inserting in the middle shifts
    // the later ones, but the pointers held by pages stay valid because the vector moves the
    // unique_ptrs and not the sides.
    const int position = index >= 0 && index < count ? index : count;
    auto master = std::make_unique<ftSide>(nullptr);
    master->topMargin = documentMarginTop;
    master->bottomMargin = documentMarginBottom;
    master->leftMargin = documentMarginLeft;
    master->rightMargin = documentMarginRight;
    master->note = CDDString::getNameForMasterPage(position);
    mMasterPages.insert(mMasterPages.begin() + position, std::move(master));
    return position;
}

int CFTCoreDoc::duplicateMasterPage(int index)
{
    if (index < 0 || index >= int(mMasterPages.size()))
        return -1;
    const ftSide *source = mMasterPages[size_t(index)].get();
    std::unique_ptr<ftSide> copy(source->clone());
    // clone() leaves the margins at their initial values, so they are copied here. The note comes
    // with the clone, so the duplicate has the same one as its source.
    copy->topMargin = source->topMargin;
    copy->bottomMargin = source->bottomMargin;
    copy->leftMargin = source->leftMargin;
    copy->rightMargin = source->rightMargin;
    mMasterPages.push_back(std::move(copy));
    return int(mMasterPages.size()) - 1;
}

void CFTCoreDoc::removeMasterPageAt(int index)
{
    if (index < 0 || index >= int(mMasterPages.size()))
        return;
    ftSide *master = mMasterPages[size_t(index)].get();
    // Pages using this master page must let go of it before it is destroyed, or their plain
    // pointers would dangle.
    for (auto &p : mPages)
        if (p->master == master)
            p->master = nullptr;
    master->clean(this);
    mMasterPages.erase(mMasterPages.begin() + index);
}

// --- orientation and size --------------------------------------------------------------------

void CFTCoreDoc::announce(const char *key, bool will) const
{
    // Without a front window controller nobody is told, and the change itself still goes ahead.
    // Callers send a "will" before the change and a "did" after it, with the same key.
    FTKeyValueObserving *controller = FTFrontMainWindowController();
    if (!controller)
        return;
    if (will)
        controller->willChangeValueForKey(QString::fromLatin1(key));
    else
        controller->didChangeValueForKey(QString::fromLatin1(key));
}

bool CFTCoreDoc::IsDocumnetRotatedOn90RelativeLabel(int sideIndex, bool master) const
{
    const ftSide *s = findSide(sideIndex, master);
    // An even orientation means turned by 90 degrees relative to the label, and a side that does
    // not exist also counts as turned.
    return !s || s->orientation % 2 == 0;
}

void CFTCoreDoc::SetDocumentRotateOn90RelativeLabel(bool turned, int sideIndex, bool master)
{
    if (IsDocumnetRotatedOn90RelativeLabel(sideIndex, master) == turned)
        return;
    announce("currentPageOrientation", true);
    // Writes 0 for turned and 1 for not turned, matching the even/odd test in the getter.
    if (ftSide *s = findSide(sideIndex, master))
        s->orientation = turned ? 0 : 1;
    announce("currentPageOrientation", false);
    postDocViewBoundsMayBeChanged(FTFrontMainWindowController(), 2);
}

double CFTCoreDoc::getDocumentSizeX(int sideIndex, bool master) const
{
    // A turned side swaps the label's measures: a label of 100 by 50 gives a document 50 wide and
    // 100 high.
    return IsDocumnetRotatedOn90RelativeLabel(sideIndex, master) ? mLabelSizeY : mLabelSizeX;
}

double CFTCoreDoc::getDocumentSizeY(int sideIndex, bool master) const
{
    return IsDocumnetRotatedOn90RelativeLabel(sideIndex, master) ? mLabelSizeX : mLabelSizeY;
}

bool CFTCoreDoc::IsHorizontal(int sideIndex, bool master) const
{
    // The comparison is strict, so a square side counts as not horizontal.
    return getDocumentSizeX(sideIndex, master) > getDocumentSizeY(sideIndex, master);
}

void CFTCoreDoc::setDocumentSizeX(double value, int sideIndex, bool master)
{
    if (getDocumentSizeX(sideIndex, master) == value)
        return;
    // On a turned side the document's width is the label's Y size, so that one is set. The label
    // size is shared, so the other sides change with it.
    if (IsDocumnetRotatedOn90RelativeLabel(sideIndex, master))
        SetLabelSizeY(value);
    else
        SetLabelSizeX(value);
}

void CFTCoreDoc::setDocumentSizeY(double value, int sideIndex, bool master)
{
    if (getDocumentSizeY(sideIndex, master) == value)
        return;
    if (IsDocumnetRotatedOn90RelativeLabel(sideIndex, master))
        SetLabelSizeX(value);
    else
        SetLabelSizeY(value);
}

void CFTCoreDoc::SetHorizontal(bool horizontal, int sideIndex, bool master)
{
    if (IsHorizontal(sideIndex, master) == horizontal)
        return;
    // Turning the side swaps its width and height, so the label size need not change to get the
    // other format.
    SetDocumentRotateOn90RelativeLabel(!IsDocumnetRotatedOn90RelativeLabel(sideIndex, master), sideIndex, master);
}

void CFTCoreDoc::SetLabelSizeX(const double &value)
{
    // Setting the same size again returns before any announcement, so observers see real changes
    // only.
    if (mLabelSizeX == value)
        return;
    announce("currentPageSizeX", true);
    mLabelSizeX = value;
    announce("currentPageSizeX", false);
    postDocViewBoundsMayBeChanged(FTFrontMainWindowController(), 2);
}

void CFTCoreDoc::SetLabelSizeY(const double &value)
{
    if (mLabelSizeY == value)
        return;
    announce("currentPageSizeY", true);
    mLabelSizeY = value;
    announce("currentPageSizeY", false);
    postDocViewBoundsMayBeChanged(FTFrontMainWindowController(), 2);
}

void CFTCoreDoc::setDocumentType(int type)
{
    FTWindowControllerLink *controller = FTFrontMainWindowController();
    // The notice is a named local so that it lives until the function ends; the assignment falls
    // between its construction and its destruction.
    FTChangeNotice notice(controller ? controller->documentObserver() : nullptr, {"documentType"});
    mDocumentType = type;
}

// --- guidelines ------------------------------------------------------------------------------

void CFTCoreDoc::AddLayoutGuideline(CFTLayoutGuideline *guideline, int sideIndex, bool master, int)
{
    ftSide *s = findSide(sideIndex, master);
    // A guideline already on this side is not added again, and nothing is announced in that case.
    if (!s || !guideline || contains(s->guidelines, guideline))
        return;
    announce("lockAllGuidelines", true);
    s->guidelines.push_back(guideline);
    // The guideline may have been removed earlier and be waiting in the kept list; it is in use
    // again, so it comes off.
    autoretain(guideline);
    announce("lockAllGuidelines", false);
}

void CFTCoreDoc::DeleteLayoutGuideline(const CFTLayoutGuideline *guideline, int sideIndex, bool master, int)
{
    announce("lockAllGuidelines", true);
    if (ftSide *s = findSide(sideIndex, master)) {
        auto it = std::find(s->guidelines.begin(), s->guidelines.end(), guideline);
        if (it != s->guidelines.end()) {
            s->guidelines.erase(it);
            // The guideline is not deleted here but kept, so it can be put back with
            // AddLayoutGuideline() as long as the document exists.
            autorelease(guideline);
        }
    }
    announce("lockAllGuidelines", false);
}

void CFTCoreDoc::lockLayoutGuidelines()
{
    // Locks the guidelines of pages and master pages alike; one added later is not affected by
    // this call.
    for (auto &p : mPages)
        for (CFTLayoutGuideline *g : p->guidelines)
            g->setLock(true);
    for (auto &m : mMasterPages)
        for (CFTLayoutGuideline *g : m->guidelines)
            g->setLock(true);
}

void CFTCoreDoc::unlockLayoutGuidelines()
{
    for (auto &p : mPages)
        for (CFTLayoutGuideline *g : p->guidelines)
            g->setLock(false);
    for (auto &m : mMasterPages)
        for (CFTLayoutGuideline *g : m->guidelines)
            g->setLock(false);
}

// Answers for the first guideline found, looking through the pages before the master pages, and
// takes it to speak for the rest. That holds as long as they are locked and unlocked together.
// Without guidelines the answer is false.
bool CFTCoreDoc::isLockLayoutGuidelines() const
{
    for (const auto &p : mPages)
        if (!p->guidelines.empty())
            return p->guidelines.front()->isLocked();
    for (const auto &m : mMasterPages)
        if (!m->guidelines.empty())
            return m->guidelines.front()->isLocked();
    return false;
}

int CFTCoreDoc::layoutGuidelinesCount(bool master) const
{
    int n = 0;
    // Adds up the guidelines over all sides of one kind, either the master pages or the pages, not
    // both.
    for (const auto &s : master ? mMasterPages : mPages)
        n += int(s->guidelines.size());
    return n;
}

// --- kept lists ------------------------------------------------------------------------------

void CFTCoreDoc::autorelease(const CFTComponent *component)
{
    // Adding a component that is already kept has no effect, so one autoretain() is enough to take
    // it off however often it was released. There is no counting.
    if (component && !contains(mKeptComponents, component))
        mKeptComponents.push_back(component);
}

void CFTCoreDoc::autoretain(const CFTComponent *component)
{
    // Taking a component off the list means the document will no longer delete it from there, so
    // something else must hold it by then. A component that is not listed changes nothing.
    mKeptComponents.erase(std::remove(mKeptComponents.begin(), mKeptComponents.end(), component),
                          mKeptComponents.end());
}

void CFTCoreDoc::autorelease(const CFTLayoutGuideline *guideline)
{
    // Follows the same rule as for components: null and repeated entries are ignored, and deletion
    // waits for the document's destructor.
    if (guideline && !contains(mKeptGuidelines, guideline))
        mKeptGuidelines.push_back(guideline);
}

void CFTCoreDoc::autoretain(const CFTLayoutGuideline *guideline)
{
    mKeptGuidelines.erase(std::remove(mKeptGuidelines.begin(), mKeptGuidelines.end(), guideline),
                          mKeptGuidelines.end());
}
