// The photo import of the running program: Window > Import > Pictures shows the import pane's
// photo group, its "Photos" source opens the photo dialog, which lists a Shotwell library
// through Photoquill on the long-work runner, and Import hands the chosen album's pictures to
// the pane. Everything is reached through the start-up's own installation.

#include "common/HelpButtonSupport.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "import/core/CCDCatalogMediaView.h"
#include "mainwindow/CCMainWindowController.h"
#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "import/core/CCDDragTextImageView.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/ModalAnswers.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/photos/CCDImportPhotoView.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/library/CCPhotos.h"
#include "model/CFTADocument.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "widgets/CCScrollViewWithText.h"
#include "media/photos/CCPhotoCatalogForDialog.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/catalog/CCatalogTabView.h"
#include "shell/CCLaunchScriptController.h"
#include "ShotwellUserLibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using lumora::test::LumoraAppFixture;

namespace {

QStringList topLevelNames(QTreeWidget *outline)
{
    QStringList names;
    for (int i = 0; i < outline->topLevelItemCount(); ++i)
        names << outline->topLevelItem(i)->text(0);
    return names;
}

bool put(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool putPicture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, QFileInfo(path).suffix().toLower() == "png" ? "PNG" : "JPEG");
}

// The fixture's text box that takes the records, given a picture-title format.
CFTTextExt *titleHolder(CADocument *document)
{
    for (unsigned e = 0; e < document->designElementsCount(); ++e)
        for (CFTComponent *component : document->designByIndex(e)->GetComponents(0, false, false))
            if (auto *box = dynamic_cast<CFTTextExt *>(component); box && box->GetFormatString().getData() == "#NO\t#SN\t#SD")
                return box;
    return nullptr;
}

QStringList hints(const CCPictCatalog *grid)
{
    QStringList list;
    for (int i = 0; i < grid->imagesCount(); ++i)
        list << grid->cellAt(i)->imageHint();
    return list;
}

int sourceRow(QComboBox *popup, const QString &source)
{
    for (int i = 0; i < popup->count(); ++i)
        if (popup->itemData(i, Qt::UserRole + 1).toString() == source)
            return i;
    return -1;
}

// The program `name` that this process started, once it runs (waiting up to `timeoutMs`); 0
// when none came.
pid_t childProgram(const QByteArray &name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!entry.at(0).isDigit() || !stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state parent ...", of a process that has not ended yet.
            const QByteArray line = stat.readAll();
            const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
            const QList<QByteArray> rest = line.mid(close + 2).split(' ');
            if (open > 0 && close > open && line.mid(open + 1, close - open - 1) == name && rest.size() > 1
                && rest.at(0) != "Z" && rest.at(1).toLongLong() == ::getpid())
                return pid_t(entry.toLongLong());
        }
        ::usleep(200);
    } while (!deadline.hasExpired());
    return 0;
}

// Whether `signal` waits to be delivered to the (stopped) process `pid`.
bool signalPending(pid_t pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:"))
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (signal - 1)))
                return true;
    return false;
}

class PhotoImportProgram : public LumoraAppFixture
{
protected:
    // The Photos source's dialog, opened as the user opens it (Window > Import > Pictures, then
    // "Photos" in the pane's source pop-up), once its load has ended; null when it did not open.
    CCPhotoImportDialog *openPhotosDialog(CCDCatalogMediaView **paneOut)
    {
        if (!trigger(item("Window", "Import", "Pictures")))
            return nullptr;
        CCatalogTabView *panel = CCatalogTabView::of(window);
        CCDCatalogMediaView *pane =
            panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
        if (!pane)
            return nullptr;
        *paneOut = pane;
        EXPECT_EQ(pane->identifierOfSelectedMediaView(), "photo");
        // "Photos" in the source pop-up, as the user chooses it.
        QComboBox *popup = pane->importSourcePopup();
        const int photos = sourceRow(popup, "photo photos");
        if (photos < 0)
            return nullptr;
        Q_EMIT popup->activated(photos);
        auto *dialog = qobject_cast<CCPhotoImportDialog *>(pane->dialogForSource("photo photos"));
        if (!dialog)
            return nullptr;
        QDeadlineTimer deadline(20000);
        while ((dialog->isUpdating() || dialog->albumOutline()->topLevelItemCount() == 0) && !deadline.hasExpired())
            QTest::qWait(50);
        return dialog;
    }
};

} // namespace

