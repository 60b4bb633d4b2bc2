// The Design pane of the running program: Window > Gallery shows its browsers, collages and
// backgrounds dropped on the canvas fit the page as one undo step (the collage tip first), the
// add buttons write the user's library entries, and the scripting command's picture covers the
// page. Everything is reached through the start-up's own installation.

#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDImageRegistry.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/text/CCDFinderImportDialog.h"
#include "import/text/CCDTextFileImportDialog.h"
#include "import/video/CCDVideoFilesImportDialog.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "media/catalog/CADocumentCatalog.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/photos/CCImportHandOver.h"
#include "media/designs/CCDCatalogDesignController.h"
#include "media/designs/CCDDesignBrowsers.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTADocument.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"
#include "shell/CCScripting.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPdfWriter>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

using lumora::test::LumoraAppFixture;
using lumora::test::ModalCloser;

namespace {

// Each test starts from the window the base fixture has opened and an emptied user library. The
// helpers then act as a user would: drop() plays a drag onto the canvas and clickOn() a click in a
// browser, both finding entries by the beginning of their file names. Most tests compare the
// page's component lists and the undo count before and after, so a snapshot has to be taken just
// before the action under test.
class DesignBrowsers : public LumoraAppFixture
{
protected:
    void SetUp() override
    {
        LumoraAppFixture::SetUp();
        ASSERT_TRUE(window);
        // Entries left by an earlier run would shift the numbering: the tests below expect the
        // first files written to be gen001 and background001, and the user's background to come
        // first in its browser.
        QDir(CAEnvironment::backgroundsPath()).removeRecursively();
        QDir(CCEnvironment::generatorsPath()).removeRecursively();
    }

    // Gives null while the window has no panel or the panel no design controller. The tests use
    // the result unchecked, so they trigger a Gallery item first.
    CCDCatalogDesignView *designView()
    {
        CCatalogTabView *panel = CCatalogTabView::of(window);
        return panel && panel->designController() ? panel->designController()->view() : nullptr;
    }

    // The page's components, both layers.
    FTComponentList pageComponents()
    {
        // The list asked for with true is the background list and comes first, then the front one.
        // The result is a copy, so a list taken before an edit still holds the old pointers
        // afterwards and can be compared with a new one.
        CFTCoreDoc *element = window->ftDocument();
        FTComponentList all = element->GetComponents(0, true, false);
        const FTComponentList &front = element->GetComponents(0, false, false);
        all.insert(all.end(), front.begin(), front.end());
        return all;
    }

