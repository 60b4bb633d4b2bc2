// What the import pane and its dialogs show, in the running program: the records views' messages
// drawn whole at the pane's narrowest and default widths, every import dialog's help button
// opening a page that describes that dialog, the format pop-up offering the formats of the
// group shown, and the folder sheet's table keeping its content right through selection, sorting
// and search in a folder of thousands of files.

#include "ShotwellUserLibrary.h"
#include "TemplateSources.h"
#include "common/HelpButtonSupport.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "foundation/FTBundle.h"
#include "import/AudioFixtures.h"
#include "import/cd/CCDAudioCDToc.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDCustomImportFormatController.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/core/CCDImportDataFormats.h"
#include "import/core/CCDImportDataView.h"
#include "import/core/CCDImportDialogController.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "import/text/CCDDirectoryItem.h"
#include "import/text/CCDFinderImportDialog.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/catalog/CCatalogTabView.h"
#include "shell/CCLaunchScriptController.h"
#include "widgets/CCHelpButton.h"
#include "widgets/GUIBinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

using lumora::test::LumoraAppFixture;

namespace {

constexpr int kWaitMs = 20000;

bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QPushButton *button(QWidget *window, const QString &text)
{
    for (QPushButton *candidate : window->findChildren<QPushButton *>())
        if (candidate->text() == text && candidate->isVisibleTo(window))
            return candidate;
    return nullptr;
}

CCDCatalogMediaView *paneOf(CCMainWindowController *window)
{
    CCatalogTabView *panel = window ? CCatalogTabView::of(window) : nullptr;
    return panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
}

// ---- Messages ------------------------------------------------------------------------------------

// Where a picture differs from the records views' blue-grey: the text drawn on it.
struct Ink
{
    int left = -1, right = -1, bottom = -1;
    qint64 pixels = 0;
    bool onEdge = false; // in the outermost two columns or the last row
};

Ink inkOf(const QImage &image, int firstRow)
{
    const QColor background(214, 221, 229);
    Ink ink;
    for (int y = firstRow; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int difference = std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                                             std::abs(c.blue() - background.blue())});
            if (difference < 24)
                continue;
            ++ink.pixels;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
            if (x < 2 || x >= image.width() - 2 || y == image.height() - 1)
                ink.onEdge = true;
        }
    return ink;
}

// The ink of `message` drawn whole, each of its lines on a line of its own, in `font` and grey,
// on a canvas wide enough for every line.
qint64 wholeMessageInk(const QString &message, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QStringList lines = message.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    QImage canvas(width + 40, metrics.lineSpacing() * int(lines.size()) + 40, QImage::Format_RGB32);
    canvas.fill(QColor(214, 221, 229));
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::gray);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(20, 20 + metrics.ascent() + i * metrics.lineSpacing()), lines.at(i));
    painter.end();
    return inkOf(canvas, 0).pixels;
}

// ---- Help pages ----------------------------------------------------------------------------------

// What a dialog shows: its title and the names of the controls a page about it names.
struct Shown
{
    QString title;
    QStringList controls;
    QList<QUrl> helpOpened;
};

QString bare(QString text)
{
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QChar(0x2026)) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The title, the buttons, check boxes, captions and search fields of a sheet; of an open panel
// (whose own list and fields are the desktop's) its title, its buttons and the check boxes put
// in it. Then its help button is clicked.
Shown describe(QWidget *window)
{
    Shown shown;
    shown.title = window->windowTitle();
    const bool panel = qobject_cast<QFileDialog *>(window);
    const auto add = [&](const QString &text) {
        if (!bare(text).isEmpty() && !shown.controls.contains(bare(text)))
            shown.controls << bare(text);
    };
    for (QPushButton *push : window->findChildren<QPushButton *>())
        if (push->isVisibleTo(window) && !qobject_cast<CCHelpButton *>(push)
            && (!panel || qobject_cast<QDialogButtonBox *>(push->parentWidget())))
            add(push->text());
    for (QCheckBox *check : window->findChildren<QCheckBox *>())
        if (check->isVisibleTo(window))
            add(check->text());
    if (!panel) {
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->isVisibleTo(window) && label->text().endsWith(QLatin1Char(':')))
                add(label->text());
        for (QLineEdit *field : window->findChildren<QLineEdit *>())
            if (field->isVisibleTo(window))
                add(field->placeholderText());
    }
    shown.helpOpened = lumora::test::clickHelpButton(window);
    return shown;
}

