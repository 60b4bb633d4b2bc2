// What another program gets from the clipboard after Edit > Cut and Edit > Copy in the document
// window: the components as they were cut or copied, whatever the document did with them
// afterwards (undone, moved, recoloured), whether the reader asks at once (as a clipboard
// manager does) or later, after the window had idle time.
//
// Objects moved as document data through Edit > Duplicate, Edit > Copy and Edit > Paste, and
// dropped on the canvas: the program's own objects copy however large they are; data another
// program offers that is too large or damaged is refused with a message, changing nothing.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/CComponent.h"
#include "document/CCComponentsMimeData.h"
#include "document/CCDocument.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImage.h"
#include "foundation/FTDocumentPackage.h"
#include "foundation/FTObjectsGeometry.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCPictureReading.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCPagesPreview.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "printing/ui/CCDPrintViewController.h"
#include "printing/ui/CCExportPanel.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDTemplatePreview.h"
#include "shell/CCDTemplateView.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <poppler-qt6.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lumora::test::LumoraAppFixture;
using lumora::test::ModalCloser;

class ClipboardProgram : public LumoraAppFixture
{
protected:
    // Two red squares 20 points wide, 40 points apart, far from the template's own components,
    // selected.
    void addRedSquares()
    {
        CFTCoreDoc *doc = window->ftDocument();
        for (double x : {0.0, 60.0}) {
            auto *box = new CFTBoxField(x, 0, 20, 20, nullptr);
            box->SetFilled(true);
            box->SetFillingType(kFillColor);
            const CDDColor red(1, 0, 0, 1);
            box->SetFillColor(&red);
            box->SetStroked(false);
            doc->AddObject(box, 0, false, false);
            squares.push_back(box);
        }
        window->ftView()->selectOnly(squares[0]);
        window->ftView()->select(squares[1]);
        window->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
    }

