/*
 * Hands out the in-place editor of a text block: what the registered factory builds or, when none
 * is set, a plain editor that works straight on the chain's QTextDocument. The plain editor holds
 * no text. It reaches the document through its attached container and that container's layout
 * manager, so inserting, deleting and replacing do nothing until both are there. Its own selection
 * and typing attributes steer the next insertion.
 */
#include "text/CCTextBlockEditor.h"

#include "platform/UndoManager.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextRuns_p.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

CCTextBlockEditor::Factory &factory()
{
    // Function-local, so the factory exists at its first use even when another file's static
    // initialiser calls setFactory.
    static CCTextBlockEditor::Factory f;
    return f;
}

// The editor of a block when no editing library supplied one (Lumorapeek, model tests): a
// selection and typing attributes over the chain's storage, with no view.
class CCPlainTextBlockEditor : public CCTextBlockEditor
{
public:
    CCTextRange selectedRange() const override { return mSelection; }
    void setSelectedRange(const CCTextRange &r) override
    {
        const int n = storageLength();
        // Clamps the start first, then the length to what is left: with 10 characters {8, 5}
        // becomes {8, 2} and {12, 3} becomes {10, 0}.
        const int s = qBound(0, r.location, n);
        mSelection = {s, qBound(0, r.length, n - s)};
    }
    CCTextAttributes typingAttributes() const override { return mTyping; }
    void setTypingAttributes(const CCTextAttributes &a) override { mTyping = a; }
    void insertText(const QString &text) override
    {
        QTextDocument *doc = storage();
        if (!doc)
            return;
        QTextCursor c(doc);
        c.setPosition(mSelection.location);
        c.setPosition(mSelection.end(), QTextCursor::KeepAnchor);
        // Without typing attributes the new text takes the format of the character before the
        // insertion point, read before the selected text is replaced.
        QTextCharFormat f = mTyping.isEmpty() ? CCTextRuns::charFormatAt(doc, qMax(0, mSelection.location - 1)) : mTyping.character;
        c.insertText(text, f);
        mSelection = {mSelection.location + int(text.size()), 0};
    }
    void deleteSelection() override
    {
        QTextDocument *doc = storage();
        if (!doc || mSelection.isEmpty())
            return;
        QTextCursor c(doc);
        c.setPosition(mSelection.location);
        c.setPosition(mSelection.end(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        mSelection.length = 0;
    }
    void setContents(const QTextDocument &contents) override
    {
        QTextDocument *doc = storage();
        if (!doc)
            return;
        QTextCursor c(doc);
        c.beginEditBlock();
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        c.insertFragment(QTextDocumentFragment(&contents));
        // Copies the paragraph formats block by block, so the result does not depend on how
        // insertFragment merges the first block into the emptied one. The edit block makes it all
        // one undo step.
        QTextBlock from = contents.begin();
        for (QTextBlock to = doc->begin(); to.isValid() && from.isValid(); to = to.next(), from = from.next()) {
            QTextCursor bc(to);
            bc.setBlockFormat(from.blockFormat());
            bc.setBlockCharFormat(from.charFormat());
        }
        c.endEditBlock();
    }
    QRectF frame() const override { return mFrame; }
    void setFrame(const QRectF &r) override { mFrame = r; }
    void attachToContainer(CCTextExtContainer *c) override { mContainer = c; }
    CCTextExtContainer *attachedContainer() const override { return mContainer; }
    void addToDocumentView() override {}
    void removeFromDocumentView() override {}
    UndoManager *undoManager() const override { return &mUndo; }

private:
    QTextDocument *storage() const
    {
        // Looked up on each call, so the editor follows a container that changes its layout
        // manager.
        return mContainer && mContainer->layoutManager() ? mContainer->layoutManager()->textStorage() : nullptr;
    }
    int storageLength() const { return CCText::length(storage()); }

    CCTextRange mSelection;
    CCTextAttributes mTyping;
    QRectF mFrame;
    CCTextExtContainer *mContainer = nullptr;
    mutable UndoManager mUndo;
};

} // namespace

void CCTextBlockEditor::setFactory(Factory f)
{
    factory() = std::move(f);
}

std::unique_ptr<CCTextBlockEditor> CCTextBlockEditor::make(CDDTextBlock *block)
{
    if (factory())
        return factory()(block);
    return std::make_unique<CCPlainTextBlockEditor>();
}
