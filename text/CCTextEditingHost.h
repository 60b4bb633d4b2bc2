#pragma once

#include <QRectF>

#include <QObject>

class UndoManager;

// What the text engine needs of the front document window while a text is edited in place:
// the document view (the canvas, into which the editors are placed), its ruler set-up, and the
// view engine's end of editing. The main window and view engine implement it and register the
// front window's host; without one (Lumorapeek, tests) editing runs without a visible view.
class CCTextEditingHost
{
public:
    virtual ~CCTextEditingHost() = default;

    // The canvas of the front document window (a widget); null when there is none.
    virtual QObject *docView() = 0;
    // Rebuilds the rulers of the canvas for the current selection (after editing ends).
    virtual void setupRulerView() {}
    // Redraws the area of a model component.
    virtual void invalidateObject(const void * /*component*/) {}
    // Ends in-place editing of the text being edited, the way the view engine ends it when the
    // user leaves the text (the component's endEditText, the selection display, the rulers).
    virtual void endEditingText() = 0;
    // The content of an edited simple text changed: the component that holds `storage` grows
    // with its text (setNeedAutoExpand) and is redrawn.
    virtual void editedTextDidChange(const QObject * /*storage*/) {}
    // The spelling pass found nothing more in the edited text: continue with the next text
    // after the first selected component ("FTNextStepForCheckSpelling").
    virtual void postNextStepForCheckSpelling() {}
    // The document's undo manager, to which in-place edits go (none: the editor keeps its own).
    virtual UndoManager *undoManager() { return nullptr; }
    // Where a rectangle of the page (points) lies in the document view's own coordinates: an
    // editor placed in the view follows its zoom and scrolling.
    virtual QRectF viewRectForPageRect(const QRectF &pageRect) { return pageRect; }

    // The host of the front document window; null when none is registered.
    static CCTextEditingHost *front();
    static void setFront(CCTextEditingHost *host);
};