    // Triggers a menu item as a click does, and gives the window no idle time after it: a
    // clipboard manager asks as soon as the clipboard changed.
    bool triggerOnly(QAction *action)
    {
        QApplication::setActiveWindow(window->window());
        window->windowDidBecomeMain();
        CCMainMenuBar::shared()->validateForDisplay();
        if (!action || !action->isVisible() || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    // Edit > Undo, whatever the last action's name shown in its title.
    static QAction *undoItem() { return itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Undo")); }

    bool inDocument(const CFTComponent *c) const
    {
        const FTComponentList &list = window->ftDocument()->GetComponents(0, false, false);
        return std::find(list.begin(), list.end(), c) != list.end();
    }

    // The clipboard's PNG and PDF show the two red squares as they were (at 0 and 60 points across,
    // nothing between them), on an 80 × 20-point picture.
    static void expectTwoRedSquares()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
        ASSERT_FALSE(png.isNull());
        const double scale = double(float(150.0 / 72.0));
        EXPECT_EQ(png.size(), QSize(int(std::ceil(80 * scale)), int(std::ceil(20 * scale))));
        for (double x : {10.0, 70.0})
            EXPECT_EQ(png.pixelColor(int(x * scale), int(10 * scale)).rgb(), QColor(Qt::red).rgb()) << x;
        EXPECT_EQ(png.pixelColor(int(40 * scale), int(10 * scale)).rgb(), QColor(Qt::white).rgb());

        std::unique_ptr<Poppler::Document> pdf(Poppler::Document::loadFromData(data->data(QStringLiteral("application/pdf"))));
        ASSERT_TRUE(pdf);
        std::unique_ptr<Poppler::Page> page(pdf->page(0));
        ASSERT_TRUE(page);
        EXPECT_NEAR(page->pageSizeF().width(), 80, 1);
        EXPECT_NEAR(page->pageSizeF().height(), 20, 1);
        const QImage shown = page->renderToImage(72, 72);
        for (int x : {10, 70}) {
            const QColor c = shown.pixelColor(x, 10);
            EXPECT_TRUE(c.red() > 240 && c.green() < 30 && c.blue() < 30) << x << " " << c.name().toStdString();
        }
        EXPECT_GT(shown.pixelColor(40, 10).green(), 200);
    }

    // The second square moved and turned blue, each with undo, as the inspector does it.
    void changeSecondSquare()
    {
        CComponent *second = CComponent::componentWithFTComponent(squares[1], window->document());
        ASSERT_TRUE(second);
        second->setValueForKey(QColor(Qt::blue), QStringLiteral("fillColorColor"));
        window->document()->setFrame(200.0, 100.0, std::nullopt, std::nullopt, false, {second}, true);
        ASSERT_EQ(squares[1]->GetOriginX(), 200);
    }

    FTComponentList squares;
};

constexpr qsizetype kMegabyte = 1024 * 1024;

// What the program takes from another program is lowered from 64 MB and 2,000,000 values to
// 1 MB and 20,000 values, so that data past it is quick to make and read.
class ComponentDataProgram : public ClipboardProgram
{
protected:
    void SetUp() override
    {
        CCDocument::setOutsideDataLimitsForTesting(kMegabyte, 20000);
        ClipboardProgram::SetUp();
    }
    void TearDown() override
    {
        ClipboardProgram::TearDown();
        CCDocument::setOutsideDataLimitsForTesting(0, 0);
        // The next test of the process finds nothing to paste, as at the program's start.
        QGuiApplication::clipboard()->clear();
    }

    FTComponentList layer() const { return window->ftDocument()->GetComponents(0, false, false); }

    // Four photographs of grain in the folder (grain compresses badly: some 3 MB of JPEG each),
    // together more than takes a moment to read; none when they could not be made.
    static QList<QUrl> largePhotographs(const QTemporaryDir &dir)
    {
        QList<QUrl> photographs;
        qint64 bytes = 0;
        for (int i = 0; i < 4; ++i) {
            QImage photo(1600, 1200, QImage::Format_RGB32);
            QRandomGenerator grain(quint32(i + 1));
            for (int y = 0; y < photo.height(); ++y)
                grain.fillRange(reinterpret_cast<quint32 *>(photo.scanLine(y)), photo.width());
            const QString path = dir.filePath(QStringLiteral("photo %1.jpg").arg(i));
            if (!photo.save(path, "JPEG", 95))
                return {};
            bytes += QFileInfo(path).size();
            photographs << QUrl::fromLocalFile(path);
        }
        if (bytes <= 8 * kMegabyte) {
            ADD_FAILURE() << "the photographs are too small to take more than a moment to read";
            return {};
        }
        return photographs;
    }

    // `count` pictures of one colour each (the i-th of colour(i)), saved as PNG files in the
    // folder; fewer when they could not be saved.
    static QList<QUrl> plainPictures(const QTemporaryDir &dir, int count, QSize size,
                                     const std::function<QColor(int)> &colour)
    {
        QList<QUrl> pictures;
        for (int i = 0; i < count; ++i) {
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(colour(i));
            const QString path = dir.filePath(QStringLiteral("picture %1.png").arg(i));
            if (!picture.save(path, "PNG"))
                break;
            pictures << QUrl::fromLocalFile(path);
        }
        return pictures;
    }

    // Waits (the window going on) until `done` holds, for at most 30 seconds; answers whether it does.
    static bool waitUntil(const std::function<bool()> &done)
    {
        for (int waited = 0; waited < 600 && !done(); ++waited) {
            lumora::test::drainEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        lumora::test::drainEvents();
        return done();
    }

    // Another program's copied files, pasted with Edit > Paste (the window has no idle time after).
    bool pasteFiles(const QList<QUrl> &files)
    {
        auto *copied = new QMimeData;
        copied->setUrls(files);
        QGuiApplication::clipboard()->setMimeData(copied);
        lumora::test::drainEvents();
        return triggerOnly(item("Edit", "Paste"));
    }

    // Four large photographs of the folder pasted with Edit > Paste, in once the runner has read
    // them: the new components (none when a step failed), and the photographs' bytes on disk.
    FTComponentList pastedPhotographs(const QTemporaryDir &dir, qint64 *bytes = nullptr)
    {
        const QList<QUrl> photographs = largePhotographs(dir);
        const FTComponentList before = layer();
        if (photographs.size() != 4 || !pasteFiles(photographs)
            || !waitUntil([&] { return layer().size() == before.size() + 4; })) {
            ADD_FAILURE() << "the photographs were not pasted";
            return {};
        }
        if (bytes) {
            *bytes = 0;
            for (const QUrl &photograph : photographs)
                *bytes += QFileInfo(photograph.toLocalFile()).size();
        }
        FTComponentList added;
        for (CFTComponent *c : layer())
            if (std::find(before.begin(), before.end(), c) == before.end())
                added.push_back(c);
        return added;
    }

    // Four large photographs pasted far beside the page, the document saved into `dir` and opened
    // again with File > Open: the new window, its photographs read only as its canvas reads them
    // (on threads of its own, and on a busy machine perhaps already); null when a step failed.
    CCMainWindowController *reopenedWithPhotographsBesideThePage(const QTemporaryDir &dir)
    {
        const QList<QUrl> photographs = largePhotographs(dir);
        const FTComponentList before = layer();
        // In, and the runner's work of putting them in ended (a reading asked of it while it
        // ends is not its own: it reads on the window's thread).
        if (photographs.size() != 4 || !pasteFiles(photographs) || !waitUntil([&] {
                return layer().size() == before.size() + 4 && !(CCLongWork::runner() && CCLongWork::runner()->isRunning());
            })) {
            ADD_FAILURE() << "the photographs were not pasted";
            return nullptr;
        }
        for (CFTComponent *c : layer())
            if (std::find(before.begin(), before.end(), c) == before.end())
                c->SetOrigin(c->GetOriginX() + 3000, c->GetOriginY());
        const QString package = dir.filePath(QStringLiteral("photographs.voskdoc"));
        QString error;
        if (!window->document()->writeToPath(package, CCDocument::SaveOperation::SaveTo, &error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        return openThroughFileOpen(package);
    }

    // Whether the document still has pictures to read that take more than a moment.
    static bool longToRead(CADocument *document)
    {
        QStringList refs;
        for (const CFTPicture *picture : CCPictureReading::unreadPictures(document))
            refs << picture->getDataRef().getData();
        return !CCPictureReading::quickToRead(refs);
    }

    // Whether the runner's progress sheet shows over the window with a status beginning `status`.
    bool progressSheetShows(const char *status) const
    {
        const QList<QLabel *> labels = window->window()->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [status](const QLabel *label) {
            return label->isVisible() && label->text().startsWith(QLatin1String(status));
        });
    }

    void selectOnly(CFTComponent *component)
    {
        window->ftView()->selectOnly(component);
        window->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
    }

    // Another program's drag over the canvas, dropped at a page point; the window has no idle
    // time after it.
    void dropOnly(const QMimeData *data, QPointF page)
    {
        CCDocView *canvas = window->docView();
        const QPoint at = canvas->widgetPointFromPage(page).toPoint();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
    }
    // The same, and the window handles what the drop left to do.
    void dropOnCanvas(const QMimeData *data, QPointF page)
    {
        dropOnly(data, page);
        lumora::test::drainEvents();
    }
};

} // namespace

// Edit > Cut: the squares leave the document and the clipboard shows them as cut; also after
// Edit > Undo put them back and one of them was moved and recoloured, whether the reader asked at
// once or after the window had idle time.
TEST_F(ClipboardProgram, CutSquaresAreShownAsCutHoweverTheDocumentChangesAfterwards)
{
    ASSERT_TRUE(window);
    const struct
    {
        const char *name;
        bool atOnce, undoAndChange;
    } cases[] = {{"asked at once", true, false},
                 {"undone and changed, asked at once", true, true},
                 {"undone and changed, asked after idle time", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        squares.clear();
        addRedSquares();
        if (c.atOnce) {
            ASSERT_TRUE(triggerOnly(item("Edit", "Cut")));
        } else {
            ASSERT_TRUE(trigger(item("Edit", "Cut")));
        }
        EXPECT_FALSE(inDocument(squares[0]));
        EXPECT_FALSE(inDocument(squares[1]));
        if (c.undoAndChange) {
            if (c.atOnce) {
                ASSERT_TRUE(triggerOnly(undoItem()));
            } else {
                ASSERT_TRUE(trigger(undoItem()));
            }
            ASSERT_TRUE(inDocument(squares[0]));
            ASSERT_TRUE(inDocument(squares[1]));
            changeSecondSquare();
        }
        expectTwoRedSquares();
    }
}

// Edit > Copy, then a copied square moved and recoloured before another program asks: the
// clipboard shows the squares as copied, not as they are now.
TEST_F(ClipboardProgram, CopiedSquaresAreShownAsCopiedAfterOneIsChanged)
{
    ASSERT_TRUE(window);
    for (bool askedAtOnce : {true, false}) {
        SCOPED_TRACE(askedAtOnce ? "changed and asked at once" : "changed and asked after idle time");
        squares.clear();
        addRedSquares();
        if (askedAtOnce) {
            ASSERT_TRUE(triggerOnly(item("Edit", "Copy")));
        } else {
            ASSERT_TRUE(trigger(item("Edit", "Copy")));
        }
        changeSecondSquare();
        expectTwoRedSquares();
    }
}

// What another program offers on the clipboard, as the display server tells it: each question
// for its formats is counted (on X each is a round trip to the server).
class OfferedData : public QMimeData
{
public:
    explicit OfferedData(QStringList offered) : m_offered(std::move(offered)) {}
    QStringList formats() const override
    {
        ++asked;
        return m_offered;
    }
    bool hasFormat(const QString &type) const override
    {
        ++asked;
        return m_offered.contains(type);
    }
    mutable int asked = 0;

private:
    QStringList m_offered;
};

// Edit > Paste follows what another program offers, and each time the clipboard changes its
// formats are asked for once: on X every question is a round trip to the display server, and one
// about pictures is asked again for each picture format Qt reads (at a launch on X, 19 round trips
// for an empty clipboard).
TEST_F(ClipboardProgram, PasteFollowsAnotherProgramsOfferAskingForItsFormatsOnce)
{
    ASSERT_TRUE(window);
    struct Offer
    {
        const char *name;
        QStringList formats;
        bool pastes;
    };
    const Offer offers[] = {
        {"text", {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")}, true},
        {"files", {QStringLiteral("text/uri-list")}, true},
        {"a web page's part", {QStringLiteral("text/html")}, true},
        {"a picture", {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")}, true},
        {"objects", {QString::fromLatin1(CCComponentsMimeData::componentsMimeType())}, true},
        {"a kind the program does not read", {QStringLiteral("application/x-spreadsheet")}, false},
        {"nothing", {}, false},
    };
    for (const Offer &offer : offers) {
        SCOPED_TRACE(offer.name);
        auto *offered = new OfferedData(offer.formats);
        QGuiApplication::clipboard()->setMimeData(offered);
        lumora::test::drainEvents();
        QApplication::setActiveWindow(window->window());
        window->windowDidBecomeMain();
        CCMainMenuBar::shared()->validateForDisplay();
        QAction *paste = item("Edit", "Paste");
        ASSERT_TRUE(paste);
        EXPECT_EQ(paste->isEnabled(), offer.pastes);
        EXPECT_EQ(offered->asked, 1);
    }
    QGuiApplication::clipboard()->clear();
}

// A text box whose data passes what the program takes from another program (600 lines of
// 1,000 characters, about 1.7 MB against the lowered 1 MB): Edit > Duplicate and Edit > Copy then Edit > Paste each make
// one copy with its whole text, and one Edit > Undo removes it.
TEST_F(ComponentDataProgram, TheProgramsOwnLargeObjectsDuplicateAndPaste)
{
    ASSERT_TRUE(window);
    QString text;
    for (int i = 0; i < 600; ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QString(1000, QLatin1Char('a' + i % 26));
    }
    auto *box = new CFTTextExt(20, 20, 200, 100);
    box->SetString(CDDString(text));
    window->ftDocument()->AddObject(box, 0, false, false);
    const FTComponentList one{box};
    ASSERT_GT(window->document()->documentDataForComponents(&one).size(), CCDocument::outsideDataMaxBytes());
    selectOnly(box);

    for (const auto &[name, steps] : {std::pair{"Duplicate", QStringList{"Duplicate"}},
                                      std::pair{"Copy and Paste", QStringList{"Copy", "Paste"}}}) {
        SCOPED_TRACE(name);
        const std::size_t before = layer().size();
        ModalCloser alerts;
        for (const QString &step : steps)
            ASSERT_TRUE(trigger(item("Edit", step)));
        EXPECT_EQ(alerts.count(), 0) << alerts.seen().join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(layer().size(), before + 1);
        auto *copy = dynamic_cast<CFTTextExt *>(layer().back());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, box);
        EXPECT_TRUE(copy->textStorage()->toPlainText() == text) << "the whole text is copied";
        EXPECT_EQ(window->undoManager()->undoActionName(), steps.back());
        ASSERT_TRUE(trigger(undoItem()));
        EXPECT_EQ(layer().size(), before);
        selectOnly(box);
    }
}

// Component data that another program offers on the clipboard or drops on the canvas, larger
// than the program takes from outside or damaged: a sheet on the window says what failed and
// why, and the document is as it was.
TEST_F(ComponentDataProgram, OutsideComponentDataTooLargeOrDamagedIsRefusedWithAMessage)
{
    ASSERT_TRUE(window);
    auto *square = new CFTBoxField(20, 20, 40, 40, nullptr);
    window->ftDocument()->AddObject(square, 0, false, false);
    const FTComponentList one{square};
    const QByteArray good = window->document()->documentDataForComponents(&one);
    ASSERT_FALSE(good.isEmpty());
    // Past the byte limit: well-formed data with trailing white space.
    QByteArray tooManyBytes = good;
    tooManyBytes.append(QByteArray(kMegabyte, ' '));
    // Under the byte limit, past the limit on values.
    QByteArray tooManyValues = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    tooManyValues += QByteArray("<true/>").repeated(21000);
    tooManyValues += "</array></plist>\n";
    ASSERT_LT(tooManyValues.size(), CCDocument::outsideDataMaxBytes());
    const QByteArray damaged = good.left(good.size() / 2);

    const struct
    {
        const char *name;
        const QByteArray &data;
        const char *why;
    } offers[] = {
        {"more bytes than taken from outside", tooManyBytes, "larger than Lumora accepts from another program (1 MB)"},
        {"more values than taken from outside", tooManyValues, "larger than Lumora accepts"},
        {"damaged", damaged, "damaged"}};
    for (bool dropped : {false, true}) {
        for (const auto &offer : offers) {
            SCOPED_TRACE(std::string(dropped ? "dropped, " : "pasted, ") + offer.name);
            selectOnly(square);
            UndoManager *undo = window->undoManager();
            const quint64 serial = undo->changeSerial();
            const FTComponentList before = layer();
            QStringList shown;
            bool onTheWindow = false;
            ModalCloser alerts([&, this](QWidget *dialog) {
                if (auto *box = qobject_cast<QMessageBox *>(dialog))
                    shown << box->text() << box->informativeText();
                onTheWindow = dialog->windowModality() == Qt::WindowModal && dialog->parentWidget() == window->window();
            });
            if (dropped) {
                QMimeData data;
                data.setData(QLatin1String(CCComponentsMimeData::componentsMimeType()), offer.data);
                dropOnCanvas(&data, QPointF(100, 100));
            } else {
                auto *data = new QMimeData;
                data->setData(QLatin1String(CCComponentsMimeData::componentsMimeType()), offer.data);
                QGuiApplication::clipboard()->setMimeData(data);
                lumora::test::drainEvents();
                ASSERT_TRUE(trigger(item("Edit", "Paste")));
            }
            lumora::test::drainEvents();
            ASSERT_EQ(alerts.count(), 1) << "one message";
            ASSERT_EQ(shown.size(), 2);
            EXPECT_TRUE(onTheWindow) << "a sheet on the document window";
            EXPECT_EQ(shown[0], dropped ? QStringLiteral("The dragged objects could not be inserted.")
                                        : QStringLiteral("The objects could not be pasted."));
            EXPECT_TRUE(shown[1].contains(QLatin1String(offer.why))) << shown[1].toStdString();
            EXPECT_EQ(layer(), before);
            EXPECT_EQ(undo->changeSerial(), serial) << "no step to undo";
        }
    }
}

// A link to a named pipe, pasted or dropped from another program (a file manager offers any
// file): the program does not wait for a writer (the window stayed frozen until one came), the
// pipe is never opened, and the document is as it was.
TEST_F(ComponentDataProgram, ALinkToANamedPipeIsNeitherOpenedNorWaitedFor)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    for (const char *name : {"clip.mov", "picture.png", "noSuffix"}) {
        const QString pipe = dir.filePath(QLatin1String(name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Opens the pipe for writing whenever a reader waits on it (then closes it, which ends
        // that reader's wait); counts each time.
        std::atomic<bool> stop{false};
        std::atomic<int> opened{0};
        std::thread writer([&] {
            while (!stop) {
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++opened;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        for (bool dropped : {false, true}) {
            SCOPED_TRACE(std::string(dropped ? "dropped " : "pasted ") + name);
            const FTComponentList before = layer();
            const quint64 serial = window->undoManager()->changeSerial();
            ModalCloser alerts;
            if (dropped) {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(pipe)});
                dropOnCanvas(&data, QPointF(100, 100));
            } else {
                auto *data = new QMimeData;
                data->setUrls({QUrl::fromLocalFile(pipe)});
                QGuiApplication::clipboard()->setMimeData(data);
                lumora::test::drainEvents();
                CCMainMenuBar::shared()->validateForDisplay();
                QAction *paste = item("Edit", "Paste");
                if (paste && paste->isEnabled())
                    paste->trigger();
            }
            lumora::test::drainEvents();
            EXPECT_EQ(opened.load(), 0) << "the pipe was opened and waited on";
            EXPECT_EQ(layer(), before);
            EXPECT_EQ(window->undoManager()->changeSerial(), serial);
        }
        stop = true;
        writer.join();
    }
}

// Large photographs selected in a file manager and dropped on the canvas, or pasted, together:
// the window does not wait while they are read. A progress sheet shows at once, and when they
// are read the pictures come in as one step, each 10 points further right and down, which
// Edit > Undo takes back whole (the step before it keeps its name).
TEST_F(ComponentDataProgram, LargePhotographsDroppedOrPastedTogetherAreReadBehindAProgressSheet)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    const QList<QUrl> photographs = largePhotographs(dir);
    ASSERT_EQ(photographs.size(), 4);
    const auto progressSheetShown = [this] { return progressSheetShows("Inserting pictures"); };

    for (bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "dropped" : "pasted");
        const FTComponentList before = layer();
        CCMainMenuBar::shared()->validateForDisplay();
        const QString undoBefore = undoItem() ? undoItem()->text() : QString();
        QMimeData data;
        data.setUrls(photographs);
        if (dropped) {
            dropOnly(&data, QPointF(200, 200));
        } else {
            ASSERT_TRUE(pasteFiles(photographs));
        }
        EXPECT_EQ(layer(), before) << "the window waited until the photographs were read";
        EXPECT_TRUE(progressSheetShown());

        ASSERT_TRUE(waitUntil([&] { return layer().size() == before.size() + 4; }));
        const FTComponentList after = layer();
        EXPECT_FALSE(progressSheetShown());
        std::vector<const CFTComponent *> added;
        for (const CFTComponent *c : after)
            if (std::find(before.begin(), before.end(), c) == before.end())
                added.push_back(c);
        ASSERT_EQ(added.size(), 4u);
        for (size_t i = 1; i < added.size(); ++i) {
            EXPECT_EQ(added[i]->getClassID(), added[0]->getClassID());
            EXPECT_NEAR(added[i]->GetOriginX() - added[i - 1]->GetOriginX(), 10, 0.01) << i;
            EXPECT_NEAR(added[i]->GetOriginY() - added[i - 1]->GetOriginY(), 10, 0.01) << i;
        }

        CCMainMenuBar::shared()->validateForDisplay();
        QAction *undo = undoItem();
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->text(), dropped ? QStringLiteral("Undo Insert") : QStringLiteral("Undo Paste"));
        ASSERT_TRUE(triggerOnly(undo));
        lumora::test::drainEvents();
        EXPECT_EQ(layer(), before);
        CCMainMenuBar::shared()->validateForDisplay();
        EXPECT_EQ(undoItem() ? undoItem()->text() : QString(), undoBefore);
    }
}

// Forty pictures pasted together reach far past the page, which makes the canvas larger than the
// window: the page stays where it was in the window (it does not jump away to the lower right,
// leaving the window showing nothing), then, when the document is opened again, and after
// Edit > Undo.
TEST_F(ComponentDataProgram, PicturesPastedFarPastThePageLeaveTheViewWhereItWas)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    const QList<QUrl> pictures = plainPictures(dir, 40, QSize(120, 90), [](int i) { return QColor::fromHsv(i * 9, 200, 200); });
    ASSERT_EQ(pictures.size(), 40);
    CCDocView *canvas = window->docView();
    const QPointF shownBefore = canvas->visiblePageRect().center();
    const FTComponentList before = layer();

    ASSERT_TRUE(pasteFiles(pictures));
    lumora::test::drainEvents();
    ASSERT_EQ(layer().size(), before.size() + 40);
    const QRectF placed = FTBoundsOfComponents(window->ftView()->selection).toRectF();
    ASSERT_GT(placed.right(), window->ftView()->getDocumentSizeX() + 200) << "the pictures do not reach far past the page";
    const QPointF shown = canvas->visiblePageRect().center();
    EXPECT_NEAR(shown.x(), shownBefore.x(), 1.0);
    EXPECT_NEAR(shown.y(), shownBefore.y(), 1.0);

    // Saved and opened again through File > Open: the page lies in the middle of the new window,
    // and the pictures it shows come in.
    QTemporaryDir saved;
    const QString package = saved.filePath(QStringLiteral("pictures.voskdoc"));
    QString error;
    ASSERT_TRUE(window->document()->writeToPath(package, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
    CCMainWindowController *opened = openThroughFileOpen(package);
    ASSERT_TRUE(opened);
    lumora::test::drainEvents();
    const double W = opened->ftView()->getDocumentSizeX(), H = opened->ftView()->getDocumentSizeY();
    const QPointF shownOpened = opened->docView()->visiblePageRect().center();
    EXPECT_NEAR(shownOpened.x(), W / 2, 1.0);
    EXPECT_NEAR(shownOpened.y(), H / 2, 1.0);
    const QRectF visible = opened->docView()->visiblePageRect();
    const auto unread = [&] {
        int count = 0;
        for (CFTComponent *c : opened->ftDocument()->GetComponents(0, false, false))
            if (auto *picture = dynamic_cast<CFTPicture *>(c))
                count += !picture->getData().getData()
                    && visible.intersects(QRectF(c->GetOriginX(), c->GetOriginY(), c->GetSizeX(), c->GetSizeY()));
        return count;
    };
    for (int i = 0; i < 500 && unread() > 0; ++i) {
        opened->docView()->repaint();
        lumora::test::drainEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(unread(), 0);

    window->window()->activateWindow();
    QApplication::setActiveWindow(window->window());
    window->windowDidBecomeMain();
    ASSERT_TRUE(triggerOnly(undoItem()));
    lumora::test::drainEvents();
    EXPECT_EQ(layer(), before);
    const QPointF shownAfterUndo = canvas->visiblePageRect().center();
    EXPECT_NEAR(shownAfterUndo.x(), shownBefore.x(), 1.0);
    EXPECT_NEAR(shownAfterUndo.y(), shownBefore.y(), 1.0);
}

// A document of large photographs opened again, none of them shown yet: File > Print… reads them
// behind a progress sheet while the window goes on, then opens the print dialog, whose preview
// draws them.
TEST_F(ComponentDataProgram, PrintReadsTheLargePhotographsOfADocumentJustOpenedBehindAProgressSheet)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    window = reopenedWithPhotographsBesideThePage(dir);
    ASSERT_TRUE(window);
    const auto printDialog = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<CCDPrintViewController *>(w); dialog && dialog->isVisible())
                return dialog;
        return static_cast<CCDPrintViewController *>(nullptr);
    };
    // (Where the canvas has already read them, there is nothing long left to wait for.)
    const bool longReading = longToRead(window->document());
    ASSERT_TRUE(triggerOnly(item("File", "Print\u2026")));
    EXPECT_NE(printDialog() != nullptr, longReading) << "the window waited while the photographs were read";
    EXPECT_EQ(progressSheetShows("Reading pictures"), longReading);
    ASSERT_TRUE(waitUntil([&] { return printDialog() != nullptr; }));
    CCDPrintViewController *dialog = printDialog();
    EXPECT_FALSE(progressSheetShows("Reading pictures"));
    EXPECT_TRUE(CCPictureReading::unreadPictures(window->document()).isEmpty());
    dialog->reject();
    lumora::test::drainEvents();
}

// The pages' thumbnails of a booklet of large photographs just opened come without the window
// waiting: shown with the design-element strip's "Pages" button, they show the places of the
// photographs of pages the canvas does not show, which are read away from the window, and each
// thumbnail shows them once they are read.
TEST_F(ComponentDataProgram, PageThumbnailsOfABookletOfLargePhotographsComeWithoutTheWindowWaiting)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    const QList<QUrl> photographs = largePhotographs(dir);
    ASSERT_EQ(photographs.size(), 4);
    CCPageCommands *pages = CCPageCommands::of(window);
    ASSERT_TRUE(pages);
    pages->changeDesignElement(41);
    CFTCoreDoc *doc = window->ftDocument();
    while (doc->getSidesCount(false) < 5)
        doc->addPage(2, 0, -1);
    // One photograph on each page after the first, covering most of it.
    const double W = doc->getDocumentSizeX(1, false), H = doc->getDocumentSizeY(1, false);
    for (int page = 1; page <= 4; ++page) {
        auto *picture = new CFTPicture;
        picture->setDataRef(CDDString(photographs[page - 1].toLocalFile()));
        picture->SetOrigin(W * 0.1, H * 0.1);
        picture->SetSize(W * 0.8, H * 0.8);
        doc->AddObject(picture, page, false, false);
    }
    const QString package = dir.filePath(QStringLiteral("booklet.voskdoc"));
    QString error;
    ASSERT_TRUE(window->document()->writeToPath(package, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();

    // Hidden, as the button left them last (a booklet shows them otherwise as it opens).
    window->setPagesPreviewPanelVisible(false);
    window = openThroughFileOpen(package);
    ASSERT_TRUE(window);
    CCDocPagesPreviewCatalog *list =
        CCPageCommands::of(window)->pagesPreviewController()->documentPreviewView()->pagesPreview();
    ASSERT_TRUE(list && !list->isVisible());
    auto *button = window->window()->findChild<QToolButton *>(QStringLiteral("togglePagesPreviewPanel"));
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());
    const auto photographOf = [&](int page) {
        for (CFTComponent *c : window->ftDocument()->GetComponents(page, false, false))
            if (auto *picture = dynamic_cast<CFTPicture *>(c))
                return picture;
        return static_cast<CFTPicture *>(nullptr);
    };
    list->repaint();
    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(photographOf(page));
        EXPECT_FALSE(photographOf(page)->getData().getData())
            << "the window waited while the photograph of page " << page + 1 << " was read";
    }

    // The thumbnails in sight: pages 2 and 3 at least.
    ASSERT_TRUE(waitUntil([&] { return photographOf(1)->getData().getData() && photographOf(2)->getData().getData(); }));
    lumora::test::drainEvents();
    const QImage shown = list->grab().toImage();
    for (int page : {1, 2}) {
        // The grain of the photograph across the thumbnail's middle, not a plain place.
        const QPoint middle = list->cellRect(page).center() * shown.devicePixelRatio();
        QSet<QRgb> colours;
        for (int dx = -3; dx <= 3; ++dx)
            colours.insert(shown.pixel(middle.x() + dx, middle.y()));
        EXPECT_GT(colours.size(), 3) << "page " << page + 1 << " shows no photograph";
    }
}

// The autosave of a document of large photographs writes its copy while the window goes on: the
// copy is written away from the window's thread, the window answering meanwhile, and it is
// whole once written.
TEST_F(ComponentDataProgram, AutosaveWritesTheCopyOfLargePhotographsWhileTheWindowGoesOn)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    qint64 photographBytes = 0;
    ASSERT_EQ(pastedPhotographs(dir, &photographBytes).size(), 4u);
    ASSERT_TRUE(window->document()->isDocumentEdited());
    auto *saving = window->document()->findChild<CCDocumentSaving *>();
    ASSERT_TRUE(saving);

    // The writer of the first copy notes its thread, and waits (at most 5 s) for the window to
    // answer. (A later tick's copy may be written while the test itself waits for it.)
    std::atomic<int> copies{0};
    std::atomic<bool> onWindowThread{false}, windowAnswered{false};
    QSemaphore answered;
    CCDocumentSaving::setPackageWriter([&](const QString &path, const QVariantMap &root, const QList<CDDPackageEntry> &entries) {
        if (++copies > 1)
            return FTDocumentPackage::save(path, root, entries);
        onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&answered] { answered.release(); }, Qt::QueuedConnection);
        windowAnswered = answered.tryAcquire(1, 5000);
        return FTDocumentPackage::save(path, root, entries);
    });
    const double delay = CCEnvironment::autosavingDelay();
    // As the preferences window sets it.
    CCEnvironment::setAutosavingDelay(0.2);
    const QString copy = saving->recoveryPath();
    const bool written = waitUntil([&] { return QFileInfo::exists(copy + QStringLiteral("/doc.thread")); });
    CCEnvironment::setAutosavingDelay(delay);
    saving->waitForCopy();
    CCDocumentSaving::setPackageWriter(nullptr);
    ASSERT_TRUE(written) << "no copy was written";
    EXPECT_FALSE(onWindowThread) << "the copy was written on the window's thread";
    EXPECT_TRUE(windowAnswered) << "the window did not answer while the copy was written";
    qint64 copied = 0;
    for (const QFileInfo &file : QDir(copy).entryInfoList(QDir::Files))
        copied += file.size();
    EXPECT_GE(copied, photographBytes) << "the copy does not hold the photographs";
}

// File > Save As… of a document of large photographs writes the file while the window goes on:
// away from the window's thread, the window answering and showing the sheet "Saving…", and once
// written the document is saved under the file, which holds the photographs. Closing the window
// while a later save writes (as a quit closes it) waits for that save: the window closes without
// asking, and the file holds the last edit.
TEST_F(ComponentDataProgram, SaveWritesTheDocumentOfLargePhotographsWhileTheWindowGoesOn)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    qint64 photographBytes = 0;
    const FTComponentList photographs = pastedPhotographs(dir, &photographBytes);
    ASSERT_EQ(photographs.size(), 4u);
    CFTComponent *photograph = photographs.back();

    const QString package = QDir(dir.path()).absoluteFilePath(QStringLiteral("photographs.voskdoc"));
    CCDocumentSaving::setFileChooser([&](QWidget *, const QString &, const QString &) { return package; });
    int asked = 0, answer = 0; // Cancel
    CCDocumentController::setCloseQuestion([&asked, &answer](QWidget *, const QString &) {
        ++asked;
        return answer;
    });
    // The writer of the user's file notes its thread, then waits (at most 5 s each time) for the
    // window to answer until it shows the sheet; in the second save it then closes the window.
    std::atomic<int> writes{0};
    std::atomic<bool> onWindowThread{false}, windowAnswered{false}, sheetShown{false}, closeMeanwhile{false};
    CCDocumentSaving::setPackageWriter([&](const QString &path, const QVariantMap &root, const QList<CDDPackageEntry> &entries) {
        if (QFileInfo(path).absoluteFilePath() != package) // an autosave's copy
            return FTDocumentPackage::save(path, root, entries);
        ++writes;
        onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        windowAnswered = sheetShown = false;
        for (int i = 0; i < 100 && !onWindowThread && !sheetShown; ++i) {
            const auto answered = std::make_shared<QSemaphore>();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, answered, &sheetShown] {
                    sheetShown = window && progressSheetShows("Saving");
                    answered->release();
                },
                Qt::QueuedConnection);
            if (!answered->tryAcquire(1, 5000))
                break;
            windowAnswered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (closeMeanwhile)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] {
                    if (window)
                        window->window()->close();
                },
                Qt::QueuedConnection);
        return FTDocumentPackage::save(path, root, entries);
    });

    ASSERT_TRUE(triggerOnly(item("File", "Save As\u2026")));
    ASSERT_TRUE(waitUntil([&] { return window && !window->document()->isDocumentEdited(); })) << "the document was not saved";
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(onWindowThread) << "the file was written on the window's thread";
    EXPECT_TRUE(windowAnswered) << "the window did not answer while the file was written";
    EXPECT_TRUE(sheetShown) << "no sheet said that the document was being saved";
    EXPECT_FALSE(progressSheetShows("Saving"));
    EXPECT_EQ(QFileInfo(window->document()->filePath()).absoluteFilePath(), package);
    qint64 written = 0;
    for (const QFileInfo &file : QDir(package).entryInfoList(QDir::Files))
        written += file.size();
    EXPECT_GE(written, photographBytes) << "the file does not hold the photographs";

    // Moved with the arrow key, saved with File > Save, the window closed meanwhile.
    selectOnly(photograph);
    const double x = photograph->GetOriginX();
    QTest::keyClick(window->docView(), Qt::Key_Right);
    lumora::test::drainEvents();
    ASSERT_GT(photograph->GetOriginX(), x) << "the arrow key did not move the photograph";
    const double movedX = photograph->GetOriginX(), y = photograph->GetOriginY();
    ASSERT_TRUE(window->document()->isDocumentEdited());
    closeMeanwhile = true;
    ASSERT_TRUE(triggerOnly(item("File", "Save")));
    EXPECT_TRUE(waitUntil([&] { return !window; })) << "the window did not close";
    EXPECT_EQ(asked, 0) << "closing the window asked to save what was being saved";
    EXPECT_EQ(writes, 2);
    const auto photographsAt = [&](double x) {
        CADocument reread;
        QString error;
        EXPECT_TRUE(reread.readFromPath(package, &error)) << error.toStdString();
        int at = 0;
        for (CFTComponent *c : reread.ftDocument() ? reread.ftDocument()->GetComponents(0, false, false) : FTComponentList())
            at += dynamic_cast<CFTPicture *>(c) && std::abs(c->GetOriginX() - x) < 0.01 && std::abs(c->GetOriginY() - y) < 0.01;
        return at;
    };
    EXPECT_EQ(photographsAt(movedX), 1) << "the file does not hold the last edit";

    // Opened again, moved and closed: "Save changes?" answered Save, and the window closed again
    // while that save writes (as a quit closes every window). The first close decides: asked
    // once, the file written once, with the move.
    window = openThroughFileOpen(package);
    ASSERT_TRUE(window);
    photograph = nullptr;
    for (CFTComponent *c : layer())
        if (dynamic_cast<CFTPicture *>(c) && std::abs(c->GetOriginX() - movedX) < 0.01 && std::abs(c->GetOriginY() - y) < 0.01)
            photograph = c;
    ASSERT_TRUE(photograph);
    selectOnly(photograph);
    QTest::keyClick(window->docView(), Qt::Key_Right);
    lumora::test::drainEvents();
    const double lastX = photograph->GetOriginX();
    ASSERT_GT(lastX, movedX);
    answer = 1; // Save
    window->window()->close();
    EXPECT_TRUE(waitUntil([&] { return !window; })) << "the window did not close";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(photographsAt(lastX), 1) << "the file does not hold the move saved at the close";
    CCDocumentSaving::setPackageWriter(nullptr);
}

