#pragma once

class CCDocumentWindow;

// Where a document window opens and how it keeps its frame: the first window takes the frame
// stored under "NSWindow Frame Document" (seeded at the first launch), fitted to the screen; a
// window that opens while others are up is cascaded from it, so that none opens exactly over
// another. The frame a user gives a window by moving or resizing it is stored under the same
// key (shortly after the change, and when the window closes).
namespace CCDocumentWindowPlacement {

// Places the new, not yet shown `window` and follows its frame from now on.
void place(CCDocumentWindow *window);

} // namespace CCDocumentWindowPlacement