    // Takes page coordinates and turns them into the canvas's own, so the drop lands on the same
    // spot of the page whatever the zoom or scroll. The events only point to the data, so the
    // caller keeps it and may drop it again.
    void drop(QMimeData *data, QPointF page)
    {
        CCDocView *canvas = window->docView();
        const QPoint at = canvas->widgetPointFromPage(page).toPoint();
        const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // The canvas must accept the enter event, as in a real drag. sendEvent() delivers at once,
        // and draining afterwards lets work that the drop has queued finish before the test looks
        // at the page.
        QDragEnterEvent enter(at, all, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(at, all, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
        lumora::test::drainEvents();
    }

    // The index of the first entry of a browser whose file name begins with `name`, or -1.
    int indexOf(CCDDesignBrowserView *browser, const QString &name)
    {
        CADocumentCatalog *catalog = browser->catalog();
        // The catalog is asked by row and column, so the running index is split by the column
        // count: with 3 columns, index 7 is row 2, column 1. The first match wins, and comparing
        // only the beginning lets callers leave out the extension.
        for (int i = 0; i < catalog->imagesCount(); ++i) {
            const CADocumentCell *cell = catalog->cellAt(i / catalog->numberOfColumns(), i % catalog->numberOfColumns());
            if (QFileInfo(cell->imageReference).fileName().startsWith(name))
                return i;
        }
        return -1;
    }

    // A click on that entry, as a user clicks it in the browser.
    void clickOn(CCDDesignBrowserView *browser, const QString &name)
    {
        const int index = indexOf(browser, name);
        // A failed assertion here leaves only this helper. The calling test runs on and fails at
        // its own checks, so the message names the entry that was not found.
        ASSERT_GE(index, 0) << name.toStdString();
        CADocumentCatalog *catalog = browser->catalog();
        browser->scrollView()->ensureWidgetVisible(catalog);
        // The cell's frame is in the catalog's coordinates, which is why the click goes to the
        // catalog itself and not to the scroll view around it.
        QTest::mouseClick(catalog, Qt::LeftButton, {}, catalog->cellFrame(index).center());
        lumora::test::drainEvents();
    }

    // The first entry of a browser whose file name begins with `name`.
    QMimeData *dragOf(CCDDesignBrowserView *browser, const QString &name)
    {
        // Same search as indexOf(), but the result is the mime data for a drag. The caller owns
        // it, and the tests hold it in a unique_ptr; null means no entry has that name.
        CADocumentCatalog *catalog = browser->catalog();
        for (int i = 0; i < catalog->imagesCount(); ++i) {
            const CADocumentCell *cell = catalog->cellAt(i / catalog->numberOfColumns(), i % catalog->numberOfColumns());
            if (QFileInfo(cell->imageReference).fileName().startsWith(name))
                return catalog->dragDataForCell(i);
        }
        return nullptr;
    }
};

// The smallest rectangle around the components. A null QRectF adds nothing to a union, so the
// page's origin is not drawn in by the starting value, and an empty list gives a null rectangle.
QRectF boundsOf(const FTComponentList &list)
{
    QRectF bounds;
    for (const CFTComponent *c : list)
        bounds |= QRectF(c->GetOriginX(), c->GetOriginY(), c->GetSizeX(), c->GetSizeY());
    return bounds;
}

// A one-page PDF of 100 by 80 points without margins, built in memory. At the writer's default
// 1200 dots per inch the fill of 500 by 400 units is 30 by 24 points, in the top-left corner.
QByteArray pdfPicture()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Size and margins have to be set before the painter begins, since beginning opens the first
    // page with the layout then in force.
    writer.setPageSize(QPageSize(QSizeF(100, 80), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 500, 400), Qt::darkGreen);
    // Ending the painter writes the closing parts of the PDF into the buffer. Without it the bytes
    // returned would be an incomplete file.
    painter.end();
    return bytes;
}

} // namespace

TEST_F(DesignBrowsers, GalleryItemsShowEachBrowser)
{
    // The last column is the least number of entries to expect. The picture collection may show
    // none, because SetUp() has removed its folder, while the backgrounds must show 16 even with
    // the user's own folder gone.
    struct Case { const char *title; const char *subView; int atLeast; } cases[] = {
        {"Collages", "collages", 12}, {"Backgrounds", "backgrounds", 16}, {"Brindlecove", "generators", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(trigger(item("Window", "Gallery", c.title)));
        CCatalogTabView *panel = CCatalogTabView::of(window);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->selectedIdentifier(), QStringLiteral("design"));
        EXPECT_EQ(panel->designSubViewWithIdentifier(), QLatin1String(c.subView));
        // The chosen sub-view is checked in two places, the panel and the environment's stored
        // identifier, which have to agree after a menu choice.
        EXPECT_EQ(CAEnvironment::designViewItemId(), QLatin1String(c.subView));
        CCDDesignBrowserView *browser = QLatin1String(c.subView) == QLatin1String("collages") ? designView()->collagesBrowserView()
                                        : QLatin1String(c.subView) == QLatin1String("backgrounds")
                                            ? designView()->backgroundsBrowserView()
                                            : designView()->generatorsBrowserView();
        EXPECT_TRUE(browser->isLoaded());
        EXPECT_TRUE(browser->isVisible());
        EXPECT_GE(browser->catalog()->imagesCount(), c.atLeast);
        // Previews arrive while the event loop runs, so the test waits up to 30 seconds for them
        // to settle; the picture saved next would otherwise show unfinished cells.
        browser->catalog()->loadAllPreviews();
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser->catalog()->allPreviewsSettled(); }, 30000));
        lumora::test::saveArtifact(window->window()->grab().toImage(),
                                   QStringLiteral("design-pane-%1.png").arg(QLatin1String(c.subView)));
    }
    // The design pane's pop-up chooses the sub-views too.
    Q_EMIT designView()->importSourcePopup()->activated(1);
    // The loop ended on the picture collection, so finding the collages here proves that the
    // pop-up's entry 1 made the change.
    EXPECT_EQ(CCatalogTabView::of(window)->designSubViewWithIdentifier(), QStringLiteral("collages"));
}