QString pageText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextDocument page;
    page.setHtml(QString::fromUtf8(file.readAll()));
    return page.toPlainText();
}

// Answers the open panels that come up while it lives: the panel named `underTest` (the dialog
// of the source itself) is described and cancelled; any other is given `path`.
class PanelAnswers
{
public:
    PanelAnswers(QString underTest, QString path) : m_underTest(std::move(underTest)), m_path(std::move(path))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *panel = qobject_cast<QFileDialog *>(widget);
                if (!panel || !panel->isVisible() || panel == m_last)
                    continue;
                m_last = panel;
                if (!m_underTest.isEmpty() && panel->objectName() == m_underTest) {
                    lumora::test::drainEvents();
                    shown = describe(panel);
                    seen = true;
                    panel->reject();
                } else {
                    lumora::test::chooseInFileDialog(panel, m_path);
                }
                return;
            }
        });
        m_timer.start();
    }
    bool seen = false;
    Shown shown;

private:
    QString m_underTest;
    QString m_path;
    QTimer m_timer;
    QPointer<QFileDialog> m_last;
};

// ---- The folder table ----------------------------------------------------------------------------

// One file of the folder fixture as the table is to show it.
struct FixtureFile
{
    QString name;
    qint64 bytes = 0;
    QDateTime modified;
    QDateTime created;
    QString path;
};

QStringList tableColumn(const QAbstractItemModel *table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->index(row, column).data().toString();
    return cells;
}

// "" when the lists are equal, else where they part.
QString firstDifference(const QStringList &shown, const QStringList &wanted)
{
    for (qsizetype i = 0; i < std::max(shown.size(), wanted.size()); ++i)
        if (shown.value(i, QStringLiteral("<none>")) != wanted.value(i, QStringLiteral("<none>")))
            return QStringLiteral("row %1 of %2 shows \"%3\" where \"%4\" of %5 belongs")
                .arg(i)
                .arg(shown.size())
                .arg(shown.value(i, QStringLiteral("<none>")), wanted.value(i, QStringLiteral("<none>")))
                .arg(wanted.size());
    return QString();
}

QStringList selectedNames(const QTableView *table)
{
    QStringList names;
    for (const QModelIndex &row : table->selectionModel()->selectedRows(1))
        names << row.data().toString();
    names.sort();
    return names;
}

class ImportViewsProgram : public LumoraAppFixture
{
protected:
    void TearDown() override
    {
        CCDSetTocReader({});
        LumoraAppFixture::TearDown();
    }

    // Runs a source as the user does: Window > Import > `group` with the source as the group's
    // last one, and the source chosen in the pane's pop-up when that ran nothing. Open panels are
    // answered by `panels`. The pane, or null.
    CCDCatalogMediaView *runSource(const char *group, const QString &sourceId, const PanelAnswers &panels)
    {
        static const QHash<QString, QString> keys{{QStringLiteral("Music"), QStringLiteral("FTImportMusicLastItemID")},
                                                  {QStringLiteral("Video"), QStringLiteral("FTImportVideoLastItemID")},
                                                  {QStringLiteral("Files and Data"), QStringLiteral("FTImportDataLastItemID")},
                                                  {QStringLiteral("Pictures"), QStringLiteral("FTImportPicturesLastItemID")}};
        QSettings().setValue(keys.value(QString::fromLatin1(group)), sourceId);
        if (!trigger(item("Window", "Import", group)))
            return nullptr;
        CCDCatalogMediaView *pane = paneOf(window);
        if (!pane || panels.seen)
            return pane;
        CCDImportDialogController *dialog = pane->dialogForSource(sourceId);
        if (!dialog || !dialog->window() || !dialog->window()->isVisible()) {
            QComboBox *popup = pane->importSourcePopup();
            const int index = popup->findData(sourceId, Qt::UserRole + 1);
            if (index < 0)
                return nullptr;
            popup->setCurrentIndex(index);
            Q_EMIT popup->activated(index);
            lumora::test::drainEvents();
        }
        return pane;
    }

