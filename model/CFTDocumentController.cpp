/*
 * Keeps the ordered design elements of a project together with the removed ones that undo may
 * still need. Deleting moves an element from the first list to the second and adding it again
 * moves it back, so ownership never leaves the controller. Saving covers the live list and the
 * current index, not the kept elements. Loading appends to the live list through AddDocument and
 * then limits the stored index to the elements read.
 */
#include "model/CFTDocumentController.h"

#include "foundation/CDDArchive.h"
#include "model/CFTADocument.h"
#include "model/FTModelLinks.h"
#include "model/FTModelNotifications.h"

#include <algorithm>
#include <memory>
#include <set>

CFTDocumentController::CFTDocumentController() = default;

CFTDocumentController::~CFTDocumentController()
{
    // The set merges both lists, so an element that is in each of them, for example after a direct
    // autorelease call, is deleted once.
    std::set<CFTCoreDoc *> all(documents.begin(), documents.end());
    all.insert(keptDocuments.begin(), keptDocuments.end());
    documents.clear();
    keptDocuments.clear();
    for (CFTCoreDoc *d : all)
        delete d;
}

int CFTDocumentController::AddDocument(CFTCoreDoc *element)
{
    if (!element || std::find(documents.begin(), documents.end(), element) != documents.end())
        return -1;
    documents.push_back(element);
    autoretain(element);
    return int(documents.size()) - 1;
}

int CFTDocumentController::DeleteDocument(CFTCoreDoc *element)
{
    auto it = std::find(documents.begin(), documents.end(), element);
    if (it == documents.end())
        return -1;
    const int index = int(it - documents.begin());
    documents.erase(it);
    autorelease(element);
    // Deleting index 3 gives 2. Deleting index 0 gives 0 even when the list is now empty, so the
    // caller must check documents before using the result. currentIndex is not adjusted here.
    return index > 0 ? index - 1 : 0;
}

void CFTDocumentController::autorelease(const CFTCoreDoc *element)
{
    // The const is cast away because the kept list owns its elements and the destructor deletes
    // them.
    if (element && std::find(keptDocuments.begin(), keptDocuments.end(), element) == keptDocuments.end())
        keptDocuments.push_back(const_cast<CFTCoreDoc *>(element));
}

void CFTDocumentController::autoretain(const CFTCoreDoc *element)
{
    keptDocuments.erase(std::remove(keptDocuments.begin(), keptDocuments.end(), element), keptDocuments.end());
}

void CFTDocumentController::SetCurrentDocumentIndex(unsigned index)
{
    FTWindowControllerLink *controller = FTFrontMainWindowController();
    {
        // The braces make the index change within the lifetime of the notice and end that lifetime
        // before the view bounds are posted.
        FTChangeNotice notice(controller, {"currentDocument"});
        currentIndex = index;
    }
    postDocViewBoundsMayBeChanged(controller, 2);
}

bool CFTDocumentController::Serialize(CDDArchive &archive)
{
    if (archive.storing) {
        archive.SetData(key_CDCurrentPageNumber, int(currentIndex));
        archive.BeginArrayData();
        for (CFTCoreDoc *element : documents) {
            CDDArchive child(&archive, -1);
            child.SetArchivePath(archive.GetArchivePath());
            // One failing element stops the write before the array is closed, so after false the
            // archive is incomplete.
            if (!element->Serialize(child))
                return false;
            archive.SetData(nullptr, child);
        }
        archive.EndArrayData(key_CDPages);
        return true;
    }

    // Starting from an empty report keeps the losses of an earlier reading out of this one.
    mReadReport = FTReadReport();
    FTReadReportScope scope(&mReadReport);
    // The array's archive carries the document's own version (older documents are read by
    // older rules) and the element selection.
    CDDArchive array(&archive, -1);
    array.SetArchivePath(archive.GetArchivePath());
    array.designElementIndex = archive.designElementIndex;
    int read = 0;
    if (archive.GetData(key_CDPages, array)) {
        const int count = array.countObjectsInArray();
        for (int i = 0; i < count; ++i) {
            // An index of -1 reads every element. With index 2 and five stored elements, only the
            // third is read and read ends as 1.
            if (array.designElementIndex != -1 && array.designElementIndex != i)
                continue;
            // The unique_ptr frees an element that fails halfway. Elements added before it stay in
            // documents although the result is false.
            auto element = std::make_unique<CFTADocument>();
            CDDArchive child(&array, i);
            child.designElementIndex = array.designElementIndex;
            if (!element->Serialize(child))
                return false;
            AddDocument(element.release());
            ++read;
        }
    }
    int current = 0;
    if (archive.GetData(key_CDCurrentPageNumber, &current)) {
        // The index counts the elements of the file: the document layer removes the element it
        // created before reading once the reading is done.
        const int last = (read > 0 ? read : int(documents.size())) - 1;
        // With three elements read, a stored 7 becomes 2 and a stored -1 becomes 0. If nothing was
        // read, the elements already present set the limit.
        currentIndex = unsigned(std::clamp(current, 0, std::max(last, 0)));
    }
    return true;
}
