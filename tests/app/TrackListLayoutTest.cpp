// Track lists as a user brings them in: a shipped music or video template opened, then Window >
// Import > Music with the Music Files source, a folder of tagged MP3 files chosen in the panel,
// some of its songs selected and imported. Every track the design shows stands on one line, its
// number, title and time in their columns, on the canvas, in the PDF export and in Lumorapeek's
// preview; a list longer than its box shows the overflow mark on the canvas (never in the
// export) instead of losing tracks silently.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "import/AudioFixtures.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDImportDialogController.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTADocument.h"
#include "model/CFTCoreView.h"
#include "model/CFTTextExt.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDTemplateView.h"
#include "shell/CCDocumentController.h"
#include "shell/CCLaunchScriptController.h"
#include "text/CCLayoutManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QSet>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <poppler-qt6.h>

#include <functional>
#include <memory>

using lumora::test::LumoraAppFixture;

namespace {

constexpr int kWaitMs = 20000;

struct Song
{
    const char *title;
    int seconds;
};

// Twenty songs with titles of every length a track list meets.
const Song kSongs[] = {
    {"Opening", 192},          {"City Lights", 245},      {"Long Road Home", 341},    {"After Hours", 238},
    {"Slow Morning Serenade", 260},    {"Closing Time", 362},     {"Harbour Lights", 201},    {"Last Train", 185},
    {"Paper Moon", 222},       {"Northern Sky", 279},     {"Quiet Streets", 301},     {"Encore", 158},
    {"Morning Porch", 185},    {"Letters from the Coast", 242},     {"Old Wooden Chair", 317},  {"Letters Home", 362},
    {"Rain on Tin", 227},      {"Last Lantern", 268},     {"Sunday Kitchen", 199},    {"Goodnight River", 415},
};
constexpr int kSongCount = int(sizeof kSongs / sizeof kSongs[0]);

// An MP3 file of `seconds`: an ID3v2.3 tag (title, artist, album, track number) before MPEG-1
// layer III frames whose first one carries a Xing header counting the frames of the whole
// length, as encoders write it; the audio itself is a few frames of silence.
QByteArray taggedMp3(const Song &song, int track)
{
    using namespace audiofixture;
    constexpr int kFrameBytes = 417;
    const quint32 frames = quint32(std::ceil(song.seconds * 44100.0 / 1152.0));
    QByteArray audio = mpegFrames(8);
    // Joint stereo: the side information takes 32 bytes after the 4-byte header.
    const QByteArray xing = QByteArray("Xing") + be32(0x3) + be32(frames) + be32(frames * kFrameBytes);
    audio.replace(36, xing.size(), xing);
    return id3v2(3, {{"TIT2", latin1Text(song.title)},
                     {"TPE1", latin1Text("Porch Band")},
                     {"TALB", latin1Text("Front Porch")},
                     {"TRCK", latin1Text(QByteArray::number(track))}})
           + audio;
}

QString timeOf(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One laid-out track of a list box, from the cells of its paragraph ("7", "Last Train", "3:05",
// or for a video list "7", "Last Train"): its title, its time (none in a video list) and the two
// words that stand at the ends of its line (the title's first word and the time, or the number
// and the title's first word).
struct ShownTrack
{
    QString title;
    QString time;
    QString left;
    QString right;
};

// The list boxes of an element (text boxes that a track list fills: their data format names the
// title), first boxes of chains only.
QList<CFTTextExt *> listBoxes(CFTCoreDoc *element)
{
    QList<CFTTextExt *> boxes;
    for (bool back : {false, true})
        for (CFTComponent *c : GetRespondingComponentsFromComponents(element->GetComponents(0, back, false), kSituationContent))
            if (auto *box = dynamic_cast<CFTTextExt *>(c); box && !box->prevTextExt() && box->GetFormatString().getData().contains(QLatin1String("#SN")))
                boxes << box;
    return boxes;
}

// The last box of a chain (the one that shows the overflow mark).
CFTTextExt *lastOfChain(CFTTextExt *box)
{
    while (box->nextTextExt())
        box = box->nextTextExt();
    return box;
}

// Words of one PDF page with where they stand.
struct PlacedWord
{
    QString text;
    QRectF box;
};

QList<PlacedWord> pdfWords(const QString &path, int page)
{
    QList<PlacedWord> words;
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    if (!pdf || page >= pdf->numPages())
        return words;
    std::unique_ptr<Poppler::Page> p(pdf->page(page));
    if (!p)
        return words;
    for (const std::unique_ptr<Poppler::TextBox> &word : p->textList())
        words << PlacedWord{word->text().normalized(QString::NormalizationForm_KC), word->boundingBox()};
    return words;
}

// Whether the page shows the two end words of the track side by side on one line, in order.
bool onOneLine(const QList<PlacedWord> &words, const ShownTrack &track)
{
    for (const PlacedWord &left : words) {
        if (left.text != track.left)
            continue;
        for (const PlacedWord &right : words)
            if (right.text == track.right && std::abs(right.box.center().y() - left.box.center().y()) < left.box.height() / 2
                && right.box.left() > left.box.right())
                return true;
    }
    return false;
}

// Red pixels of the overflow mark around `centre`.
int redPixelsAround(const QImage &image, QPoint centre, int radius)
{
    int red = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (image.valid(x, y)) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 70 && c.blue() < 70)
                    ++red;
            }
    return red;
}

} // namespace