    // The folder `path` listed in the Folder sheet and imported whole; the pane, or null.
    CCDCatalogMediaView *importFolder(const QString &path)
    {
        PanelAnswers panels(QString(), path);
        CCDCatalogMediaView *pane = runSource("Files and Data", QStringLiteral("data folder"), panels);
        QDialog *sheet = shownSheet(pane, QStringLiteral("data folder"));
        QPushButton *import = sheet ? button(sheet, QStringLiteral("Import")) : nullptr;
        if (!import)
            return nullptr;
        QTest::mouseClick(import, Qt::LeftButton);
        lumora::test::drainEvents();
        return pane;
    }

    // The sheet of `sourceId` once shown and done reading, or null.
    QDialog *shownSheet(CCDCatalogMediaView *pane, const QString &sourceId)
    {
        CCDImportDialogController *dialog = pane ? pane->dialogForSource(sourceId) : nullptr;
        QDialog *sheet = dialog ? dialog->window() : nullptr;
        if (!sheet
            || !QTest::qWaitFor([&] { return sheet->isVisible() && !CCLongWork::runner()->isRunning(); }, kWaitMs))
            return nullptr;
        lumora::test::drainEvents();
        return sheet;
    }
};

} // namespace

// The lyrics view's messages ("Lyrics not found in iTunes." and its second line, "Can't find
// the lyrics for this song.") are drawn whole, wrapped and centred in the view: at the pane's
// default width and at its narrowest, every word is inside the view and nothing is cut at an
// edge.
TEST_F(ImportViewsProgram, TheLyricsMessagesShowWholeAtThePanesNarrowestAndDefaultWidths)
{
    ASSERT_NO_FATAL_FAILURE(lumora::test::templatesources::writeMusicLibrary(QDir(folder.path())));
    QSettings().remove(QStringLiteral("FTLyricsServiceURL"));
    PanelAnswers panels{QString(), QString()};
    CCDCatalogMediaView *pane = runSource("Files and Data", QStringLiteral("data lyrics"), panels);
    ASSERT_TRUE(pane);
    auto *dialog = qobject_cast<CCDiTunesImportDialog *>(pane->dialogForSource(QStringLiteral("data lyrics")));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isImported() && !CCLongWork::runner()->isRunning(); }, kWaitMs));
    ASSERT_TRUE(dialog->selectPlaylist(QStringLiteral("Library")));
    QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    CCDImportDataView *data = pane->dataView();
    ASSERT_TRUE(data);
    CCDDragTextImageView *lyrics = data->lyricsView();
    const QString notFound = QStringLiteral("Lyrics not found in iTunes.\nTry to find them in the Internet.");
    const QString cannotFind = QStringLiteral("Can't find the lyrics for this song.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->lyricsPlaceholder() == notFound; }, kWaitMs));

    QWidget *panel = window->sourcePanel();
    const int defaultWidth = panel->width();
    for (const char *width : {"default", "narrowest"}) {
        SCOPED_TRACE(width);
        window->moveSourcePanelDivider(qstrcmp(width, "default") == 0 ? defaultWidth - panel->width() : -10000);
        lumora::test::drainEvents();
        if (qstrcmp(width, "narrowest") == 0)
            ASSERT_EQ(panel->width(), panel->minimumWidth());
        else
            ASSERT_EQ(panel->width(), defaultWidth);
        for (QToolButton *origin : {data->libraryButton(), data->internetButton()}) {
            QTest::mouseClick(origin, Qt::LeftButton);
            lumora::test::drainEvents();
            const QString message = origin == data->internetButton() ? cannotFind : notFound;
            ASSERT_EQ(data->lyricsPlaceholder(), message);
            SCOPED_TRACE(qPrintable(message));
            const QImage drawn = lyrics->viewport()->grab().toImage();
            lumora::test::saveArtifact(drawn,
                QStringLiteral("lyrics-message-%1-%2.png")
                    .arg(QLatin1String(width))
                    .arg(origin == data->internetButton() ? 2 : 1));
            QFont font = lyrics->viewport()->font();
            font.setPointSizeF(12);
            const Ink ink = inkOf(drawn, 1); // below the top edge line
            ASSERT_GT(ink.pixels, 0) << "no message drawn";
            EXPECT_FALSE(ink.onEdge) << "the message runs into the view's edge, " << drawn.width() << " wide, ink from "
                                     << ink.left << " to " << ink.right << ", down to " << ink.bottom;
            EXPECT_GE(ink.pixels, wholeMessageInk(message, font) * 9 / 10) << "words of the message are not drawn";
        }
    }
}