// Edit > Copy, Edit > Paste and Edit > Duplicate of large photographs leave the window going on:
// the copy's text form (what another program reads, the photographs' bytes in Base64: seconds of
// work) is written on a thread of its own, and the paste and the duplicate take the program's
// own copy without it, so that all three are done while it is still being written. Another
// program then reads the copied photographs from it.
// Nor is any photograph decoded again, as the clipboard reads its own copy over the window's idle
// time, by Paste, Duplicate or the drag: each new photograph shows the pixels the program has;
// another program's copy is read afresh.
TEST_F(ComponentDataProgram, CopyPasteAndDuplicateOfLargePhotographsWaitNeitherForTheCopysTextFormNorForDecoding)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    const FTComponentList originals = pastedPhotographs(dir);
    ASSERT_EQ(originals.size(), 4u);
    const auto added = [&](const FTComponentList &since) {
        FTComponentList fresh;
        for (CFTComponent *c : layer())
            if (std::find(since.begin(), since.end(), c) == since.end())
                fresh.push_back(c);
        return fresh;
    };
    window->ftView()->selectOnly(originals.front());
    for (CFTComponent *c : originals)
        window->ftView()->select(c);
    window->handlerFTSelectionOfObjectsChanged();
    lumora::test::drainEvents();
    const auto imageOf = [](const CFTComponent *c) {
        const auto *picture = dynamic_cast<const CFTPicture *>(c);
        return picture ? picture->getData().getData() : nullptr;
    };
    const auto bytesOf = [&imageOf](const CFTComponent *c) {
        const CDDImageRef image = imageOf(c);
        return image ? image->fileData().size() : qsizetype(0);
    };
    const int decoded = CDDImage::rasterDecodeCount();

    // The writer of the text form waits (at most 20 s) until the test lets it go.
    const auto release = std::make_shared<QSemaphore>();
    const auto written = std::make_shared<std::atomic<int>>(0);
    const auto onWindowThread = std::make_shared<std::atomic<bool>>(false);
    CCDocument::setComponentsTextWriter([release, written, onWindowThread](const QVariantMap &root) {
        *onWindowThread = *onWindowThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        release->tryAcquire(1, 20000);
        QByteArray text;
        PropertyList::write(root, PropertyList::Format::Xml, &text);
        ++*written;
        return text;
    });

    ASSERT_TRUE(triggerOnly(item("Edit", "Copy")));
    const auto *copy = qobject_cast<const CCComponentsMimeData *>(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*written, 0);
    EXPECT_TRUE(waitUntil([copy] { return copy->copyIsRead(); }));
    EXPECT_EQ(CDDImage::rasterDecodeCount(), decoded) << "the clipboard's own copy decoded the photographs again";

    const auto expectThePhotographs = [&](const FTComponentList &made, const char *what) {
        ASSERT_EQ(made.size(), 4u) << what;
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(bytesOf(made[i]), bytesOf(originals[i])) << what << " photograph " << i;
            const CDDImageRef image = imageOf(made[i]);
            EXPECT_TRUE(image && image->image() == imageOf(originals[i])->image()) << what << " photograph " << i;
        }
    };
    FTComponentList made;
    for (const char *command : {"Paste", "Duplicate"}) {
        const FTComponentList now = layer();
        ASSERT_TRUE(triggerOnly(item("Edit", command))) << command;
        EXPECT_EQ(*written, 0) << command << " waited for the copy's text form";
        made = added(now);
        expectThePhotographs(made, command);
        EXPECT_EQ(CDDImage::rasterDecodeCount(), decoded) << command << " decoded the photographs again";
    }

    // The last duplicate (on top) dragged out of the canvas with Alt and dropped back beside it:
    // the drag starts, and the drop makes it, from the archive without a text form either.
    const FTComponentList beforeDrag = layer();
    bool dragged = false;
    const auto runner = CCDocView::dragRunner();
    CCDocView::dragRunner() = [&](QDrag *drag) {
        dragged = true;
        dropOnly(drag->mimeData(), QPointF(150, 150));
        drag->deleteLater();
    };
    CCDocView *canvas = window->docView();
    const QPointF grip = canvas->widgetPointFromPage(QPointF(made.back()->GetOriginX() + made.back()->GetSizeX() / 2,
                                                             made.back()->GetOriginY() + made.back()->GetSizeY() / 2));
    lumora::test::altDrag(canvas, grip, QPointF(8, 8));
    lumora::test::drainEvents();
    CCDocView::dragRunner() = runner;
    EXPECT_TRUE(dragged) << "no drag started";
    EXPECT_EQ(*written, 0) << "the drag waited for a text form";
    const FTComponentList dropped = added(beforeDrag);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(bytesOf(dropped.front()), bytesOf(originals.back()));
    EXPECT_EQ(CDDImage::rasterDecodeCount(), decoded) << "the drag decoded the photograph again";

    // Another program reads the copy's text form once it is written.
    release->release();
    const QByteArray text =
        QGuiApplication::clipboard()->mimeData()->data(QLatin1String(CCComponentsMimeData::componentsMimeType()));
    CCDocument::setComponentsTextWriter(nullptr);
    EXPECT_EQ(*written, 1);
    EXPECT_FALSE(*onWindowThread) << "the text form was written on the window's thread";
    FTComponentList read;
    CCDocument::setOutsideDataLimitsForTesting(0, 0); // the program's own limits (this fixture lowers them)
    EXPECT_TRUE(CCDocument::listObjectsWithData(text, &read, CCDocument::DataSource::Outside));
    expectThePhotographs(read, "read");
    EXPECT_EQ(CDDImage::rasterDecodeCount(), decoded + 4) << "another program's copy is read afresh";
    for (CFTComponent *c : read)
        delete c;
}

