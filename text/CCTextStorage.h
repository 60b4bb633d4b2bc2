#pragma once

#include <QEnableSharedFromThis>
#include <QSharedPointer>
#include <QTextDocument>

#include <memory>

class CCLayoutManager;

// The text storage of a chain of linked boxes: a text document that owns the one layout
// manager of the chain. Every box of the chain keeps the storage alive through a shared
// reference (CDDTextBlock::setTextStorageForOwning); the storage, and with it the layout
// manager, goes when the last box lets go of it.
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

private:
    CCTextStorage();
    std::unique_ptr<CCLayoutManager> mLayoutManager;
};
