#include "text/CCTextStorage.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextAttributes.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace {
// The share of each turn of the event loop that adding a rest may take: well under a frame.
constexpr int kAddingSliceMs = 8;
std::atomic<int> g_completionsAwaited{0};
} // namespace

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

void CCTextStorage::setTextToCome(TextToCome add)
{
    mTextToCome = std::move(add);
    if (mTextToCome && QCoreApplication::instance())
        QTimer::singleShot(0, this, &CCTextStorage::addSomeText);
}

void CCTextStorage::addSomeText()
{
    if (!mTextToCome || mAdding)
        return;
    mAdding = true;
    const int before = characterCount();
    const bool done = mTextToCome(this, QDeadlineTimer(kAddingSliceMs));
    mAdding = false;
    if (done)
        mTextToCome = nullptr;
    else if (mTextToCome)
        // A rest that waits for something else (nothing added) is asked again a little later.
        QTimer::singleShot(characterCount() == before ? kAddingSliceMs * 2 : 0, this, &CCTextStorage::addSomeText);
}

void CCTextStorage::completeText()
{
    if (!mTextToCome || mAdding)
        return;
    ++g_completionsAwaited;
    mAdding = true;
    TextToCome add = std::move(mTextToCome);
    mTextToCome = nullptr;
    while (!add(this, QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
    mAdding = false;
}

int CCTextStorage::completionsAwaited()
{
    return g_completionsAwaited.load();
}
