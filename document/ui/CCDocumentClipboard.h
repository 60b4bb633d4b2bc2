#pragma once

#include "model/CFTCoreDoc.h"

class CCDocument;

// Copying components of a document to the system clipboard: the clipboard serves their data
// and renders pictures only when a reader asks; when another program takes the clipboard the
// document's cached data is dropped.
namespace CCDocumentClipboard {
bool copy(CCDocument *document, const FTComponentList &components);
// The components on the clipboard (the caller owns them); empty when there are none. Damaged
// data gives what reads.
FTComponentList paste();
} // namespace CCDocumentClipboard
