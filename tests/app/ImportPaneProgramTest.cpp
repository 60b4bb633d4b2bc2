// The import pane of the running program: each source chosen in the pane's pop-up as the user
// chooses it (Window > Import > …, the source, the panel asking for a file or folder, the
// dialog's list, Import) puts its records into the fixture document's text holder as one undo
// step, which Undo takes back whole. Everything is reached through the start-up's own
// installation; the audio CD's drive is the table-of-contents seam of the import library.

#include "common/HelpButtonSupport.h"
#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "common/PouredText.h"
#include "common/TextDescription.h"
#include "common/VideoClips.h"
#include "document/CADocument.h"
#include "import/AudioFixtures.h"
#include "import/MusicLibraryFixture.h"
#include "import/cd/CCDAudioCDToc.h"
#include "import/cd/CCDCDDBImportDialog.h"
#include "document/CCComponentsDragData.h"
#include "import/core/CATextTags.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/text/CCDFinderImportDialog.h"
#include "import/core/CCDImportDataView.h"
#include "import/music/CCDImportMusicView.h"
#include "import/video/CCDImportVideoView.h"
#include "import/core/CCImportMimeTypes.h"
#include "foundation/CCEnvironment.h"
#include "import/core/CCDImportDialogController.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "TemplateSources.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCImportLinks.h"
#include "model/CFTCircleText.h"
#include "shell/CCDDataHolders.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/catalog/CCatalogTabView.h"
#include "media/catalog/CCPictCatalog.h"
#include "model/CFTADocument.h"
#include "model/CFTCoreView.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "shell/CCLaunchScriptController.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorage.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTabStops.h"
#include "widgets/CCSplitViewWithDivider.h"
#include "widgets/CCTableCornerView.h"
#include "widgets/CCTableHeaderView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QTextBlock>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTableWidget>

#include <functional>
#include <memory>

using lumora::test::LumoraAppFixture;

namespace {

const QString kHolderFormat = QStringLiteral("#NO\t#SN\t#SD");

constexpr int kWaitMs = 20000;

// The fixture's text holder (the text box whose data format is `format`).
CFTTextExt *holder(CADocument *document, const QString &format = kHolderFormat)
{
    for (unsigned e = 0; e < document->designElementsCount(); ++e)
        for (CFTComponent *component : document->designByIndex(e)->GetComponents(0, false, false))
            if (auto *box = dynamic_cast<CFTTextExt *>(component); box && box->GetFormatString().getData() == format)
                return box;
    return nullptr;
}

QString holderText(CADocument *document, const QString &format = kHolderFormat)
{
    CFTTextExt *box = holder(document, format);
    return box ? box->GetAttributedString()->toPlainText() : QStringLiteral("<no holder>");
}

// The list of a dialog's window that holds its records: the widest table shown.
QTableView *recordsTable(QDialog *dialog)
{
    QTableView *best = nullptr;
    for (QTableView *table : dialog->findChildren<QTableView *>())
        if (table->isVisibleTo(dialog) && (!best || table->width() > best->width()))
            best = table;
    return best;
}

QPushButton *button(QDialog *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>())
        if (candidate->text() == text && candidate->isVisibleTo(dialog))
            return candidate;
    return nullptr;
}

// One source of the pane: the Window > Import item that shows its group, its ID, what the test
// writes for it (answering the path the panel is to choose, or nothing when none asks), the
// holder's data format and its text after all the records are imported.
struct SourceCase
{
    const char *menuItem;
    const char *sourceId;
    std::function<QString(const QDir &)> fixture;
    QString format;
    QString holder;
};

bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray taggedSong(const QByteArray &title, const QByteArray &artist)
{
    using namespace audiofixture;
    return id3v2(3, {{"TIT2", latin1Text(title)}, {"TPE1", latin1Text(artist)}}) + mpegFrames(40);
}

// The disc in the fake drive: three tracks of 3:58, 4:53 and 4:26, its titles in the cache.
QString audioCdInTheDrive(const QDir &)
{
    CCDRawToc table;
    const QList<qint32> starts{150, 18000, 40000};
    for (int i = 0; i < starts.size(); ++i)
        table.tracks << CCDTocEntry{i + 1, starts.at(i) - 150, false};
    table.leadout = 60000 - 150;
    const QVariantMap toc = CCDTocData(table);
    CCDSetTocReader([toc] { return CCDDiscLookup{CCDDiscLookup::Audio, QStringLiteral("/dev/sr0"), toc}; });
    QVariantList songs;
    const char *const titles[] = {"Intro", "Song", "Outro"};
    const QStringList times{QStringLiteral("3:58"), QStringLiteral("4:53"), QStringLiteral("4:26")};
    for (int i = 0; i < 3; ++i)
        songs << QVariantMap{{"Name", titles[i]}, {"Total Time", times.at(i)}, {"Artist", "Band"},
                             {"Album", "Disc"}, {"Track ID", i}, {"PlayList Name", "Disc"}};
    QSettings settings;
    settings.setValue(QStringLiteral("FTCDDBDiscs"),
                      QVariantList{QVariantMap{{"Name", "Band / Disc"}, {"CDDisc", true},
                                               {"DISC CDDB ID", toc.value(QStringLiteral("CD ID"))}}});
    settings.setValue(QStringLiteral("FTCDDBSongs"), QVariantList{QVariant(songs)});
    return QString();
}

const QList<SourceCase> &sourceCases()
{
    static const QList<SourceCase> cases{
        {"Files and Data", "data file",
         [](const QDir &dir) {
             const QString path = dir.filePath(QStringLiteral("tracks.csv"));
             put(path, "Name;Total Time\nFirst Light;3:10\nHarbour;4:05\n");
             return path;
         },
         kHolderFormat, QStringLiteral("1\tFirst Light\t3:10\n2\tHarbour\t4:05")},
        {"Files and Data", "data folder",
         [](const QDir &dir) {
             put(dir.filePath(QStringLiteral("Folder/notes.txt")), "notes");
             put(dir.filePath(QStringLiteral("Folder/plan.pdf")), "%PDF");
             return dir.filePath(QStringLiteral("Folder"));
         },
         QStringLiteral("#NO\t#FN"), QStringLiteral("1\tnotes.txt\n2\tplan.pdf")},
        {"Music", "music mp3",
         [](const QDir &dir) {
             put(dir.filePath(QStringLiteral("Songs/a.mp3")), taggedSong("Alpha", "Band"));
             put(dir.filePath(QStringLiteral("Songs/b.mp3")), taggedSong("Bravo", "Band"));
             return dir.filePath(QStringLiteral("Songs"));
         },
         kHolderFormat, QStringLiteral("1\tAlpha\t0:01\n2\tBravo\t0:01")},
        {"Music", "music cd", audioCdInTheDrive, kHolderFormat, QStringLiteral("1\tIntro\t3:58\n2\tSong\t4:53\n3\tOutro\t4:26")},
        {"Video", "video folder",
         [](const QDir &dir) {
             dir.mkpath(QStringLiteral("Movies"));
             EXPECT_TRUE(lumora::test::writeVideoClip(dir.filePath(QStringLiteral("Movies/clip.mp4")), "mpeg4", 20));
             return dir.filePath(QStringLiteral("Movies"));
         },
         kHolderFormat, QStringLiteral("1\tclip\t0:02")},
    };
    return cases;
}

class ImportPaneProgram : public LumoraAppFixture
{
protected:
    void TearDown() override
    {
        CCDSetTocReader({});
        LumoraAppFixture::TearDown();
    }

    // Runs a source as the user does (runImportSource); `path` answers the panel that asks for a
    // file or folder, and none asks when it is empty.
    CCDImportDialogController *runSource(CCDCatalogMediaView **paneOut, const char *menuItem, const QString &sourceId,
                                         const QString &path)
    {
        int answered = 0;
        CCDImportDialogController *dialog = runImportSource(menuItem, sourceId, path, &answered, paneOut);
        EXPECT_EQ(answered, path.isEmpty() ? 0 : 1) << "panels asking for " << qPrintable(path);
        return *paneOut ? dialog : nullptr;
    }

    // The data file `csv` imported whole: the Text File source run on it, Import All pressed, and
    // the pane holding its `records` rows. Null when any step fails.
    CCDCatalogMediaView *importWholeDataFile(const QString &csv, qsizetype records)
    {
        CCDCatalogMediaView *pane = nullptr;
        CCDImportDialogController *dialog = runSource(&pane, "Files and Data", QStringLiteral("data file"), csv);
        if (!pane || !dialog
            || !QTest::qWaitFor([&] { return dialog->isImported() && !CCLongWork::runner()->isRunning(); }, kWaitMs))
            return nullptr;
        QPushButton *importAll = button(dialog->window(), QStringLiteral("Import All"));
        if (!importAll)
            return nullptr;
        QTest::mouseClick(importAll, Qt::LeftButton);
        return QTest::qWaitFor([&] { return pane->importedRecordCount() == records; }, kWaitMs) ? pane : nullptr;
    }

