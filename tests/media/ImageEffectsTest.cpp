// The built-in image-effects plug-in as the program loads it: the loader's refusals, the
// editor's effects and crop, and the generator of random backgrounds with Regenerate.

#include "common/TestSupport.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/ICoreImageFilter.h"
#include "mainwindow/ModalAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using windowtest::ModalAnswers;

// Drops any path set by an earlier test before asking for the shared instance, so the built-in
// plug-in is the one looked for. Gives null when loading fails, which callers assert against.
ICoreImageFilter *plugIn()
{
    QSettings().remove(QStringLiteral("CIFPlugInPath"));
    return CCEnvironmentServices::sharedCIFInstance();
}

// The dialog must have a button box holding the button asked for. If there is no box, the ASSERT
// leaves press() alone and the dialog stays open.
void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(which)->click();
}

// Pixels of the image that differ from its first one.
int varied(const QImage &image)
{
    int n = 0;
    // Samples every third pixel across and down, so the result counts samples: a 400 x 400 image
    // gives at most 134 * 134 = 17,956. The image must have at least one pixel.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            n += image.pixel(x, y) != first;
    return n;
}

// A picture of four colour bands, 200 x 100.
QImage bands()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    // x / 50 picks the colour: 75 gives index 1, green, and 199 gives 3, white. The width of 200
    // and the four colours belong together, as a wider image would index past the array.
    const QColor colours[] = {Qt::blue, Qt::green, Qt::red, Qt::white};
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            image.setPixelColor(x, y, colours[x / 50]);
    return image;
}

TEST(ImageEffects, TheBuiltInPlugInLoadsAndOtherFilesAreRefusedUnrun)
{
    QSettings().remove(QStringLiteral("CIFPlugInPath"));
    const QString builtIn = CCEnvironmentServices::plugInCIFPath();
    EXPECT_TRUE(builtIn.endsWith(QStringLiteral("/lib/lumora/plugins/CoreImageFilter.so"))) << builtIn.toStdString();
    ASSERT_NE(plugIn(), nullptr) << CCEnvironmentServices::plugInCIFError().toStdString();
    EXPECT_EQ(plugIn(), CCEnvironmentServices::sharedCIFInstance()) << "kept once loaded";

    QTemporaryDir dir;
    // Another program's Qt plug-in: its description says what it is, so it is never loaded.
    const QString foreign = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so");
    // Our own plug-in in a place every user may write.
    const QString open = dir.filePath(QStringLiteral("CoreImageFilter.so"));
    ASSERT_TRUE(QFile::copy(builtIn, open));
    // Adds the one permission to those copied along with the file, so that being writable by
    // others is what sets this copy apart from the built-in one.
    QFile(open).setPermissions(QFile(open).permissions() | QFileDevice::WriteOther);
    // Pairs a path with a part of the message its refusal must give, so that a refusal for another
    // reason fails too.
    const struct
    {
        QString path;
        const char *why;
    } refused[] = {{dir.path(), "is no plug-in file"},
                   {foreign, "is no image-effects plug-in"},
                   {open, "may be changed by every user"}};
    for (const auto &r : refused) {
        // The Qt GIF plug-in may not be installed; its row is then passed over.
        if (!QFile::exists(r.path))
            continue;
        QSettings().setValue(QStringLiteral("CIFPlugInPath"), r.path);
        // Uses the creating call, since the shared instance is already loaded and kept and would
        // not show what happens to the new path.
        EXPECT_EQ(CCEnvironmentServices::createCIFPlugInInstance(), nullptr) << r.path.toStdString();
        EXPECT_TRUE(CCEnvironmentServices::plugInCIFError().contains(QLatin1String(r.why)))
            << CCEnvironmentServices::plugInCIFError().toStdString();
    }
    // Settings outlast the test, so the last refused path is taken out again.
    QSettings().remove(QStringLiteral("CIFPlugInPath"));
}

