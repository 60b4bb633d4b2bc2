#pragma once

#include "foundation/CDDString.h"
#include "model/FTReadReport.h"

#include <vector>

class CDDArchive;
class CFTCoreDoc;

// The root of one project's model: its design elements in order, the index of the current one
// and the design elements deleted but kept for undo. It owns all of them.
class CFTDocumentController
{
public:
    CFTDocumentController();
    ~CFTDocumentController();
    CFTDocumentController(const CFTDocumentController &) = delete;
    CFTDocumentController &operator=(const CFTDocumentController &) = delete;

    // -1 when the element is already in the project; otherwise its new index (it is taken
    // out of the kept elements).
    int AddDocument(CFTCoreDoc *element);
    // -1 when the element is not in the project; otherwise the index of the element that
    // preceded it (0 for the first); the element is kept for undo.
    int DeleteDocument(CFTCoreDoc *element);
    void autorelease(const CFTCoreDoc *element);
    void autoretain(const CFTCoreDoc *element);
    void SetCurrentDocumentIndex(unsigned index);
    // Writes or reads the project level ("Current Page Number", "Orbisette Pages"). Reading
    // appends the elements read; false when one of them fails.
    bool Serialize(CDDArchive &archive);

    std::vector<CFTCoreDoc *> documents;
    unsigned currentIndex = 0;
    std::vector<CFTCoreDoc *> keptDocuments;
    CDDString preferredPaperID;

    // What the last reading left out, over every element read.
    const FTReadReport &readReport() const { return mReadReport; }

private:
    FTReadReport mReadReport;
};
