#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class CCDocumentWindow;

// Where a document window opens and how it keeps its frame: the first window takes the frame
// stored under "NSWindow Frame Document" (seeded at the first launch), fitted to the screen; a
// window that opens while others are up is cascaded from it, so that none opens exactly over
// another. The frame a user gives a window by moving or resizing it is stored under the same
// key (shortly after the change, and when the window closes).
namespace CCDocumentWindowPlacement {

// Places the new, not yet shown `window` and follows its frame from now on.
void place(CCDocumentWindow *window);

// The default frame the start-up stores for document windows where none is stored: the one for
// a main screen at least 1200 points wide, or the one for a narrower screen. While it is the
// frame stored, a window takes the same share of a larger screen as the frame takes of the
// screen it names (it grows, never shrinks, with the screen); a frame the user gave a window
// keeps its size.
QString seededFrame(bool wideScreen);

// A panel that stands beside the document windows (the inspector), as it answers while it is
// shown or is about to be: the size of the widest frame it takes, and its frame on the screen
// once it is shown; an empty size otherwise. A new document window leaves it that room: left of
// the panel where it stands, else (before it is shown) a column at the screen's right edge (or
// at its left, when the window stands at the right already), where the screen is wide enough.
struct CompanionFrame
{
    QSize size;
    QRect shown;
};
void setCompanion(std::function<CompanionFrame()> frame);

} // namespace CCDocumentWindowPlacement