TEST_F(DesignBrowsers, ACollageDroppedOnTheDiscFitsInsideItAsOneUndoStepAfterTheTip)
{
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Collages")));
    CFTCoreView *view = window->ftView();
    const QRectF page(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY());
    const FTComponentList before = pageComponents();
    UndoManager *undo = window->undoManager();
    const int steps = undo->undoCount();
    // With no stored value the tip is shown, so the key is removed and not set to true. This also
    // undoes whatever an earlier run has stored.
    QSettings().remove(QStringLiteral("FTShowCollageDialogAtStartUp"));

    std::unique_ptr<QMimeData> data(dragOf(designView()->collagesBrowserView(), QStringLiteral("Mosaic_Five")));
    ASSERT_TRUE(data);
    QStringList tips;
    {
        // The closer has to exist before the drop, because the tip comes up while drop() is still
        // running. It also records the dialog's object name, which shows below that exactly one
        // dialog appeared, and which one.
        ModalCloser closer([&](QWidget *dialog) { tips << dialog->objectName(); });
        drop(data.get(), QPointF(page.center()));
    }
    EXPECT_EQ(tips, QStringList{QStringLiteral("CollageAlert")});
    const FTComponentList after = pageComponents();
    ASSERT_EQ(after.size(), before.size() + 6); // the ground and five frames
    // New components are told from old ones by their pointers, which works because a drop leaves
    // the existing objects in the list.
    FTComponentList added;
    for (CFTComponent *c : after)
        if (std::find(before.begin(), before.end(), c) == before.end())
            added.push_back(c);
    const QRectF bounds = boundsOf(added);
    EXPECT_TRUE(page.adjusted(-0.01, -0.01, 0.01, 0.01).contains(bounds)) << bounds.width() << "x" << bounds.height();
    // Fitted inside means that the larger of the two ratios is 1 while the bounds stay within the
    // page. On a page of 400 by 300, a collage twice as wide as high becomes 400 by 200, with
    // ratios 1 and 0.67.
    EXPECT_NEAR(std::max(bounds.width() / page.width(), bounds.height() / page.height()), 1.0, 1e-3);
    // The collage's backdrop (its background list) lies under everything, what the page held
    // included; its frames lie on top of everything, in their order.
    {
        const FTComponentList &layer = view->GetCurrentComponents();
        // The current layer must hold everything except the background list, so that the collage's
        // backdrop has gone into the layer itself and can be looked for there.
        ASSERT_EQ(layer.size(), after.size() - window->ftDocument()->GetComponents(0, true, false).size());
        // The backdrop carries no mark of its own here; it is taken to be the added component with
        // the largest area.
        CFTComponent *ground = nullptr;
        for (CFTComponent *c : added)
            if (!ground || c->GetSizeX() * c->GetSizeY() > ground->GetSizeX() * ground->GetSizeY())
                ground = c;
        EXPECT_EQ(layer.front(), ground) << "the backdrop is at the back of the layer";
        // Position in the list is stacking order, with the back at 0. A component that is not in
        // the layer would get the list's size as its position, so the old ones are looked up first
        // below: `before` also holds the background list.
        const auto position = [&](CFTComponent *c) { return std::find(layer.begin(), layer.end(), c) - layer.begin(); };
        for (CFTComponent *c : added) {
            if (c == ground)
                continue;
            for (CFTComponent *old : before) {
                if (std::find(layer.begin(), layer.end(), old) != layer.end()) {
                    EXPECT_GT(position(c), position(old)) << "a frame lies above what the page held";
                }
            }
        }
        // What the user sees: the frames over the backdrop.
        window->ftView()->deselectAll();
        // The canvas is drawn into an image of its own size, with the selection cleared beforehand
        // so that no selection marks cover the frames. The white fill is needed because a new
        // QImage holds undefined pixels.
        CCDocView *canvas = window->docView();
        QImage shot(canvas->size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        {
            QPainter painter(&shot);
            canvas->drawCanvas(painter, canvas->rect());
        }
        lumora::test::saveArtifact(shot, QStringLiteral("collage-dropped.png"));
    }
    // The backdrop and the five frames must share one undo step, so a single undo takes away all
    // six.
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert Collage"));
    undo->undo();
    EXPECT_EQ(pageComponents().size(), before.size());
    // The redo also sets the stage for the second drop, whose expected count starts from the page
    // with one collage on it.
    undo->redo();
    EXPECT_EQ(pageComponents().size(), after.size());

    // Turned off: the next drop shows no tip.
    QSettings().setValue(QStringLiteral("FTShowCollageDialogAtStartUp"), false);
    tips.clear();
    {
        ModalCloser closer([&](QWidget *dialog) { tips << dialog->objectName(); });
        drop(data.get(), QPointF(page.center()));
    }
    EXPECT_TRUE(tips.isEmpty());
    EXPECT_EQ(pageComponents().size(), after.size() + 6);
    // The setting outlives this test, so it is removed again; left at false it would keep the tip
    // away in later ones.
    QSettings().remove(QStringLiteral("FTShowCollageDialogAtStartUp"));
}

TEST_F(DesignBrowsers, ABackgroundDroppedCoversThePageBehindEverything)
{
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Backgrounds")));
    CFTCoreView *view = window->ftView();
    const QRectF page(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY());
    UndoManager *undo = window->undoManager();
    const int steps = undo->undoCount();
    // Counts only the current layer, because that is where the background is expected, at its
    // back. The page must not be empty, or being behind everything would prove nothing.
    const size_t count = view->GetCurrentComponents().size();
    ASSERT_GT(count, 0u);
    std::unique_ptr<QMimeData> data(dragOf(designView()->backgroundsBrowserView(), QStringLiteral("Night_Sky")));
    ASSERT_TRUE(data);
    drop(data.get(), page.center());
    const FTComponentList &layer = view->GetCurrentComponents();
    ASSERT_EQ(layer.size(), count + 1); // the dropped selection stays
    // The front of the list is the back of the page, so a background sent behind everything is the
    // first element.
    CFTComponent *placed = layer.front();
    EXPECT_TRUE(view->isSelected(placed));
    const QRectF bounds(placed->GetOriginX(), placed->GetOriginY(), placed->GetSizeX(), placed->GetSizeY());
    EXPECT_TRUE(bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(page)) << bounds.x() << "," << bounds.y();
    // Covering is the opposite of fitting: the page lies within the bounds and the smaller ratio
    // is 1. On a page of 400 by 300 a square background becomes 400 by 400, with ratios 1 and
    // 1.33.
    EXPECT_NEAR(std::min(bounds.width() / page.width(), bounds.height() / page.height()), 1.0, 1e-3);
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Send to Back"));
    undo->undo();
    EXPECT_EQ(view->GetCurrentComponents().size(), count);
}

TEST_F(DesignBrowsers, AClickedCollageOrBackgroundTakesThePlaceOfTheSelectionAsOneStep)
{
    CFTCoreView *view = window->ftView();
    const QRectF page(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY());
    UndoManager *undo = window->undoManager();
    // The tip is switched off so that the click on a collage further down does not bring up a
    // dialog with nothing in place to close it.
    QSettings().setValue(QStringLiteral("FTShowCollageDialogAtStartUp"), false);

    // Two components selected; a click on a background removes them and puts the background,
    // covering the page, behind the rest, selected.
    const FTComponentList &layer = view->GetCurrentComponents();
    // Two components are about to go, so a third has to be there for the background to lie behind.
    // `layer` is a reference and follows later edits and undos, which is why the original size is
    // kept apart.
    ASSERT_GE(layer.size(), 3u);
    const size_t count = layer.size();
    CFTComponent *first = layer[layer.size() - 1], *second = layer[layer.size() - 2];
    view->selectOnly(first);
    view->select(second);
    // The selection was made directly on the view, so the window is told of it before the click
    // that acts on the selection.
    window->selectionChanged();
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Backgrounds")));
    int steps = undo->undoCount();
    clickOn(designView()->backgroundsBrowserView(), QStringLiteral("Night_Sky"));
    // Two removed and one added: a layer of 5 ends with 4.
    ASSERT_EQ(layer.size(), count - 2 + 1);
    EXPECT_EQ(std::find(layer.begin(), layer.end(), first), layer.end());
    EXPECT_EQ(std::find(layer.begin(), layer.end(), second), layer.end());
    CFTComponent *placed = layer.front();
    EXPECT_TRUE(view->isSelected(placed));
    const QRectF bounds(placed->GetOriginX(), placed->GetOriginY(), placed->GetSizeX(), placed->GetSizeY());
    EXPECT_TRUE(bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(page));
    EXPECT_EQ(undo->undoCount(), steps + 1);
    undo->undo();
    lumora::test::drainEvents();
    EXPECT_EQ(layer.size(), count);
    // Undo must bring back the very same object and not a copy, since the search compares
    // pointers.
    EXPECT_NE(std::find(layer.begin(), layer.end(), first), layer.end());

    // A click on a collage with one component selected: the collage fitted inside the page in
    // its place, one step.
    const FTComponentList before = pageComponents();
    // Chosen only after the undo, so it is the topmost of the restored components, and `before`
    // was taken with it still on the page.
    CFTComponent *only = layer.back();
    view->selectOnly(only);
    window->selectionChanged();
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Collages")));
    steps = undo->undoCount();
    clickOn(designView()->collagesBrowserView(), QStringLiteral("Mosaic_Five"));
    const FTComponentList after = pageComponents();
    EXPECT_EQ(after.size(), before.size() - 1 + 6); // the ground and five frames for the one
    EXPECT_EQ(std::find(after.begin(), after.end(), only), after.end());
    FTComponentList added;
    for (CFTComponent *c : after)
        if (std::find(before.begin(), before.end(), c) == before.end())
            added.push_back(c);
    EXPECT_TRUE(page.adjusted(-0.01, -0.01, 0.01, 0.01).contains(boundsOf(added)));
    EXPECT_EQ(undo->undoCount(), steps + 1);
    undo->undo();
    lumora::test::drainEvents();
    EXPECT_EQ(pageComponents().size(), before.size());
    QSettings().remove(QStringLiteral("FTShowCollageDialogAtStartUp"));
}

TEST_F(DesignBrowsers, APictureOfTheCollectionClickedReplacesTheSelectedPictureOrIsInserted)
{
    QDir().mkpath(CCEnvironment::generatorsPath());
    QImage green(40, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString file = QDir(CCEnvironment::generatorsPath()).filePath(QStringLiteral("gen001.png"));
    // The picture is saved before the browser is first shown, so that it is listed. Its 40 by 20
    // pixels differ from the 30 by 30 of the red one, so the sizes tell below which of them a
    // component holds.
    ASSERT_TRUE(green.save(file));
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Brindlecove")));
    CCDDesignBrowserView *pictures = designView()->generatorsBrowserView();
    ASSERT_GE(indexOf(pictures, QStringLiteral("gen001")), 0);
    CFTCoreView *view = window->ftView();
    UndoManager *undo = window->undoManager();
    const FTComponentList &layer = view->GetCurrentComponents();
    // The cast is unchecked, so this may only be given a picture component. Where the type is in
    // doubt, the test makes a dynamic_cast first.
    auto imageOf = [](CFTComponent *c) { return static_cast<CFTPicture *>(c)->objectImage(); };

    // A selected picture takes the collection's picture in its place: "Replace".
    QImage red(30, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto *target = new CFTPicture(CDDPicture(CDDImage::fromImage(red)));
    target->SetOrigin(10, 10);
    target->SetSize(60, 60);
    window->ftDocument()->AddObject(target, 0, false, false);
    view->selectOnly(target);
    window->selectionChanged();
    const size_t count = layer.size();
    // Read after the red picture has been added and selected, so that only the click is counted.
    int steps = undo->undoCount();
    clickOn(pictures, QStringLiteral("gen001"));
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Replace"));
    ASSERT_EQ(layer.size(), count);
    // The component is found by its selection and not through `target`, because a replacement may
    // put another object in its place. What matters is that one picture is selected and the layer
    // has not grown.
    auto selected = std::find_if(layer.begin(), layer.end(), [&](CFTComponent *c) { return view->isSelected(c); });
    ASSERT_NE(selected, layer.end());
    CFTPicture *replaced = dynamic_cast<CFTPicture *>(*selected);
    ASSERT_TRUE(replaced);
    ASSERT_TRUE(imageOf(replaced));
    EXPECT_EQ(imageOf(replaced)->name(), QStringLiteral("PREFIX_FILE") + file);
    EXPECT_EQ(QSize(imageOf(replaced)->width(), imageOf(replaced)->height()), QSize(40, 20));
    undo->undo();
    lumora::test::drainEvents();
    // The red picture is on top again after the undo, recognised by its width of 30.
    EXPECT_EQ(imageOf(layer.back())->width(), 30);

    // Nothing selected: the picture is inserted at the page centre, "Insert".
    view->deselectAll();
    window->selectionChanged();
    steps = undo->undoCount();
    clickOn(pictures, QStringLiteral("gen001"));
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));
    ASSERT_EQ(layer.size(), count + 1);
    EXPECT_EQ(imageOf(layer.back())->name(), QStringLiteral("PREFIX_FILE") + file);

    // A file gone since the browser listed it changes nothing.
    CDDImageRegistry::clearName(imageOf(layer.back()));
    ASSERT_TRUE(QFile::remove(file));
    steps = undo->undoCount();
    clickOn(pictures, QStringLiteral("gen001"));
    EXPECT_EQ(undo->undoCount(), steps);
    EXPECT_EQ(layer.size(), count + 1);
}

// The picture collection draws PDF and EPS pictures (a "gen###.pdf" is what its own add button
// writes) through the PDF module, as the design draws them.
TEST_F(DesignBrowsers, PdfAndEpsPicturesOfTheCollectionShowTheirPages)
{
    const QDir collection(CCEnvironment::generatorsPath());
    QDir().mkpath(collection.path());
    {
        // Both files are local to this block, so their destructors flush and close them before the
        // browser reads the folder.
        QFile pdf(collection.filePath(QStringLiteral("gen001.pdf")));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(pdfPicture());
        QFile eps(collection.filePath(QStringLiteral("gen002.eps")));
        ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
        eps.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 80\n"
                  "0 0 0.6 setrgbcolor 0 0 moveto 100 0 lineto 100 80 lineto 0 80 lineto closepath fill\n"
                  "showpage\n%%EOF\n");
    }
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Brindlecove")));
    CCDDesignBrowserView *pictures = designView()->generatorsBrowserView();
    CADocumentCatalog *catalog = pictures->catalog();
    // The EPS sets its blue to 0.6, which is 0.6 * 255 = 153 in the expected colour.
    struct Case
    {
        const char *name;
        QColor colour;
    } cases[] = {{"gen001", QColor(Qt::darkGreen)}, {"gen002", QColor(0, 0, 153)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int index = indexOf(pictures, QLatin1String(c.name));
        ASSERT_GE(index, 0);
        // The cell has to lie in the visible part, because its preview is requested by drawing it.
        pictures->scrollView()->ensureVisible(0, catalog->cellFrame(index).center().y());
        const CADocumentCell *cell = catalog->cellAt(index / catalog->numberOfColumns(), index % catalog->numberOfColumns());
        catalog->grab(); // drawn: the preview is asked for
        QTRY_VERIFY_WITH_TIMEOUT(cell->isImageLoaded, 20000);
        ASSERT_FALSE(cell->image.isNull());
        EXPECT_NEAR(double(cell->image.width()) / cell->image.height(), 100.0 / 80.0, 0.05);
        // Both pages are filled from their top-left corner (the PDF's fill covers a third of it).
        const QColor middle = cell->image.pixelColor(cell->image.width() / 10, cell->image.height() / 10);
        // The differences of the three channels are added up and may reach 39, which leaves room
        // for rendering. The sample is taken a tenth of the way in, at about 10 by 8 points, well
        // inside the PDF's fill of 30 by 24.
        EXPECT_LT(std::abs(middle.red() - c.colour.red()) + std::abs(middle.green() - c.colour.green()) +
                      std::abs(middle.blue() - c.colour.blue()),
                  40)
            << middle.name().toStdString();
    }
}

// Backgrounds and the picture collection show at their first display as many columns as their
// width holds, as a reload shows.
TEST_F(DesignBrowsers, BrowsersShowTheirColumnsAtFirstDisplay)
{
    struct Case
    {
        const char *title;
        std::function<CCDDesignBrowserView *(CCDCatalogDesignView *)> browser;
    } cases[] = {
        {"Backgrounds", [](CCDCatalogDesignView *v) { return v->backgroundsBrowserView(); }},
        {"Brindlecove", [](CCDCatalogDesignView *v) { return v->generatorsBrowserView(); }},
        {"Collages", [](CCDCatalogDesignView *v) { return v->collagesBrowserView(); }},
    };
    // Four pictures, gen001 to gen004, give the otherwise empty collection enough cells to fill a
    // row of two columns and start another.
    QDir().mkpath(CCEnvironment::generatorsPath());
    for (int i = 1; i <= 4; ++i) {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 60, 200, 200));
        ASSERT_TRUE(picture.save(QDir(CCEnvironment::generatorsPath()).filePath(QStringLiteral("gen00%1.png").arg(i))));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(trigger(item("Window", "Gallery", c.title)));
        lumora::test::drainEvents();
        CCDDesignBrowserView *browser = c.browser(designView());
        ASSERT_TRUE(browser && browser->isVisible());
        CADocumentCatalog *catalog = browser->catalog();
        const int width = browser->scrollView()->viewport()->width();
        // Read before any reload, since the layout of the first display is what is being tested.
        const int first = catalog->numberOfColumns();
        ASSERT_GE(width, 2 * 77 + 3) << "the pane has room for two columns";
        EXPECT_GE(first, 2);
        // Cell first - 1 ends the top row, so its right edge shows whether the columns fit: with 3
        // columns that is cell 2.
        EXPECT_LE(catalog->cellFrame(first - 1).right(), width) << "the last column is whole";
        browser->loadPictures(true, true);
        EXPECT_EQ(catalog->numberOfColumns(), first) << "a reload shows the same";
    }
}