    // A data file of 3,000 songs (the last with a much longer title) imported whole, and its
    // records shown in the pane's records view in the holder's columns, number, name and time.
    // Null when any step fails.
    CCDDragTextImageView *longListInRecordsView(const QString &fileName)
    {
        const QString csv = folder.filePath(fileName);
        const int rows = 3000;
        QByteArray bytes = "Name;Total Time\n";
        for (int i = 1; i <= rows; ++i)
            bytes += (i == rows ? "A much longer last song title " : "Song ") + QByteArray::number(i) + ";3:00\n";
        CCDCatalogMediaView *pane = put(csv, bytes) ? importWholeDataFile(csv, rows) : nullptr;
        CCDDragTextImageView *records = pane && pane->importedTable() ? pane->recordsView(QStringLiteral("data")) : nullptr;
        // Formatted behind the progress sheet, which goes when the records are shown.
        if (!records
            || !QTest::qWaitFor([&] { return !CCLongWork::runner()->isRunning() && records->toPlainText().contains(QStringLiteral("last song title")); }, kWaitMs))
            return nullptr;
        std::optional<CCDCatalogMediaView::TaggedText> columns =
            CCDCatalogMediaView::formatTaggedText(*pane->importedTable(), kHolderFormat, QStringLiteral("\n"));
        if (!columns)
            return nullptr;
        records->setTaggedText(std::move(*columns), kHolderFormat, QStringLiteral("\n"));
        return records;
    }
};

// The video import dialog carries a help button that opens the shipped page on importing video.
TEST_F(ImportPaneProgram, TheVideoDialogsHelpButtonOpensItsPage)
{
    const QDir dir(folder.path());
    dir.mkpath(QStringLiteral("Movies"));
    ASSERT_TRUE(lumora::test::writeVideoClip(dir.filePath(QStringLiteral("Movies/clip.mp4")), "mpeg4", 20));
    CCDCatalogMediaView *pane = nullptr;
    CCDImportDialogController *dialog = runSource(&pane, "Video", QStringLiteral("video folder"), dir.filePath(QStringLiteral("Movies")));
    ASSERT_TRUE(dialog && dialog->window());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->window()->isVisible(), 10000);
    const QList<QUrl> opened = lumora::test::clickHelpButton(dialog->window());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("/help/import_video.html"))) << opened.front().toString().toStdString();
    EXPECT_TRUE(QFileInfo(opened.front().toLocalFile()).isFile());
    dialog->window()->reject();
}

// Every import dialog: its records table has the header that marks the sort column (moving
// with a click on another column head) and the corner view above its scroller; a list beside
// the table sits in a split view with a 1-point divider; the help button opens the dialog's
// page of the help book, also when the mouse is dragged off the button before it is released.
TEST_F(ImportPaneProgram, EachDialogMarksItsSortColumnAndOpensItsHelpPage)
{
    const QDir dir(folder.path());
    {
        using musiclibrary::Playlist;
        using musiclibrary::Track;
        const QString library = dir.filePath(QStringLiteral("Library.xml"));
        ASSERT_TRUE(put(library, musiclibrary::library({Track{1, QStringLiteral("Opening"), QStringLiteral("Band"), 61000, {}},
                                                        Track{2, QStringLiteral("Harbour"), QStringLiteral("Band"), 185000, {}}},
                                                       {Playlist{QStringLiteral("Library"), QStringLiteral("Master"),
                                                                 QStringLiteral("M"), QString(), {1, 2}}})));
        QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), library);
    }
    const auto path = [&](const QString &name, const QByteArray &bytes) {
        EXPECT_TRUE(put(dir.filePath(name), bytes));
        return dir.filePath(name);
    };
    struct Case
    {
        const char *menuItem;
        const char *sourceId;
        QString answer; // what the panel asking for a file or folder is given
        const char *page;
        bool split;
    };
    const Case cases[] = {
        {"Files and Data", "data folder", QFileInfo(path(QStringLiteral("Tree/a.txt"), "a")).absolutePath(), "import_folder.html", true},
        {"Files and Data", "data file", path(QStringLiteral("rows.csv"), "Name;Time;Artist\nOne;3:10;Band\n"), "import_text_file.html", false},
        {"Music", "music cd", audioCdInTheDrive(dir), "import_audio_cd.html", true},
        {"Music", "music iTunes", QString(), "import_music.html", true},
        {"Files and Data", "data lyrics", QString(), "import_lyrics.html", true},
        {"Music", "music mp3", QFileInfo(path(QStringLiteral("Songs/a.mp3"), taggedSong("Alpha", "Band"))).absolutePath(), "import_music_files.html", true},
        {"Video", "video folder", QFileInfo(path(QStringLiteral("Movies/notes.txt"), "n")).absolutePath(), "import_video.html", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sourceId);
        CCDCatalogMediaView *pane = nullptr;
        CCDImportDialogController *dialog = runSource(&pane, c.menuItem, QString::fromLatin1(c.sourceId), c.answer);
        ASSERT_TRUE(dialog && dialog->window());
        QDialog *sheet = dialog->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible() && !CCLongWork::runner()->isRunning(); }, kWaitMs));
        lumora::test::drainEvents();

        QTableView *table = recordsTable(sheet);
        ASSERT_TRUE(table);
        auto *header = qobject_cast<CCTableHeaderView *>(table->horizontalHeader());
        ASSERT_TRUE(header) << "a plain header";
        EXPECT_TRUE(table->findChild<CCTableCornerView *>()) << "no corner view";
        auto *split = qobject_cast<QSplitter *>(table->parentWidget());
        if (c.split) {
            auto *divider = qobject_cast<CCSplitViewWithDivider *>(split);
            ASSERT_TRUE(divider) << "a plain split view";
            EXPECT_EQ(divider->dividerThickness(), 1.0);
            EXPECT_EQ(divider->handleWidth(), 1);
        }
        // A click on another column head moves the mark there, drawn as the light blue line.
        const int column = header->lastClickedColumn() == 1 ? 2 : 1;
        ASSERT_LT(column, header->count());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        EXPECT_EQ(header->lastClickedColumn(), column);
        const QImage drawn = header->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(header->sectionViewportPosition(column) + 2, 0), CCTableHeaderView::lineColor(true));

        for (const bool dragOff : {false, true}) {
            SCOPED_TRACE(dragOff ? "dragged off" : "clicked");
            const QList<QUrl> opened = lumora::test::clickHelpButton(sheet, dragOff);
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("/help/") + QLatin1String(c.page)))
                << opened.front().toString().toStdString();
            EXPECT_TRUE(QFileInfo(opened.front().toLocalFile()).isFile());
        }
        sheet->reject();
        lumora::test::drainEvents();
    }
}

// Opening a folder of the folder tree lists its sub-folders on a worker: the call returns before
// any row is there, and the rows come in afterwards, in the order of the names in the table.
TEST_F(ImportPaneProgram, OpeningAFolderListsItsSubFoldersFromAWorkerInNameOrder)
{
    const QDir dir(folder.path());
    const QStringList created{QStringLiteral("c10"), QStringLiteral("b"), QStringLiteral("Delta"), QStringLiteral("A"),
                              QStringLiteral("c9"), QStringLiteral("echo 2"), QStringLiteral("c1"), QStringLiteral("Bravo")};
    for (const QString &name : created)
        ASSERT_TRUE(put(dir.filePath(QStringLiteral("Shelf/Top/%1/file.txt").arg(name)), "x"));
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("Shelf/Top/b/inner/deep.txt")), "x"));
    const QStringList byName{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Bravo"), QStringLiteral("c1"),
                             QStringLiteral("c9"), QStringLiteral("c10"), QStringLiteral("Delta"), QStringLiteral("echo 2")};
    CCDCatalogMediaView *pane = nullptr;
    auto *dialog = qobject_cast<CCDFinderImportDialog *>(
        runSource(&pane, "Files and Data", QStringLiteral("data folder"), dir.filePath(QStringLiteral("Shelf"))));
    ASSERT_TRUE(pane && dialog);
    QTreeWidget *tree = dialog->folderOutlineView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItemCount() == 1 && !CCLongWork::runner()->isRunning(); }, kWaitMs));
    QTreeWidgetItem *root = tree->topLevelItem(0);
    root->setExpanded(true);
    EXPECT_EQ(root->childCount(), 0) << "the sub-folder was listed before the window went on";
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->childCount() == 1; }, kWaitMs));
    QTreeWidgetItem *top = root->child(0);
    ASSERT_EQ(top->text(0), QStringLiteral("Top"));
    tree->setCurrentItem(top);
    top->setExpanded(true);
    EXPECT_EQ(top->childCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return top->childCount() == int(created.size()); }, kWaitMs));
    QStringList rows;
    for (int i = 0; i < top->childCount(); ++i)
        rows << top->child(i)->text(0);
    EXPECT_EQ(rows, byName);
    const QAbstractItemModel *table = dialog->filesTableView()->model();
    QStringList listed;
    for (int row = 0; row < table->rowCount(); ++row)
        listed << table->index(row, 1).data().toString();
    EXPECT_EQ(listed, byName) << "the table beside the tree orders the names alike";
    // A folder with folders of its own can be opened in turn.
    QTreeWidgetItem *b = top->child(1);
    EXPECT_EQ(b->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(top->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    b->setExpanded(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->childCount() == 1; }, kWaitMs));
    EXPECT_EQ(b->child(0)->text(0), QStringLiteral("inner"));
    dialog->window()->reject();
}