TEST(ImageEffects, TheEditorTurnsAPictureSepiaAndCropsToTheSelectionDrawn)
{
    ICoreImageFilter *p = plugIn();
    ASSERT_NE(p, nullptr);
    const QImage source = bands();

    // Sepia, with a picture of the dialog for a person to look at.
    ModalAnswers answers;
    // Queued before CIFShowDialog, which is modal and returns once this answer has pressed a
    // button.
    answers.then([](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Image"));
        for (const char *name : {"brightness", "contrast", "saturation", "hue", "blur", "sharpen"})
            EXPECT_NE(dialog->findChild<QSlider *>(QLatin1String(name)), nullptr) << name;
        for (const char *name : {"sepia", "grey", "cropToSelection"})
            EXPECT_NE(dialog->findChild<QCheckBox *>(QLatin1String(name)), nullptr) << name;
        EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("cropToSelection"))->isEnabled())
            << "nothing selected to crop to";
        dialog->findChild<QCheckBox *>(QStringLiteral("sepia"))->setChecked(true);
        // Lets the ticked effect reach the preview before the dialog is grabbed.
        lumora::test::drainEvents();
        const QImage shot = dialog->grab().toImage();
        lumora::test::saveArtifact(shot, QStringLiteral("image-editor.png"));
        // A grab is measured in device pixels: at a ratio of 2, a dialog 400 wide gives a picture
        // 800 wide.
        EXPECT_EQ(shot.size(), dialog->size() * dialog->devicePixelRatio());
        const QImage preview = dialog->findChild<QWidget *>(QStringLiteral("preview"))->grab().toImage();
        // The preview's middle shows the green band in sepia: warm, red over green over blue.
        const QColor middle = preview.pixelColor(preview.width() * 3 / 8, preview.height() / 2);
        EXPECT_GT(middle.red(), middle.green());
        EXPECT_GT(middle.green(), middle.blue());
        press(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(p->CIFShowDialog(source, false, QRectF(), QSizeF(100, 50)));
    const QImage sepia = p->CIFOutputImage();
    ASSERT_EQ(sepia.size(), source.size());
    // One sample from the middle of each band. Red and white would meet this order even unchanged;
    // blue and green meet it only if the effect was applied.
    for (int x : {25, 75, 125, 175}) {
        const QColor c = sepia.pixelColor(x, 50);
        EXPECT_TRUE(c.red() >= c.green() && c.green() >= c.blue()) << x;
    }
    EXPECT_NE(sepia.pixelColor(75, 50), source.pixelColor(75, 50));
    // An effect by itself leaves no selection behind.
    EXPECT_FALSE(p->CIFIsSelected());

    // A selection dragged over the middle half: a crop and no new pixels.
    answers.then([](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        QWidget *view = dialog->findChild<QWidget *>(QStringLiteral("preview"));
        ASSERT_NE(view, nullptr);
        const QRect r = view->rect();
        // Drags from a quarter to three quarters of the view both ways, by way of the middle. The
        // drag itself must tick the crop box, which nothing here clicks.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(r.width() / 4, r.height() / 4));
        QTest::mouseMove(view, QPoint(r.width() / 2, r.height() / 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(r.width() * 3 / 4, r.height() * 3 / 4));
        EXPECT_TRUE(dialog->findChild<QCheckBox *>(QStringLiteral("cropToSelection"))->isChecked());
        press(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(p->CIFShowDialog(source, false, QRectF()));
    // Also shows that the sepia of the first run is not carried into this one, as that would have
    // produced an image.
    EXPECT_TRUE(p->CIFOutputImage().isNull()) << "a crop changes no pixel";
    ASSERT_TRUE(p->CIFIsSelected());
    // The selection comes back in the picture's coordinates, 200 x 100, and not the view's, so its
    // centre should be near (100, 50). The width has just a loose lower bound, because the drag
    // was measured on the view.
    const QRectF chosen = p->CIFSelectionRect();
    EXPECT_TRUE(QRectF(0, 0, 200, 100).contains(chosen));
    EXPECT_NEAR(chosen.center().x(), 100, 8);
    EXPECT_NEAR(chosen.center().y(), 50, 8);
    EXPECT_GT(chosen.width(), 40);

    // The picture's own crop comes in selected; Cancel answers no.
    answers.then([](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        EXPECT_TRUE(dialog->findChild<QCheckBox *>(QStringLiteral("cropToSelection"))->isChecked());
        press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(p->CIFShowDialog(source, true, QRectF(10, 10, 50, 40)));
    // Fails if a queued answer was never used, in which case the checks inside it would not have
    // run.
    EXPECT_TRUE(answers.allAnswered());
}

TEST(ImageEffects, TheGeneratorMakesEachKindOfBackgroundAndRegenerates)
{
    ICoreImageFilter *p = plugIn();
    ASSERT_NE(p, nullptr);
    // Filled inside the answer and compared after the dialog has closed, when its preview can no
    // longer be asked.
    QImage shown;
    ModalAnswers answers;
    answers.then([&shown](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Generate Random"));
        auto *kind = dialog->findChild<QComboBox *>(QStringLiteral("pattern"));
        auto *again = dialog->findChild<QPushButton *>(QStringLiteral("regenerate"));
        auto *preview = dialog->findChild<QLabel *>(QStringLiteral("preview"));
        ASSERT_TRUE(kind && again && preview);
        EXPECT_EQ(kind->count(), 4);
        for (int i = 0; i < kind->count(); ++i) {
            kind->setCurrentIndex(i);
            // Choosing a kind must already draw a preview. It is kept as an image here because
            // Regenerate replaces the label's pixmap.
            const QImage before = preview->pixmap().toImage();
            EXPECT_GT(varied(before), 10) << kind->itemText(i).toStdString();
            again->click();
            EXPECT_NE(preview->pixmap().toImage(), before) << kind->itemText(i).toStdString();
        }
        // The last kind after its Regenerate, which is the state that OK accepts.
        shown = preview->pixmap().toImage();
        press(dialog, QDialogButtonBox::Ok);
    });
    // There is no source picture; the rectangle sets the size of the result, 400 x 400.
    ASSERT_TRUE(p->GLIFShowDialog(QImage(), QRectF(0, 0, 400, 400)));
    const QImage made = p->CIFOutputImage();
    EXPECT_EQ(made.size(), QSize(400, 400));
    // Compares shapes, not pixels: the square result fits the preview's size exactly only if that
    // is square too. A preview of 200 x 150 would give 150 x 150 and fail.
    EXPECT_EQ(made.scaled(shown.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation).size(), shown.size());
    EXPECT_GT(varied(made), 100);

    answers.then([](QWidget *w) { press(qobject_cast<QDialog *>(w), QDialogButtonBox::Cancel); });
    EXPECT_FALSE(p->GLIFShowDialog(QImage(), QRectF(0, 0, 400, 400)));
    // Cancel must not leave the background of the first run behind as the output.
    EXPECT_TRUE(p->CIFOutputImage().isNull());
}

} // namespace
