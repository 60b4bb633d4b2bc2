// The image-effects plug-in in the assembled program: Insert > Image > Generate Random… and
// Format > Image > Edit… reach the built-in plug-in the start-up offers, each one undo step.

#include "../mainwindow/ModalAnswers.h"
#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "common/VideoClips.h"
#include "foundation/CDDDrawer.h"
#include "shell/CCMainMenuBar.h"
#include "mainwindow/CCDocView.h"
#include "foundation/CDDPicture.h"
#include "foundation/CDDImage.h"
#include "mainwindow/CCContentMakers.h"
#include "media/movies/CCMovieFrameCapture.h"
#include "model/CFTCoreDoc.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QToolButton>

using lumora::test::LumoraAppFixture;
using windowtest::ModalAnswers;

namespace {

using ImageEffectsProgram = LumoraAppFixture;

// The ASSERT returns from this helper alone, so a dialog without a button box is left unanswered
// and the caller shows the failure later, when its wait for allAnswered() runs out.
void press(QWidget *w, QDialogButtonBox::StandardButton which)
{
    auto *buttons = w->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(which)->click();
}

// The three parts build on one another: the generated picture is the one turned sepia, and the
// sepia picture is the one cropped. Each part checks the name of the undo step it leaves, so an
// undo or redo moved between them changes what the next part starts from.
TEST_F(ImageEffectsProgram, GenerateRandomInsertsAPictureAndEditMakesItSepiaThenCropsIt)
{
    ASSERT_TRUE(window);
    UndoManager *undo = window->undoManager();
    // With nothing selected beforehand, the single selected object found after the insertion can
    // only be the new picture.
    window->ftView()->deselectAll();

    // Insert > Image > Generate Random…: the generator's picture, inserted and selected.
    ModalAnswers answers;
    QString title;
    // The answer is queued before the menu item is triggered, because a modal dialog can hold up
    // trigger() until something presses its button. The title is copied out here, while the dialog
    // still exists, and compared afterwards.
    answers.then([&title](QWidget *w) {
        title = w->windowTitle();
        press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(trigger(item("Insert", "Image", "Generate Random…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(title, QStringLiteral("Generate Random"));
    // This has to be an ASSERT: front() on an empty selection is undefined.
    ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(window->ftView()->selection.front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));
    // Held from before the edit, so that the undo further down can be shown to bring this image
    // back.
    const CDDImageRef generated = picture->objectImage();
    ASSERT_TRUE(generated);
    EXPECT_EQ(generated->image().size(), QSize(400, 400));

    // Format > Image > Edit… with Sepia: one step "Edit Image".
    answers.then([](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit Image"));
        w->findChild<QCheckBox *>(QStringLiteral("sepia"))->setChecked(true);
        press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(trigger(item("Format", "Image", "Edit…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Edit Image"));
    const QImage sepia = picture->objectImage()->image();
    // The points lie inside the 400 × 400 picture checked above. Sepia means red ≥ green ≥ blue: a
    // brown such as 120, 100, 80 passes, a blue such as 40, 120, 200 fails at its first
    // comparison, and a pure grey passes too because equality is allowed.
    for (QPoint at : {QPoint(20, 20), QPoint(200, 200), QPoint(380, 350)}) {
        const QColor c = sepia.pixelColor(at);
        EXPECT_TRUE(c.red() >= c.green() && c.green() >= c.blue()) << at.x() << "," << at.y();
    }
    undo->undo();
    EXPECT_EQ(picture->objectImage(), generated);
    // Puts the sepia step back, so the crop is made on the edited picture and the last undo has
    // only the crop to take away.
    undo->redo();

    // Edit… again with a selection drawn: a crop, named "Crop Image".
    answers.then([](QWidget *w) {
        QWidget *view = w->findChild<QWidget *>(QStringLiteral("preview"));
        const QRect r = view->rect();
        // The drag runs from one third to two thirds of the preview, whatever its size: in a 300 ×
        // 300 view from (100, 100) to (200, 200). No move event is sent between, so the release
        // alone carries the end point. Multiplying before dividing matters, as 2 / 3 in integers
        // would be 0.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(r.width() / 3, r.height() / 3));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(r.width() * 2 / 3, r.height() * 2 / 3));
        press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(trigger(item("Format", "Image", "Edit…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Crop Image"));
    EXPECT_TRUE(picture->hasSrcRect());
    // Were the preview filled by the picture, a third of 400 would be about 133. The limit of 300
    // leaves room for margins around it and still rules out the uncropped width.
    EXPECT_LT(picture->getSrcRectWidth(), 300);
    undo->undo();
    EXPECT_FALSE(picture->hasSrcRect());
}

// In a new window, Format > Image > Edit… and Crop follow the selection at once: a click on a
// picture enables them, before any dialog has run.
TEST_F(ImageEffectsProgram, EditAndCropFollowTheSelectionInANewWindow)
{
    ASSERT_TRUE(window);
    QImage pixels(120, 80, QImage::Format_RGB32);
    pixels.fill(QColor(40, 120, 200));
    // The picture is built in memory and inserted directly, so no image dialog runs before the
    // menu items are looked at.
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(pixels)));
    picture->SetSize(120, 80);
    picture->SetOrigin(40, 40);
    ASSERT_TRUE(window->insertNewObject(picture));
    // Should the insertion leave the picture selected, the items would be enabled from the start
    // and the click below would prove nothing.
    window->deselectAll();
    lumora::test::drainEvents();

    CCMainMenuBar *bar = CCMainMenuBar::shared();
    QAction *edit = item("Format", "Image", "Edit…");
    QAction *crop = item("Format", "Image", "Crop");
    ASSERT_TRUE(edit && crop);
    window->window()->activateWindow();
    // The items' state is read only after a validation, here and again after the click; otherwise
    // it could still be that of an earlier selection.
    bar->validateForDisplay();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(crop->isEnabled());

    // A click on the picture on the canvas, as the user selects it.
    CCDocView *canvas = window->docView();
    // The picture covers 40 to 160 across and 40 to 120 down, so (100, 80) is its centre. The
    // canvas takes widget coordinates, hence the conversion from page coordinates.
    const QPoint at = canvas->widgetPointFromPage(QPointF(100, 80)).toPoint();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    lumora::test::drainEvents();
    ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
    ASSERT_EQ(window->ftView()->selection.front(), picture);
    bar->validateForDisplay();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(crop->isEnabled());
}

// Insert > Image > Capture Movie Frame… asks for a movie, plays it, and Place puts the frame on
// screen on the page as a picture named after the movie.
TEST_F(ImageEffectsProgram, CaptureMovieFramePlacesTheFrameOnScreenAsAPicture)
{
    ASSERT_TRUE(window);
    const QString movie = folder.filePath(QStringLiteral("holiday.avi"));
    ASSERT_TRUE(lumora::test::writeVideoClip(movie, "mpeg4", 10, 10, 200, 150));
    window->ftView()->deselectAll();
    ModalAnswers answers;
    answers.then(ModalAnswers::chooseFile(movie));
    ASSERT_TRUE(trigger(item("Insert", "Image", "Capture Movie Frame…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    CCMovieFrameCapture *capture = CCMovieFrameCapture::sharedMovieFrameCapture();
    QTRY_VERIFY_WITH_TIMEOUT(capture->isVisible(), 5000);
    EXPECT_EQ(capture->size(), QSize(200, 221));
    // The window can be visible before a frame has been decoded, so the first frame is awaited
    // separately before stepping.
    QTRY_VERIFY_WITH_TIMEOUT(!capture->currentFrame().isNull(), 5000);
    capture->findChild<QToolButton *>(QStringLiteral("stepForward"))->click();
    // At ten frames a second one step is 0.1 s, so a position beyond 0.05 s shows that the movie
    // has left its first frame.
    QTRY_VERIFY_WITH_TIMEOUT(capture->currentSeconds() > 0.05, 5000);
    // Taken before Place is pressed, so the comparison below does not depend on what the capture
    // window shows afterwards.
    const QImage frame = capture->currentFrame();

    capture->findChild<QPushButton *>(QStringLiteral("place"))->click();
    lumora::test::drainEvents();
    ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(window->ftView()->selection.front());
    ASSERT_NE(picture, nullptr);
    // The image's name is a fixed prefix followed by the movie's path, the same form of reference
    // that the next test hands to replaceImageNamed().
    EXPECT_EQ(picture->objectImage()->name(), QStringLiteral("QT_MOVIE_FILE") + movie);
    EXPECT_EQ(QSizeF(picture->GetSizeX(), picture->GetSizeY()), QSizeF(200, 150));
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Insert"));
    // The picture draws the frame: the same colours where the frame has them.
    QImage drawn(200, 150, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Cleared to transparent, any spot the picture fails to
    // paint reads as black instead of as a chance colour.
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        // Moves the picture's top-left corner to pixel (0, 0). As its size on the page equals the
        // frame's 200 × 150, the same coordinates then address the same spot in both images. The
        // painter's block ends before any pixel is read.
        painter.translate(-picture->GetOriginX(), -picture->GetOriginY());
        CDDDrawer drawer(&painter, 1, false);
        picture->Draw(&drawer, false, false, false);
    }
    for (QPoint at : {QPoint(20, 20), QPoint(100, 75), QPoint(180, 130)}) {
        const QColor want = frame.pixelColor(at);
        const QColor got = drawn.pixelColor(at);
        // Each channel may differ by up to 24 of 255: for a wanted 200, a drawn 180 passes and 170
        // does not.
        EXPECT_NEAR(got.red(), want.red(), 24) << at.x();
        EXPECT_NEAR(got.green(), want.green(), 24) << at.x();
        EXPECT_NEAR(got.blue(), want.blue(), 24) << at.x();
    }
    capture->close();
}

// A movie dropped on the canvas, or a catalogue's movie reference, opens the capture window
// instead of inserting anything; a file that is no movie is left to the picture readers.
TEST_F(ImageEffectsProgram, AMovieDroppedOrPickedOpensTheCaptureWindow)
{
    ASSERT_TRUE(window);
    const QString movie = folder.filePath(QStringLiteral("dropped.avi"));
    ASSERT_TRUE(lumora::test::writeVideoClip(movie, "mpeg4", 3, 10, 640, 480));
    CCMovieFrameCapture *capture = CCMovieFrameCapture::sharedMovieFrameCapture();
    // The capture window is shared and may still be open from earlier use. It is closed before
    // each attempt, so that its being visible, or staying hidden, is the result of that attempt
    // alone.
    capture->close();
    CCContentMakers *makers = CCContentMakers::of(window);
    const size_t before = window->ftDocument()->GetComponents(0, false, false).size();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(movie)});
    EXPECT_TRUE(makers->makeNewImageFromPasteboard(&drop, QPointF(50, 50), nullptr, nullptr, false, false));
    EXPECT_TRUE(capture->isVisible());
    EXPECT_EQ(capture->sourcePath(), movie);
    // A movie 640 wide gets a window half as wide, while the 200-wide clip of the previous test
    // kept its full width.
    EXPECT_EQ(capture->size(), QSize(320, 303));
    EXPECT_EQ(window->ftDocument()->GetComponents(0, false, false).size(), before);
    capture->close();

    makers->replaceImageNamed(QStringLiteral("QT_MOVIE_FILE") + movie);
    EXPECT_TRUE(capture->isVisible());
    EXPECT_EQ(window->ftDocument()->GetComponents(0, false, false).size(), before);
    capture->close();

    QMimeData text;
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain words");
    }
    text.setUrls({QUrl::fromLocalFile(notes)});
    // The result is not checked, since the picture readers decide what becomes of a text file;
    // what counts is that the capture window, closed just before, stays shut.
    makers->makeNewImageFromPasteboard(&text, QPointF(50, 50), nullptr, nullptr, false, false);
    EXPECT_FALSE(capture->isVisible());
}

} // namespace