TEST_F(ImportPaneProgram, EachSourcePutsItsRecordsIntoTheDesignAsOneUndoStep)
{
    const QDir dir(folder.path());
    for (const SourceCase &source : sourceCases()) {
        SCOPED_TRACE(source.sourceId);
        ASSERT_TRUE(reopenFixture());
        CFTTextExt *box = holder(document);
        ASSERT_TRUE(box);
        box->SetFormatString(CDDString(source.format)); // a holder for what the source gives
        const QString original = holderText(document, source.format);
        UndoManager *undo = document->undoManager();
        const int stepsBefore = undo->undoCount();

        CCDCatalogMediaView *pane = nullptr;
        CCDImportDialogController *dialog =
            runSource(&pane, source.menuItem, QString::fromLatin1(source.sourceId), source.fixture(dir));
        ASSERT_TRUE(pane && dialog);
        QDialog *sheet = dialog->window();
        ASSERT_TRUE(sheet && sheet->isVisible());
        QTableView *table = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            table = recordsTable(sheet);
            return table && table->model()->rowCount() > 0 && !CCLongWork::runner()->isRunning();
        }, kWaitMs)) << qPrintable(sheet->findChild<QLabel *>(QStringLiteral("note")) ? sheet->findChild<QLabel *>(QStringLiteral("note"))->text() : QString());
        table->selectAll();
        QPushButton *import = button(sheet, QStringLiteral("Import"));
        if (!import)
            import = button(sheet, QStringLiteral("Import Selected")); // the text file's
        ASSERT_TRUE(import && import->isEnabled());

        QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);
        QSignalSpy artwork(pane, &CCDCatalogMediaView::musicArtworkLoaded);
        QTest::mouseClick(import, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
        if (pane->identifierOfSelectedMediaView() == QLatin1String("music")) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !artwork.isEmpty(); }, kWaitMs));
        }
        lumora::test::drainEvents();
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(pane->selectedSource(), QString::fromLatin1(source.sourceId));
        EXPECT_EQ(holderText(document, source.format), source.holder);
        (void)QTest::qWaitFor([&] { return undo->undoCount() > stepsBefore; }, 5000); // pictures come later
        lumora::test::drainEvents();
        EXPECT_EQ(undo->undoCount(), stepsBefore + 1) << "the texts and pictures of the import are one step";
        undo->undo();
        EXPECT_EQ(holderText(document, source.format), original);
    }
}

// The artwork of a music import and the posters of a video import show in the picture catalog
// of the other browsers (cells with thumbnails, a cell dragged carries its picture). The video
// group holds its records above its posters in a split view whose pane heights are kept
// ("video_top", "video_bottom" of "FTImportSplitPosition") and come back in the next window.
TEST_F(ImportPaneProgram, ArtworkAndPostersShowInThePictureCatalogAndTheVideoPanesKeepTheirHeights)
{
    QSettings().remove(QStringLiteral("FTImportSplitPosition"));
    const QDir dir(folder.path());
    auto importAll = [&](CCDCatalogMediaView *pane, CCDImportDialogController *dialog) {
        ASSERT_TRUE(pane && dialog);
        QDialog *sheet = dialog->window();
        ASSERT_TRUE(sheet && sheet->isVisible());
        QTableView *table = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            table = recordsTable(sheet);
            return table && table->model()->rowCount() > 0 && !CCLongWork::runner()->isRunning();
        }, kWaitMs));
        table->selectAll();
        QPushButton *import = button(sheet, QStringLiteral("Import"));
        ASSERT_TRUE(import && import->isEnabled());
        QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);
        QSignalSpy artwork(pane, &CCDCatalogMediaView::musicArtworkLoaded);
        QTest::mouseClick(import, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
        if (pane->identifierOfSelectedMediaView() == QLatin1String("music")) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !artwork.isEmpty(); }, kWaitMs));
        }
        lumora::test::drainEvents();
    };
    auto gridOf = [](QWidget *view) { return view ? view->findChild<CCPictCatalog *>() : nullptr; };

    // Music: the pictures inside the songs.
    using namespace audiofixture;
    const QByteArray cover = apicBody(picture(16, 16, "PNG", Qt::red));
    for (const char *name : {"a", "b"})
        ASSERT_TRUE(put(dir.filePath(QStringLiteral("Covers/%1.mp3").arg(QLatin1String(name))),
                        id3v2(3, {{"TIT2", latin1Text(name)}, {"TPE1", latin1Text("Band")}, {"APIC", cover}}) + mpegFrames(40)));
    CCDCatalogMediaView *pane = nullptr;
    CCDImportDialogController *dialog = runSource(&pane, "Music", QStringLiteral("music mp3"), dir.filePath(QStringLiteral("Covers")));
    ASSERT_NO_FATAL_FAILURE(importAll(pane, dialog));
    ASSERT_TRUE(pane && pane->musicView());
    CCPictCatalog *artwork = gridOf(pane->musicView());
    ASSERT_TRUE(artwork) << "the artwork is shown in a plain list";
    ASSERT_GE(artwork->imagesCount(), 1);
    EXPECT_TRUE(artwork->isVisibleTo(pane->musicView()));
    {
        std::unique_ptr<QMimeData> dragged(artwork->dragData(0));
        ASSERT_TRUE(dragged && dragged->hasImage());
        EXPECT_EQ(qvariant_cast<QImage>(dragged->imageData()).pixelColor(2, 2), QColor(Qt::red));
    }

    // Video: a poster per clip, below the records.
    dir.mkpath(QStringLiteral("Movies"));
    ASSERT_TRUE(lumora::test::writeVideoClip(dir.filePath(QStringLiteral("Movies/clip.mp4")), "mpeg4", 20));
    dialog = runSource(&pane, "Video", QStringLiteral("video folder"), dir.filePath(QStringLiteral("Movies")));
    ASSERT_NO_FATAL_FAILURE(importAll(pane, dialog));
    CCDImportVideoView *video = pane->videoView();
    ASSERT_TRUE(video);
    CCPictCatalog *posters = gridOf(video);
    ASSERT_TRUE(posters) << "the posters are shown in a plain list";
    EXPECT_EQ(posters->imagesCount(), 1);
    EXPECT_TRUE(posters->isVisibleTo(video));
    {
        std::unique_ptr<QMimeData> dragged(posters->dragData(0));
        ASSERT_TRUE(dragged && dragged->hasImage());
    }
    QSplitter *split = video->splitView();
    ASSERT_TRUE(split);
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->widget(0), pane->recordsView(QStringLiteral("video"))) << "records above";
    EXPECT_TRUE(split->widget(1)->isAncestorOf(posters)) << "posters below";
    ASSERT_TRUE(video->isVisible());
    const int total = split->sizes().value(0) + split->sizes().value(1);
    ASSERT_GT(total, 120);
    split->setSizes({total - 100, 100});
    lumora::test::drainEvents();
    const QList<int> chosen = split->sizes();

    // The next window's video group comes up with those heights.
    ASSERT_TRUE(reopenFixture());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return QSettings().value(QStringLiteral("FTImportSplitPosition")).toMap().contains(QStringLiteral("video_top"));
    }, kWaitMs));
    const QVariantMap stored = QSettings().value(QStringLiteral("FTImportSplitPosition")).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("video_top")).toInt(), chosen.value(0));
    EXPECT_EQ(stored.value(QStringLiteral("video_bottom")).toInt(), chosen.value(1));
    CCDCatalogMediaView *next = nullptr;
    CCDImportDialogController *again = runSource(&next, "Video", QStringLiteral("video folder"), dir.filePath(QStringLiteral("Movies")));
    ASSERT_TRUE(next && next->videoView());
    lumora::test::drainEvents();
    ASSERT_TRUE(next->videoView()->isVisible());
    EXPECT_EQ(next->videoView()->splitView()->sizes(), chosen);
    if (again && again->window())
        again->window()->reject();
}

