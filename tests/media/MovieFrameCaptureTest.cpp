// The movie frame capture window: sized from the movie with its controller bar, a player that
// decodes on its own thread (first picture, one frame on, the position slider, play and
// pause), Escape, and a file that is no movie.

#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "common/VideoClips.h"
#include "media/movies/CCMovieFrameCapture.h"

#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MovieFrameCapture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        capture->close();
        lumora::test::drainEvents();
    }
    QString clip(const char *name, int frames, int width, int height)
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(lumora::test::writeVideoClip(path, "mpeg4", frames, 10, width, height)) << name;
        return path;
    }

    QTemporaryDir dir;
    CCMovieFrameCapture *capture = CCMovieFrameCapture::sharedMovieFrameCapture();
};

TEST_F(MovieFrameCapture, TheWindowTakesTheMoviesSizeWithItsBarAtMost320Wide)
{
    EXPECT_EQ(capture->windowTitle(), QStringLiteral("Capture Movie Frame"));
    EXPECT_EQ(capture->findChild<QPushButton *>(QStringLiteral("place"))->text(), QStringLiteral("Place"));
    const struct
    {
        const char *name;
        QSize movie, window;
    } cases[] = {
        // (480 + 16) * 320 / 640 = 248, plus 55.
        {"wide.avi", QSize(640, 480), QSize(320, 303)},
        {"small.avi", QSize(200, 150), QSize(200, 221)},
    };
    for (const auto &c : cases) {
        const QString path = clip(c.name, 3, c.movie.width(), c.movie.height());
        const QPoint topLeft = capture->pos();
        ASSERT_TRUE(capture->setMovieReference(path)) << c.name;
        EXPECT_EQ(capture->naturalSize(), c.movie);
        EXPECT_EQ(capture->size(), c.window) << c.name;
        EXPECT_EQ(capture->pos(), topLeft) << "the left and top edges stay";
        EXPECT_EQ(capture->sourcePath(), path);
    }

    // A file that is no movie leaves the window without one, and it is not shown.
    const QString text = dir.filePath(QStringLiteral("notes.mov"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie at all");
    file.close();
    EXPECT_FALSE(capture->setMovieReference(text));
    EXPECT_FALSE(capture->hasMovie());
    capture->openMovieFrameCapture();
    EXPECT_FALSE(capture->isVisible());
}

TEST_F(MovieFrameCapture, ThePlayerStepsSeeksPlaysAndPausesAndEscapeClosesIt)
{
    // Two seconds at ten frames a second.
    ASSERT_TRUE(capture->setMovieReference(clip("player.avi", 20, 64, 48)));
    capture->openMovieFrameCapture();
    ASSERT_TRUE(capture->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!capture->currentFrame().isNull(), 5000);
    EXPECT_EQ(capture->currentFrame().size(), QSize(64, 48));
    EXPECT_NEAR(capture->currentSeconds(), 0.0, 1e-6);

    // One frame on.
    capture->findChild<QToolButton *>(QStringLiteral("stepForward"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(capture->currentSeconds() - 0.1) < 1e-3, 5000);
    const QImage second = capture->currentFrame();

    // The slider halfway and a bit: the frame shown at that time.
    auto *position = capture->findChild<QSlider *>(QStringLiteral("position"));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->value(), 50);
    position->setPageStep(500);
    position->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(capture->currentSeconds() - 1.1) < 0.06, 5000);
    EXPECT_NE(capture->currentFrame(), second);

    // Play runs on by itself; pause stops it.
    auto *play = capture->findChild<QToolButton *>(QStringLiteral("playPause"));
    play->click();
    QTRY_VERIFY_WITH_TIMEOUT(capture->currentSeconds() > 1.35, 5000);
    play->click();
    lumora::test::drainEvents();
    QTest::qWait(150);
    const double stopped = capture->currentSeconds();
    QTest::qWait(300);
    EXPECT_EQ(capture->currentSeconds(), stopped);

    // Escape in the movie view closes the window; the movie stays.
    QWidget *view = capture->findChild<QWidget *>(QStringLiteral("movieView"));
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(capture->isVisible());
    EXPECT_TRUE(capture->hasMovie());
}

} // namespace
