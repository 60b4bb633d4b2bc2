// The image-effects plug-in in the assembled program: Insert > Image > Generate Random… and
// Format > Image > Edit… reach the built-in plug-in the start-up offers, each one undo step.

#include "../mainwindow/ModalAnswers.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

using lumora::test::LumoraAppFixture;
using windowtest::ModalAnswers;

namespace {

using ImageEffectsProgram = LumoraAppFixture;

void press(QWidget *w, QDialogButtonBox::StandardButton which)
{
    auto *buttons = w->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(which)->click();
}

TEST_F(ImageEffectsProgram, GenerateRandomInsertsAPictureAndEditMakesItSepiaThenCropsIt)
{
    ASSERT_TRUE(window);
    UndoManager *undo = window->undoManager();
    window->ftView()->deselectAll();

    // Insert > Image > Generate Random…: the generator's picture, inserted and selected.
    ModalAnswers answers;
    QString title;
    answers.then([&title](QWidget *w) {
        title = w->windowTitle();
        press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(trigger(item("Insert", "Image", "Generate Random…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(title, QStringLiteral("Generate Random"));
    ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(window->ftView()->selection.front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));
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
    for (QPoint at : {QPoint(20, 20), QPoint(200, 200), QPoint(380, 350)}) {
        const QColor c = sepia.pixelColor(at);
        EXPECT_TRUE(c.red() >= c.green() && c.green() >= c.blue()) << at.x() << "," << at.y();
    }
    undo->undo();
    EXPECT_EQ(picture->objectImage(), generated);
    undo->redo();

    // Edit… again with a selection drawn: a crop, named "Crop Image".
    answers.then([](QWidget *w) {
        QWidget *view = w->findChild<QWidget *>(QStringLiteral("preview"));
        const QRect r = view->rect();
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(r.width() / 3, r.height() / 3));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(r.width() * 2 / 3, r.height() * 2 / 3));
        press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(trigger(item("Format", "Image", "Edit…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Crop Image"));
    EXPECT_TRUE(picture->hasSrcRect());
    EXPECT_LT(picture->getSrcRectWidth(), 300);
    undo->undo();
    EXPECT_FALSE(picture->hasSrcRect());
}

} // namespace