// The Folder source measures its folders on a worker, in this process: the sheet lists at once,
// each folder's size fills in when it is known, in the records' one size form ("740 B",
// "1.6 KB", what "#FS" puts into the design too), and Cancel leaves no walk behind. No program is
// started for a size: a `du` first on the path would leave its mark.
TEST_F(ImportPaneProgram, FolderSizesFillInFromAWorkerAndReachTheDesignInTheirOneForm)
{
    const QDir dir(folder.path());
    const QString marker = dir.filePath(QStringLiteral("du-was-run"));
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("bin/du")), "#!/bin/sh\necho run >> '" + marker.toUtf8() + "'\nprintf '1\\t%s\\n' \"$4\"\n"));
    QFile::setPermissions(dir.filePath(QStringLiteral("bin/du")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + path);
    struct RestorePath
    {
        QByteArray path;
        ~RestorePath() { qputenv("PATH", path); }
    } restore{path};
    QSettings().setValue(QStringLiteral("CalculateFolderSize"), true);
    constexpr int kFolders = 40;
    for (int i = 0; i < kFolders; ++i) {
        const QString sub = QStringLiteral("Shelf/box%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(put(dir.filePath(sub + QStringLiteral("/a.bin")), QByteArray(700, 'a')));
        ASSERT_TRUE(put(dir.filePath(sub + QStringLiteral("/.b")), QByteArray(40, 'b')));
    }
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("Shelf/box00/inner/c.bin")), QByteArray(1640, 'c')));
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("Shelf/note.txt")), QByteArray(12, 'n')));

    CFTTextExt *box = holder(document);
    ASSERT_TRUE(box);
    box->SetFormatString(CDDString(QStringLiteral("#FN\t#FS")));
    CCDCatalogMediaView *pane = nullptr;
    auto *dialog = qobject_cast<CCDFinderImportDialog *>(
        runSource(&pane, "Files and Data", QStringLiteral("data folder"), dir.filePath(QStringLiteral("Shelf"))));
    ASSERT_TRUE(pane && dialog);
    const QAbstractItemModel *files = dialog->filesTableView()->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount() == kFolders + 1 && !CCLongWork::runner()->isRunning(); }, kWaitMs));
    auto sizeOf = [&](const QString &name) {
        for (int row = 0; row < files->rowCount(); ++row)
            if (files->index(row, 1).data().toString() == name)
                return files->index(row, 3).data().toString();
        return QStringLiteral("<no row>");
    };
    EXPECT_EQ(sizeOf(QStringLiteral("note.txt")), QStringLiteral("12 B"));
    // The walker measures the folders in whatever order it reaches them: wait for the walk to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->sizeWalker()->isWalking(); }, kWaitMs));
    lumora::test::drainEvents();
    EXPECT_EQ(sizeOf(QStringLiteral("box39")), QStringLiteral("740 B"));
    EXPECT_EQ(sizeOf(QStringLiteral("box00")), QStringLiteral("2.3 KB"));

    // Opening a folder in the tree measures its own folders the same way.
    QTreeWidgetItem *root = dialog->folderOutlineView()->topLevelItem(0);
    ASSERT_TRUE(root);
    root->setExpanded(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->childCount() == kFolders; }, kWaitMs));
    QTreeWidgetItem *box00 = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QLatin1String("box00"))
            box00 = root->child(i);
    ASSERT_TRUE(box00);
    dialog->folderOutlineView()->setCurrentItem(box00);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sizeOf(QStringLiteral("inner")) == QLatin1String("1.6 KB"); }, kWaitMs))
        << qPrintable(sizeOf(QStringLiteral("inner")));

    // Back to the root; the rows go into the design with the same size texts.
    dialog->folderOutlineView()->setCurrentItem(root);
    dialog->filesTableView()->selectAll();
    QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);
    QTest::mouseClick(button(dialog->window(), QStringLiteral("Import")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    lumora::test::drainEvents();
    const QString text = holderText(document, QStringLiteral("#FN\t#FS"));
    EXPECT_TRUE(text.contains(QStringLiteral("box39\t740 B"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("note.txt\t12 B"))) << qPrintable(text);
    EXPECT_FALSE(QFile::exists(marker)) << "a program was started to measure a folder";

    // Cancel while the walk runs: the walk is over when the sheet is.
    QDialog *sheet = dialog->window();
    dialog->beginSheetModalForWindow(static_cast<QWidget *>(window->window()));
    ASSERT_TRUE(sheet->isVisible());
    dialog->listFolder(dir.filePath(QStringLiteral("Shelf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !CCLongWork::runner()->isRunning() && files->rowCount() > 0; }, kWaitMs));
    QTest::mouseClick(button(sheet, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_FALSE(dialog->sizeWalker()->isWalking());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(QFile::exists(marker));
}

// Every shipped template, opened in the program, takes the records of every kind of source
// through the window's fill (one undo step when a holder suits them) and through the
// assistant's, which is the same walk: both leave the same texts. A template's own kind of
// records always fills it; records whose fields its holders do not name leave it as it is.
TEST_F(ImportPaneProgram, EveryShippedTemplateIsFilledAlikeByTheWindowAndTheAssistant)
{
    const QVariantList music{QVariantMap{{"Name", "Opening"}, {"Artist", "Band"}, {"Total Time", "3:10"}},
                             QVariantMap{{"Name", "Harbour"}, {"Artist", "Band"}, {"Total Time", "4:05"}}};
    const QVariantList video{QVariantMap{{"Name", "Arrival"}, {"Total Time", "1:00"}},
                             QVariantMap{{"Name", "Goodbyes"}, {"Total Time", "2:00"}}};
    const QVariantList photo{QVariantMap{{"Title", "Beach"}, {"Album Name", "Summer"}},
                             QVariantMap{{"Title", "Harbour"}, {"Album Name", "Summer"}}};
    const QVariantList folderRecords{
        QVariantMap{{"File Name", "notes"}, {"File Name With Ext", "notes.txt"}, {"File Size", "5 B"}},
        QVariantMap{{"File Name", "plan"}, {"File Name With Ext", "plan.pdf"}, {"File Size", "4 B"}}};
    const QVariantList dataFile{QStringList{QStringLiteral("Shelf"), QStringLiteral("Count")},
                                QVariantMap{{"Shelf", "Invoices"}, {"Count", "12"}, {"Row ID", 0}},
                                QVariantMap{{"Shelf", "Contracts"}, {"Count", "3"}, {"Row ID", 1}}};
    const QList<std::pair<QString, QVariantList>> kinds{{QStringLiteral("music"), music},
                                                        {QStringLiteral("video"), video},
                                                        {QStringLiteral("photo"), photo},
                                                        {QStringLiteral("data folder"), folderRecords},
                                                        {QStringLiteral("data file"), dataFile}};
    // Which kinds fill a category's templates: their list holders name the fields.
    const QHash<QString, QStringList> fills{{QStringLiteral("Music"), {QStringLiteral("music"), QStringLiteral("video")}},
                                            {QStringLiteral("Video"), {QStringLiteral("music"), QStringLiteral("video")}},
                                            {QStringLiteral("General"), {QStringLiteral("music"), QStringLiteral("video")}},
                                            {QStringLiteral("Photos"), {QStringLiteral("photo")}},
                                            {QStringLiteral("Data"), {QStringLiteral("data folder")}}};
    auto holderTexts = [](CADocument *doc) {
        QStringList texts;
        for (unsigned e = 0; e < doc->designElementsCount(); ++e)
            for (bool back : {false, true})
                for (CFTComponent *c : GetRespondingComponentsFromComponents(doc->designByIndex(e)->GetComponents(0, back, false),
                                                                             kSituationContent)) {
                    auto *box = dynamic_cast<CFTTextExt *>(c);
                    auto *circle = dynamic_cast<CFTCircleText *>(c);
                    const QString format = box ? box->GetFormatString().getData()
                                           : circle ? circle->GetFormatString().getData()
                                                    : QString();
                    if (format.isEmpty())
                        continue;
                    const std::unique_ptr<QTextDocument> text = c->GetAttributedString();
                    texts << format + QLatin1Char('=') + (text ? text->toPlainText() : QString());
                }
        return texts;
    };

    const QDir shipped(QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates")));
    const QStringList templates = shipped.entryList({QStringLiteral("*.voskdoc")}, QDir::Dirs | QDir::Files, QDir::Name);
    // A document is a folder (a package): copied whole.
    std::function<bool(const QString &, const QString &)> copyTree = [&](const QString &from, const QString &to) {
        if (!QFileInfo(from).isDir())
            return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        if (!QDir().mkpath(to))
            return false;
        for (const QString &entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (!copyTree(from + QLatin1Char('/') + entry, to + QLatin1Char('/') + entry))
                return false;
        return true;
    };
    ASSERT_GE(templates.size(), 5);
    QSet<QString> categoriesSeen;
    for (const QString &name : templates) {
        SCOPED_TRACE(qPrintable(name));
        const QString category = name.section(QLatin1Char('_'), 0, 0);
        categoriesSeen << category;
        const QString copy = folder.filePath(name);
        QDir(copy).removeRecursively();
        ASSERT_TRUE(copyTree(shipped.filePath(name), copy));
        closeAll();
        CCMainWindowController *controller = openThroughFileOpen(copy);
        ASSERT_TRUE(controller);
        CADocument *doc = controller->document();
        CCDataHolderCommands *commands = CCDataHolderCommands::of(controller);
        ASSERT_TRUE(doc && commands);
        UndoManager *undo = doc->undoManager();
        ASSERT_FALSE(holderTexts(doc).isEmpty()) << "every template has a list holder";
        for (const auto &[kind, records] : kinds) {
            SCOPED_TRACE(qPrintable(kind));
            const QStringList before = holderTexts(doc);
            const int steps = undo->undoCount();
            undo->beginUndoGrouping();
            commands->rearrangeTextualDataHolders(CCDImportedData(records));
            undo->endUndoGrouping();
            const QStringList byWindow = holderTexts(doc);
            const bool filled = fills.value(category).contains(kind);
            EXPECT_EQ(byWindow != before, filled) << qPrintable(byWindow.join(QStringLiteral(" | ")));
            EXPECT_EQ(undo->undoCount(), steps + (filled ? 1 : 0));
            // The assistant's fill, from the same texts: the same result.
            if (undo->undoCount() > steps)
                undo->undo();
            EXPECT_EQ(holderTexts(doc), before);
            CCDDataHolders::rearrangeImportedTextualDataHolders(doc, records);
            EXPECT_EQ(holderTexts(doc), byWindow);
        }
    }
    EXPECT_EQ(categoriesSeen, (QSet<QString>{QStringLiteral("Music"), QStringLiteral("Video"), QStringLiteral("General"),
                                             QStringLiteral("Photos"), QStringLiteral("Data")}));
    closeAll();
}

// Every shipped template of a category with an import step, opened in the program, is filled
// whole by its category's source chosen in the window's import pane (the music library's
// playlist, the photo library's album, a folder of clips, a folder), as one undo step that Undo
// takes back.
TEST_F(ImportPaneProgram, EveryShippedTemplateIsFilledByItsCategorysSourceAsOneUndoStep)
{
    using namespace lumora::test::templatesources;
    const QDir dir(folder.path());
    ASSERT_NO_FATAL_FAILURE(writeMusicLibrary(dir));
    ASSERT_NO_FATAL_FAILURE(writePhotoLibrary(dir));
    struct Source
    {
        const char *menuItem;
        const char *sourceId;
        QString path; // what the panel asking for a folder is answered
    };
    const QHash<QString, Source> sources{{QStringLiteral("Music"), {"Music", "music iTunes", QString()}},
                                         {QStringLiteral("Photos"), {"Pictures", "photo photos", QString()}},
                                         {QStringLiteral("Video"), {"Video", "video folder", writeMovies(dir)}},
                                         {QStringLiteral("Files & Data"), {"Files and Data", "data folder", writeFolder(dir)}}};
    const QDir shipped(QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates")));
    const QList<ShippedTemplate> templates = shippedTemplates();
    ASSERT_GE(templates.size(), 17);
    for (const ShippedTemplate &shippedTemplate : templates) {
        SCOPED_TRACE(qPrintable(shippedTemplate.file));
        const QString copy = folder.filePath(shippedTemplate.file);
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        for (const QString &entry : QDir(shipped.filePath(shippedTemplate.file)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(shippedTemplate.file) + QLatin1Char('/') + entry, copy + QLatin1Char('/') + entry));
        closeAll();
        window = openThroughFileOpen(copy);
        ASSERT_TRUE(window);
        document = window->document();
        const QStringList before = holderTexts(document);
        ASSERT_FALSE(before.isEmpty());
        UndoManager *undo = document->undoManager();
        const int steps = undo->undoCount();

        const Source source = sources.value(shippedTemplate.category);
        CCDCatalogMediaView *pane = nullptr;
        CCDImportDialogController *dialog = runSource(&pane, source.menuItem, QString::fromLatin1(source.sourceId), source.path);
        ASSERT_TRUE(pane && dialog);
        QDialog *sheet = dialog->window();
        ASSERT_TRUE(sheet && sheet->isVisible());
        if (auto *music = qobject_cast<CCDiTunesImportDialog *>(dialog)) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return music->isImported(); }, kWaitMs));
            ASSERT_TRUE(music->selectPlaylist(QLatin1String(kMusicPlaylist)));
        } else if (auto *photos = qobject_cast<CCPhotoImportDialog *>(dialog)) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !photos->isUpdating() && photos->albumOutline()->topLevelItemCount() > 0; }, kWaitMs))
                << qPrintable(photos->noteLabel()->text());
            const QList<QTreeWidgetItem *> album = photos->albumOutline()->findItems(
                QLatin1String(kPhotoAlbum), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(album.size(), 1);
            photos->albumOutline()->setCurrentItem(album.first(), 0, QItemSelectionModel::ClearAndSelect);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const QTableView *table = recordsTable(sheet);
                return table && table->model()->rowCount() > 0 && !CCLongWork::runner()->isRunning();
            }, kWaitMs));
        }
        QPushButton *import = button(sheet, QStringLiteral("Import"));
        ASSERT_TRUE(import && import->isEnabled());
        QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);
        QSignalSpy artwork(pane, &CCDCatalogMediaView::musicArtworkLoaded);
        QTest::mouseClick(import, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
        if (pane->identifierOfSelectedMediaView() == QLatin1String("music")) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !artwork.isEmpty(); }, kWaitMs));
        }
        (void)QTest::qWaitFor([&] { return undo->undoCount() > steps && !CCLongWork::runner()->isRunning(); }, 5000);
        lumora::test::drainEvents();

        const QStringList texts = holderTexts(document);
        ASSERT_EQ(texts.size(), before.size());
        for (const QString &text : texts)
            EXPECT_EQ(text, filledText(shippedTemplate.category));
        EXPECT_EQ(undo->undoCount(), steps + 1) << "the texts and pictures of the import are one step";
        undo->undo();
        EXPECT_EQ(holderTexts(document), before);
    }
}

