#include "model/FTModelNotifications.h"

#include "platform/NotificationCenter.h"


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

// The queue's coalescing on name and object keeps a waiting notification with its place and
// user info and drops a later match; posting now drops the waiting one.
void enqueue(const char *name, const void *object, unsigned style, const QVariantMap &userInfo = {})
{
    NotificationQueue::defaultQueue()->enqueue(Notification{QString::fromLatin1(name), object, userInfo, QVariant()},
                                               postingStyle(style));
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
