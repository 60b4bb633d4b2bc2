// The photo import of the running program: Window > Import > Pictures shows the import pane's
// photo group, its "Photos" source opens the photo dialog, which lists a Shotwell library
// through Photoquill on the long-work runner, and Import hands the chosen album's pictures to
// the pane. Everything is reached through the start-up's own installation.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "import/CCDCatalogMediaView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/CCDCatalogMediaController.h"
#include "media/CCPhotoImportDialog.h"
#include "media/CCatalogTabView.h"
#include "tests/photoquill/ShotwellFixture.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

using lumora::test::LumoraAppFixture;

namespace {

class PhotoImportProgram : public LumoraAppFixture
{
};

QStringList topLevelNames(QTreeWidget *outline)
{
    QStringList names;
    for (int i = 0; i < outline->topLevelItemCount(); ++i)
        names << outline->topLevelItem(i)->text(0);
    return names;
}

} // namespace

TEST_F(PhotoImportProgram, PicturesOpenThePhotosDialogOnTheShotwellLibrary)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(data + "/shotwell/data");
    QFile::remove(data + "/shotwell/data/photo.db");
    QString error;
    ASSERT_TRUE(ShotwellFixture::writeStandardLibrary(data + "/shotwell/data/photo.db", cache + "/shotwell/thumbs/thumbs360",
                                                      &error))
        << qPrintable(error);
    // Real pictures for the thumbnails the fixture made, so that the screenshot shows them.
    const QString thumbs = cache + "/shotwell/thumbs/thumbs360";
    int shade = 0;
    for (const QFileInfo &thumb : QDir(thumbs).entryInfoList(QDir::Files)) {
        QImage picture(360, 240, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((shade++ * 47) % 360, 160, 220));
        ASSERT_TRUE(picture.save(thumb.filePath(), thumb.suffix() == "png" ? "PNG" : "JPEG"));
    }

    ASSERT_TRUE(trigger(item("Window", "Import", "Pictures")));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->importMediaController());
    CCDCatalogMediaView *pane = panel->importMediaController()->view();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), "photo");

    // "Photos" in the source pop-up, as the user chooses it.
    QComboBox *popup = pane->importSourcePopup();
    int photos = -1;
    for (int i = 0; i < popup->count(); ++i)
        if (popup->itemData(i, Qt::UserRole + 1).toString() == "photo photos")
            photos = i;
    ASSERT_GE(photos, 0);
    Q_EMIT popup->activated(photos);
    auto *dialog = qobject_cast<CCPhotoImportDialog *>(pane->dialogForSource("photo photos"));
    ASSERT_TRUE(dialog);
    QDeadlineTimer deadline(20000);
    while ((dialog->isUpdating() || dialog->albumOutline()->topLevelItemCount() == 0) && !deadline.hasExpired())
        QTest::qWait(50);
    ASSERT_TRUE(dialog->isImported()) << qPrintable(dialog->noteLabel()->text());
    ASSERT_TRUE(dialog->window() && dialog->window()->isVisible());

    QTreeWidget *outline = dialog->albumOutline();
    const QStringList roots = topLevelNames(outline);
    EXPECT_TRUE(roots.contains("Moments") && roots.contains("Years") && roots.contains("Albums") && roots.contains("Favorites"))
        << qPrintable(roots.join(", "));
    const QList<QTreeWidgetItem *> favourites = outline->findItems("Favorites", Qt::MatchExactly);
    ASSERT_EQ(favourites.size(), 1);
    outline->setCurrentItem(favourites.first(), 0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(dialog->catalog()->numberOfImages(), 3); // photos 2 and 10, video 2
    QTest::qWait(500); // the thumbnails arrive from their threads
    lumora::test::saveArtifact(dialog->window()->grab().toImage(), QStringLiteral("photo-import-dialog.png"));

    dialog->importButton()->click();
    EXPECT_FALSE(dialog->window()->isVisible());
    ASSERT_EQ(pane->importedList().size(), 3);
    EXPECT_EQ(pane->importedList().first().toMap().value("Album Name"), "Favorites");
    EXPECT_EQ(pane->selectedSource(), "photo photos");
}