// Every import dialog the pane opens, reached through the menus, has a help button that opens a
// page of the help book: a page that is there, names the dialog by its title and names the
// controls the user sees in it.
TEST_F(ImportViewsProgram, EveryImportDialogsHelpButtonOpensAPageThatDescribesIt)
{
    const QDir dir(folder.path());
    ASSERT_NO_FATAL_FAILURE(lumora::test::templatesources::writeMusicLibrary(dir));
    ASSERT_NO_FATAL_FAILURE(lumora::test::writeShotwellLibrary());
    // iPhoto and Aperture libraries (without albums) where their sources look.
    ASSERT_TRUE(
        put(dir.filePath(QStringLiteral("iPhoto Library/AlbumData.xml")), "<plist version=\"1.0\"><dict/></plist>"));
    ASSERT_TRUE(put(
        dir.filePath(QStringLiteral("Aperture Library/ApertureData.xml")), "<plist version=\"1.0\"><dict/></plist>"));
    QSettings().setValue(QStringLiteral("FTiPhotoLibraryPath"), dir.filePath(QStringLiteral("iPhoto Library")));
    QSettings().setValue(QStringLiteral("FTApertureLibraryPath"), dir.filePath(QStringLiteral("Aperture Library")));
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("Folder/notes.txt")), "notes"));
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("rows.csv")), "Name;Time\nOne;3:10\n"));
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("Songs/a.mp3")),
        audiofixture::id3v2(3, {{"TIT2", audiofixture::latin1Text("Alpha")}}) + audiofixture::mpegFrames(40)));
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("Movies/notes.txt")), "n"));
    {
        CCDRawToc table;
        table.tracks << CCDTocEntry{1, 0, false} << CCDTocEntry{2, 18000, false};
        table.leadout = 40000;
        const QVariantMap toc = CCDTocData(table);
        CCDSetTocReader([toc] { return CCDDiscLookup{CCDDiscLookup::Audio, QStringLiteral("/dev/sr0"), toc}; });
    }
    struct Case
    {
        const char *group;
        const char *sourceId;
        QString answer; // what a panel of the dialog asking for a file or folder is given
        const char *panel; // the source's dialog is this open panel ("": a sheet)
        const char *page;
    };
    const Case cases[] = {
        {"Files and Data", "data folder", dir.filePath(QStringLiteral("Folder")), "", "import_folder.html"},
        {"Files and Data", "data file", dir.filePath(QStringLiteral("rows.csv")), "", "import_text_file.html"},
        {"Files and Data", "data lyrics", QString(), "", "import_lyrics.html"},
        {"Music", "music iTunes", QString(), "", "import_music.html"},
        {"Music", "music mp3", dir.filePath(QStringLiteral("Songs")), "", "import_music_files.html"},
        {"Music", "music cd", QString(), "", "import_audio_cd.html"},
        {"Music", "music crispel", QString(), "DiscProjectOpenPanel", "import_disc_project.html"},
        {"Pictures", "photo photos", QString(), "", "import_photo.html"},
        {"Pictures", "photo iPhoto", QString(), "", "import_photo.html"},
        {"Pictures", "photo aperture", QString(), "", "import_photo.html"},
        {"Pictures", "photo folder", QString(), "PhotoFolderOpenPanel", "import_photo_folder.html"},
        {"Video", "video iTunes", QString(), "", "import_music_videos.html"},
        {"Video", "video photos", QString(), "", "import_photo_videos.html"},
        {"Video", "video iPhoto", QString(), "", "import_photo_videos.html"},
        {"Video", "video iDvd", QString(), "DiscProjectOpenPanel", "import_idvd.html"},
        {"Video", "video folder", dir.filePath(QStringLiteral("Movies")), "", "import_video.html"},
    };
    const auto checkPage = [](const Shown &shown, const char *page) {
        ASSERT_EQ(shown.helpOpened.size(), 1) << "no help button";
        const QString path = shown.helpOpened.front().toLocalFile();
        EXPECT_TRUE(path.endsWith(QStringLiteral("/help/") + QLatin1String(page))) << qPrintable(path);
        ASSERT_TRUE(QFileInfo(path).isFile()) << qPrintable(path);
        const QString text = pageText(path);
        EXPECT_FALSE(shown.controls.isEmpty()) << "no controls found";
        EXPECT_TRUE(text.contains(shown.title)) << "the page does not name \"" << qPrintable(shown.title) << "\"";
        for (const QString &control : shown.controls)
            EXPECT_TRUE(text.contains(control)) << "the page does not name \"" << qPrintable(control) << "\"";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sourceId);
        PanelAnswers panels(QLatin1String(c.panel), c.answer);
        CCDCatalogMediaView *pane = runSource(c.group, QLatin1String(c.sourceId), panels);
        ASSERT_TRUE(pane);
        if (*c.panel) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return panels.seen; }, kWaitMs));
            checkPage(panels.shown, c.page);
            continue;
        }
        QDialog *sheet = shownSheet(pane, QLatin1String(c.sourceId));
        ASSERT_TRUE(sheet);
        checkPage(describe(sheet), c.page);
        sheet->reject();
        lumora::test::drainEvents();
    }

    // The editor of custom formats, opened by the format pop-up's last item over a folder import.
    CCDCatalogMediaView *pane = importFolder(dir.filePath(QStringLiteral("Folder")));
    ASSERT_TRUE(pane);
    QComboBox *formats = pane->importDataFormatsPopUp();
    ASSERT_TRUE(formats->isEnabled());
    formats->setCurrentIndex(formats->count() - 1);
    Q_EMIT formats->activated(formats->count() - 1);
    lumora::test::drainEvents();
    QDialog *editor = CCDCustomImportFormatController::sharedInstance()->window();
    ASSERT_TRUE(editor && editor->isVisible());
    checkPage(describe(editor), "import_custom_format.html");
    editor->reject();
    lumora::test::drainEvents();
}