// A long text pasted without a line break becomes a text box that shows its beginning with the
// overflow mark, as quickly as a short one: the paste, its first paint and moving the box with
// the arrow keys lay out what the box shows, not the whole text.
TEST_F(ClipboardProgram, ALongTextPastedWithoutLineBreaksIsLaidOutAsFarAsItsBoxShows)
{
    ASSERT_TRUE(window);
    QString text;
    while (text.size() < 300000)
        text += QStringLiteral("summer tape track ");
    QGuiApplication::clipboard()->setText(text);
    lumora::test::drainEvents();
    ASSERT_TRUE(trigger(item("Edit", "Paste")));
    lumora::test::drainEvents();
    CFTTextExt *box = nullptr;
    for (CFTComponent *c : window->ftDocument()->GetComponents(0, false, false))
        if (auto *pasted = dynamic_cast<CFTTextExt *>(c); pasted && pasted->textStorage()->toPlainText() == text)
            box = pasted;
    ASSERT_TRUE(box) << "the text was not pasted as a box";
    window->docView()->repaint();
    CCLayoutManager *layout = box->layoutManager();
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->enoughContainers()) << "the box shows no overflow mark";
    EXPECT_LT(layout->charactersShaped(), 40000) << "the whole text was laid out to show its beginning";

    window->ftView()->selectOnly(box);
    window->handlerFTSelectionOfObjectsChanged();
    const QRectF place(box->GetOriginX(), box->GetOriginY(), box->GetSizeX(), box->GetSizeY());
    const qint64 shaped = layout->charactersShaped();
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(window->docView(), Qt::Key_Right);
        window->docView()->repaint();
    }
    EXPECT_GT(box->GetOriginX(), place.x()) << "the arrow key did not move the box";
    EXPECT_LT(layout->charactersShaped() - shaped, 5 * 40000);
}

