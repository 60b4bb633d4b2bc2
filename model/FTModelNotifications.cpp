#include "model/FTModelNotifications.h"

#include "platform/NotificationCenter.h"

#include <QSet>

namespace {

NotificationQueue::PostingStyle postingStyle(unsigned style)
{
    switch (style) {
    case 1:
        return NotificationQueue::PostWhenIdle;
    case 3:
        return NotificationQueue::PostNow;
    default:
        return NotificationQueue::PostASAP;
    }
}

// A notification waiting in the queue keeps its place and its user info: a later one of the same
// name and object is dropped (the queue itself would replace the waiting one). The set holds
// what is waiting; delivery takes it out.
struct Pending
{
    QObject owner;
    QSet<QPair<QString, quintptr>> waiting;

    Pending()
    {
        for (const char *name : {kFTSelectionOfObjectsChanged, kFTDocViewBoundsMayBeChanged, kFTMaybeChangeTextWrapping,
                                 kFTNextStepForCheckSpelling})
            NotificationCenter::defaultCenter()->addObserver(&owner, QString::fromLatin1(name), nullptr,
                                                             [this](const Notification &n) {
                                                                 waiting.remove({n.name, quintptr(n.sender)});
                                                             });
    }
};

Pending &pending()
{
    static Pending p;
    return p;
}

void enqueue(const char *name, const void *object, unsigned style, const QVariantMap &userInfo = {})
{
    Notification n;
    n.name = QString::fromLatin1(name);
    n.sender = object;
    n.userInfo = userInfo;
    const NotificationQueue::PostingStyle posting = postingStyle(style);
    if (posting != NotificationQueue::PostNow) {
        const QPair<QString, quintptr> key{n.name, quintptr(object)};
        if (pending().waiting.contains(key))
            return;
        pending().waiting.insert(key);
    }
    NotificationQueue::defaultQueue()->enqueue(n, posting);
}

} // namespace

void postFTSelectionOfObjectsChanged(const void *object, unsigned style)
{
    enqueue(kFTSelectionOfObjectsChanged, object, style);
}

void postDocViewBoundsMayBeChanged(const void *object, unsigned style)
{
    enqueue(kFTDocViewBoundsMayBeChanged, object, style);
}

void postFTMaybeChangeTextWrapping(const void *object, unsigned style)
{
    enqueue(kFTMaybeChangeTextWrapping, object, style);
}

void postFTNextStepForCheckSpelling(const CFTComponent *checked, const void *object)
{
    QVariantMap info;
    info.insert(QString::fromLatin1(kFTCheckedKey), QVariant::fromValue(quintptr(checked)));
    enqueue(kFTNextStepForCheckSpelling, object, 1, info);
}