// With the folder's records in the pane, Window > Import > Pictures opens the Photos sheet;
// cancelled, it leaves the picture group shown with the picture formats in the format pop-up
// (the folder records are not formatted into it). Back on the folder, its formats come back
// with the one chosen before.
TEST_F(ImportViewsProgram, AfterACancelledPhotosSheetTheFormatsAreThoseOfThePictureGroup)
{
    const QDir dir(folder.path());
    ASSERT_NO_FATAL_FAILURE(lumora::test::writeShotwellLibrary());
    for (const char *name : {"Budget.ods", "Notes.txt", "Plan 2.pdf"})
        ASSERT_TRUE(put(dir.filePath(QStringLiteral("Backup/") + QLatin1String(name)), "content"));
    CCDCatalogMediaView *pane = importFolder(dir.filePath(QStringLiteral("Backup")));
    ASSERT_TRUE(pane);
    QComboBox *formats = pane->importDataFormatsPopUp();
    const int numbered = formats->findText(QStringLiteral("#. Filename"));
    ASSERT_GE(numbered, 0);
    formats->setCurrentIndex(numbered);
    Q_EMIT formats->activated(numbered);
    lumora::test::drainEvents();
    const QString folderText = pane->recordsView(QStringLiteral("data"))->toPlainText();
    ASSERT_EQ(folderText, QStringLiteral("1.\tBudget.ods\n2.\tNotes.txt\n3.\tPlan 2.pdf"));
    const auto offered = [&] {
        QStringList titles;
        for (int i = 0; i < formats->count(); ++i)
            if (!formats->itemText(i).isEmpty())
                titles << formats->itemText(i);
        return titles;
    };
    const auto formatsOf = [](const QString &group, const QString &source) {
        QStringList titles;
        for (const QVariantMap &format : CCDImportDataFormats::dataFormats(group, source))
            if (!format.value(QStringLiteral("description")).toString().isEmpty())
                titles << format.value(QStringLiteral("description")).toString();
        return titles << lableFor(FTLocalizedString("Custom", "vosk"), kLabelEllipsis);
    };
    ASSERT_EQ(offered(), formatsOf(QStringLiteral("data"), QStringLiteral("data folder")));

    // Window > Import > Pictures: the Photos sheet comes up, and Cancel closes it.
    QSettings().setValue(QStringLiteral("FTImportPicturesLastItemID"), QStringLiteral("photo photos"));
    ASSERT_TRUE(trigger(item("Window", "Import", "Pictures")));
    CCDImportDialogController *photos = pane->dialogForSource(QStringLiteral("photo photos"));
    ASSERT_TRUE(photos && photos->window());
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos->window()->isVisible(); }, kWaitMs));
    QPushButton *cancel = button(photos->window(), QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("photo"));
    EXPECT_EQ(pane->selectedSource(), QStringLiteral("photo photos"));
    EXPECT_EQ(offered(), formatsOf(QStringLiteral("photo"), QStringLiteral("photo photos")));
    EXPECT_FALSE(formats->isEnabled()) << "the group shown holds no records to format";
    EXPECT_FALSE(pane->recordsView(QStringLiteral("photo"))->toPlainText().contains(QStringLiteral("Budget")));

    // Back on the folder: its formats, the one chosen before, its records as they were.
    ASSERT_TRUE(trigger(item("Window", "Import", "Files and Data")));
    lumora::test::drainEvents();
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("data"));
    EXPECT_EQ(offered(), formatsOf(QStringLiteral("data"), QStringLiteral("data folder")));
    EXPECT_EQ(formats->currentText(), QStringLiteral("#. Filename"));
    EXPECT_TRUE(formats->isEnabled());
    EXPECT_EQ(pane->recordsView(QStringLiteral("data"))->toPlainText(), folderText);
}