// File > Export… of a document of large photographs just opened, as a JPEG picture: the
// photographs are read behind the progress sheet, the window going on, and then the file is
// written.
TEST_F(ComponentDataProgram, ExportAsAPictureReadsTheLargePhotographsOfADocumentJustOpenedBehindAProgressSheet)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    window = reopenedWithPhotographsBesideThePage(dir);
    ASSERT_TRUE(window);
    // Back on the page, the canvas not drawn since: the export draws them first.
    int moved = 0;
    for (CFTComponent *c : layer())
        if (dynamic_cast<CFTPicture *>(c) && c->GetOriginX() > 2000) {
            c->SetOrigin(c->GetOriginX() - 3000, c->GetOriginY());
            ++moved;
        }
    ASSERT_EQ(moved, 4);
    const QString target = dir.filePath(QStringLiteral("label.jpg"));
    // (Where the canvas has already read them, there is nothing long left to wait for.)
    const bool longReading = longToRead(window->document());
    // The save panel: JPEG chosen in its format pop-up, the file named.
    CCExportPanel::setPanelRunner([target](QFileDialog *panel) {
        for (QComboBox *formats : panel->findChildren<QComboBox *>())
            if (const int jpeg = formats->findText(QStringLiteral("JPEG"), Qt::MatchStartsWith); jpeg >= 0)
                formats->setCurrentIndex(jpeg);
        return target;
    });
    const bool triggered = triggerOnly(item("File", "Export\u2026"));
    const bool writtenAtOnce = QFileInfo::exists(target);
    const bool sheetShown = progressSheetShows("Reading pictures");
    const bool written = waitUntil([&] { return QFileInfo::exists(target); });
    CCExportPanel::setPanelRunner(nullptr);
    ASSERT_TRUE(triggered);
    EXPECT_NE(writtenAtOnce, longReading) << "the window waited while the photographs were read";
    EXPECT_EQ(sheetShown, longReading);
    ASSERT_TRUE(written);
    EXPECT_FALSE(progressSheetShows("Reading pictures"));
    EXPECT_TRUE(CCPictureReading::unreadPictures(window->document()).isEmpty());
    EXPECT_FALSE(QImage(target).isNull());
}