TEST_F(PhotoImportProgram, PhotoFolderListsItsPicturesAndFillsTheDesignAsOneUndoStep)
{
    // A folder of pictures (names in any case), a text file, subfolders and a package.
    const QString pictures = folder.filePath("Pictures");
    ASSERT_TRUE(putPicture(pictures + "/Beach.png", Qt::red));
    ASSERT_TRUE(putPicture(pictures + "/harbour.JPG", Qt::blue));
    ASSERT_TRUE(put(pictures + "/notes.txt"));
    ASSERT_TRUE(putPicture(pictures + "/Sub/Cliff.png", Qt::green));
    ASSERT_TRUE(putPicture(pictures + "/Sub/Deep/Dune.png", Qt::yellow));
    ASSERT_TRUE(putPicture(pictures + "/Tool.app/Icon.png", Qt::gray));
    QSettings settings;
    settings.setValue("FTImportPicturesLastItemID", "photo folder");
    settings.setValue("OpenRecursivelyFolders", false);
    settings.remove("RecentImagesCustomFolder");
    settings.remove("FTRecentCustomFolderCategory");

    CFTTextExt *box = titleHolder(document);
    ASSERT_TRUE(box);
    box->SetFormatString(CDDString(QStringLiteral("#PN")));
    const QString original = box->GetAttributedString()->toPlainText();
    UndoManager *undo = document->undoManager();
    const int stepsBefore = undo->undoCount();

    // Window > Import > Pictures runs the group's last source, the photo folder, which asks for
    // its folder (when the pane was only just made, it is chosen in the pop-up instead).
    QStringList panels;
    CCDCatalogMediaView *pane = nullptr;
    CCDImportPhotoView *view = nullptr;
    QComboBox *popup = nullptr;
    int row = -1;
    {
        windowtest::ModalAnswers answers;
        answers.then(windowtest::ModalAnswers::chooseFile(pictures, [&](QFileDialog *open) {
            panels << open->objectName() + " " + open->windowTitle();
            QCheckBox *check = open->findChild<QCheckBox *>("recursivelySubFoldersCheck");
            panels << (check ? check->text() : QStringLiteral("<no check box>"));
        }));
        ASSERT_TRUE(trigger(item("Window", "Import", "Pictures")));
        CCatalogTabView *panel = CCatalogTabView::of(window);
        ASSERT_TRUE(panel && panel->importMediaController());
        pane = panel->importMediaController()->view();
        ASSERT_TRUE(pane);
        view = qobject_cast<CCDImportPhotoView *>(pane->photoView());
        ASSERT_TRUE(view);
        popup = pane->importSourcePopup();
        row = sourceRow(popup, "photo folder");
        ASSERT_GE(row, 0);
        ASSERT_TRUE(popup->model()->flags(popup->model()->index(row, 0)) & Qt::ItemIsEnabled);
        if (!answers.allAnswered())
            Q_EMIT popup->activated(row);
        EXPECT_TRUE(answers.allAnswered());
    }
    EXPECT_EQ(panels, (QStringList{"PhotoFolderOpenPanel Choose folder", "Include subfolders"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->customFolderCatalog()->cellCount() > 0 && !CCLongWork::runner()->isRunning(); },
                                20000));
    lumora::test::drainEvents();
    QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);

    // The folder's own pictures as "Import Results", the folder and its subfolders listed.
    EXPECT_EQ(pane->selectedSource(), "photo folder");
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), "photo");
    EXPECT_EQ(view->tabView()->currentIndex(), 2);
    EXPECT_EQ(view->photoCategoryPopup()->text(), "Import Results");
    QStringList shown = hints(view->customFolderCatalog());
    QStringList sorted = shown;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(sorted, (QStringList{"Beach", "harbour"}));
    EXPECT_FALSE(view->customFolderScrollView()->drawsEmptyString());
    QStringList titles;
    for (QAction *entry : view->categoryItems())
        titles << entry->text();
    EXPECT_EQ(titles, (QStringList{"-", "Pictures", "    Sub", "        Deep", "Import Results"}));
    EXPECT_EQ(settings.value("RecentImagesCustomFolder").toString(), pictures);

    // Their names are the records: shown in the pane and put into the design, one undo step.
    EXPECT_TRUE(view->recordsView()->toPlainText().contains("harbour")) << qPrintable(view->recordsView()->toPlainText());
    EXPECT_EQ(box->GetAttributedString()->toPlainText(), shown.join('\n'));
    (void)QTest::qWaitFor([&] { return undo->undoCount() > stepsBefore; }, 5000); // pictures come later
    lumora::test::drainEvents();
    EXPECT_EQ(undo->undoCount(), stepsBefore + 1);
    undo->undo();
    EXPECT_EQ(box->GetAttributedString()->toPlainText(), original);

    // A subfolder's entry shows its own pictures only, and is remembered by its position.
    view->photoCategoryPopupAction(view->categoryItems().at(2));
    EXPECT_EQ(hints(view->customFolderCatalog()), QStringList{"Cliff"});
    EXPECT_EQ(view->photoCategoryPopup()->text(), "Sub");
    EXPECT_EQ(settings.value("FTRecentCustomFolderCategory").toInt(), 2);

    // Chosen again without Import: the same folder at once, no panel.
    finished.clear();
    {
        windowtest::ModalAnswers answers;
        answers.then([&](QWidget *w) {
            panels << QStringLiteral("unexpected");
            w->close();
        });
        Q_EMIT popup->activated(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 20000));
    }
    EXPECT_FALSE(panels.contains("unexpected"));
    EXPECT_EQ(view->photoCategoryPopup()->text(), "Import Results");

    // Import asks again; with "Include subfolders" every picture below it, by relative path.
    finished.clear();
    {
        windowtest::ModalAnswers answers;
        answers.then(windowtest::ModalAnswers::chooseFile(pictures, [](QFileDialog *open) {
            if (QCheckBox *check = open->findChild<QCheckBox *>("recursivelySubFoldersCheck"))
                check->setChecked(true);
        }));
        QTest::mouseClick(pane->importButtonWidget(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 20000));
    }
    EXPECT_TRUE(settings.value("OpenRecursivelyFolders").toBool());
    EXPECT_EQ(hints(view->customFolderCatalog()), (QStringList{"Beach", "harbour", "Cliff", "Dune", "Icon"}));
    lumora::test::saveArtifact(window->window()->grab().toImage(), QStringLiteral("photo-folder-pane.png"));
    settings.setValue("OpenRecursivelyFolders", false);
}

