#pragma once

#include "text/CCTextEditorSession.h"

#include <QSizeF>

#include <functional>
#include <memory>

class CCTextExtContainer;
class CDDTextBlock;
class QTextDocument;
class UndoManager;

// The in-place editor of one extended text box (the text view of the box), as the text block
// drives it. The editing library supplies the implementation through setFactory; the model
// side only asks. The editor shows and edits the part of the chain's text laid out in the
// container it is attached to.
class CCTextBlockEditor : public CCTextEditorSession
{
public:
    // Attaches the editor to a container of the chain (nullptr: detached).
    virtual void attachToContainer(CCTextExtContainer *c) = 0;
    virtual CCTextExtContainer *attachedContainer() const = 0;
    // Places the editor into the front document view and makes it the first responder there;
    // takes it out again.
    virtual void addToDocumentView() = 0;
    virtual void removeFromDocumentView() = 0;
    virtual void setMaxSize(const QSizeF &) {}
    virtual void setFrameRotation(double /*radians*/) {}
    // Commits uncommitted input-method text.
    virtual void unmarkText() {}
    // Replaces the whole text by a copy of `contents` as one edit the editor can undo.
    virtual void setContents(const QTextDocument &contents) = 0;
    // The undo manager that records the edits made in the editor.
    virtual UndoManager *undoManager() const = 0;

    using Factory = std::function<std::unique_ptr<CCTextBlockEditor>(CDDTextBlock *)>;
    // The maker of editors for blocks; without one blocks edit through a plain session that
    // changes the text directly (no view).
    static void setFactory(Factory f);
    static std::unique_ptr<CCTextBlockEditor> make(CDDTextBlock *block);
};