// Pictures of many pixels in small files (a plain 20-megapixel PNG takes some kilobytes) take
// as long to read as large photographs: pasted together, they too are read behind the progress
// sheet rather than with the window waiting, and come in as one step.
TEST_F(ComponentDataProgram, PicturesOfManyPixelsInSmallFilesAreReadBehindAProgressSheet)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    const QList<QUrl> pictures = plainPictures(dir, 2, QSize(5000, 4000), [](int i) { return QColor(40 + 100 * i, 90, 160); });
    ASSERT_EQ(pictures.size(), 2);
    for (const QUrl &picture : pictures)
        ASSERT_LT(QFileInfo(picture.toLocalFile()).size(), CCPictureReading::kQuickBytes / 8);
    const FTComponentList before = layer();
    ASSERT_TRUE(pasteFiles(pictures));
    EXPECT_EQ(layer().size(), before.size()) << "the window waited while the pictures were read";
    EXPECT_TRUE(progressSheetShows("Inserting pictures"));
    ASSERT_TRUE(waitUntil([&] { return layer().size() == before.size() + 2; }));
    EXPECT_FALSE(progressSheetShows("Inserting pictures"));
    ASSERT_TRUE(triggerOnly(undoItem()));
    EXPECT_EQ(layer().size(), before.size()) << "one Edit > Undo takes both back";
}

