// Every shipped template shows all of its texts, as a user gets it from the assistant: each design
// element exported to PDF the way a script exports it (the current element, through the
// document's own export) and previewed by Lumorapeek from the saved package, both read back with
// Poppler. Both hold every word of every text box, Poppler reads both without an error, and no
// chain of linked boxes ends with text left over: on its own and after a track list of twelve
// songs came in through the assistant's music import.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "import/AudioFixtures.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDImportDialogController.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "import/MusicLibraryFixture.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/photos/CCDAssistantImportConroller.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "model/CFTADocument.h"
#include "model/CFTCoreView.h"
#include "model/CFTTextExt.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDDataHolders.h"
#include "shell/CCDTemplateView.h"
#include "shell/CCDocumentController.h"
#include "text/CCLayoutManager.h"

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTableView>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include <poppler-qt6.h>

#include <cmath>
#include <memory>

using lumora::test::LumoraAppFixture;

namespace {

constexpr int kWaitMs = 10000;

struct ShippedTemplate
{
    QString file;
    QString name;
};

QList<ShippedTemplate> shippedTemplates()
{
    QList<ShippedTemplate> list;
    QFile index(QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates/Templates.txt")));
    if (!index.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray &line : index.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(';');
        if (fields.size() >= 2)
            list.append({QString::fromLatin1(fields[0]), QString::fromLatin1(fields[1])});
    }
    return list;
}

// Poppler's complaints while it reads a file ("Syntax Error: …").
QStringList &popplerErrors()
{
    static QStringList errors;
    return errors;
}

void collectPopplerError(const QString &message, const QVariant &)
{
    popplerErrors() << message;
}

QStringList wordsOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words of one page of a PDF, and Poppler's complaints while reading it.
QStringList pdfWords(const QString &path, int page, QStringList *errors)
{
    popplerErrors().clear();
    Poppler::setDebugErrorFunction(&collectPopplerError, QVariant());
    QStringList words;
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    if (pdf && page < pdf->numPages()) {
        std::unique_ptr<Poppler::Page> p(pdf->page(page));
        if (p)
            // Ligatures such as "\ufb01" read back as the letters they stand for.
            words = wordsOf(p->text(QRectF()).normalized(QString::NormalizationForm_KC));
    } else {
        words << QStringLiteral("<no page %1 in %2>").arg(page).arg(path);
    }
    *errors = popplerErrors();
    return words;
}

// The words every text box of page 0 holds, and the last boxes of chains whose text did not fit.
QStringList boxWords(CFTCoreDoc *element, QStringList *overflowing)
{
    QStringList words;
    for (bool back : {true, false})
        for (CFTComponent *component : element->GetComponents(0, back, false)) {
            auto *box = dynamic_cast<CFTTextExt *>(component);
            if (!box || !box->layoutManager())
                continue;
            if (!box->prevTextExt())
                words << wordsOf(box->chainText());
            if (!box->nextTextExt() && !box->layoutManager()->enoughContainers())
                *overflowing << box->chainText().left(40);
        }
    return words;
}

// Which of `wanted` are missing from `found` (each occurrence counted).
QStringList missing(const QStringList &wanted, QStringList found)
{
    QStringList lost;
    for (const QString &word : wanted) {
        const qsizetype at = found.indexOf(word);
        if (at < 0)
            lost << word;
        else
            found.removeAt(at);
    }
    return lost;
}

class TemplateTexts : public LumoraAppFixture
{
protected:
    CCDAssistantController *shownAssistant()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *assistant = qobject_cast<CCDAssistantController *>(top); assistant && assistant->isVisible())
                return assistant;
        return nullptr;
    }

    // File > New from Assistant…, the category, the template.
    CCDAssistantController *assistantOn(const QString &category, const QString &name)
    {
        if (!trigger(item("File", "New from Assistant\u2026")))
            return nullptr;
        CCDAssistantController *assistant = shownAssistant();
        if (!assistant)
            return nullptr;
        const QList<QTreeWidgetItem *> rows = assistant->categoryView()->findItems(category, Qt::MatchExactly | Qt::MatchRecursive);
        if (!rows.isEmpty())
            assistant->categoryView()->setCurrentItem(rows.first());
        CCDTemplateView *grid = assistant->templateView();
        for (int i = 0; i < grid->numberOfTemplates(); ++i)
            if (grid->cellAt(i)->templateName == name)
                grid->selectIndex(i);
        return grid->selectedCell() && grid->selectedCell()->templateName == name ? assistant : nullptr;
    }

