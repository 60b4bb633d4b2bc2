#pragma once

#include <QDeadlineTimer>
#include <QEnableSharedFromThis>
#include <QSharedPointer>
#include <QTextDocument>

#include <functional>
#include <memory>

class CCLayoutManager;

// The text storage of a chain of linked boxes: a text document that owns the one layout
// manager of the chain. Every box of the chain keeps the storage alive through a shared
// reference (CDDTextBlock::setTextStorageForOwning); the storage, and with it the layout
// manager, goes when the last box lets go of it.
//
// A long text can come in parts: the storage holds what its boxes show first, and the rest is
// added at its end a part at a time while the program waits for input, so that a box of a
// hundred thousand records shows at once and the window goes on answering. Whatever reads or
// changes the text as a whole (through CDDTextBlock::textStorage, editing, saving, copying)
// has the rest added first; the layout and drawing show what is there.
class CCTextStorage : public QTextDocument, public QEnableSharedFromThis<CCTextStorage>
{
    Q_OBJECT
public:
    // A new storage prepared like every text of the engine, with a layout manager of its own.
    static QSharedPointer<CCTextStorage> create();
    ~CCTextStorage() override;

    CCLayoutManager *layoutManager() const { return mLayoutManager.get(); }

    // The shared reference of a storage made by create(); null for any other text document.
    static QSharedPointer<CCTextStorage> sharedStorage(QTextDocument *doc);

    // Adds text at the end of `into` until `until` expires (at least some of it, however short
    // the time) and answers whether nothing is left to add.
    using TextToCome = std::function<bool(QTextDocument *into, QDeadlineTimer until)>;
    // The rest of the text, added from the next turn of the event loop on (or all of it when
    // something needs it first). It replaces any rest not yet added.
    void setTextToCome(TextToCome add);
    bool hasTextToCome() const { return bool(mTextToCome); }
    // Adds all the text still to come now.
    void completeText();
    // How many times a rest was added at once because something needed the whole text before
    // it had come: the times the program waited for it.
    static int completionsAwaited();

private:
    CCTextStorage();
    void addSomeText();

    std::unique_ptr<CCLayoutManager> mLayoutManager;
    TextToCome mTextToCome;
    bool mAdding = false;
};