// The folder sheet's table over a folder of thousands of files (names with numbers and
// accents, sizes and dates of their own): after each selection, header click and search key it
// lists exactly the files it should, in the order of the sort column, numbered from 1, and the
// rows the user selected stay selected while they are listed.
TEST_F(ImportViewsProgram, TheFolderTableStaysRightThroughSelectionSortingAndSearch)
{
    const QDir dir(folder.path());
    const QString root = dir.filePath(QStringLiteral("Flat"));
    QDir().mkpath(root);
    QList<FixtureFile> files;
    const QStringList stems { QStringLiteral("IMG_"), QStringLiteral("Überweisung "), QStringLiteral("café "),
        QStringLiteral("Report-") };
    const QStringList suffixes { QStringLiteral(".jpg"), QStringLiteral(".pdf"), QStringLiteral(".txt"),
        QStringLiteral(".png") };
    const QDateTime base(QDate(2019, 1, 5), QTime(12, 0));
    for (int i = 0; i < 3000; ++i) {
        FixtureFile file;
        file.name = stems.at(i % 4) + QString::number(i * 7 % 3001) + suffixes.at(i / 4 % 4);
        file.path = root + QLatin1Char('/') + file.name;
        file.bytes = (i * 7919) % 5000 + (i % 3 == 0 ? 3000000 : 0);
        file.modified = base.addDays((i * 37) % 1500).addSecs(i);
        QFile out(file.path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(out.resize(file.bytes));
        ASSERT_TRUE(out.setFileTime(file.modified, QFileDevice::FileModificationTime));
        out.close();
        file.created = QFileInfo(file.path).birthTime();
        files << file;
    }
    PanelAnswers panels(QString(), root);
    CCDCatalogMediaView *pane = runSource("Files and Data", QStringLiteral("data folder"), panels);
    QDialog *sheet = shownSheet(pane, QStringLiteral("data folder"));
    ASSERT_TRUE(sheet);
    auto *dialog = qobject_cast<CCDFinderImportDialog *>(pane->dialogForSource(QStringLiteral("data folder")));
    ASSERT_TRUE(dialog);
    QTableView *table = dialog->filesTableView();
    const QAbstractItemModel *model = table->model();
    ASSERT_EQ(model->rowCount(), int(files.size()));

    const auto dateText = [](const QDateTime &date) {
        return QLocale(QLocale::English).toString(date.date(), QStringLiteral("MMM d, yyyy"));
    };
    // What the table is to list: the files passing `filter`, sorted by `column`.
    const auto expected = [&](const QString &filter, int column, bool ascending) {
        QList<FixtureFile> shown;
        for (const FixtureFile &file : std::as_const(files))
            if (filter.isEmpty() || file.name.contains(filter, Qt::CaseInsensitive)
                || CCDSizeString(file.bytes).contains(filter, Qt::CaseInsensitive)
                || dateText(file.modified).contains(filter, Qt::CaseInsensitive)
                || (file.created.isValid() && dateText(file.created).contains(filter, Qt::CaseInsensitive)))
                shown << file;
        std::stable_sort(shown.begin(), shown.end(), [&](const FixtureFile &a, const FixtureFile &b) {
            const auto less = [&](const FixtureFile &x, const FixtureFile &y) {
                switch (column) {
                case 2:
                    return x.modified < y.modified;
                case 3:
                    return x.bytes < y.bytes;
                default:
                    return CCDCompareFileNames(x.name, y.name) < 0;
                }
            };
            return ascending ? less(a, b) : less(b, a);
        });
        QStringList names;
        for (const FixtureFile &file : shown)
            names << file.name;
        return std::make_pair(names, shown);
    };
    // `selected`: the rows the user selected, less those a search has hidden since.
    const auto check = [&](const QString &filter, int column, bool ascending, QStringList &selected) {
        const auto [names, shown] = expected(filter, column, ascending);
        ASSERT_EQ(firstDifference(tableColumn(model, 1), names), QString());
        QStringList numbers, dates, sizes;
        for (int row = 0; row < shown.size(); ++row) {
            numbers << QString::number(row + 1);
            dates << dateText(shown.at(row).modified);
            sizes << CCDSizeString(shown.at(row).bytes);
        }
        EXPECT_EQ(firstDifference(tableColumn(model, 0), numbers), QString());
        EXPECT_EQ(firstDifference(tableColumn(model, 2), dates), QString());
        EXPECT_EQ(firstDifference(tableColumn(model, 3), sizes), QString());
        QStringList kept;
        for (const QString &name : selected)
            if (names.contains(name))
                kept << name;
        kept.sort();
        EXPECT_EQ(selectedNames(table), kept);
        selected = kept;
    };
    QStringList none;
    ASSERT_NO_FATAL_FAILURE(check(QString(), 1, true, none));

    // The user selects three rows: a click, then two with Ctrl.
    const auto clickRow = [&](int row, Qt::KeyboardModifiers modifiers) {
        table->scrollTo(model->index(row, 1));
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, modifiers, table->visualRect(model->index(row, 1)).center());
    };
    clickRow(5, Qt::NoModifier);
    clickRow(1200, Qt::ControlModifier);
    clickRow(2999, Qt::ControlModifier);
    QStringList selected { model->index(5, 1).data().toString(), model->index(1200, 1).data().toString(),
        model->index(2999, 1).data().toString() };
    selected.sort();
    ASSERT_EQ(selectedNames(table), selected);

    // Header clicks: size ascending, size descending, date, then the name again.
    QHeaderView *header = table->horizontalHeader();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    clickHeader(3);
    ASSERT_NO_FATAL_FAILURE(check(QString(), 3, true, selected));
    clickHeader(3);
    ASSERT_NO_FATAL_FAILURE(check(QString(), 3, false, selected));
    clickHeader(2);
    ASSERT_NO_FATAL_FAILURE(check(QString(), 2, true, selected));

    // Search keys typed into the search field, one at a time, then taken back.
    QApplication::setActiveWindow(sheet); // as the window system makes the sheet the key window
    QTest::mouseClick(dialog->searchField(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), dialog->searchField());
    QString typed;
    for (const QChar key : QStringLiteral("é 1")) {
        // A letter without a key of its own (é) comes as its text, as an input method gives it.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
            key.unicode() < 128 ? QTest::asciiToKey(char(key.unicode())) : Qt::Key_unknown, QString(key),
            Qt::NoModifier);
        typed += key;
        SCOPED_TRACE(qPrintable(typed));
        ASSERT_NO_FATAL_FAILURE(check(typed, 2, true, selected));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    typed.chop(1);
    {
        SCOPED_TRACE("taken back");
        ASSERT_NO_FATAL_FAILURE(check(typed, 2, true, selected));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2020"));
    ASSERT_NO_FATAL_FAILURE(check(QStringLiteral("2020"), 2, true, selected)) << "a year finds the files of that date";

    // Selecting the folder again in the tree shows the whole list, sorted as chosen.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTreeWidget *tree = dialog->folderOutlineView();
    tree->clearSelection();
    EXPECT_EQ(model->rowCount(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    ASSERT_NO_FATAL_FAILURE(check(QString(), 2, true, none));
    sheet->reject();
}
