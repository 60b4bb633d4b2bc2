// Track lists as a user brings them in: a shipped music or video template opened, then Window >
// Import > Music with the Music Files source, a folder of tagged MP3 files chosen in the panel,
// some of its songs selected and imported. Their titles run from 3 to 45 letters, some of them
// in Greek or Cyrillic letters or with accents. Every track the design shows has its number,
// title and time in their columns, on the canvas, in the PDF export and in Lumorapeek's preview:
// a title that fits its column stands on one line with its time; a longer one wraps within its
// column (its further lines start where the titles start) and its time stands on its last line,
// in the times' column; the other tracks keep their lines. A list longer than its box shows the
// overflow mark on the canvas (never in the export) instead of losing tracks silently.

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
#include "text/CCTextAttributes.h"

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
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <poppler-qt6.h>

#include <algorithm>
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

// Twenty songs with titles of every length a track list meets, among them long ones in the first
// six and a time past ten minutes.
const Song kSongs[] = {
    {"Ice", 174},
    {"Salt", 211},
    {"The Last Ferry Home Tonight", 245},
    {"Caf\u00e9 Noir", 238},
    {"A Long Goodbye Sung Slowly Under the Lanterns", 725},
    {"\u00d8lhallen p\u00e5 Gr\u00fcnerl\u00f8kka", 362},
    {"Opening", 192},
    {"\u041d\u043e\u0447\u043d\u043e\u0439 \u043f\u043e\u0435\u0437\u0434 \u0434\u043e "
     "\u041c\u0443\u0440\u043c\u0430\u043d\u0441\u043a\u0430",
     301},
    {"City Lights", 185},
    {"Songs for the Long Drive Back Home Tonight", 222},
    {"\u03a3\u03b9\u03c9\u03c0\u03b7\u03bb\u03cc\u03c2 \u03b4\u03c1\u03cc\u03bc\u03bf\u03c2", 279},
    {"Encore", 158},
    {"Letters from the Coast", 242},
    {"Rain on Tin", 227},
    {"Everything I Never Told You About the Winter", 317},
    {"Sunday Kitchen", 199},
    {"Goodnight River", 415},
    {"Fj\u00e4ril", 268},
    {"Harbour Lights at the End of Summer", 601},
    {"Last Lantern", 185},
};
constexpr int kSongCount = int(sizeof kSongs / sizeof kSongs[0]);

QString titleOf(const Song &song)
{
    return QString::fromUtf8(song.title);
}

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
    // Titles that Latin-1 holds are written in it, the others in UTF-16, as taggers do.
    const QString title = titleOf(song);
    const bool latin1 = std::all_of(title.cbegin(), title.cend(), [](QChar c) { return c.unicode() < 0x100; });
    return id3v2(3, {{"TIT2", latin1 ? latin1Text(title.toLatin1()) : utf16Text(title, false)},
                     {"TPE1", latin1Text("Porch Band")},
                     {"TALB", latin1Text("Front Porch")},
                     {"TRCK", latin1Text(QByteArray::number(track))}})
           + audio;
}