    // Presses `button` (Finish) and answers the document the assistant opened.
    CADocument *finishWith(QPushButton *button)
    {
        const QList<CADocument *> before = documents()->documents();
        QTest::mouseClick(button, Qt::LeftButton);
        lumora::test::drainEvents();
        for (CADocument *opened : documents()->documents())
            if (!before.contains(opened))
                return opened;
        return nullptr;
    }

    CADocument *documentFrom(const ShippedTemplate &shipped)
    {
        CCDAssistantController *assistant = assistantOn(QStringLiteral("All"), shipped.name);
        if (!assistant)
            return nullptr;
        return finishWith(assistant->prevButton()->isVisible() ? assistant->prevButton() : assistant->nextButton());
    }

    // A music template through the assistant's import step: the playlist of twelve songs.
    CADocument *documentWithTracks(const ShippedTemplate &shipped, QVariantList *records)
    {
        CCDAssistantController *assistant = assistantOn(QStringLiteral("Music"), shipped.name);
        if (!assistant)
            return nullptr;
        QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
        auto *step = static_cast<CCDAssistantImportConroller *>(assistant->importStep());
        CCDiTunesImportDialog *music = step ? step->iTunesDialog() : nullptr;
        if (!music || !QTest::qWaitFor([&] { return music->isImported(); }, kWaitMs))
            return nullptr;
        lumora::test::drainEvents();
        if (!music->selectPlaylist(QStringLiteral("Twelve")))
            return nullptr;
        *records = step->importedData().value_or(QVariantList());
        return finishWith(assistant->nextButton());
    }

