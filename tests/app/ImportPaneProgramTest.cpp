// The import pane of the running program: each source chosen in the pane's pop-up as the user
// chooses it (Window > Import > …, the source, the panel asking for a file or folder, the
// dialog's list, Import) puts its records into the fixture document's text holder as one undo
// step, which Undo takes back whole. Everything is reached through the start-up's own
// installation; the audio CD's drive is the table-of-contents seam of the import library.

#include "common/LumoraAppFixture.h"
#include "widgets/CCHelpButton.h"
#include "common/TestSupport.h"
#include "common/VideoClips.h"
#include "document/CADocument.h"
#include "import/AudioFixtures.h"
#include "import/CCDAudioCDToc.h"
#include "import/CCDCDDBImportDialog.h"
#include "import/CCDCatalogMediaView.h"
#include "import/CCDDragTextImageView.h"
#include "import/CCDImportDataView.h"
#include "import/CCImportMimeTypes.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/CCDCatalogMediaController.h"
#include "media/CCatalogTabView.h"
#include "model/CFTADocument.h"
#include "model/CFTCoreView.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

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

    // Runs a source as the user does: Window > Import > `menuItem` shows the pane's group and
    // runs the group's last source (stored as the one used last); when the pane was only just
    // made, nothing runs yet and the source is chosen in the pop-up. `path` answers the panel
    // that asks for a file or folder (none asks when it is empty).
    CCDImportDialogController *runSource(CCDCatalogMediaView **paneOut, const char *menuItem, const QString &sourceId,
                                         const QString &path)
    {
        static const QHash<QString, QString> lastSourceKeys{{QStringLiteral("Music"), QStringLiteral("FTImportMusicLastItemID")},
                                                            {QStringLiteral("Video"), QStringLiteral("FTImportVideoLastItemID")},
                                                            {QStringLiteral("Files and Data"), QStringLiteral("FTImportDataLastItemID")}};
        QSettings().setValue(lastSourceKeys.value(QString::fromLatin1(menuItem)), sourceId);
        // The sheet comes up first and stays; the panel asking for the path comes up over it.
        int answered = 0;
        QTimer panelWatch;
        panelWatch.setInterval(10);
        QObject::connect(&panelWatch, &QTimer::timeout, [&] {
            QFileDialog *panel = nullptr;
            for (QWidget *widget : QApplication::allWidgets())
                if (auto *shown = qobject_cast<QFileDialog *>(widget); shown && shown->isVisible())
                    panel = shown;
            if (!panel)
                return;
            ++answered;
            panel->selectFile(path);
            static_cast<QDialog *>(panel)->accept();
        });
        panelWatch.start();
        CCDCatalogMediaView *pane = nullptr;
        if (trigger(item("Window", "Import", menuItem))) {
            CCatalogTabView *panel = CCatalogTabView::of(window);
            pane = panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
        }
        *paneOut = pane;
        if (!pane)
            return nullptr;
        CCDImportDialogController *dialog = pane->dialogForSource(sourceId);
        if (!dialog || !dialog->window()->isVisible()) {
            QComboBox *popup = pane->importSourcePopup();
            for (int i = 0; i < popup->count(); ++i)
                if (popup->itemData(i, Qt::UserRole + 1).toString() == sourceId)
                    Q_EMIT popup->activated(i);
            dialog = pane->dialogForSource(sourceId);
        }
        EXPECT_EQ(answered, path.isEmpty() ? 0 : 1) << "panels asking for " << qPrintable(path);
        return dialog;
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
    QList<QUrl> opened;
    setHelpOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    auto *help = dialog->window()->findChild<CCHelpButton *>(QStringLiteral("help"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    QTest::mouseClick(help, Qt::LeftButton);
    setHelpOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("/help/import_video.html"))) << opened.front().toString().toStdString();
    EXPECT_TRUE(QFileInfo(opened.front().toLocalFile()).isFile());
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

TEST_F(ImportPaneProgram, PaneShowsTheImportedRecordsAsTaggedText)
{
    const QString csv = folder.filePath(QStringLiteral("setlist.csv"));
    ASSERT_TRUE(put(csv, "Name;Time;Artist\nOpening;2:41;Band\nHarbour Lights;3:05;Band\nLast Train;4:02;Band\n"));
    CCDCatalogMediaView *pane = nullptr;
    CCDImportDialogController *dialog = runSource(&pane, "Files and Data", QStringLiteral("data file"), csv);
    ASSERT_TRUE(pane && dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isImported() && !CCLongWork::runner()->isRunning(); }, kWaitMs));
    QPushButton *importAll = button(dialog->window(), QStringLiteral("Import All"));
    ASSERT_TRUE(importAll);
    QTest::mouseClick(importAll, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->importedList().size() == 4; }, kWaitMs)); // the names, then 3 rows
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
}

// A song title dragged from the lyrics source's songs list: dropped on a text holder it fills
// the holder (one undo step); dropped where there is no text it lands as a text box of its own,
// 10 points high in the default font at 8 points. A song without a title is not dragged.
TEST_F(ImportPaneProgram, DraggedSongTitleFillsATextHolderOrLandsAsItsOwnBox)
{
    {
        // The group's last source asks for its folder: no folder is chosen.
        lumora::test::ModalCloser closer;
        ASSERT_TRUE(trigger(item("Window", "Import", "Files and Data")));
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