TEST_F(PhotoImportProgram, ThePhotosSourceOfThePaneReadsTheLibraryWithoutItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(lumora::test::writeShotwellLibrary());
    QSettings settings;
    settings.setValue("FTImportPicturesLastItemID", "photo photos");
    settings.setValue("FTRecentPhotosCategory", "Favorites");
    ASSERT_FALSE(CCPhotos::isLoaded());

    // The import pane shown by the window's source button, on the photo group it showed last:
    // nothing runs a dialog.
    CAEnvironment::setMediaViewItemId(QStringLiteral("photo"));
    window->selectSourceTab(QStringLiteral("import"));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->importMediaController());
    CCDCatalogMediaView *pane = panel->importMediaController()->view();
    ASSERT_TRUE(pane);
    auto *view = qobject_cast<CCDImportPhotoView *>(pane->photoView());
    ASSERT_TRUE(view);
    // Photoquill runs off the interface's thread; the pull-down waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CCPhotos::isLoaded() && !CCPhotosLoader::isLoading(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->photoCategoryPopup()->isEnabled(); }, 5000));
    EXPECT_EQ(pane->dialogForSource("photo photos"), nullptr);

    // The library's albums in the pull-down; the remembered one shown in the Photos grid.
    QStringList titles;
    for (QAction *entry : view->categoryItems())
        titles << entry->text();
    for (const char *album : {"Favorites", "Import Results"})
        EXPECT_TRUE(titles.contains(album)) << album << " in " << qPrintable(titles.join(", "));
    EXPECT_EQ(view->tabView()->currentIndex(), 3);
    EXPECT_EQ(view->photoCategoryPopup()->text(), "Favorites");
    EXPECT_GT(view->photosCatalog()->imagesCount(), 0); // the album's pictures
    EXPECT_FALSE(view->scrollViewOf(view->photosCatalog())->drawsEmptyString());
}