TEST_F(ImportPaneProgram, PaneShowsTheImportedRecordsAsTaggedText)
{
    const QString csv = folder.filePath(QStringLiteral("setlist.csv"));
    ASSERT_TRUE(put(csv, "Name;Time;Artist\nOpening;2:41;Band\nHarbour Lights;3:05;Band\nLast Train;4:02;Band\n"));
    CCDCatalogMediaView *pane = importWholeDataFile(csv, 3);
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->importedList().size(), 4); // the names, then 3 rows
    lumora::test::drainEvents();

    // The pane shows the source, the format in use and the records in it, each value tagged.
    EXPECT_EQ(pane->importSourcePopup()->currentText().trimmed(), QStringLiteral("Text File"));
    EXPECT_FALSE(pane->importDataFormatsPopUp()->currentText().isEmpty());
    CCDDragTextImageView *records = pane->recordsView(QStringLiteral("data"));
    ASSERT_TRUE(records && records->isVisible());
    EXPECT_TRUE(records->hasData());
    const QString shown = records->toPlainText();
    for (const char *value : {"Opening", "Harbour Lights", "Last Train"})
        EXPECT_TRUE(shown.contains(QLatin1String(value))) << qPrintable(shown);
    EXPECT_FALSE(shown.contains(QLatin1String("#"))) << "every tag is filled in";
    EXPECT_FALSE(pane->textTagAttributes().isEmpty());
    lumora::test::saveArtifact(pane->grab().toImage(), QStringLiteral("import-pane-text-file.png"));

    // The hint along the bottom, below the text's last line and above the bottom edge line.
    EXPECT_EQ(records->shownHint(), QStringLiteral("   Drag this Text to the Design"));
    const QImage shot = records->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("import-records-view-hint.png"));
    const int strip = CCDDragTextImageView::kHintStripHeight;
    EXPECT_LE(records->viewport()->geometry().bottom(), records->height() - strip) << "the text ends 23 points above the bottom";
    const QColor background(214, 221, 229);
    auto inkIn = [&](int top, int bottom) {
        int ink = 0;
        for (int y = std::max(0, top); y < std::min(bottom, shot.height()); ++y)
            for (int x = 0; x < shot.width() / 2; ++x)
                ink += shot.pixelColor(x, y) != background;
        return ink;
    };
    EXPECT_GT(inkIn(shot.height() - 22, shot.height() - 2), 30) << "the hint is drawn";
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 1), QColor(142, 142, 142)) << "the bottom edge line";
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 0), QColor(142, 142, 142)) << "the top edge line";

    // The drag's picture follows the canvas's zoom while the canvas has the focus.
    window->docView()->setFocus();
    ASSERT_TRUE(trigger(item("View", "Actual Size")));
    lumora::test::drainEvents();
    const double before = records->dragScale();
    EXPECT_DOUBLE_EQ(before, window->docView()->convertToPoint(1));
    const QSize atActualSize = records->createDragImage().size();
    ASSERT_TRUE(trigger(item("View", "Zoom In")));
    lumora::test::drainEvents();
    const double zoom = records->dragScale();
    EXPECT_GT(zoom, before * 1.01);
    const QSize zoomed = records->createDragImage().size();
    EXPECT_NEAR(zoomed.width(), atActualSize.width() * zoom / before, 2);
    EXPECT_NEAR(zoomed.height(), atActualSize.height() * zoom / before, 2);
    ASSERT_TRUE(trigger(item("View", "Actual Size")));
}

// The source pop-up's group titles choose their group: the group's tab shows and its last
// source runs. Without a music library the pop-up does not start on the library's source.
TEST_F(ImportPaneProgram, GroupTitlesSelectTheirGroupAndThePopUpStartsOnASourceWithData)
{
    QSettings settings;
    settings.remove(QStringLiteral("FTImportMusicLastItemID"));
    settings.setValue(QStringLiteral("FTMusicLibraryPath"), folder.filePath(QStringLiteral("no-library.xml")));
    settings.setValue(QStringLiteral("FTImportDataLastItemID"), QStringLiteral("data file"));
    {
        lumora::test::ModalCloser closer; // the music source's panel asks for a folder: none is chosen
        ASSERT_TRUE(trigger(item("Window", "Import", "Music")));
    }
    CCatalogTabView *panel = CCatalogTabView::of(window);
    CCDCatalogMediaView *pane = panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("music"));
    EXPECT_NE(pane->selectedSource(), QStringLiteral("music iTunes")) << "no music library here";
    EXPECT_TRUE(CCDCatalogMediaView::hasSourceData(pane->selectedSource()));

    QComboBox *popup = pane->importSourcePopup();
    const int header = popup->findData(QStringLiteral("data"), Qt::UserRole + 1);
    ASSERT_GE(header, 0);
    auto *model = qobject_cast<QStandardItemModel *>(popup->model());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->item(header)->isEnabled()) << "a group title can be chosen";
    {
        lumora::test::ModalCloser closer; // the text file's panel: cancelled
        popup->setCurrentIndex(header);
        Q_EMIT popup->activated(header);
        lumora::test::drainEvents();
    }
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("data"));
    EXPECT_EQ(QSettings().value(QStringLiteral("FTImportDataLastItemID")).toString(), QStringLiteral("data file"));
}