    // Exports every element as a script does and previews the saved package with Lumorapeek;
    // checks what both show against the words of the boxes.
    void checkAllTextsShow(CADocument *opened, const QString &label)
    {
        const QString package = folder.filePath(label + QStringLiteral(".voskdoc"));
        QString error;
        ASSERT_TRUE(opened->writeToPath(package, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
        const QString preview = folder.filePath(label + QStringLiteral("-preview.pdf"));
        QProcess peek;
        peek.start(QStringLiteral(LUMORAPEEK_PATH), {QStringLiteral("--preview"), package, preview});
        ASSERT_TRUE(peek.waitForFinished(60000));
        ASSERT_EQ(peek.exitCode(), 0) << peek.readAllStandardError().toStdString();

        for (unsigned e = 0; e < opened->designElementsCount(); ++e) {
            opened->setCurrentDesignElementIndex(e);
            lumora::test::drainEvents();
            CFTCoreDoc *element = opened->designByIndex(e);
            QStringList overflowing;
            const QStringList wanted = boxWords(element, &overflowing);
            const std::string where = QStringLiteral("%1, element %2").arg(label).arg(e).toStdString();
            EXPECT_TRUE(overflowing.isEmpty()) << where << ": text left over after " << overflowing.join(QStringLiteral(" | ")).toStdString();

            const QString exported = folder.filePath(QStringLiteral("%1-%2.pdf").arg(label).arg(e));
            ASSERT_TRUE(opened->exportDocumentToImageFile(exported, QStringLiteral("pdf"), 72, &error)) << where << error.toStdString();
            QStringList exportErrors, previewErrors;
            const QStringList inExport = pdfWords(exported, 0, &exportErrors);
            const QStringList inPreview = pdfWords(preview, int(e), &previewErrors);
            EXPECT_EQ(missing(wanted, inExport), QStringList()) << where << ": the export lacks these words";
            EXPECT_EQ(missing(wanted, inPreview), QStringList()) << where << ": Lumorapeek's preview lacks these words";
            EXPECT_EQ(exportErrors, QStringList()) << where << ": Poppler on the export";
            EXPECT_EQ(previewErrors, QStringList()) << where << ": Poppler on the preview";
        }
    }
};

// Twelve songs as a music library lists them.
QByteArray twelveSongs()
{
    using musiclibrary::Playlist;
    using musiclibrary::Track;
    const char *names[] = {"Opening", "City Lights", "Long Road Home", "After Hours", "Slow Morning", "Closing Time",
                           "Harbour Lights", "Last Train", "Paper Moon", "Northern Sky", "Quiet Streets", "Encore"};
    QList<Track> tracks;
    QList<int> ids;
    for (int i = 0; i < 12; ++i) {
        tracks.append(Track{i + 1, QString::fromLatin1(names[i]), QStringLiteral("Band"), 150000 + 17000 * i, {}});
        ids << i + 1;
    }
    return musiclibrary::library(tracks, {Playlist{QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("M"), QString(), ids},
                                          Playlist{QStringLiteral("Twelve"), QString(), QStringLiteral("T"), QString(), ids}});
}

} // namespace

TEST_F(TemplateTexts, EveryShippedTemplateShowsAllItsTextsInTheExportAndInLumorapeek)
{
    const QList<ShippedTemplate> templates = shippedTemplates();
    ASSERT_EQ(templates.size(), 20);
    for (const ShippedTemplate &shipped : templates) {
        CADocument *opened = documentFrom(shipped);
        ASSERT_TRUE(opened) << "the assistant made nothing of " << shipped.name.toStdString();
        checkAllTextsShow(opened, shipped.file);
        closeAll();
    }
}

TEST_F(TemplateTexts, EveryShippedTemplateShowsAllItsTextsAfterTwelveTracksCameIn)
{
    const QString library = folder.filePath(QStringLiteral("Library.xml"));
    {
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(twelveSongs());
    }
    QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), library);

    // The music templates take the songs through the assistant's import step; the others take
    // the same records into their holders as the assistant's Finish puts them.
    QVariantList records;
    QStringList musicFiles;
    for (const ShippedTemplate &shipped : shippedTemplates())
        if (shipped.file.startsWith(QLatin1String("Music_")) || shipped.file == QLatin1String("General_Mixtape")) {
            CADocument *opened = documentWithTracks(shipped, &records);
            ASSERT_TRUE(opened) << "no document with the songs from " << shipped.name.toStdString();
            ASSERT_EQ(records.size(), 12);
            checkAllTextsShow(opened, shipped.file + QStringLiteral("-12"));
            musicFiles << shipped.file;
            closeAll();
        }
    ASSERT_EQ(musicFiles.size(), 5);
    for (const ShippedTemplate &shipped : shippedTemplates()) {
        if (musicFiles.contains(shipped.file))
            continue;
        CADocument *opened = documentFrom(shipped);
        ASSERT_TRUE(opened) << "the assistant made nothing of " << shipped.name.toStdString();
        CCDDataHolders::rearrangeImportedTextualDataHolders(opened, records);
        checkAllTextsShow(opened, shipped.file + QStringLiteral("-12"));
        closeAll();
    }
}

namespace {

// Pixels of the overflow mark's red around `centre` (a square of `radius` on each side).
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

CFTTextExt *boxHolding(CFTCoreDoc *element, const QString &text)
{
    for (CFTComponent *component : element->GetComponents(0, false, false))
        if (auto *box = dynamic_cast<CFTTextExt *>(component); box && box->chainText() == text)
            return box;
    return nullptr;
}

} // namespace