class TrackListLayout : public LumoraAppFixture
{
protected:
    // File > New from Assistant…, the template, Finish: the document the user starts from.
    CCMainWindowController *newFromAssistant(const QString &name)
    {
        if (!trigger(item("File", "New from Assistant\u2026")))
            return nullptr;
        CCDAssistantController *assistant = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<CCDAssistantController *>(top); shown && shown->isVisible())
                assistant = shown;
        if (!assistant)
            return nullptr;
        const QList<QTreeWidgetItem *> rows = assistant->categoryView()->findItems(QStringLiteral("All"), Qt::MatchExactly | Qt::MatchRecursive);
        if (!rows.isEmpty())
            assistant->categoryView()->setCurrentItem(rows.first());
        CCDTemplateView *grid = assistant->templateView();
        for (int i = 0; i < grid->numberOfTemplates(); ++i)
            if (grid->cellAt(i)->templateName == name)
                grid->selectIndex(i);
        if (!grid->selectedCell() || grid->selectedCell()->templateName != name)
            return nullptr;
        const QList<CADocument *> before = documents()->documents();
        QTest::mouseClick(assistant->prevButton()->isVisible() ? assistant->prevButton() : assistant->nextButton(), Qt::LeftButton);
        lumora::test::drainEvents();
        for (CADocument *opened : documents()->documents())
            if (!before.contains(opened))
                return dynamic_cast<CCMainWindowController *>(opened->windowController());
        return nullptr;
    }

    // Window > Import > Music with the Music Files source: the folder answered in the panel, the
    // first `count` songs of the sheet's list selected and imported.
    bool importSongs(CCMainWindowController *controller, const QString &songs, int count)
    {
        QSettings().setValue(QStringLiteral("FTImportMusicLastItemID"), QStringLiteral("music mp3"));
        QTimer panelWatch;
        panelWatch.setInterval(10);
        QObject::connect(&panelWatch, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *panel = qobject_cast<QFileDialog *>(widget); panel && panel->isVisible()) {
                    lumora::test::chooseInFileDialog(panel, songs);
                    return;
                }
        });
        panelWatch.start();
        window = controller;
        if (!trigger(item("Window", "Import", "Music")))
            return false;
        CCatalogTabView *sources = CCatalogTabView::of(controller);
        CCDCatalogMediaView *pane = sources && sources->importMediaController() ? sources->importMediaController()->view() : nullptr;
        if (!pane)
            return false;
        CCDImportDialogController *music = pane->dialogForSource(QStringLiteral("music mp3"));
        if (!music || !music->window()->isVisible()) {
            QComboBox *popup = pane->importSourcePopup();
            for (int i = 0; i < popup->count(); ++i)
                if (popup->itemData(i, Qt::UserRole + 1).toString() == QLatin1String("music mp3"))
                    Q_EMIT popup->activated(i);
            music = pane->dialogForSource(QStringLiteral("music mp3"));
        }
        if (!music || !music->window())
            return false;
        QDialog *sheet = music->window();
        QTableView *table = nullptr;
        if (!QTest::qWaitFor([&] {
                for (QTableView *t : sheet->findChildren<QTableView *>())
                    if (t->isVisibleTo(sheet) && t->model()->rowCount() == kSongCount)
                        table = t;
                return table && sheet->isVisible() && !CCLongWork::runner()->isRunning();
            }, kWaitMs)) {
            ADD_FAILURE() << "the Music Files sheet does not list the songs";
            return false;
        }
        panelWatch.stop();
        table->clearSelection();
        table->setSelectionMode(QAbstractItemView::MultiSelection);
        for (int row = 0; row < count; ++row)
            table->selectRow(row);
        QPushButton *import = nullptr;
        for (QPushButton *b : sheet->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Import") && b->isVisibleTo(sheet))
                import = b;
        if (!import || !import->isEnabled())
            return false;
        QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);
        QTest::mouseClick(import, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs))
            return false;
        (void)QTest::qWaitFor([&] { return !CCLongWork::runner()->isRunning(); }, kWaitMs);
        lumora::test::drainEvents();
        return true;
    }

    // Selects `box` on the canvas and answers whether the overflow mark shows at its out-port.
    bool overflowMarkShown(CCMainWindowController *controller, CFTTextExt *box)
    {
        CCDocView *canvas = controller->docView();
        controller->ftView()->selectOnly(box);
        lumora::test::drainEvents();
        canvas->update();
        lumora::test::drainEvents();
        const QPointF port(box->GetOriginX() + box->GetSizeX(), box->GetOriginY() + box->GetSizeY() * 5 / 6);
        return redPixelsAround(canvas->grab().toImage(), canvas->widgetPointFromPage(port).toPoint(), 7) > 4;
    }
};