// Window > Import > Pictures starts on a photo library that is there: the Photos source (the
// Shotwell library through Photoquill), not iPhoto's, which this machine does not have, even
// where iPhoto was the source used last.
TEST_F(ImportPaneProgram, PicturesStartOnThePhotoLibraryThatIsThere)
{
    ASSERT_NO_FATAL_FAILURE(lumora::test::writeShotwellLibrary());
    QSettings settings;
    settings.remove(QStringLiteral("FTiPhotoLibraryPath"));
    for (const char *last : {"", "photo iPhoto"}) {
        SCOPED_TRACE(last);
        ASSERT_TRUE(reopenFixture());
        if (*last)
            settings.setValue(QStringLiteral("FTImportPicturesLastItemID"), QLatin1String(last));
        else
            settings.remove(QStringLiteral("FTImportPicturesLastItemID"));
        ASSERT_TRUE(trigger(item("Window", "Import", "Pictures")));
        CCatalogTabView *panel = CCatalogTabView::of(window);
        CCDCatalogMediaView *pane = panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("photo"));
        EXPECT_EQ(pane->selectedSource(), QStringLiteral("photo photos"));
    }
    // Without any photo library the group starts on a folder of pictures (its panel, asking for
    // the folder, is cancelled).
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/shotwell/data/photo.db"));
    ASSERT_TRUE(reopenFixture());
    settings.remove(QStringLiteral("FTImportPicturesLastItemID"));
    {
        lumora::test::ModalCloser closer;
        ASSERT_TRUE(trigger(item("Window", "Import", "Pictures")));
    }
    CCatalogTabView *panel = CCatalogTabView::of(window);
    CCDCatalogMediaView *pane = panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->selectedSource(), QStringLiteral("photo folder"));
}

// With Music Files in use, choosing the Video group by its title and cancelling the folder panel
// of its source leaves the video group shown, and the pop-up names its source, not Music Files:
// the pop-up and the group shown agree. The music records stay in their group.
TEST_F(ImportPaneProgram, ACancelledSourceOfAnotherGroupKeepsThePopUpAndTheGroupTogether)
{
    const QDir dir(folder.path());
    CCDCatalogMediaView *pane = nullptr;
    const SourceCase &songs = sourceCases().at(2);
    ASSERT_STREQ(songs.sourceId, "music mp3");
    CCDImportDialogController *dialog = runSource(&pane, songs.menuItem, QString::fromLatin1(songs.sourceId), songs.fixture(dir));
    ASSERT_TRUE(pane && dialog);
    QDialog *sheet = dialog->window();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QTableView *table = recordsTable(sheet);
        return table && table->model()->rowCount() > 0 && !CCLongWork::runner()->isRunning();
    }, kWaitMs));
    QSignalSpy artwork(pane, &CCDCatalogMediaView::musicArtworkLoaded);
    QTest::mouseClick(button(sheet, QStringLiteral("Import")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !artwork.isEmpty(); }, kWaitMs));
    lumora::test::drainEvents();
    ASSERT_EQ(pane->selectedSource(), QStringLiteral("music mp3"));
    ASSERT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("music"));

    QSettings().setValue(QStringLiteral("FTImportVideoLastItemID"), QStringLiteral("video folder"));
    QComboBox *popup = pane->importSourcePopup();
    const int header = popup->findData(QStringLiteral("video"), Qt::UserRole + 1);
    ASSERT_GE(header, 0);
    {
        lumora::test::ModalCloser closer; // the video source's folder panel: cancelled
        popup->setCurrentIndex(header);
        Q_EMIT popup->activated(header);
        lumora::test::drainEvents();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<QDialog *>(top); shown && shown->isVisible() && static_cast<QWidget *>(shown) != window->window())
                shown->reject();
        lumora::test::drainEvents();
    }
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("video"));
    EXPECT_EQ(pane->selectedSource(), QStringLiteral("video folder"));
    EXPECT_FALSE(pane->recordsView(QStringLiteral("music"))->toPlainText().isEmpty()) << "the songs are kept";
}

// A long list is formatted on the long-work runner's worker behind its progress sheet (the
// window keeps answering meanwhile); once the sheet is gone the pane shows every record.
TEST_F(ImportPaneProgram, ALongListIsFormattedBehindTheProgressSheet)
{
    const QString csv = folder.filePath(QStringLiteral("long.csv"));
    const int rows = int(CCDCatalogMediaView::kBackgroundFormatRecords) + 500;
    QByteArray bytes = "Name;Time;Artist\n";
    for (int i = 1; i <= rows; ++i)
        bytes += "Song " + QByteArray::number(i) + ";3:00;Band\n";
    ASSERT_TRUE(put(csv, bytes));
    CCDCatalogMediaView *pane = nullptr;
    CCDImportDialogController *dialog = runSource(&pane, "Files and Data", QStringLiteral("data file"), csv);
    ASSERT_TRUE(pane && dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isImported() && !CCLongWork::runner()->isRunning(); }, kWaitMs));
    QSignalSpy jobsEnded(CCLaunchScriptController::sharedLaunchScriptController(), &CCLaunchScriptController::scriptFinished);
    QPushButton *importAll = button(dialog->window(), QStringLiteral("Import All"));
    ASSERT_TRUE(importAll);
    QTest::mouseClick(importAll, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->importedRecordCount() == rows; }, kWaitMs));
    // The file's rows reach the pane as the dialog's reader split them, not as a map per row.
    ASSERT_TRUE(pane->importedTable());
    EXPECT_EQ(pane->importedTable()->names(), (QStringList{QStringLiteral("Name"), QStringLiteral("Time"), QStringLiteral("Artist")}));
    CCDDragTextImageView *records = pane->recordsView(QStringLiteral("data"));
    ASSERT_TRUE(records);
    const QString last = QStringLiteral("Song %1").arg(rows);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !CCLongWork::runner()->isRunning() && records->toPlainText().contains(last); },
                                kWaitMs));
    EXPECT_GE(jobsEnded.count(), 1) << "the records were formatted by the runner, not on the main thread";
    const QString shown = records->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Song 1")) || shown.contains(QStringLiteral("\tSong 1\t")))
        << qPrintable(shown.left(200));
    EXPECT_FALSE(shown.contains(QLatin1String("#")));

    // Scrolled to the end, the view draws its last record where a click would hit it.
    EXPECT_TRUE(records->drawsTaggedText()) << "the records are drawn from their tagged text";
    QScrollBar *bar = records->verticalScrollBar();
    bar->setValue(bar->maximum());
    lumora::test::drainEvents();
    int lastShown = -1, at = -1;
    for (int y = records->viewport()->height() - 1; y >= 0 && lastShown < 0; --y)
        lastShown = records->taggedLineAt(QPoint(10, at = y));
    ASSERT_GE(lastShown, 0);
    EXPECT_EQ(lastShown, records->taggedLineCount() - 1);
    EXPECT_TRUE(records->taggedLine(lastShown).contains(last)) << qPrintable(records->taggedLine(lastShown));
    const QImage shot = records->viewport()->grab().toImage();
    const QColor background(214, 221, 229);
    int ink = 0;
    for (int y = std::max(0, at - 8); y <= at; ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += shot.pixelColor(x, y) != background;
    EXPECT_GT(ink, 20) << "the last record is drawn";

    // A drag carries the whole text with its tags.
    const std::unique_ptr<QMimeData> drag(records->createDragData());
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->text(), shown);
    QTextDocument decoded;
    CCText::prepareStorage(&decoded);
    ASSERT_TRUE(CCTextStorageCoding::decode(drag->data(CCImportMimeTypes::kAttributedText), &decoded));
    EXPECT_EQ(decoded.toPlainText(), shown);
    QTextCursor cursor(&decoded);
    cursor.setPosition(int(shown.lastIndexOf(last)) + 1);
    EXPECT_NE(CCText::textTag(cursor.charFormat()).tag(), 0) << "the last record's name keeps its tag";

    // Asked for as a list, the records come as maps: the names first, then one per row.
    const QVariantList list = pane->importedList();
    ASSERT_EQ(list.size(), rows + 1);
    EXPECT_EQ(list.last().toMap().value(QStringLiteral("Name")).toString(), last);
}

