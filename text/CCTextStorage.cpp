#include "text/CCTextStorage.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextAttributes.h"

CCTextStorage::CCTextStorage()
{
    CCText::prepareStorage(this);
    mLayoutManager = std::make_unique<CCLayoutManager>();
    mLayoutManager->setTextStorage(this);
}

CCTextStorage::~CCTextStorage()
{
    // The layout manager lets its containers go before the text does.
    mLayoutManager->setTextStorage(nullptr);
    mLayoutManager.reset();
}

QSharedPointer<CCTextStorage> CCTextStorage::create()
{
    return QSharedPointer<CCTextStorage>(new CCTextStorage());
}

QSharedPointer<CCTextStorage> CCTextStorage::sharedStorage(QTextDocument *doc)
{
    auto *s = qobject_cast<CCTextStorage *>(doc);
    return s ? s->sharedFromThis() : QSharedPointer<CCTextStorage>();
}