TEST_F(TemplateTexts, ABoxFilledPastItsEndShowsTheOverflowMarkOnTheCanvasButNotInTheExport)
{
    ASSERT_TRUE(window && document);
    CFTTextExt *box = boxHolding(document->currentElement(), QStringLiteral("For you"));
    ASSERT_TRUE(box) << "the fixture's subtitle box";
    CCDocView *canvas = window->docView();
    ASSERT_TRUE(canvas);
    const QPointF centre(box->GetOriginX() + box->GetSizeX() / 2, box->GetOriginY() + box->GetSizeY() / 2);
    const QPointF port(box->GetOriginX() + box->GetSizeX(), box->GetOriginY() + box->GetSizeY() * 5 / 6);
    auto markOnCanvas = [&] {
        lumora::test::drainEvents();
        return redPixelsAround(canvas->grab().toImage(), canvas->widgetPointFromPage(port).toPoint(), 7);
    };
    // The text fits: no mark, selected or not.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->widgetPointFromPage(centre).toPoint());
    ASSERT_TRUE(window->ftView()->isSelected(box));
    EXPECT_EQ(markOnCanvas(), 0);

    // Filled past its end: the mark shows while the box is selected.
    box->SetString(CDDString(QStringLiteral("For you and for nobody else ").repeated(20)));
    box->layoutManager()->invalidateLayout();
    canvas->update();
    ASSERT_FALSE(box->layoutManager()->enoughContainers());
    EXPECT_GT(markOnCanvas(), 4) << "no overflow mark on the selected box";

    // Never in the export.
    const QString exported = folder.filePath(QStringLiteral("overflow.pdf"));
    QString error;
    ASSERT_TRUE(document->exportDocumentToImageFile(exported, QStringLiteral("pdf"), 72, &error)) << error.toStdString();
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(exported));
    ASSERT_TRUE(pdf && pdf->numPages() > 0);
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    const QImage rendered = page->renderToImage(144, 144);
    EXPECT_EQ(redPixelsAround(rendered, (port * 2).toPoint(), 14), 0) << "the overflow mark went into the export";
}

// A screenshot for people: the fixture template's window on the screen the process was given
// (1366 × 768 in its own test entry), every text box of the disc drawn with its text.
TEST_F(TemplateTexts, TheFixtureTemplateShowsItsTextsOnTheScreen)
{
    ASSERT_TRUE(window && document);
    QWidget *top = window->window();
    ASSERT_TRUE(top->isVisible());
    CCDocView *canvas = window->docView();
    lumora::test::drainEvents();
    const QImage view = canvas->grab().toImage();
    const QColor ink(30, 20, 60); // the template's ink
    int boxes = 0;
    for (CFTComponent *component : document->currentElement()->GetComponents(0, false, false)) {
        auto *box = dynamic_cast<CFTTextExt *>(component);
        if (!box)
            continue;
        ++boxes;
        EXPECT_TRUE(box->layoutManager()->enoughContainers()) << box->chainText().toStdString();
        const QRect area = QRectF(canvas->widgetPointFromPage(QPointF(box->GetOriginX(), box->GetOriginY())),
                                  canvas->widgetPointFromPage(QPointF(box->GetOriginX() + box->GetSizeX(),
                                                                      box->GetOriginY() + box->GetSizeY())))
                               .toAlignedRect()
                               .intersected(view.rect());
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = view.pixelColor(x, y);
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90)
                    ++inked;
            }
        EXPECT_GT(inked, 20) << "no text drawn in the box of \"" << box->chainText().left(20).toStdString() << "\"";
    }
    EXPECT_EQ(boxes, 3) << "title, subtitle and track list";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QImage shot(screen.size(), QImage::Format_ARGB32);
    shot.fill(QColor(0x40, 0x44, 0x4c));
    {
        QPainter painter(&shot);
        painter.drawImage(top->geometry().topLeft() - screen.topLeft(), top->grab().toImage());
    }
    lumora::test::saveArtifact(shot, QStringLiteral("template-texts-%1x%2.png").arg(screen.width()).arg(screen.height()));
}

namespace {

// Six songs as audio files carry them: FLAC files with their titles in Vorbis comments and their
// lengths in the stream information.
struct Song
{
    const char *title;
    int seconds;
    const char *time; // as the track list shows it
};
const Song kSixSongs[] = {
    {"Morning Porch", 185, "3:05"}, {"Cedar Creek", 242, "4:02"}, {"Old Wooden Chair", 301, "5:01"},
    {"Letters Home", 362, "6:02"},  {"Rain on Tin", 227, "3:47"}, {"Last Lantern", 268, "4:28"},
};

} // namespace

