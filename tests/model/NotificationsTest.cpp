/*
 * Checks how posted model notifications are merged and when they reach an observer. A Recorder
 * listens for one name from one sender and stores what arrives. The tests post directly or by
 * changing a component, then compare the stored count before and after drainEvents(), where the
 * waiting notifications are delivered.
 */
#include "ModelTestSupport.h"

#include "model/FTModelNotifications.h"
#include "platform/NotificationCenter.h"
#include "tests/common/TestSupport.h"

using namespace modeltest;

namespace {

struct Recorder
{
    explicit Recorder(const char *name, const void *sender = nullptr)
    {
        // The callback captures this, so the Recorder has to stay where it was built for as long
        // as it is registered.
        NotificationCenter::defaultCenter()->addObserver(&owner, QString::fromLatin1(name), sender,
                                                         [this](const Notification &n) { received.push_back(n); });
    }
    QObject owner;
    std::vector<Notification> received;
};

} // namespace

TEST(ModelNotifications, SeveralInOneEventArriveOnce)
{
    FakeWindowController controller;
    Recorder r(kFTSelectionOfObjectsChanged, &controller);
    for (int i = 0; i < 3; ++i)
        postFTSelectionOfObjectsChanged(&controller, 2);
    EXPECT_TRUE(r.received.empty()) << "delivered after the event";
    lumora::test::drainEvents();
    EXPECT_EQ(r.received.size(), 1u);
}

TEST(ModelNotifications, NowDropsThePendingDuplicate)
{
    FakeWindowController controller;
    Recorder r(kFTSelectionOfObjectsChanged, &controller);
    // Style 2 waits for the drain. Style 3 on the next line delivers at once and removes the
    // waiting post, so the count stays at 1 instead of reaching 2.
    postFTSelectionOfObjectsChanged(&controller, 2);
    postFTSelectionOfObjectsChanged(&controller, 3);
    EXPECT_EQ(r.received.size(), 1u) << "delivered at once";
    lumora::test::drainEvents();
    EXPECT_EQ(r.received.size(), 1u) << "the waiting one was dropped";
}

TEST(ModelNotifications, SpellingStepKeepsTheFirstComponent)
{
    FakeWindowController controller;
    Recorder r(kFTNextStepForCheckSpelling, &controller);
    TestBox first, second;
    postFTNextStepForCheckSpelling(&first, &controller);
    postFTNextStepForCheckSpelling(&second, &controller);
    lumora::test::drainEvents();
    ASSERT_EQ(r.received.size(), 1u);
    EXPECT_EQ(r.received[0].userInfo.value(kFTCheckedKey).value<quintptr>(), quintptr(&first));
}

TEST(ModelNotifications, ComponentChangesAskTheirWindowToWrapTextAgain)
{
    FakeWindowController other;
    Recorder none(kFTMaybeChangeTextWrapping, &other);
    {
        FakeLinks links;
        Recorder r(kFTMaybeChangeTextWrapping, &links.controller);
        TestBox box;
        // Both setters ask for wrapping, and the two requests merge into one.
        box.SetOrigin(1, 1);
        box.SetSize(5, 5);
        lumora::test::drainEvents();
        EXPECT_EQ(r.received.size(), 1u);
    }
    // Without a document window the notification carries no object.
    TestBox lone;
    // links is gone here, so this change has no window to name.
    lone.SetOrigin(3, 3);
    lumora::test::drainEvents();
    EXPECT_TRUE(none.received.empty());
}