// A template of the user's own with large photographs (saved into "My Templates") shows in
// File > New from Assistant… without the window waiting: its photographs are read away from the
// window, the preview shows their places meanwhile and is made whole (and kept) once they are in.
TEST_F(ComponentDataProgram, AUsersTemplateOfLargePhotographsIsPreviewedWithoutTheWindowWaiting)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir;
    const QList<QUrl> photographs = largePhotographs(dir);
    ASSERT_EQ(photographs.size(), 4);
    const FTComponentList before = layer();
    ASSERT_TRUE(pasteFiles(photographs));
    ASSERT_TRUE(waitUntil([&] { return layer().size() == before.size() + 4; }));
    const QString mine = CCEnvironment::userTemplatesPath() + QStringLiteral("/Holiday Photographs.voskdoc");
    QDir().mkpath(CCEnvironment::userTemplatesPath());
    QString error;
    ASSERT_TRUE(window->document()->writeToPath(mine, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
    const QString cache = CCDTemplatePreview::cacheFilePath(mine, 0);
    QFile::remove(cache);

    ASSERT_TRUE(trigger(item("File", "New from Assistant\u2026")));
    CCDAssistantController *assistant = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *shown = qobject_cast<CCDAssistantController *>(top); shown && shown->isVisible())
            assistant = shown;
    ASSERT_TRUE(assistant);
    const QList<QTreeWidgetItem *> rows =
        assistant->categoryView()->findItems(QStringLiteral("My Templates"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(rows.isEmpty());
    assistant->categoryView()->setCurrentItem(rows.first());
    CCDTemplateView *grid = assistant->templateView();
    int cell = -1;
    for (int i = 0; i < grid->numberOfTemplates(); ++i)
        if (grid->cellAt(i)->templateName == QLatin1String("Holiday Photographs"))
            cell = i;
    ASSERT_GE(cell, 0);
    grid->repaint();
    EXPECT_TRUE(grid->cellAt(cell)->waiting) << "the window waited while the photographs were read";
    EXPECT_FALSE(QFileInfo::exists(cache)) << "a preview still waiting for its photographs was kept";

    const bool whole = waitUntil([&] {
        grid->repaint();
        return !grid->cellAt(cell)->waiting && QFileInfo::exists(cache);
    });
    assistant->close();
    QFile::remove(mine + QStringLiteral("/doc.thread"));
    QDir(mine).removeRecursively();
    ASSERT_TRUE(whole);
    // The photographs' grain across the preview's middle, not a plain place.
    const QImage kept(cache, "PNG");
    QSet<QRgb> colours;
    for (int dx = -3; dx <= 3; ++dx)
        colours.insert(kept.pixel(kept.width() / 2 + dx + 40, kept.height() / 2));
    EXPECT_GT(colours.size(), 3);
}