// Records dragged from the records view onto the page land as one text box holding every record
// with its tags, its columns as wide as the widest cell anywhere in the list makes them (here the
// last record's), one undo step; the drag's picture sets its columns as the box does, and the
// box's document data, written only when a reader asks, reads back as the same box.
TEST_F(ImportPaneProgram, DraggedRecordsLandAsOneBoxWithEveryRecordInItsColumns)
{
    const QString csv = folder.filePath(QStringLiteral("drag.csv"));
    const int rows = 400;
    QByteArray bytes = "Name;Total Time\n";
    for (int i = 1; i <= rows; ++i)
        bytes += (i == rows ? "A much longer last song title " : "Song ") + QByteArray::number(i) + ";3:00\n";
    ASSERT_TRUE(put(csv, bytes));
    CCDCatalogMediaView *pane = importWholeDataFile(csv, rows);
    ASSERT_TRUE(pane);
    CCDDragTextImageView *records = pane->recordsView(QStringLiteral("data"));
    ASSERT_TRUE(records);
    // Shown in columns: number, name, time.
    ASSERT_TRUE(pane->importedTable());
    std::optional<CCDCatalogMediaView::TaggedText> columns =
        CCDCatalogMediaView::formatTaggedText(*pane->importedTable(), kHolderFormat, QStringLiteral("\n"));
    ASSERT_TRUE(columns);
    records->setTaggedText(std::move(*columns), kHolderFormat, QStringLiteral("\n"));
    ASSERT_TRUE(records->drawsTaggedText());
    const QString shown = records->toPlainText();
    ASSERT_TRUE(shown.contains(QStringLiteral("last song title")));
    ASSERT_TRUE(shown.contains(u'\t')) << "the records stand in columns";

    // The columns the picture shows are the box's, though the widest cell is far below them.
    const std::unique_ptr<QTextDocument> whole = records->createTextWithFontSize(CCDDragTextImageView::kDragFontSize);
    const std::unique_ptr<QTextDocument> pictured =
        records->firstLinesWithFontSize(CCDDragTextImageView::kDragFontSize, records->viewport()->height());
    EXPECT_LT(pictured->blockCount(), 100) << "the picture lays out the lines it shows";
    const QList<QTextOption::Tab> stops = whole->begin().blockFormat().tabPositions();
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(pictured->begin().blockFormat().tabPositions(), stops);

    CFTCoreView *view = window->ftView();
    CFTCoreDoc *element = window->ftDocument();
    ASSERT_TRUE(view && element);
    ASSERT_TRUE(trigger(item("Edit", "Select All")));
    ASSERT_TRUE(trigger(item("Edit", "Delete")));
    UndoManager *undo = document->undoManager();
    const int steps = undo->undoCount();
    const std::unique_ptr<QDrag> drag(records->createDrag(QPoint(10, 10)));
    ASSERT_TRUE(drag && drag->mimeData());
    CCDocView *canvas = window->docView();
    const QPoint at = canvas->widgetPointFromPage(QPointF(20, 20)).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDropEvent drop(at, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    lumora::test::drainEvents();
    const FTComponentList placed = element->GetComponents(0, false, false);
    ASSERT_EQ(placed.size(), 1u);
    auto *box = dynamic_cast<CFTTextExt *>(placed.front());
    ASSERT_TRUE(box);
    const std::unique_ptr<QTextDocument> text = box->GetAttributedString();
    EXPECT_EQ(text->toPlainText(), shown);
    EXPECT_EQ(text->lastBlock().blockFormat().tabPositions(), stops);
    const std::unique_ptr<QTextDocument> again = box->GetAttributedString();
    defaultTabstopsForString(again.get());
    adjustTabstopsForString(again.get());
    EXPECT_EQ(again->lastBlock().blockFormat().tabPositions(), stops) << "the columns a box's own text sets";
    QTextCursor cursor(text.get());
    cursor.setPosition(int(shown.lastIndexOf(QStringLiteral("last song title"))) + 1);
    EXPECT_NE(CCText::textTag(cursor.charFormat()).tag(), 0) << "the last record keeps its tag";
    EXPECT_EQ(box->GetDelimiterString().getData(), records->delimiterString());
    EXPECT_EQ(undo->undoCount(), steps + 1);

    // Another program reading the drag gets the same box as document data.
    FTComponentList read;
    ASSERT_TRUE(CCDocument::listObjectsWithData(drag->mimeData()->data(CCImportMimeTypes::kComponents), &read));
    ASSERT_EQ(read.size(), 1u);
    auto *written = dynamic_cast<CFTTextExt *>(read.front());
    ASSERT_TRUE(written);
    const std::unique_ptr<QTextDocument> writtenText = written->GetAttributedString();
    EXPECT_EQ(writtenText->toPlainText(), shown);
    EXPECT_EQ(writtenText->lastBlock().blockFormat().tabPositions(), stops);
    for (CFTComponent *c : read)
        delete c;

    undo->undo();
    EXPECT_TRUE(element->GetComponents(0, false, false).empty());
}

// A long list dropped on the page shows at once: the box lands with the lines the page shows,
// as it shows them once all have come, and the rest of the records comes into it a part at a
// time while the window goes on, nothing the window does after the drop (selecting the box, the
// inspector, the redraw) waiting for it.
// Once come, the box holds every record with its tags in the columns of the whole list, and
// undo and redo take and bring back the whole box. A save made before the rest has come holds
// it all the same.
TEST_F(ImportPaneProgram, ALongListDroppedOnThePageShowsAtOnceAndTakesTheRestWithoutAWait)
{
    CCDDragTextImageView *records = longListInRecordsView(QStringLiteral("long.csv"));
    ASSERT_TRUE(records);
    const QString shown = records->toPlainText();
    const std::unique_ptr<QTextDocument> whole = records->createTextWithFontSize(CCDDragTextImageView::kDragFontSize);
    const QList<QTextOption::Tab> stops = whole->lastBlock().blockFormat().tabPositions();
    ASSERT_FALSE(stops.isEmpty());

    CFTCoreDoc *element = window->ftDocument();
    ASSERT_TRUE(element);
    ASSERT_TRUE(trigger(item("Edit", "Select All")));
    ASSERT_TRUE(trigger(item("Edit", "Delete")));
    UndoManager *undo = document->undoManager();
    CCDocView *canvas = window->docView();
    const QPoint at = canvas->widgetPointFromPage(QPointF(20, 20)).toPoint();
    auto dropRecords = [&]() -> CFTTextExt * {
        const std::unique_ptr<QDrag> drag(records->createDrag(QPoint(10, 10)));
        if (!drag || !drag->mimeData())
            return nullptr;
        QDragEnterEvent enter(at, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDropEvent drop(at, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        const FTComponentList placed = element->GetComponents(0, false, false);
        return placed.size() == 1 ? dynamic_cast<CFTTextExt *>(placed.front()) : nullptr;
    };
    const int awaited = CCTextStorage::completionsAwaited();
    const int steps = undo->undoCount();
    CFTTextExt *box = dropRecords();
    ASSERT_TRUE(box);
    auto *storage = qobject_cast<CCTextStorage *>(box->block().shownStorage());
    ASSERT_TRUE(storage);
    EXPECT_TRUE(storage->hasTextToCome()) << "the drop left the rest of the list to come";
    EXPECT_TRUE(shown.startsWith(storage->toPlainText().left(200)));
    EXPECT_FALSE(box->shownCharacters().isEmpty()) << "the box shows its first lines at once";
    const QImage atOnce = canvas->grab().toImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !storage->hasTextToCome(); }, kWaitMs));
    lumora::test::drainEvents();
    EXPECT_EQ(canvas->grab().toImage(), atOnce) << "the page shows the same lines once the rest has come";
    EXPECT_EQ(CCTextStorage::completionsAwaited(), awaited) << "nothing waited for the rest";
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_EQ(storage->toPlainText(), shown);
    EXPECT_EQ(storage->firstBlock().blockFormat().tabPositions(), stops);
    EXPECT_EQ(storage->lastBlock().blockFormat().tabPositions(), stops);
    QTextCursor cursor(storage);
    cursor.setPosition(int(shown.lastIndexOf(QStringLiteral("last song title"))) + 1);
    EXPECT_NE(CCText::textTag(cursor.charFormat()).tag(), 0) << "the last record keeps its tag";

    ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Undo"))));
    EXPECT_TRUE(element->GetComponents(0, false, false).empty());
    ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Redo"))));
    const FTComponentList back = element->GetComponents(0, false, false);
    ASSERT_EQ(back.size(), 1u);
    auto *again = dynamic_cast<CFTTextExt *>(back.front());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->chainText(), shown);

    // Dropped again and saved at once: the saved box holds every record.
    ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Undo"))));
    CFTTextExt *saving = dropRecords();
    ASSERT_TRUE(saving);
    QString error;
    const QString package = folder.filePath(QStringLiteral("long.voskdoc"));
    ASSERT_TRUE(window->document()->writeToPath(package, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
    CCMainWindowController *opened = openThroughFileOpen(package);
    ASSERT_TRUE(opened);
    const FTComponentList read = opened->ftDocument()->GetComponents(0, false, false);
    ASSERT_EQ(read.size(), 1u);
    auto *readBox = dynamic_cast<CFTTextExt *>(read.front());
    ASSERT_TRUE(readBox);
    EXPECT_EQ(readBox->chainText(), shown);
    const std::unique_ptr<QTextDocument> readText = readBox->GetAttributedString();
    EXPECT_EQ(readText->lastBlock().blockFormat().tabPositions(), stops);
}

// A long list dropped on a text holder pours into it in its look at once: the holder shows its
// first lines right after the drop, as it shows them once the rest of the records has come a
// part at a time while the window goes on. Once come, the holder's text is the text the whole
// list laid into the holder's look and columns at once makes, every run and paragraph alike;
// undo gives the holder's own text back and redo the list.
TEST_F(ImportPaneProgram, ALongListDroppedOnAHolderTakesItsLookAtOnceAndTheRestWithoutAWait)
{
    CCDDragTextImageView *records = longListInRecordsView(QStringLiteral("holder.csv"));
    ASSERT_TRUE(records);
    const QString shown = records->toPlainText();

    // The holder on the page, its song names in a look of their own.
    CFTTextExt *target = holder(document);
    ASSERT_TRUE(target);
    CFTCoreDoc *element = window->ftDocument();
    ASSERT_TRUE(element);
    const FTComponentList onPage = element->GetComponents(0, false, false);
    ASSERT_NE(std::find(onPage.begin(), onPage.end(), target), onPage.end()) << "the holder is on the shown page";
    const textTagAttribute name = CATextTags::textTagAttributeFromFormatSpecifier(QStringLiteral("SN"));
    {
        QTextDocument *own = target->block().textStorage();
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setFontPointSize(11);
        for (QTextBlock block = own->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (CCText::hasTextTag(it.fragment().charFormat()) && CCText::textTag(it.fragment().charFormat()).tag() == name) {
                    QTextCursor c(own);
                    c.setPosition(it.fragment().position());
                    c.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
                    c.mergeCharFormat(bold);
                }
    }
    const QString original = target->GetAttributedString()->toPlainText();
    ASSERT_TRUE(original.contains(u'\t')) << "the holder holds its fields in columns";

    // With columns set from the list's cells, then with the holder's default stops.
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "columns from the cells" : "default stops");
        target->setNeedAutoAdjustTabstops(columns);
        const std::unique_ptr<QDrag> drag(records->createDrag(QPoint(10, 10)));
        ASSERT_TRUE(drag && drag->mimeData());
        // What the holder takes when the whole text is made at once: the dragged box's text,
        // the holder's look laid over it, then its columns.
        const auto *made = qobject_cast<const CCComponentsDragData *>(drag->mimeData());
        ASSERT_TRUE(made);
        const std::unique_ptr<QTextDocument> expected = lumora::test::wholeTextInHoldersLook(*made, *target, columns);
        ASSERT_TRUE(expected);
        ASSERT_EQ(expected->toPlainText(), shown);

        UndoManager *undo = document->undoManager();
        const int steps = undo->undoCount();
        const int awaited = CCTextStorage::completionsAwaited();
        CCDocView *canvas = window->docView();
        const QPoint at = canvas->widgetPointFromPage(QPointF(target->GetOriginX() + target->GetSizeX() / 2,
                                                              target->GetOriginY() + target->GetSizeY() / 2)).toPoint();
        QDragEnterEvent enter(at, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDropEvent drop(at, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        auto *storage = qobject_cast<CCTextStorage *>(target->block().shownStorage());
        ASSERT_TRUE(storage);
        EXPECT_TRUE(storage->hasTextToCome()) << "the drop left the rest of the list to come";
        EXPECT_TRUE(shown.startsWith(storage->toPlainText().left(200)));
        const QImage atOnce = canvas->grab().toImage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !storage->hasTextToCome(); }, kWaitMs));
        lumora::test::drainEvents();
        EXPECT_EQ(undo->undoCount(), steps + 1);
        EXPECT_EQ(canvas->grab().toImage(), atOnce) << "the page shows the same lines once the rest has come";
        EXPECT_EQ(CCTextStorage::completionsAwaited(), awaited) << "nothing waited for the rest";
        EXPECT_EQ(storage->toPlainText(), shown);
        ASSERT_EQ(lumora::test::firstDifference(*storage, *expected), "") << "the text the whole list makes at once";
        EXPECT_EQ(target->GetFormatString().getData(), kHolderFormat) << "the holder stays a holder";

        ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Undo"))));
        EXPECT_EQ(target->GetAttributedString()->toPlainText(), original);
        ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Redo"))));
        EXPECT_EQ(target->chainText(), shown);
        ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Undo"))));
        EXPECT_EQ(target->GetAttributedString()->toPlainText(), original);
    }
}

