// Window frames: the stored text form, fitting onto a screen, cascading, and the guard that
// keeps every shown window on its screen.

#include "widgets/CCWindowPlacement.h"

#include "common/TestSupport.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace CCWindowPlacement;

namespace {

const QRect kLaptop(0, 0, 1366, 768);

} // namespace

TEST(WindowPlacement, SeededFramesCountFromTheBottomAndKeepTheirDistanceFromTheTop)
{
    struct Case
    {
        const char *text;
        QRect screen;
        std::optional<QRect> frame;
    } cases[] = {
        // Wide seed: 1002 - (336 + 636) = 30 below the top edge of a 1280 × 1002 screen.
        {"57 336 854 636 0 0 1280 1002 ", kLaptop, QRect(57, 30, 854, 636)},
        {"2 123 760 621 0 0 1024 746 ", QRect(0, 0, 683, 384), QRect(2, 2, 760, 621)},
        // Stored on a screen to the right (x 1366) and placed on another one.
        {"1400 100 500 400 1366 0 1920 1080 ", QRect(100, 50, 800, 600), QRect(134, 630, 500, 400)},
        // Four numbers: top-left coordinates already.
        {"10 20 300 200 ", kLaptop, QRect(10, 20, 300, 200)},
        {"10.4 20.6 300 200", kLaptop, QRect(10, 21, 300, 200)},
        {"mine", kLaptop, std::nullopt},
        {"", kLaptop, std::nullopt},
        {"1 2 3", kLaptop, std::nullopt},
        {"0 0 0 100 0 0 10 10 ", kLaptop, std::nullopt},
        {"0 0 100 nan 0 0 10 10 ", kLaptop, std::nullopt},
        {"0 0 100 1e300 0 0 10 10 ", kLaptop, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(frameFromString(QString::fromLatin1(c.text), c.screen), c.frame) << c.text;
}

TEST(WindowPlacement, StoredFramesReadBackOnTheSameScreen)
{
    const QRect primary(0, 0, 1366, 768), second(1366, -200, 1920, 1080);
    for (const QRect &frame : {QRect(57, 30, 854, 636), QRect(0, 0, 1366, 768), QRect(-5, 700, 300, 200)}) {
        const QString text = frameString(frame, primary, primary);
        EXPECT_TRUE(text.endsWith(QLatin1Char(' ')));
        EXPECT_EQ(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 8);
        EXPECT_EQ(frameFromString(text, primary), frame) << text.toStdString();
    }
    const QRect onSecond(1500, -100, 800, 600);
    EXPECT_EQ(frameFromString(frameString(onSecond, second, primary), second), onSecond);
    EXPECT_EQ(frameString(QRect(57, 30, 854, 636), QRect(0, 0, 1280, 1002), QRect(0, 0, 1280, 1002)),
              QStringLiteral("57 336 854 636 0 0 1280 1002 "));
}

TEST(WindowPlacement, FramesAreMovedAndShrunkOntoTheScreenButNeverBelowTheirMinimum)
{
    const QRect small(0, 0, 683, 384);
    struct Case
    {
        QRect frame, available;
        QSize minimum;
        QRect expected;
    } cases[] = {
        {QRect(57, 30, 854, 636), kLaptop, {}, QRect(57, 30, 854, 636)},
        {QRect(57, 336, 854, 636), kLaptop, {}, QRect(57, 132, 854, 636)},
        {QRect(2, 123, 760, 621), small, {}, QRect(0, 0, 683, 384)},
        {QRect(766, 196, 214, 546), small, {}, QRect(469, 0, 214, 384)},
        {QRect(-50, -20, 200, 100), kLaptop, {}, QRect(0, 0, 200, 100)},
        // Taller than the screen and not allowed smaller: from the top-left corner.
        {QRect(300, 200, 1679, 730), small, QSize(1679, 730), QRect(0, 0, 1679, 730)},
        {QRect(300, 200, 500, 500), small, QSize(300, 450), QRect(183, 0, 500, 450)},
        // An area that does not start at the origin (a panel at the top).
        {QRect(0, 0, 400, 300), QRect(0, 32, 1366, 736), {}, QRect(0, 32, 400, 300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitted(c.frame, c.available, c.minimum), c.expected) << c.frame.x() << "," << c.frame.y();
}

TEST(WindowPlacement, NewWindowsCascadeFromTheOnesAlreadyOpen)
{
    const QRect frame(57, 30, 854, 636);
    EXPECT_EQ(cascaded(frame, {}, kLaptop), frame);
    EXPECT_EQ(cascaded(frame, {QPoint(500, 10)}, kLaptop), frame);
    // Each new window one step below and right of the last.
    QList<QPoint> open;
    QRect last = frame;
    for (int i = 0; i < 3; ++i) {
        const QRect next = cascaded(frame, open, kLaptop);
        EXPECT_FALSE(open.contains(next.topLeft()));
        EXPECT_TRUE(kLaptop.contains(next));
        if (i > 0) {
            EXPECT_EQ(next.topLeft(), last.topLeft() + QPoint(kCascadeStep, kCascadeStep));
        }
        EXPECT_EQ(next.size(), frame.size());
        open << next.topLeft();
        last = next;
    }
    // At the bottom edge the steps start again at the top, further right.
    const QList<QPoint> down = {QPoint(57, 30), QPoint(81, 54), QPoint(105, 78), QPoint(129, 102), QPoint(153, 126)};
    EXPECT_EQ(cascaded(frame, down, kLaptop), QRect(QPoint(kCascadeStep, 0), frame.size()));
    // A window as large as the screen steps by giving up its bottom-right corner.
    const QRect full = cascaded(kLaptop, {QPoint(0, 0)}, kLaptop, QSize(400, 300));
    EXPECT_EQ(full, QRect(kCascadeStep, kCascadeStep, 1366 - kCascadeStep, 768 - kCascadeStep));
    // Windows that cannot move at all stay where they are rather than leave the screen.
    const QRect stuck = cascaded(kLaptop, {QPoint(0, 0)}, kLaptop, kLaptop.size());
    EXPECT_TRUE(kLaptop.contains(stuck));
}

TEST(WindowPlacement, EveryShownWindowLiesOnItsScreen)
{
    installScreenGuard();
    installScreenGuard(); // once is enough; a second call adds nothing
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    QDialog offRight;
    offRight.setGeometry(available.right() - 50, available.top() + 10, 300, 200);
    offRight.show();
    lumora::test::drainEvents();
    EXPECT_TRUE(available.contains(offRight.frameGeometry())) << offRight.frameGeometry().x();
    EXPECT_EQ(offRight.size(), QSize(300, 200));

    QWidget tooLarge;
    tooLarge.setGeometry(available.adjusted(-40, -40, 80, 80));
    tooLarge.show();
    lumora::test::drainEvents();
    EXPECT_TRUE(available.contains(tooLarge.frameGeometry()));

    // A window whose layout will not let it be narrower keeps its width, from the left edge.
    QWidget wide;
    auto *layout = new QVBoxLayout(&wide);
    auto *content = new QWidget(&wide);
    content->setMinimumSize(available.width() + 100, 50);
    layout->addWidget(content);
    wide.move(available.topLeft() + QPoint(30, 30));
    wide.show();
    lumora::test::drainEvents();
    EXPECT_GE(wide.width(), available.width() + 100);
    EXPECT_EQ(wide.frameGeometry().topLeft(), available.topLeft() + QPoint(0, 30));

    // Shown again after the user moved it off: back on screen.
    offRight.hide();
    offRight.move(available.left() - 500, available.top());
    offRight.show();
    lumora::test::drainEvents();
    EXPECT_TRUE(available.contains(offRight.frameGeometry()));
}

TEST(WindowPlacement, FramesAreStoredAndRestoredUnderTheirKey)
{
    QSettings().remove(QStringLiteral("NSWindow Frame Test"));
    QWidget window;
    EXPECT_FALSE(restoreFrame(&window, QStringLiteral("NSWindow Frame Test")));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen.left() + 40, screen.top() + 60, 320, 240);
    window.show();
    lumora::test::drainEvents();
    storeFrame(&window, QStringLiteral("NSWindow Frame Test"));
    const QRect frame = window.frameGeometry();

    QWidget again;
    ASSERT_TRUE(restoreFrame(&again, QStringLiteral("NSWindow Frame Test")));
    again.show();
    lumora::test::drainEvents();
    EXPECT_EQ(again.frameGeometry(), frame);
}