TEST_F(DesignBrowsers, AddButtonsWriteTheNextLibraryEntries)
{
    // The picture collection: the selected PDF picture becomes gen001.pdf, then gen002.pdf.
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Brindlecove")));
    CCDDesignBrowserView *pictures = designView()->generatorsBrowserView();
    CFTCoreView *view = window->ftView();
    view->deselectAll();
    window->selectionChanged();
    lumora::test::drainEvents();
    // With nothing selected there is no picture to add, so the button has to be off; it comes on
    // once the picture below is selected.
    EXPECT_FALSE(pictures->addButton()->isEnabled());
    QString error;
    CDDImageRef pdf = CDDImage::fromData(pdfPicture(), &error);
    ASSERT_TRUE(pdf) << error.toStdString();
    // The kind decides the file written: this one must come out as .pdf, while the raster picture
    // further down goes to .tif.
    ASSERT_EQ(pdf->kind(), CDDImage::Pdf);
    auto *picture = new CFTPicture(CDDPicture(pdf));
    picture->SetOrigin(20, 20);
    picture->SetSize(100, 80);
    window->ftDocument()->AddObject(picture, 0, false, false);
    view->selectOnly(picture);
    window->selectionChanged();
    lumora::test::drainEvents();
    ASSERT_TRUE(pictures->addButton()->isEnabled());
    const int loads = pictures->loadCount();
    // Two clicks with nothing in between: the second must already see the first file and take the
    // next number.
    QTest::mouseClick(pictures->addButton(), Qt::LeftButton);
    QTest::mouseClick(pictures->addButton(), Qt::LeftButton);
    const QDir collection(CCEnvironment::generatorsPath());
    EXPECT_EQ(collection.entryList(QDir::Files), (QStringList{QStringLiteral("gen001.pdf"), QStringLiteral("gen002.pdf")}));
    QFile written(collection.filePath(QStringLiteral("gen001.pdf")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));
    EXPECT_EQ(pictures->loadCount(), loads + 2); // the browser reloaded each time
    EXPECT_GE(pictures->catalog()->imagesCount(), 2);

    // A raster picture goes as TIFF.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto *raster = new CFTPicture(CDDPicture(CDDImage::fromImage(red)));
    window->ftDocument()->AddObject(raster, 0, false, false);
    view->selectOnly(raster);
    window->selectionChanged();
    lumora::test::drainEvents();
    QTest::mouseClick(pictures->addButton(), Qt::LeftButton);
    // The numbering runs across file types, so after gen001.pdf and gen002.pdf the TIFF is number
    // 3 and not number 1.
    EXPECT_TRUE(collection.exists(QStringLiteral("gen003.tif")));
    EXPECT_EQ(QImage(collection.filePath(QStringLiteral("gen003.tif"))).size(), QSize(20, 10));

    // The backgrounds: the whole design as background001.voskdoc, which reads back the same.
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Backgrounds")));
    CCDDesignBrowserView *backgrounds = designView()->backgroundsBrowserView();
    lumora::test::drainEvents();
    ASSERT_TRUE(backgrounds->addButton()->isEnabled());
    QTest::mouseClick(backgrounds->addButton(), Qt::LeftButton);
    // A saved background is a folder, with the design in a file inside it, so both the folder's
    // name and its content are checked.
    const QString entry = CAEnvironment::backgroundsPath() + QStringLiteral("/background001.voskdoc");
    ASSERT_TRUE(QFileInfo::exists(entry + QStringLiteral("/doc.thread")));
    EXPECT_EQ(backgrounds->catalog()->cellAt(0, 0)->imageReference, entry); // reloaded, the user's first
    CADocument reread;
    ASSERT_TRUE(reread.readFromPath(entry));
    // The entry is compared with the open document design by design: the type and the number of
    // components in both lists, not the components themselves.
    ASSERT_EQ(reread.designElementsCount(), document->designElementsCount());
    for (unsigned i = 0; i < reread.designElementsCount(); ++i) {
        CFTADocument *a = reread.designByIndex(i), *b = document->designByIndex(i);
        EXPECT_EQ(a->getDocumentType(), b->getDocumentType());
        EXPECT_EQ(a->GetComponents(0, false, false).size(), b->GetComponents(0, false, false).size());
        EXPECT_EQ(a->GetComponents(0, true, false).size(), b->GetComponents(0, true, false).size());
    }
    // A folder that cannot be written: the failure is shown and nothing is left.
    QDir(CAEnvironment::backgroundsPath()).removeRecursively();
    // A plain file standing where the folder belongs makes the folder impossible to create,
    // whatever rights the user running the test has.
    QFile blocker(CAEnvironment::backgroundsPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    int alerts = 0;
    {
        ModalCloser closer([&](QWidget *) { ++alerts; });
        QTest::mouseClick(backgrounds->addButton(), Qt::LeftButton);
    }
    EXPECT_EQ(alerts, 1);
    // SetUp() clears this path with removeRecursively(), which acts on folders, so the plain file
    // has to be removed here or it would block the tests that follow.
    QFile::remove(CAEnvironment::backgroundsPath());
}

TEST_F(DesignBrowsers, TheScriptingCommandsPictureCoversThePage)
{
    QImage wide(400, 300, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString file = folder.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(file));
    CFTCoreView *view = window->ftView();
    const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
    UndoManager *undo = window->undoManager();
    const int steps = undo->undoCount();
    ASSERT_TRUE(makeNewBackgroundFromContentsOfFile(document, file));
    CFTComponent *placed = view->GetCurrentComponents().front();
    ASSERT_TRUE(dynamic_cast<CFTPicture *>(placed));
    // The larger ratio makes the picture cover the page, and the excess is split evenly on both
    // sides. On a page of 600 by 600 the ratios are 1.5 and 2, so the picture becomes 800 by 600
    // with its origin at -100, 0.
    const double scale = std::max(W / 400, H / 300);
    EXPECT_NEAR(placed->GetSizeX(), 400 * scale, 1e-3);
    EXPECT_NEAR(placed->GetSizeY(), 300 * scale, 1e-3);
    EXPECT_NEAR(placed->GetOriginX(), (W - 400 * scale) / 2, 1e-3);
    EXPECT_NEAR(placed->GetOriginY(), (H - 300 * scale) / 2, 1e-3);
    EXPECT_EQ(undo->undoCount(), steps + 1);
    // A file that does not exist makes the command return false.
    EXPECT_FALSE(makeNewBackgroundFromContentsOfFile(document, folder.filePath(QStringLiteral("none.png"))));
}

TEST_F(DesignBrowsers, TheAssistantsImportDialogShowsItsGroupInTheImportPane)
{
    // The dialogs are made through functions, so one is created only when its turn comes, with the
    // window already back on the Design pane.
    struct Case { std::function<CCDImportDialogController *()> make; const char *group; } cases[] = {
        {[] { return new CCDiTunesImportDialog; }, "music"},
        {[] { return new CCDVideoFilesImportDialog; }, "video"},
        {[] { return new CCDFinderImportDialog; }, "data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        // Returning to the Design pane before the call means that finding the import tab
        // afterwards is the work of setImportSources(), and not left over from the previous round.
        ASSERT_TRUE(trigger(item("Window", "Gallery", "Collages")));
        CCDImportDialogController *dialog = c.make();
        ASSERT_TRUE(setImportSources(window, dialog));
        CCatalogTabView *panel = CCatalogTabView::of(window);
        EXPECT_EQ(panel->selectedIdentifier(), QStringLiteral("import"));
        EXPECT_EQ(panel->mediaSubViewWithIdentifier(), QLatin1String(c.group));
        EXPECT_EQ(window->sourceTab(), QStringLiteral("import"));
        // The pane must hold the very dialog that was passed in, found by its source identifier,
        // and not another one of the same kind.
        EXPECT_EQ(panel->importMediaController()->view()->dialogForSource(dialog->importSourceID()), dialog);
    }
    // Another kind, or none, changes nothing, not even the tab.
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Collages")));
    // This dialog belongs to none of the three groups, so it is refused just as a null pointer is,
    // and the Design pane stays in front.
    CCDTextFileImportDialog other;
    EXPECT_FALSE(setImportSources(window, &other));
    EXPECT_FALSE(setImportSources(window, nullptr));
    EXPECT_EQ(CCatalogTabView::of(window)->selectedIdentifier(), QStringLiteral("design"));
}
