#pragma once

#include "text/CCTextAttributes.h"
#include "text/CCTextRange.h"

#include <QRectF>

// What a simple text needs of the shared field editor while that editor edits it in place.
// The editor (built with in-place editing) implements it; the text only asks.
class CCTextEditorSession
{
public:
    virtual ~CCTextEditorSession() = default;
    // The editor's selection (an empty range is an insertion point).
    virtual CCTextRange selectedRange() const = 0;
    virtual void setSelectedRange(const CCTextRange &r) = 0;
    virtual CCTextAttributes typingAttributes() const = 0;
    virtual void setTypingAttributes(const CCTextAttributes &a) = 0;
    // Replaces the selection as a user edit (undoable in the editor).
    virtual void insertText(const QString &text) = 0;
    virtual void deleteSelection() = 0;
    // Frame of the editor on the page, points.
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &r) = 0;
    // The editor's own container goes back to its huge size after spacing changes.
    virtual void resetContainerSize() {}
};
