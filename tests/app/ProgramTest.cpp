// The program as the start-up assembles it: names, icon and the desktop entry it belongs to.

#include "../mainwindow/ModalAnswers.h"
#include "app/LumoraProgram.h"
#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/CCDocument.h"
#include "document/ui/CCDocumentFileDialog.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCCircularCommands.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCDataFileCommands.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCPagesPreview.h"
#include "media/catalog/CCPictCell.h"
#include "media/clipart/CCClipArtFile.h"
#include "foundation/FTClipArtReader.h"
#include "platform/KeyValueObject.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCWindowActions.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTBoxField.h"
#include "model/CFTDefComponent.h"
#include "model/CFTFileField.h"
#include "model/CFTText.h"
#include "platform/UndoManager.h"

#include <QAction>

#include <algorithm>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <unistd.h>

using lumora::test::LumoraAppFixture;

using Program = LumoraAppFixture;

TEST_F(Program, TheDocumentWindowCarriesTheProgramsIconAndDesktopEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("lumora"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Lumora"));
    const QIcon icon = LumoraProgram::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(64, 64).isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

// Clip-art files with masks (".hpi") read in every picture path of the started program, their
// mask as transparency.
TEST_F(Program, ClipArtFilesWithMasksReadInEveryPicturePath)
{
    const auto encoded = [](const QImage &image, const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    QImage picture(6, 6, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QImage mask(6, 6, QImage::Format_Grayscale8); // left half transparent
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            mask.scanLine(y)[x] = x < 3 ? 0 : 255;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Moon.hpi"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CCClipArtFile::make(encoded(picture, "JPEG"), encoded(mask, "PNG")));
    f.close();
    const QImage image = loadHemeraImage(path);
    ASSERT_EQ(image.size(), QSize(6, 6));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(5, 0)), 255);
}

// The inspector's "Choose…" of a file field asks for its data file with the panel the start-up
// installs (no test installs it) and reads the chosen file into the field.
TEST_F(Program, TheInspectorsChooseButtonReadsAFileFieldsDataFile)
{
    ASSERT_TRUE(window);
    const QString path = folder.filePath(QStringLiteral("lines.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one\ntwo\n");
    }
    CFTCoreDoc *doc = window->ftDocument();
    auto *field = new CFTFileField(doc->getDefComponentText());
    field->SetOrigin(20, 20);
    field->SetSize(120, 30);
    doc->AddObject(field, 0, false, false);
    window->ftView()->selectOnly(field);
    window->handlerFTSelectionOfObjectsChanged();
    lumora::test::drainEvents();

    auto *inspector = InspectorController::shared();
    ASSERT_TRUE(inspector);
    inspector->setVisible(true);
    QAction *textSheet = inspector->toolbarItem(QStringLiteral("text"));
    ASSERT_TRUE(textSheet);
    textSheet->trigger();
    lumora::test::drainEvents();
    auto *choose = inspector->control<QPushButton>(QStringLiteral("_textFieldsFileDataBrowseButton"));
    ASSERT_TRUE(choose);
    ASSERT_TRUE(choose->isEnabled());
    windowtest::ModalAnswers answers;
    answers.then(windowtest::ModalAnswers::chooseFile(path));
    QTest::mouseClick(choose, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(field->dataArray(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

// Edit > Copy of a component 14,000 points square: another program asking for the PNG or the
// TIFF gets a picture of at most 4 megapixels (150/72 would give 29,167 pixels square, which
// took seconds to draw and encode on the window's thread), still showing the whole component.
// File > Open of what cannot be a document says why and opens nothing in its place: a package
// that is a symbolic link to itself, and one whose list of contents is far larger than any
// document's (refused by its size: the 300 MB of nothing in it are never read).
TEST_F(Program, FileOpenOfALinkToItselfOrAnOversizedPackageSaysWhyAndOpensNothing)
{
    ASSERT_TRUE(window);
    const QString loop = folder.filePath(QStringLiteral("Loop.voskdoc"));
    ASSERT_EQ(::symlink("Loop.voskdoc", QFile::encodeName(loop).constData()), 0);
    const QString huge = folder.filePath(QStringLiteral("Huge.voskdoc"));
    ASSERT_TRUE(QDir().mkpath(huge));
    {
        QFile list(huge + QStringLiteral("/doc.thread"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        ASSERT_TRUE(list.resize(qint64(300) << 20)); // sparse: takes no room on the disk
    }
    // An untitled document is open too: the failed open must not bring it up in its place.
    ASSERT_TRUE(trigger(item("File", "New")));
    lumora::test::drainEvents();
    const struct
    {
        QString path;
        const char *why;
    } cases[] = {{loop, "symbolic link that leads back to itself"}, {huge, "too large to be opened"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const int before = int(documents()->documents().size());
        QStringList said;
        lumora::test::ModalCloser closer([&](QWidget *dialog) {
            if (auto *panel = qobject_cast<CCDocumentFileDialog *>(dialog)) {
                panel->setDirectory(QFileInfo(c.path).absolutePath());
                if (auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(c.path);
                panel->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                said << box->text() + QLatin1Char('\n') + box->informativeText();
            }
        });
        QAction *open = item("File", "Open\u2026");
        ASSERT_TRUE(open);
        open->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty(); }, 10000)) << closer.seen().join(QStringLiteral(", ")).toStdString();
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().contains(QLatin1String(c.why))) << said.first().toStdString();
        EXPECT_TRUE(said.first().contains(QFileInfo(c.path).fileName())) << said.first().toStdString();
        EXPECT_EQ(documents()->documents().size(), before);
    }
}

TEST_F(Program, CopiedHugeComponentIsRenderedSmallForOtherPrograms)
{
    ASSERT_TRUE(window);
    CFTCoreDoc *doc = window->ftDocument();
    auto *huge = new CFTBoxField(0, 0, 14000, 14000, nullptr);
    huge->SetFilled(true);
    huge->SetFillingType(kFillColor);
    const CDDColor blue(0, 0, 1, 1);
    huge->SetFillColor(&blue);
    doc->AddObject(huge, 0, false, false);
    window->ftView()->selectOnly(huge);
    window->handlerFTSelectionOfObjectsChanged();
    lumora::test::drainEvents();
    CCMainMenuBar::shared()->validateForDisplay();
    ASSERT_TRUE(trigger(item("Edit", "Copy")));
    lumora::test::drainEvents();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    for (const char *type : {"image/png", "image/tiff"}) {
        SCOPED_TRACE(type);
        QByteArray bytes = data->data(QLatin1String(type));
        ASSERT_FALSE(bytes.isEmpty());
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        EXPECT_LE(qint64(size.width()) * size.height(), qint64(4) * 1000 * 1000);
        EXPECT_GE(size.width(), 100);
        reader.setScaledSize(QSize(100, 100));
        const QImage small = reader.read();
        ASSERT_FALSE(small.isNull());
        EXPECT_EQ(small.pixelColor(98, 98).rgb(), QColor(Qt::blue).rgb());
    }
}

// The start-up attaches the window's command modules to every new window: their keys, actions
// and context-menu items are answered there (no test attaches them).
TEST_F(Program, EveryNewWindowAnswersTheKeysOfTheModulesTheStartUpAttaches)
{
    ASSERT_TRUE(window);
    CADocument *untitled = documents()->openUntitledDocument();
    ASSERT_TRUE(untitled);
    auto *fresh = dynamic_cast<CCMainWindowController *>(untitled->windowController());
    ASSERT_TRUE(fresh && fresh != window);
    for (CCMainWindowController *c : {window.data(), fresh}) {
        EXPECT_TRUE(CCObjectCommands::of(c));
        EXPECT_TRUE(CCCircularCommands::of(c));
        EXPECT_TRUE(CCContentMakers::of(c));
        EXPECT_TRUE(CCPageCommands::of(c));
        EXPECT_TRUE(CCDataFileCommands::of(c));
    }
    fresh->window()->show();
    lumora::test::drainEvents();

    // Two objects: the circular commands apply; one file field: its data file can be chosen,
    // from the key and from the canvas's context menu.
    CFTCoreDoc *doc = fresh->ftDocument();
    auto *field = new CFTFileField(doc->getDefComponentText());
    field->SetOrigin(20, 20);
    field->SetSize(120, 30);
    doc->AddObject(field, 0, false, false);
    auto *other = new CFTFileField(doc->getDefComponentText());
    other->SetOrigin(200, 200);
    other->SetSize(120, 30);
    doc->AddObject(other, 0, false, false);
    fresh->ftView()->selectOnly(field);
    fresh->ftView()->select(other);
    fresh->handlerFTSelectionOfObjectsChanged();
    EXPECT_FALSE(kv::isMarker(fresh->valueForKey(QStringLiteral("circularAlignMiddle"))));
    fresh->ftView()->selectOnly(field);
    fresh->handlerFTSelectionOfObjectsChanged();
    EXPECT_TRUE(kv::isMarker(fresh->valueForKey(QStringLiteral("circularAlignMiddle")), KeyValueMarker::NotApplicable));
    EXPECT_FALSE(kv::isMarker(fresh->valueForKey(QStringLiteral("openDataFileForFileField"))));
    EXPECT_TRUE(fresh->validateAction(QStringLiteral("openListImagePathesSelect:")));
    QMenu *menu = fresh->docView()->menuForEvent(field->GetNSBoundRect().center(), 0);
    ASSERT_TRUE(menu);
    bool offered = false;
    for (QAction *action : menu->actions())
        offered = offered || action->objectName() == QLatin1String("openDataFileForFileField");
    EXPECT_TRUE(offered);
}

// The menu bar reaches the front window's commands through the actions its modules answer: Bold
// and Italic are one command told apart by the item's tag, the layer item takes the title the
// window gives it, and each is one undo step.
TEST_F(Program, FormatMenuItemsReachTheWindowsCommandsWithTheirTags)
{
    ASSERT_TRUE(window);
    CFTCoreDoc *doc = window->ftDocument();
    auto *text = new CFTText(40, 40, 160, 40, nullptr, false);
    text->SetString(CDDString(QStringLiteral("Tagged")));
    doc->AddObject(text, 0, false, false);
    window->ftView()->selectOnly(text);
    window->handlerFTSelectionOfObjectsChanged();
    lumora::test::drainEvents();

    ASSERT_TRUE(trigger(item("Format", "Font", "Bold")));
    EXPECT_TRUE(text->GetFont(nullptr).bold());
    EXPECT_FALSE(text->GetFont(nullptr).italic());
    ASSERT_TRUE(trigger(item("Format", "Font", "Italic")));
    EXPECT_TRUE(text->GetFont(nullptr).italic());
    window->undoManager()->undo();
    EXPECT_FALSE(text->GetFont(nullptr).italic());
    EXPECT_TRUE(text->GetFont(nullptr).bold());

    QAction *layer = item("Format", "Move to Background");
    ASSERT_TRUE(trigger(layer));
    const FTComponentList &back = doc->GetComponents(0, true, false);
    EXPECT_NE(std::find(back.begin(), back.end(), text), back.end());
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Move to Background"));
    // Working on the background layer, the item moves objects to the foreground.
    ASSERT_TRUE(trigger(item("View", "Show Background")));
    CCMainMenuBar::shared()->validateForDisplay();
    EXPECT_EQ(layer->text(), QStringLiteral("Move to Foreground"));
}

// While the program starts, Qt's image work has a single thread of the application's pool, and
// the clip-art pane's picture loaders one of theirs; once the launch has settled, both have all
// their threads again.
TEST_F(Program, TheThreadPoolsHaveAllTheirThreadsOnceTheLaunchHasSettled)
{
    ASSERT_FALSE(documents()->documents().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->maxThreadCount(), QThread::idealThreadCount(), 5000);
    EXPECT_EQ(CCPictCell::loaderThreads(), CCPictCell::kMaxLoaders);
}

// A window-modal sheet hanging from the document window holds the window's commands until it
// ends; with no modal window up, they reach the window.
TEST_F(Program, WindowCommandsWaitWhileASheetHangsFromTheWindow)
{
    ASSERT_FALSE(documents()->documents().isEmpty());
    CCMainWindowController *controller = CCWindowActions::frontController();
    ASSERT_TRUE(controller);
    QDialog sheet(controller->window());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    QTRY_VERIFY(QGuiApplication::modalWindow());
    EXPECT_EQ(CCWindowActions::frontController(), nullptr);
    sheet.hide();
    QTRY_COMPARE(CCWindowActions::frontController(), controller);
}

namespace {

std::vector<FTPoint> originsOf(const FTComponentList &shapes)
{
    std::vector<FTPoint> origins;
    for (const CFTComponent *c : shapes)
        origins.push_back(FTPoint{c->GetOriginX(), c->GetOriginY()});
    return origins;
}

} // namespace

// Format > Align and Format > Distribute on objects that already stand as the command would put
// them move nothing: no undo step of their own (Edit > Undo still takes back the align that put
// them in line), no repaint and no edit of the document. Nor does the menu itself draw the canvas
// anew: on a desktop it takes the keyboard from the canvas as it opens and gives it back as it
// closes, and nothing on the canvas shows either.
TEST_F(Program, AnAlignOrDistributeThatFindsEverythingInPlaceChangesNothing)
{
    const int before = documents()->documents().size();
    ASSERT_TRUE(trigger(item("File", "New")));
    ASSERT_EQ(documents()->documents().size(), before + 1);
    window = dynamic_cast<CCMainWindowController *>(documents()->documents().last()->windowController());
    ASSERT_TRUE(window);
    CFTCoreDoc *doc = window->ftDocument();
    // Shapes at places and of sizes and line widths no binary fraction holds exactly.
    FTComponentList shapes;
    for (int i = 0; i < 60; ++i) {
        CFTComponent *shape = FTViewCreation::makeForTool(i % 2 ? kToolRectangle : kToolCircle, doc);
        ASSERT_TRUE(shape);
        shape->SetOrigin(13.37 + 7.31 * ((i * 37) % 41), 11.1 + 3.7 * i);
        shape->SetSize(4.3 + 0.7 * (i % 9), 2.9 + 0.3 * (i % 5));
        shape->SetLineWidth(0.1 * (1 + i % 7));
        doc->AddObject(shape, 0, false, false);
        shapes.push_back(shape);
    }
    ASSERT_TRUE(trigger(item("Edit", "Select All")));
    ASSERT_EQ(window->ftView()->selection.size(), shapes.size());
    UndoManager *undo = window->undoManager();
    lumora::test::PaintCount paints;
    window->docView()->installEventFilter(&paints);
    {
        lumora::test::drainEvents();
        paints.count = 0;
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason), in(QEvent::FocusIn, Qt::PopupFocusReason);
        QApplication::sendEvent(window->docView(), &out);
        lumora::test::drainEvents();
        QApplication::sendEvent(window->docView(), &in);
        lumora::test::drainEvents();
        EXPECT_EQ(paints.count, 0) << "a menu opened and closed over the window drew the canvas anew";
    }

    const struct
    {
        const char *submenu, *item;
    } commands[] = {{"Align", "Left Edges"}, {"Align", "Right Edges"},          {"Align", "Top Edges"},
                    {"Align", "Bottom Edges"}, {"Distribute", "Spacing Vertically"}, {"Distribute", "Spacing Horizontally"}};
    for (const auto &command : commands) {
        SCOPED_TRACE(std::string(command.submenu) + " > " + command.item);
        const std::vector<FTPoint> scattered = originsOf(shapes);
        ASSERT_TRUE(trigger(item("Format", command.submenu, command.item)));
        const std::vector<FTPoint> placed = originsOf(shapes);
        ASSERT_TRUE(undo->canUndo());
        const QString step = undo->undoActionName();
        const bool edited = window->document()->isDocumentEdited();

        // Again: everything stands where the command puts it.
        paints.count = 0;
        ASSERT_TRUE(trigger(item("Format", command.submenu, command.item)));
        EXPECT_EQ(paints.count, 0) << "nothing moved, yet the canvas was drawn again";
        EXPECT_EQ(undo->undoActionName(), step);
        EXPECT_EQ(window->document()->isDocumentEdited(), edited);
        const std::vector<FTPoint> again = originsOf(shapes);
        for (size_t i = 0; i < shapes.size(); ++i)
            ASSERT_TRUE(again[i].x == placed[i].x && again[i].y == placed[i].y) << "shape " << i << " moved";

        // Edit > Undo takes back the command that moved them.
        ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Undo"))));
        const std::vector<FTPoint> back = originsOf(shapes);
        for (size_t i = 0; i < shapes.size(); ++i)
            ASSERT_TRUE(std::abs(back[i].x - scattered[i].x) < 1e-9 && std::abs(back[i].y - scattered[i].y) < 1e-9)
                << "shape " << i << " is not back where it was";
    }
}

// The launch's window, opened as the start-up opens it (from the event loop's first turn): its
// first frame draws each part of the window once. The requests to be drawn that the window's
// widgets post as they are shown must not draw the whole window a second time after that frame
// (some 8 ms of a launch, a tenth of it), nor the layouts they asked to be redone draw the scroll
// bars and the controls beside them again (some 1.5 ms).
TEST_F(Program, TheLaunchsWindowDrawsItsFirstFrameOnce)
{
    closeAll();
    ASSERT_TRUE(documents()->documents().isEmpty());
    lumora::test::PaintCount paints;
    qApp->installEventFilter(&paints);
    // The start-up opens its untitled document from the event loop's first turn.
    QTimer::singleShot(0, documents(), [] { documents()->openUntitledDocument(); });
    ASSERT_TRUE(QTest::qWaitFor([] { return !documents()->documents().isEmpty(); }, 10000));
    window = dynamic_cast<CCMainWindowController *>(documents()->documents().last()->windowController());
    ASSERT_TRUE(window);
    QWidget *shown = window->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    lumora::test::drainEvents();
    qApp->removeEventFilter(&paints);
    // The canvas, its rulers and scroll bars with the controls beside them, the tool bar's cells
    // and the menu bar. The program's palette is the same for active and inactive windows, so the
    // window's activation, which may come after the first frame, draws none of them again.
    QList<QWidget *> parts{window->docView(), window->scrollView()->horizontalRuler(), window->scrollView()->verticalRuler(),
                           shown->findChild<QMenuBar *>()};
    parts << window->scrollView()->horizontalScrollBar() << window->scrollView()->verticalScrollBar();
    for (QWidget *beside : window->scrollView()->scrollBarWidgets(Qt::AlignLeft | Qt::AlignRight))
        if (beside->isVisible())
            parts << beside;
    for (QWidget *cell : shown->findChildren<QWidget *>())
        if (cell->inherits("CCModeCell"))
            parts << cell;
    ASSERT_GT(parts.size(), 10);
    for (QWidget *part : parts) {
        ASSERT_TRUE(part);
        EXPECT_EQ(paints.of.value(part), 1) << part->metaObject()->className() << " " << part->objectName().toStdString();
    }
}

// The pages' thumbnail panel shows only for booklets. A window of another kind makes none of its
// views; changed into a booklet through the Design Element menu, the window shows the panel with
// a thumbnail for each page, the current one marked, the master-page pop-up naming none and the
// remove button enabled. Master Pages mode shows the master pages' list, and Edit > Undo back to
// the label hides the panel again.
TEST_F(Program, APageThumbnailPanelIsMadeWhenABookletFirstShowsIt)
{
    ASSERT_TRUE(window);
    QWidget *shown = window->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    ASSERT_FALSE(window->document()->isMultipageBooklet());
    EXPECT_FALSE(window->pagesPreviewTabView()->isVisible());
    EXPECT_FALSE(shown->findChild<CCDocPagesPreviewView *>()) << "a label's window made the booklet's page thumbnails";

    // File > Design Element > Change > the booklet.
    QAction *booklet = nullptr;
    QMenu *change = item("File", "Design Element", "Change")->menu();
    ASSERT_TRUE(change);
    for (QAction *kind : change->actions())
        if (kind->data().toInt() == 41)
            booklet = kind;
    ASSERT_TRUE(trigger(booklet));
    ASSERT_TRUE(window->document()->isMultipageBooklet());
    lumora::test::drainEvents();

    QTabWidget *tabs = window->pagesPreviewTabView();
    ASSERT_TRUE(tabs->isVisible());
    auto *view = shown->findChild<CCDocPagesPreviewView *>();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_EQ(tabs->currentWidget(), view);
    CCDocPagesPreviewCatalog *list = view->pagesPreview();
    CFTCoreDoc *doc = window->ftDocument();
    EXPECT_EQ(list->rowCount(), doc->getSidesCount(false));
    // Pages added with the panel's "+" show in its list.
    while (doc->getSidesCount(false) < 4)
        QTest::mouseClick(view->addPageButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    const int pages = doc->getSidesCount(false);
    EXPECT_EQ(list->rowCount(), pages);
    EXPECT_EQ(list->shownPages().size(), pages);
    EXPECT_TRUE(view->removePageButton()->isEnabled());
    EXPECT_FALSE(view->masterPagePopup()->text().isEmpty());
    EXPECT_FALSE(view->masterPagePopup()->menu()->actions().isEmpty());
    // Each thumbnail is drawn: the list shows more than its background.
    const QImage drawn = list->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < list->cellRect(pages - 1).bottom() && y < drawn.height(); y += 3)
        colours.insert(drawn.pixel(list->cellRect(0).center().x(), y));
    EXPECT_GT(colours.size(), 2);

    // The master pages' list follows Master Pages mode.
    CCPageCommands *commands = CCPageCommands::of(window);
    commands->setEditMasterPageMode(true);
    lumora::test::drainEvents();
    auto *masters = shown->findChild<CCDocMasterPagePreviewView *>();
    ASSERT_TRUE(masters);
    EXPECT_EQ(tabs->currentWidget(), masters);
    EXPECT_EQ(masters->masterPagesPreview()->rowCount(), doc->getSidesCount(true));
    commands->setEditMasterPageMode(false);
    lumora::test::drainEvents();
    EXPECT_EQ(tabs->currentWidget(), view);

    // A booklet opened through File > Open shows its thumbnails as its window comes up.
    QTemporaryDir saved;
    const QString path = saved.filePath(QStringLiteral("Booklet été.voskdoc"));
    QString error;
    ASSERT_TRUE(window->document()->writeToPath(path, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
    QPointer<CCMainWindowController> label = window;
    CCMainWindowController *opened = openThroughFileOpen(path);
    ASSERT_TRUE(opened && opened != label);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(opened->window()));
    lumora::test::drainEvents();
    ASSERT_TRUE(opened->pagesPreviewTabView()->isVisible());
    auto *openedView = opened->window()->findChild<CCDocPagesPreviewView *>();
    ASSERT_TRUE(openedView && openedView->isVisible());
    EXPECT_EQ(openedView->pagesPreview()->rowCount(), pages);
    EXPECT_TRUE(openedView->removePageButton()->isEnabled());
    window = label;

    UndoManager *undo = window->document()->undoManager();
    while (undo->canUndo() && window->document()->isMultipageBooklet())
        ASSERT_TRUE(trigger(itemStartingWith(QStringLiteral("Edit"), QStringLiteral("Undo"))));
    EXPECT_FALSE(window->document()->isMultipageBooklet());
    EXPECT_FALSE(tabs->isVisible());
}