TEST_F(TrackListLayout, EveryImportedTrackStandsOnOneLineOrTheOverflowMarkShows)
{
    const QDir songs(folder.filePath(QStringLiteral("Songs")));
    ASSERT_TRUE(QDir().mkpath(songs.path()));
    for (int i = 0; i < kSongCount; ++i)
        ASSERT_TRUE(audiofixture::write(songs.filePath(QStringLiteral("%1 %2.mp3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(QLatin1String(kSongs[i].title))),
                                        taggedMp3(kSongs[i], i + 1)));

    // The music and video templates as the assistant lists them ("file;name;categories").
    QList<std::pair<QString, QString>> templates;
    QFile index(QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates/Templates.txt")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    for (const QByteArray &line : index.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(';');
        if (fields.size() >= 2 && (fields[0].startsWith("Music_") || fields[0].startsWith("Video_")))
            templates.append({QString::fromLatin1(fields[0]), QString::fromUtf8(fields[1])});
    }
    ASSERT_EQ(templates.size(), 8);

    for (const auto &[file, name] : templates)
        for (int count : {6, 12, 20}) {
            const QString label = QStringLiteral("%1-%2").arg(file).arg(count);
            SCOPED_TRACE(qPrintable(label));
            closeAll();
            CCMainWindowController *controller = newFromAssistant(name);
            ASSERT_TRUE(controller) << "the assistant made nothing of " << name.toStdString();
            CADocument *doc = controller->document();
            // Before any import, the template's own sample stands in its columns: the last cell
            // of every line (the time, or the title of a video list) starts at one place.
            for (unsigned e = 0; e < doc->designElementsCount(); ++e)
                for (CFTTextExt *box : listBoxes(doc->designByIndex(e))) {
                    CCLayoutManager *layout = box->layoutManager();
                    QSet<int> starts;
                    for (QTextBlock b = layout->textStorage()->begin(); b.isValid(); b = b.next())
                        if (const int tab = int(b.text().lastIndexOf(QLatin1Char('\t'))); tab >= 0)
                            starts << int(std::lround(layout->insertionPointX(b.position() + tab + 1)));
                    EXPECT_EQ(starts.size(), 1) << "element " << e << ": the sample's last column starts at " << starts.size() << " places";
                }
            ASSERT_TRUE(importSongs(controller, songs.path(), count));

            // Saved and previewed by Lumorapeek: one page per element.
            const QString package = folder.filePath(label + QStringLiteral("-filled.voskdoc"));
            QString error;
            ASSERT_TRUE(doc->writeToPath(package, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
            const QString preview = folder.filePath(label + QStringLiteral("-preview.pdf"));
            QProcess peek;
            peek.start(QStringLiteral(LUMORAPEEK_PATH), {QStringLiteral("--preview"), package, preview});
            ASSERT_TRUE(peek.waitForFinished(60000));
            ASSERT_EQ(peek.exitCode(), 0) << peek.readAllStandardError().toStdString();

            int lists = 0;
            for (unsigned e = 0; e < doc->designElementsCount(); ++e) {
                CFTCoreDoc *element = doc->designByIndex(e);
                const QList<CFTTextExt *> boxes = listBoxes(element);
                if (boxes.isEmpty())
                    continue;
                doc->setCurrentDesignElementIndex(e);
                lumora::test::drainEvents();
                const QString exported = folder.filePath(QStringLiteral("%1-%2.pdf").arg(label).arg(e));
                ASSERT_TRUE(doc->exportDocumentToImageFile(exported, QStringLiteral("pdf"), 72, &error)) << error.toStdString();
                const QList<PlacedWord> inExport = pdfWords(exported, 0);
                const QList<PlacedWord> inPreview = pdfWords(preview, int(e));
                for (CFTTextExt *box : boxes) {
                    ++lists;
                    CCLayoutManager *layout = box->layoutManager();
                    ASSERT_TRUE(layout);
                    const std::string where = QStringLiteral("element %1, box at %2,%3").arg(e).arg(box->GetOriginX()).arg(box->GetOriginY()).toStdString();
                    // On the canvas: one line per laid-out track.
                    QHash<int, int> linesOfTrack;
                    for (const CCLineFragment &f : layout->lineFragments())
                        ++linesOfTrack[f.block];
                    QList<ShownTrack> shown;
                    QStringList split;
                    for (auto it = linesOfTrack.cbegin(); it != linesOfTrack.cend(); ++it) {
                        const QStringList cells = layout->textStorage()->findBlockByNumber(it.key()).text().split(QLatin1Char('\t'));
                        if (it.value() != 1)
                            split << cells.join(QLatin1Char(' '));
                        if (cells.size() == 3)
                            shown << ShownTrack{cells[1], cells[2], cells[1].section(QLatin1Char(' '), 0, 0), cells[2]};
                        else if (cells.size() == 2)
                            shown << ShownTrack{cells[1], QString(), cells[0], cells[1].section(QLatin1Char(' '), 0, 0)};
                    }
                    EXPECT_EQ(split, QStringList()) << where << ": tracks broken over lines on the canvas";
                    const int tracks = layout->textStorage()->blockCount();
                    const bool fits = layout->enoughContainers();
                    if (fits)
                        EXPECT_EQ(linesOfTrack.size(), tracks) << where;
                    else
                        EXPECT_TRUE(overflowMarkShown(controller, lastOfChain(box))) << where << ": " << linesOfTrack.size() << " of "
                                                                                     << tracks << " tracks shown and no overflow mark";
                    // Export and Lumorapeek show what the canvas shows.
                    QStringList notInExport, notInPreview;
                    for (const ShownTrack &track : shown) {
                        for (const Song &song : kSongs)
                            if (track.title == QLatin1String(song.title) && !track.time.isEmpty()) {
                                EXPECT_EQ(track.time, timeOf(song.seconds)) << where << ": " << song.title;
                            }
                        if (!onOneLine(inExport, track))
                            notInExport << track.title;
                        if (!onOneLine(inPreview, track))
                            notInPreview << track.title;
                    }
                    EXPECT_EQ(notInExport, QStringList()) << where << ": title and time not on one line in the export";
                    EXPECT_EQ(notInPreview, QStringList()) << where << ": title and time not on one line in Lumorapeek's preview";
                }
            }
            EXPECT_GE(lists, 1) << "every music and video template has a track list";
        }
    closeAll();
}
