/*
 * Runs jobs through the shared launch script controller and checks its progress sheet, its cancel
 * button and the way a job ends. The job takes one semaphore permit per step, so a test decides
 * how far it gets, then waits with the event loop running until the sheet or a counter catches up.
 * The controller and the terminate flag are shared between tests, so a job must have ended before
 * the next test starts.
 */
#include "shell/CCLaunchScriptController.h"

#include "foundation/CAEnvironment.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// A job of ten steps; each step waits for the test to release it, so the test sees the sheet
// between steps.
class Job : public QObject
{
    Q_OBJECT
public:
    QSemaphore step;
    std::atomic<int> done { 0 };
    std::atomic<bool> ranOnMainThread { false };
    int updates = 0;
    QVariant received;

    Q_INVOKABLE void run(const QVariant &data)
    {
        received = data;
        ranOnMainThread = QThread::currentThread() == qApp->thread();
        CCLaunchScriptController *runner = CCLaunchScriptController::sharedLaunchScriptController();
        runner->setProgressCount(10);
        for (int i = 0; i < 10; ++i) {
            // Checked before the permit is taken, so a cancel that arrives while the job is
            // blocked below takes effect only after one more step.
            if (CAEnvironment::sharedEnvironment()->isTerminateScriptExecutionFlag())
                return;
            step.acquire();
            runner->setStatusString(QStringLiteral("Record %1").arg(i + 1));
            runner->incrementBy(1);
            // Counted last, so a value of 2 means two steps have already reported their status and
            // progress.
            ++done;
        }
    }
    Q_INVOKABLE void fail() { throw std::runtime_error("damaged data"); }
    Q_INVOKABLE void updateControls() { ++updates; }
};

bool waitFor(const std::function<bool()> &condition)
{
    // Events are processed while polling, which lets updates from the worker reach the widgets;
    // the result is false after five seconds.
    return QTest::qWaitFor(condition, 5000);
}

class LaunchScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(500, 400);
        window.show();
    }
    void TearDown() override
    {
        // More permits than the ten steps need, so a job left blocked by a failed assertion can
        // finish before the fixture destroys it.
        job.step.release(100);
        waitFor([] { return !CCLaunchScriptController::sharedLaunchScriptController()->isProgressLaunching(); });
    }
    CCLaunchScriptController *runner = CCLaunchScriptController::sharedLaunchScriptController();
    QMainWindow window;
    Job job;
};

} // namespace

TEST_F(LaunchScript, ProgressFromTheWorkerShowsInTheSheet)
{
    runner->launchScript("run", &job, &window, QStringLiteral("data"), QStringLiteral("Importing tracks"));
    EXPECT_TRUE(runner->isProgressLaunching());
    EXPECT_TRUE(runner->window()->isVisible());
    EXPECT_EQ(runner->window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(runner->window()->parentWidget(), &window);
    EXPECT_EQ(runner->statusText()->text(), QStringLiteral("Importing tracks"));

    // Steps 1 to 3 run and the job blocks on the fourth permit, so the sheet holds still at 3 of
    // 10 while it is checked.
    job.step.release(3);
    ASSERT_TRUE(waitFor([&] { return runner->progress()->value() == 3; }));
    EXPECT_EQ(runner->progress()->maximum(), 10);
    EXPECT_EQ(runner->statusText()->text(), QStringLiteral("Record 3"));
    EXPECT_FALSE(job.ranOnMainThread);

    job.step.release(7);
    ASSERT_TRUE(waitFor([&] { return !runner->isProgressLaunching(); }));
    EXPECT_FALSE(runner->window()->isVisible());
    EXPECT_EQ(job.done, 10);
    EXPECT_EQ(job.updates, 1);
    EXPECT_EQ(job.received.toString(), QStringLiteral("data"));
}

TEST_F(LaunchScript, CancelStopsBetweenStepsAndTheFlagStaysUntilTheNextJob)
{
    runner->launchScript("run", &job, &window, QStringLiteral("x"));
    job.step.release(2);
    ASSERT_TRUE(waitFor([&] { return job.done == 2; }));
    QTest::mouseClick(runner->abortButton(), Qt::LeftButton);
    // A job already past the flag check needs this permit to wake; it completes step 3 and then
    // stops. One that saw the flag first stops at 2, hence the upper bound below.
    job.step.release(1);
    ASSERT_TRUE(waitFor([&] { return !runner->isProgressLaunching(); }));
    EXPECT_LE(job.done, 3);
    EXPECT_TRUE(CAEnvironment::sharedEnvironment()->isTerminateScriptExecutionFlag());

    // The next job starts with the flag cleared.
    Job second;
    runner->launchScript("run", &second, &window, QStringLiteral("y"));
    second.step.release(10);
    ASSERT_TRUE(waitFor([&] { return !runner->isProgressLaunching(); }));
    EXPECT_EQ(second.done, 10);
    EXPECT_FALSE(CAEnvironment::sharedEnvironment()->isTerminateScriptExecutionFlag());
}

TEST_F(LaunchScript, AThrowingJobStillEndsTheSheet)
{
    runner->launchScript("fail", &job, &window);
    ASSERT_TRUE(waitFor([&] { return !runner->isProgressLaunching(); }));
    EXPECT_FALSE(runner->window()->isVisible());
    EXPECT_EQ(job.updates, 1);
}

TEST_F(LaunchScript, ATargetWithoutTheMethodStartsNothing)
{
    // Checked without waiting, so the launch must be refused before the call returns.
    runner->launchScript("noSuchJob", &job, &window);
    EXPECT_FALSE(runner->isProgressLaunching());
    EXPECT_FALSE(runner->window()->isVisible());
}

#include "LaunchScriptTest.moc"