// Acoustic Session as a user fills it: made from the assistant, then Window > Import > Music with
// the Music Files source, the folder of six tagged files chosen in the panel, every song selected
// and imported. Every title and time reaches the disc, laid out whole (no chain ends with text
// left over), in the PDF export and in Lumorapeek's preview.
TEST_F(TemplateTexts, AcousticSessionShowsSixTaggedFilesImportedThroughWindowImport)
{
    const QDir songs(folder.filePath(QStringLiteral("Songs")));
    ASSERT_TRUE(QDir().mkpath(songs.path()));
    for (const Song &song : kSixSongs) {
        const QByteArray title = song.title;
        ASSERT_TRUE(audiofixture::write(songs.filePath(QString::fromLatin1(title) + QStringLiteral(".flac")),
                                        audiofixture::flac({"TITLE=" + title, "ARTIST=Porch Band", "ALBUM=Acoustic Session"},
                                                           QByteArray(), song.seconds)));
    }
    ShippedTemplate acoustic;
    for (const ShippedTemplate &shipped : shippedTemplates())
        if (shipped.file == QLatin1String("Music_Acoustic_Session"))
            acoustic = shipped;
    ASSERT_FALSE(acoustic.name.isEmpty());
    closeAll();
    CADocument *opened = documentFrom(acoustic);
    ASSERT_TRUE(opened);
    window = dynamic_cast<CCMainWindowController *>(opened->windowController());
    ASSERT_TRUE(window);

    // The pane's music group runs the source used last: Music Files, which asks for the folder.
    int panels = 0;
    CCDCatalogMediaView *pane = nullptr;
    CCDImportDialogController *music = runImportSource("Music", QStringLiteral("music mp3"), songs.path(), &panels, &pane);
    ASSERT_TRUE(pane);
    ASSERT_TRUE(music && music->window());
    QDialog *sheet = music->window();
    QTableView *table = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QTableView *t : sheet->findChildren<QTableView *>())
            if (t->isVisibleTo(sheet) && t->model()->rowCount() == 6)
                table = t;
        return table && sheet->isVisible() && !CCLongWork::runner()->isRunning();
    }, kWaitMs)) << "the Music Files sheet lists the six songs";
    EXPECT_EQ(panels, 1);
    table->selectAll();
    QPushButton *import = nullptr;
    for (QPushButton *b : sheet->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Import") && b->isVisibleTo(sheet))
            import = b;
    ASSERT_TRUE(import && import->isEnabled());
    QSignalSpy finished(pane, &CCDCatalogMediaView::importFinished);
    QSignalSpy artwork(pane, &CCDCatalogMediaView::musicArtworkLoaded);
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    // A music import fills the design once the songs' artwork has been gathered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !artwork.isEmpty() && !CCLongWork::runner()->isRunning(); }, kWaitMs));
    lumora::test::drainEvents();

    // The disc holds every title and time in its boxes, and its page of the PDF export every
    // word of those boxes as they are laid out.
    int discs = 0;
    for (unsigned e = 0; e < opened->designElementsCount(); ++e) {
        CFTCoreDoc *element = opened->designByIndex(e);
        if (element->getLayout().innerDiameter <= 0)
            continue;
        ++discs;
        QStringList overflowing;
        const QStringList words = boxWords(element, &overflowing);
        const QString text = words.join(QLatin1Char(' '));
        for (const Song &song : kSixSongs) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(song.title))) << "element " << e << " lacks " << song.title << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(song.time))) << "element " << e << " lacks " << song.time << ": " << text.toStdString();
        }
        EXPECT_TRUE(overflowing.isEmpty()) << "element " << e << ": text left over after " << overflowing.join(QStringLiteral(" | ")).toStdString();
        opened->setCurrentDesignElementIndex(e);
        lumora::test::drainEvents();
        const QString exported = folder.filePath(QStringLiteral("acoustic-disc-%1.pdf").arg(e));
        QString error;
        ASSERT_TRUE(opened->exportDocumentToImageFile(exported, QStringLiteral("pdf"), 72, &error)) << error.toStdString();
        QStringList errors;
        EXPECT_EQ(missing(words, pdfWords(exported, 0, &errors)), QStringList()) << "element " << e << ": the export lacks these";
        EXPECT_EQ(errors, QStringList());
    }
    EXPECT_GE(discs, 1) << "Acoustic Session has a disc";
    // Every element, whole: the boxes against the export and Lumorapeek's preview.
    checkAllTextsShow(opened, QStringLiteral("Acoustic-Session-six-files"));
}