// A song title dragged from the lyrics source's songs list: dropped on a text holder it fills
// the holder (one undo step); dropped where there is no text it lands as a text box of its own,
// 10 points high in the default font at 8 points. A song without a title is not dragged.
TEST_F(ImportPaneProgram, DraggedSongTitleFillsATextHolderOrLandsAsItsOwnBox)
{
    {
        // The group's last source asks for its folder: no folder is chosen, and the folder sheet
        // left empty behind the folder panel is closed too (whenever it comes up: the closer
        // answers one dialog a turn), so that the window's commands are its own again.
        lumora::test::ModalCloser closer;
        ASSERT_TRUE(trigger(item("Window", "Import", "Files and Data")));
        QElapsedTimer waited;
        waited.start();
        while (QApplication::activeModalWidget() && waited.elapsed() < 10000)
            QTest::qWait(20);
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog stayed up";
    }
    CCatalogTabView *panel = CCatalogTabView::of(window);
    CCDCatalogMediaView *pane = panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
    ASSERT_TRUE(pane && pane->dataView());
    CCDImportDataView *data = pane->dataView();
    data->setCurrentImportSource(QStringLiteral("data lyrics"));
    data->setImportedData(QVariantList{QVariantMap{{"Name", "Harbour Lights"}, {"Artist", "Band"}},
                                       QVariantMap{{"Artist", "Nobody"}}});
    CCDLyricsSongsList *songs = data->songsTableView();
    ASSERT_EQ(songs->count(), 2);
    EXPECT_EQ(std::unique_ptr<QMimeData>(songs->mimeData({songs->item(1)})), nullptr);
    const std::unique_ptr<QMimeData> drag(songs->mimeData({songs->item(0)}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->text(), QStringLiteral("Harbour Lights"));
    EXPECT_TRUE(drag->hasFormat(CCImportMimeTypes::kComponents));
    EXPECT_TRUE(drag->hasFormat(CCImportMimeTypes::kAttributedText));
    EXPECT_FALSE(drag->hasFormat(CCImportMimeTypes::kNewTextBox)) << "the box keeps its own size";

    CFTCoreView *view = window->ftView();
    CFTCoreDoc *element = window->ftDocument();
    ASSERT_TRUE(view && element);
    CCDocView *canvas = window->docView();
    auto dropAt = [&](const QPointF &page) {
        const QPoint at = canvas->widgetPointFromPage(page).toPoint();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
        lumora::test::drainEvents();
    };
    auto textAt = [&](const QPointF &page) -> CFTComponent * {
        bool inside = false;
        CFTComponent *hit = view->TestObject(page.x(), page.y(), inside, false);
        return hit && hit->canSetText() ? hit : nullptr;
    };
    UndoManager *undo = document->undoManager();

    // On a text holder: the holder takes the title, in one step that Undo takes back.
    CFTComponent *target = nullptr;
    QPointF on;
    for (CFTComponent *component : element->GetComponents(0, false, false)) {
        on = QPointF(component->GetOriginX() + component->GetSizeX() / 2, component->GetOriginY() + component->GetSizeY() / 2);
        auto *candidate = dynamic_cast<CFTTextExt *>(component);
        if (candidate && !candidate->GetFormatString().getData().isEmpty() && textAt(on) == component) {
            target = component;
            break;
        }
    }
    ASSERT_TRUE(target) << "the template has a text holder";
    auto *holderBox = static_cast<CFTTextExt *>(target);
    const QString original = holderBox->GetAttributedString()->toPlainText();
    const size_t count = element->GetComponents(0, false, false).size();
    const int steps = undo->undoCount();
    dropAt(on);
    EXPECT_EQ(element->GetComponents(0, false, false).size(), count) << "nothing is inserted";
    EXPECT_EQ(holderBox->GetAttributedString()->toPlainText(), QStringLiteral("Harbour Lights"));
    EXPECT_FALSE(holderBox->GetFormatString().getData().isEmpty()) << "the holder stays a holder";
    EXPECT_EQ(undo->undoCount(), steps + 1);
    ASSERT_TRUE(trigger(item("Edit", "Undo")));
    EXPECT_EQ(holderBox->GetAttributedString()->toPlainText(), original);

    // Where no text is (the page emptied): a box of its own, its top-left corner at the drop
    // point.
    ASSERT_TRUE(trigger(item("Edit", "Select All")));
    ASSERT_TRUE(trigger(item("Edit", "Delete")));
    QPointF empty(-1, -1);
    for (double y = 8; y < view->getDocumentSizeY() - 20 && empty.x() < 0; y += 9)
        for (double x = 8; x < view->getDocumentSizeX() - 120 && empty.x() < 0; x += 9)
            if (!textAt(QPointF(x, y)) && !textAt(QPointF(x + 100, y + 10)))
                empty = QPointF(x, y);
    ASSERT_GE(empty.x(), 0);
    const FTComponentList before = element->GetComponents(0, false, false);
    dropAt(empty);
    const FTComponentList after = element->GetComponents(0, false, false);
    ASSERT_EQ(after.size(), before.size() + 1);
    auto *box = dynamic_cast<CFTTextExt *>(after.back());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetAttributedString()->toPlainText(), QStringLiteral("Harbour Lights"));
    EXPECT_NEAR(box->GetOriginX(), empty.x(), 1);
    EXPECT_NEAR(box->GetOriginY(), empty.y(), 1);
    EXPECT_DOUBLE_EQ(box->GetSizeY(), 10);
    EXPECT_GT(box->GetSizeX(), 20);
    const std::unique_ptr<QTextDocument> title = box->GetAttributedString();
    QTextCursor first(title.get());
    first.movePosition(QTextCursor::NextCharacter);
    EXPECT_DOUBLE_EQ(first.charFormat().font().pointSizeF(), 8);
    EXPECT_EQ(box->GetDelimiterString().getData(), QStringLiteral("\n"));
    ASSERT_TRUE(trigger(item("Edit", "Undo")));
    EXPECT_EQ(element->GetComponents(0, false, false).size(), before.size());
}

} // namespace