TEST_F(PhotoImportProgram, PicturesOpenThePhotosDialogOnTheShotwellLibrary)
{
    ASSERT_NO_FATAL_FAILURE(lumora::test::writeShotwellLibrary());

    CCDCatalogMediaView *pane = nullptr;
    CCPhotoImportDialog *dialog = openPhotosDialog(&pane);
    ASSERT_TRUE(dialog);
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
    // The grid does not scroll sideways, so its columns all fit the width it is given: the last
    // column whole at every width of the window, growing and shrinking.
    {
        CCPhotoCatalogForDialog *grid = dialog->catalog();
        QWidget *viewport = grid->parentWidget();
        ASSERT_TRUE(viewport);
        QWidget *top = dialog->window();
        const QSize before = top->size();
        for (const int width : {1000, 1200, 1100, 900, 1000, 1300}) {
            top->resize(width, before.height());
            lumora::test::drainEvents();
            SCOPED_TRACE(viewport->width());
            const int columns = grid->columns();
            ASSERT_GE(columns, 1);
            EXPECT_LE(grid->cellFrame(columns - 1).right(), viewport->width());
            EXPECT_LE(grid->width(), viewport->width());
        }
        top->resize(before);
        lumora::test::drainEvents();
    }
    QTest::qWait(500); // the thumbnails arrive from their threads
    lumora::test::saveArtifact(dialog->window()->grab().toImage(), QStringLiteral("photo-import-dialog.png"));

    // Its help button opens the shipped page on importing photos.
    const QList<QUrl> helpOpened = lumora::test::clickHelpButton(dialog->window());
    ASSERT_EQ(helpOpened.size(), 1);
    EXPECT_TRUE(helpOpened.front().toLocalFile().endsWith(QStringLiteral("/help/import_photo.html")))
        << helpOpened.front().toString().toStdString();
    EXPECT_TRUE(QFileInfo(helpOpened.front().toLocalFile()).isFile());

    dialog->importButton()->click();
    EXPECT_FALSE(dialog->window()->isVisible());
    ASSERT_EQ(pane->importedList().size(), 3);
    EXPECT_EQ(pane->importedList().first().toMap().value("Album Name"), "Favorites");
    EXPECT_EQ(pane->selectedSource(), "photo photos");
}

// A library left half-written by a Shotwell that stopped is read from a private copy in the
// temporary folder. Update, then the progress sheet's Cancel while Photoquill reads that copy:
// nothing of Photoquill's is left in the temporary folder, the dialog keeps the albums it had,
// and Update reads the library again.
TEST_F(PhotoImportProgram, CancellingAnUpdateOfThePhotosLeavesNothingInTheTemporaryFolder)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray earlierTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto restoreTemporary = qScopeGuard([&] {
        if (earlierTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", earlierTemporary);
    });
    auto leftovers = [&] {
        return QDir(temporary.path())
            .entryList({QStringLiteral("photoquill-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    };
    // Large enough that its copy is read for a while.
    ASSERT_NO_FATAL_FAILURE(lumora::test::writeShotwellLibrary(3000));

    CCDCatalogMediaView *pane = nullptr;
    CCPhotoImportDialog *dialog = openPhotosDialog(&pane);
    ASSERT_TRUE(dialog);
    auto loaded = [&] { return !dialog->isUpdating() && !CCLongWork::runner()->isRunning(); };
    // The pane's own reading of the library (its Photos tab) is over too: the next Photoquill is
    // the dialog's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() && !CCPhotosLoader::isLoading(); }, 30000));
    ASSERT_TRUE(dialog->isImported()) << qPrintable(dialog->noteLabel()->text());
    EXPECT_EQ(leftovers(), QStringList());
    const QStringList albums = topLevelNames(dialog->albumOutline());
    ASSERT_FALSE(albums.isEmpty());

    // Update; Photoquill is held (SIGSTOP) as soon as its private copy appears, so that the
    // Cancel surely comes while the copy is read.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto closeWatch = qScopeGuard([&] { ::close(watch); });
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(temporary.path()).constData(), IN_CREATE), 0);
    QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    const pid_t tool = childProgram("photoquill", 20000);
    ASSERT_GT(tool, 0);
    pollfd created{watch, POLLIN, 0};
    ASSERT_EQ(::poll(&created, 1, 20000), 1);
    ::kill(tool, SIGSTOP);
    const auto resume = qScopeGuard([&] { ::kill(tool, SIGCONT); });
    ASSERT_EQ(leftovers().size(), 1) << "the private copy is being read";

    // Cancel on the progress sheet, as the user clicks it: Lumora asks Photoquill to end.
    QPushButton *cancel = CCLaunchScriptController::sharedLaunchScriptController()->abortButton();
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QDeadlineTimer asked(10000);
    while (!signalPending(tool, SIGTERM) && !asked.hasExpired())
        ::usleep(1000);
    EXPECT_TRUE(signalPending(tool, SIGTERM));
    ::kill(tool, SIGCONT);
    ASSERT_TRUE(QTest::qWaitFor(loaded, 30000));
    EXPECT_FALSE(dialog->isImported());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(topLevelNames(dialog->albumOutline()), albums);

    // Update again: the library is read whole, and again nothing is left.
    QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(loaded, 30000));
    EXPECT_TRUE(dialog->isImported()) << qPrintable(dialog->noteLabel()->text());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(topLevelNames(dialog->albumOutline()), albums);
}