QString timeOf(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One track of a list box as the canvas lays it out, from the cells of its paragraph ("7",
// "Last Train", "3:05", or for a video list "7", "Last Train"): its number, its title, its time
// (none in a video list) and the words of its title on each of the lines the title takes.
struct ShownTrack
{
    QString number;
    QString title;
    QString time;
    QList<QStringList> lines;
};

QStringList wordsOf(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The width of `text` as the layout sets it, in the style of character `at` of `storage`.
qreal widthInStyleAt(QTextDocument *storage, int at, const QString &text)
{
    QTextCursor cursor(storage);
    cursor.setPosition(at + 1);
    QTextLayout layout(text, CCText::layoutFont(cursor.charFormat().font().resolve(storage->defaultFont())));
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

// Reads the tracks a list box's chain shows on the canvas into `shown` (the tracks laid out
// whole) and answers what is wrong with them: every track's number and title start on one line,
// at the places where all numbers and all titles start; a title wraps only when it does not fit
// its column, its further lines start where the titles start and it stays left of the times;
// the time stands on the title's last line, the times lined up at their starts or their ends.
// `fits`: the whole list is laid out.
QStringList canvasFaults(CCLayoutManager *layout, bool fits, QList<ShownTrack> *shown)
{
    QStringList faults;
    QTextDocument *storage = layout->textStorage();
    const QString plain = storage->toPlainText();
    const std::vector<CCLineFragment> &lines = layout->lineFragments();
    struct Laid
    {
        ShownTrack track;
        int firstLine = -1, lastLine = -1;
        qreal numberX = 0, titleX = 0, timeX = 0, timeEnd = 0, titleWidth = 0;
        QList<qreal> lineStarts, lineEnds; // of the title on each line after the first / on each line
        bool whole = false;
    };
    QList<Laid> laid;
    for (int l = 0; l < int(lines.size()); ++l) {
        const CCLineFragment &f = lines[size_t(l)];
        if (laid.isEmpty() || lines[size_t(laid.last().firstLine)].block != f.block) {
            laid.append(Laid());
            laid.last().firstLine = l;
        }
        laid.last().lastLine = l;
    }
    for (Laid &t : laid) {
        const QTextBlock block = storage->findBlockByNumber(lines[size_t(t.firstLine)].block);
        const QStringList cells = block.text().split(QLatin1Char('\t'));
        if (cells.size() < 2 || cells.size() > 3) {
            faults << QStringLiteral("a track of %1 cells: %2").arg(cells.size()).arg(block.text());
            continue;
        }
        t.track = ShownTrack{cells[0], cells[1], cells.value(2), {}};
        const int at = block.position();
        const int titleStart = at + int(cells[0].size()) + 1, titleEnd = titleStart + int(cells[1].size());
        const int end = at + int(block.text().size());
        t.whole = lines[size_t(t.lastLine)].characters.end() >= end;
        if (!t.whole)
            continue; // the track the box ends in, the rest of it in no box
        t.numberX = layout->insertionPointX(at);
        t.titleX = layout->insertionPointX(titleStart);
        t.titleWidth = widthInStyleAt(storage, titleStart, t.track.title);
        if (layout->lineForInsertionPoint(titleStart) != t.firstLine)
            faults << t.track.title + QStringLiteral(": the title does not start on the number's line");
        if (!t.track.time.isEmpty()) {
            t.timeX = layout->insertionPointX(titleEnd + 1);
            t.timeEnd = layout->insertionPointX(end, true);
            if (layout->lineForInsertionPoint(titleEnd + 1) != t.lastLine || layout->lineForInsertionPoint(titleEnd, true) != t.lastLine)
                faults << t.track.title + QStringLiteral(": the time is not on the title's last line");
        }
        for (int l = t.firstLine; l <= t.lastLine; ++l) {
            const CCTextRange chars = lines[size_t(l)].characters;
            const int from = std::max(chars.location, titleStart), to = std::min(chars.end(), titleEnd);
            if (l > t.firstLine)
                t.lineStarts << layout->insertionPointX(chars.location);
            int textEnd = to;
            while (textEnd > from && plain.at(textEnd - 1).isSpace())
                --textEnd;
            if (textEnd <= from)
                continue;
            t.track.lines << wordsOf(plain.mid(from, to - from));
            t.lineEnds << layout->insertionPointX(textEnd, true);
        }
        *shown << t.track;
    }
    // The columns of the tracks laid out whole.
    QList<Laid> whole;
    for (const Laid &t : laid)
        if (t.whole)
            whole << t;
    if (whole.isEmpty())
        return faults << QStringLiteral("no track laid out whole");
    if (fits && whole.size() != laid.size())
        faults << QStringLiteral("the list fits its box but a track is cut short");
    const bool timed = !whole.first().track.time.isEmpty();
    qreal timesLeft = 1e9;
    bool startsAlike = true, endsAlike = true;
    for (const Laid &t : whole) {
        if (std::abs(t.numberX - whole.first().numberX) > 0.01)
            faults << t.track.title + QStringLiteral(": its number out of the numbers' column");
        if (std::abs(t.titleX - whole.first().titleX) > 0.01)
            faults << t.track.title + QStringLiteral(": it starts out of the titles' column");
        if (timed) {
            timesLeft = std::min(timesLeft, t.timeX);
            startsAlike = startsAlike && std::abs(t.timeX - whole.first().timeX) < 0.01;
            endsAlike = endsAlike && std::abs(t.timeEnd - whole.first().timeEnd) < 0.01;
        }
        for (qreal x : t.lineStarts)
            if (std::abs(x - whole.first().titleX) > 0.01)
                faults << t.track.title + QStringLiteral(": a further line of the title starts at %1, not under the title (%2)").arg(x).arg(whole.first().titleX);
    }
    if (timed && !startsAlike && !endsAlike)
        faults << QStringLiteral("the times are not lined up");
    // How wide a title may be to stand on one line: up to the times' column, less a gap, or to
    // the end of its line when no time follows.
    const CCLineFragment &firstLine = lines[size_t(whole.first().firstLine)];
    const qreal room = (timed ? timesLeft - 4 : firstLine.rect.right() - 1) - whole.first().titleX;
    for (const Laid &t : whole) {
        const int count = t.lastLine - t.firstLine + 1;
        if (count > 1 && t.titleWidth < room - 1)
            faults << t.track.title + QStringLiteral(": %1 points wide, it fits its column (%2) but takes %3 lines").arg(t.titleWidth).arg(room).arg(count);
        if (timed)
            for (qreal x : t.lineEnds)
                if (x > timesLeft - 1)
                    faults << t.track.title + QStringLiteral(": the title reaches into the times' column");
    }
    return faults;
}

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

// Whether the page shows the track as the canvas does: its number with the title's first word
// on one line, each further line of the title starting below the one before, where the title
// starts, and the time on the title's last line after its last word and every word of the
// title left of it.
bool shownAlike(const QList<PlacedWord> &words, const ShownTrack &track)
{
    if (track.lines.isEmpty() || track.lines.first().isEmpty())
        return false;
    auto onLineOf = [](const PlacedWord &a, const PlacedWord &b) {
        return std::abs(a.box.center().y() - b.box.center().y()) < a.box.height() / 2;
    };
    for (const PlacedWord &number : words) {
        if (number.text != track.number)
            continue;
        const PlacedWord *start = nullptr;
        for (const PlacedWord &w : words)
            if (w.text == track.lines.first().first() && onLineOf(w, number) && w.box.left() > number.box.right())
                start = &w;
        if (!start)
            continue;
        const qreal tolerance = start->box.height() / 4;
        const PlacedWord *lineStart = start;
        QList<const PlacedWord *> lineEnds;
        bool alike = true;
        for (int l = 0; alike && l < track.lines.size(); ++l) {
            if (l > 0) {
                // The line's first word: the nearest below the line before, under the title's start.
                const PlacedWord *next = nullptr;
                for (const PlacedWord &w : words)
                    if (w.text == track.lines[l].first() && w.box.center().y() > lineStart->box.center().y() + lineStart->box.height() / 2
                        && std::abs(w.box.left() - start->box.left()) < tolerance && (!next || w.box.top() < next->box.top()))
                        next = &w;
                lineStart = next;
                if (!lineStart) {
                    alike = false;
                    break;
                }
            }
            const PlacedWord *end = nullptr;
            for (const PlacedWord &w : words)
                if (w.text == track.lines[l].last() && onLineOf(w, *lineStart) && w.box.left() >= lineStart->box.left())
                    if (!end || w.box.left() < end->box.left())
                        end = &w;
            if (!end)
                alike = false;
            else
                lineEnds << end;
        }
        if (!alike)
            continue;
        if (track.time.isEmpty())
            return true;
        for (const PlacedWord &time : words)
            if (time.text == track.time && onLineOf(time, *lineEnds.last()) && time.box.left() > lineEnds.last()->box.right()
                && std::all_of(lineEnds.cbegin(), lineEnds.cend(), [&time](const PlacedWord *w) { return w->box.right() < time.box.left(); }))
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

TEST_F(TrackListLayout, EveryImportedTrackStandsInItsColumnsOrTheOverflowMarkShows)
{
    const QDir songs(folder.filePath(QStringLiteral("Songs")));
    ASSERT_TRUE(QDir().mkpath(songs.path()));
    for (int i = 0; i < kSongCount; ++i)
        ASSERT_TRUE(audiofixture::write(songs.filePath(QStringLiteral("%1 %2.mp3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(titleOf(kSongs[i]))),
                                        taggedMp3(kSongs[i], i + 1)));

    // The music and video templates as the assistant lists them ("file;name;categories"), the
    // general ones listed under Music too.
    QList<std::pair<QString, QString>> templates;
    QFile index(QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates/Templates.txt")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    for (const QByteArray &line : index.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(';');
        if (fields.size() >= 3 && (fields[2].split(',').contains("Music") || fields[2].split(',').contains("Video")))
            templates.append({QString::fromLatin1(fields[0]), QString::fromUtf8(fields[1])});
    }
    ASSERT_EQ(templates.size(), 9);

    // The longest title shown and the tracks whose titles wrapped, over all lists.
    int longest = 0, wrapped = 0;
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
                    const bool fits = layout->enoughContainers();
                    QList<ShownTrack> shown;
                    EXPECT_EQ(canvasFaults(layout, fits, &shown), QStringList()) << where << ": on the canvas";
                    const int tracks = layout->textStorage()->blockCount();
                    if (!fits) {
                        EXPECT_TRUE(overflowMarkShown(controller, lastOfChain(box))) << where << ": " << shown.size() << " of "
                                                                                     << tracks << " tracks shown and no overflow mark";
                    }
                    // Export and Lumorapeek show what the canvas shows.
                    QStringList notInExport, notInPreview;
                    for (const ShownTrack &track : shown) {
                        longest = std::max(longest, int(track.title.size()));
                        wrapped += track.lines.size() > 1;
                        for (const Song &song : kSongs)
                            if (track.title == titleOf(song) && !track.time.isEmpty()) {
                                EXPECT_EQ(track.time, timeOf(song.seconds)) << where << ": " << song.title;
                            }
                        if (!shownAlike(inExport, track))
                            notInExport << track.title;
                        if (!shownAlike(inPreview, track))
                            notInPreview << track.title;
                    }
                    EXPECT_EQ(notInExport, QStringList()) << where << ": tracks not in their columns in the export";
                    EXPECT_EQ(notInPreview, QStringList()) << where << ": tracks not in their columns in Lumorapeek's preview";
                }
            }
            EXPECT_GE(lists, 1) << "every music and video template has a track list";
        }
    closeAll();
    EXPECT_GE(longest, 45) << "the longest titles were shown";
    EXPECT_GT(wrapped, 0) << "long titles wrapped in some list";
}
