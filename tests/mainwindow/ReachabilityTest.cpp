// What the user reaches in a document window through its menu bar, keys, mouse and drops: each
// test drives the real item, key or gesture of a window opened as the program opens one.
#include "WindowTestSupport.h"
#include "ModalAnswers.h"

#include "document/CComponent.h"
#include "formats/CCDCustomElementList.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/ui/CCDCustomElementController.h"
#include "mainwindow/CDDCircleTextEditor.h"
#include "mainwindow/CCDesignElementStrip.h"
#include "mainwindow/CCPageCommands.h"
#include "platform/NotificationCenter.h"
#include "mainwindow/CCPageCommentController.h"
#include "mainwindow/CCSmartFieldEditor.h"
#include "mainwindow/CCTextCommands.h"
#include "model/CFTBoxField.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTDefComponent.h"
#include "model/CFTFileField.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "model/CFTSmartField.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "model/FTDateFormat.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CDDImage.h"
#include "platform/KeyValueObject.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"
#include "text/editor/CCTextEditView.h"
#include "widgets/CCHelpButton.h"
#include "widgets/CCMenuItems.h"
#include "common/QTryAssertions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace windowtest;

namespace {

// Drives one freshly opened document window per test, with its document and canvas cached beside
// it. item() finds a menu action by the titles shown, choose() triggers it, at() turns page
// coordinates into canvas pixels, and select() and onlySelected() set and read the selection that
// most checks start from. Work that the program queues runs in drainEvents(), so an action is
// followed by a drain before its result is read. Where an action opens a modal sheet, its answer
// is queued in ModalAnswers first, and the test then waits until the answer has been given.
class Reachability : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        doc = c->ftDocument();
        canvas = c->docView();
        c->window()->show();
        // Qt matches window shortcuts only in the active window, so a test that sends a menu key
        // depends on this activation.
        QApplication::setActiveWindow(c->window());
        lumora::test::drainEvents();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed, so c may still be null here. The guard
        // is emptied before the base class tears down.
        if (c)
            c->setCloseGuard({});
        WindowTest::TearDown();
    }

    // An item of the window's own menu bar by its titles as shown, as {"Insert", "Text Box"};
    // the menus are validated as they are when the user opens them.
    QAction *item(const QStringList &titles)
    {
        // Titles and enabled states follow the window's state, as with Show and Hide pairs, so
        // they are brought up to date before any title is compared.
        CCMainMenuBar::shared()->validateForDisplay();
        QList<QAction *> level = c->window()->menuBar()->actions();
        QAction *found = nullptr;
        // Descends one menu level per title. For {"Edit", "Find", "Find Next"} the level is first
        // the menu bar's actions, then those of Edit, then those of Find. The inner loop does not
        // stop at a match, so of two items with the same title the last one is taken. An empty
        // path gives null.
        for (const QString &title : titles) {
            found = nullptr;
            for (QAction *a : level)
                if (menuItemTitle(a) == title)
                    found = a;
            if (!found)
                return nullptr;
            // An item without a submenu leaves an empty level, so a further title under it ends in
            // null at the next pass.
            level = found->menu() ? found->menu()->actions() : QList<QAction *>();
        }
        return found;
    }
    // Chooses a visible, enabled item.
    void choose(const QStringList &titles)
    {
        // A failed ASSERT leaves only choose(), and the calling test runs on. That is why callers
        // check again what the choice should have produced, such as the selected object.
        QAction *a = item(titles);
        ASSERT_TRUE(a) << titles.join(QLatin1String(" > ")).toStdString();
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << titles.join(QLatin1String(" > ")).toStdString();
        // The action runs inside this call, so a test whose item opens a sheet has to queue its
        // answer before calling choose().
        a->trigger();
        lumora::test::drainEvents();
    }
    // Rounds to a whole pixel, so tests aim well inside an object and not at its very edge.
    QPoint at(double x, double y) const { return canvas->widgetPointFromPage(QPointF(x, y)).toPoint(); }
    CCTextEditView *editor() const
    {
        // An editor can exist as a child of the canvas while hidden, so only a visible one counts.
        // A null result therefore means that no text is being edited on the canvas.
        for (CCTextEditView *e : canvas->findChildren<CCTextEditView *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // The canvas's context menu at a page point, as a right click opens it.
    QMenu *contextMenuAt(double x, double y)
    {
        // The event carries the same spot twice, in canvas and in screen coordinates, as a real
        // right click does.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(x, y), canvas->mapToGlobal(at(x, y)));
        QApplication::sendEvent(canvas, &event);
        lumora::test::drainEvents();
        // Null when no popup opened or when the popup is not a menu. The menu is still open on
        // return, so the caller has to close it.
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    QStringList titlesOf(const QMenu *menu) const
    {
        QStringList titles;
        // Disabled items stay in the list. Only separators and hidden items are left out.
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                titles << menuItemTitle(a);
        return titles;
    }
    template<class T>
    T *add(T *component)
    {
        // Hands back the same pointer with its own type, so a test can create an object, add it
        // and go on using it in one statement.
        doc->AddObject(component, 0, false, false);
        return component;
    }
    void select(CFTComponent *component)
    {
        // Clearing first makes this replace the selection instead of extending it. The handler is
        // then called directly, so the window reacts even when the same object is selected again,
        // which the picture and circle text tests rely on.
        c->ftView()->deselectAll();
        c->ftView()->select(component);
        c->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
    }
    CFTComponent *onlySelected() const
    {
        // Null both for an empty selection and for several objects. A dynamic_cast of null is null
        // too, so one ASSERT after the cast covers no object, too many and the wrong type.
        return c->ftView()->selection.size() == 1 ? c->ftView()->selection.front() : nullptr;
    }

    CCMainWindowController *c = nullptr;
    // Cached once in SetUp. A test that changes the design element has to read it again from the
    // window before using it.
    CFTCoreDoc *doc = nullptr;
    CCDocView *canvas = nullptr;
};

TEST_F(Reachability, TitlesWithAnAmpersandShowItAndDateAndTimeInsertsAFieldWritingItsSample)
{
    // The path is written with a single ampersand, so finding the item already shows that the
    // title a user reads has one.
    QAction *date = item({QStringLiteral("Insert"), QStringLiteral("Date & Time…")});
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->isVisible());
    // Qt reads a lone "&" as a mnemonic: the title carries it doubled.
    EXPECT_EQ(date->text(), QStringLiteral("Date && Time…"));

    // The sheet opens; its first date format is chosen with OK.
    QString sample, format;
    ModalAnswers answers;
    // The lambda writes into sample and format by reference, so both are declared outside it and
    // outlive the wait below.
    answers.then([&](QWidget *w) {
        auto *editor = qobject_cast<CCSmartFieldEditor *>(w);
        ASSERT_TRUE(editor);
        auto *table = editor->findChild<QTableWidget *>(QStringLiteral("dateTimeFormats"));
        // The row is selected before the format and the sample are read, so that both belong to
        // the row that OK then takes.
        table->selectRow(0);
        format = editor->dataFormat();
        sample = editor->sample(false, 0);
        editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    choose({QStringLiteral("Insert"), QStringLiteral("Date & Time…")});
    // Waits up to five seconds for the sheet to be answered. Reading the selection earlier could
    // find the state from before the insertion.
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    auto *field = dynamic_cast<CFTSmartField *>(onlySelected());
    ASSERT_TRUE(field);
    // One pattern syntax: the sample reads as the field writes the date, and as the ICU
    // formatter writes it (a Qt "dddd" would give the day of the year in ICU).
    EXPECT_FALSE(format.isEmpty());
    EXPECT_EQ(sample, FTFormatDateWithPattern(QDateTime::currentDateTime(), format));
    ASSERT_TRUE(field->GetTextData());
    // The text stored in the new field has to equal what the sheet promised, not just use the same
    // pattern.
    EXPECT_EQ(field->GetTextData()->plainString(), sample);
    EXPECT_TRUE(c->undoManager()->canUndo());
    // Checks each format on offer, since the comparison above covers only the first row.
    for (const CCSmartFieldEditor::Row &row : CCSmartFieldEditor::of(c)->dateTimeFormats())
        EXPECT_FALSE(row.format.contains(QLatin1String("dddd"))) << row.format.toStdString();
}

// Insert > Date & Time… places the new field by the chosen position, on the printable surface
// as every new object lands: on a disc at the top centre it sits inside the disc's ring, not
// half off its top edge; its text alignment follows the position.
TEST_F(Reachability, NewDateFieldsLandOnThePrintableSurfaceAtTheirPosition)
{
    const double W = c->ftView()->getDocumentSizeX(), H = c->ftView()->getDocumentSizeY();
    // The surface is built for a rectangle of exactly the page's size at the origin, so its path
    // is in page coordinates and can be compared with object frames directly.
    const QPainterPath surface = CCDocView::surfacePathForRect(QRectF(0, 0, W, H), doc, 0);
    // If the surface held the whole page, any placement on the page would pass the containment
    // check below and the test would prove nothing.
    ASSERT_FALSE(surface.contains(QRectF(0, 0, W, H))) << "the test needs a design element with a shaped surface";
    struct Case
    {
        // The value stored with the entry in the position box, not its index there.
        int tag;
        const char *title;
        bool top, left, right;
    };
    // A centred position has both left and right false. "Bottom Centered", for example, is false
    // in all three flags and so expects the lower half and the middle of the width.
    for (const Case &k : {Case{1, "Top Centered", true, false, false}, Case{2, "Top Left", true, true, false},
                          Case{3, "Top Right", true, false, true}, Case{4, "Bottom Centered", false, false, false},
                          Case{5, "Bottom Left", false, true, false}, Case{6, "Bottom Right", false, false, true}}) {
        SCOPED_TRACE(k.title);
        ModalAnswers answers;
        answers.then([&k](QWidget *w) {
            auto *editor = qobject_cast<CCSmartFieldEditor *>(w);
            ASSERT_TRUE(editor);
            auto *position = editor->findChild<QComboBox *>(QStringLiteral("position"));
            ASSERT_TRUE(position);
            // Checked in the first pass only, before this test has chosen any other position in
            // the sheet.
            if (k.tag == 1) {
                EXPECT_EQ(position->currentData().toInt(), 1) << "the sheet starts on Top Centered";
            }
            // findData() turns the tag into an index. An unknown tag gives -1, which leaves the
            // box without a current entry.
            position->setCurrentIndex(position->findData(k.tag));
            editor->findChild<QTableWidget *>(QStringLiteral("dateTimeFormats"))->selectRow(0);
            editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        choose({QStringLiteral("Insert"), QStringLiteral("Date & Time…")});
        QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
        lumora::test::drainEvents();
        auto *field = dynamic_cast<CFTSmartField *>(onlySelected());
        ASSERT_TRUE(field);
        const QRectF frame(field->GetOriginX(), field->GetOriginY(), field->GetSizeX(), field->GetSizeY());
        // QPainterPath::contains() with a rectangle is true only when all of it lies inside, so a
        // frame that crosses the outer edge or reaches into the hole fails.
        EXPECT_TRUE(surface.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height();
        // Still where the position says: in the upper or lower half, at the side named.
        EXPECT_EQ(frame.center().y() < H / 2, k.top);
        // The half of the page is judged by the frame's centre. Left and right need only be on
        // their side, while a centred field must be within one unit of the middle.
        if (k.left) {
            EXPECT_LT(frame.center().x(), W / 2);
        } else if (k.right) {
            EXPECT_GT(frame.center().x(), W / 2);
        } else {
            EXPECT_NEAR(frame.center().x(), W / 2, 1.0);
        }
        // Only the low four bits are compared, so any other bits set in the value do not disturb
        // the check.
        const int alignment = int(field->GetAlignment()) & 0xF;
        if (k.right) {
            EXPECT_EQ(alignment, int(kTextAlignmentRight));
        } else if (!k.left) {
            EXPECT_EQ(alignment, int(kTextAlignmentCenter));
        }
        // Takes the insertion back, so the next position is tried without the previous field on
        // the page.
        c->undoManager()->undo();
        lumora::test::drainEvents();
    }
}

// The date-and-time sheet carries a help button that opens the shipped page on date, time and
// page fields.
TEST_F(Reachability, DateAndTimeSheetsHelpButtonOpensItsPage)
{
    QList<QUrl> opened;
    // Stands in for opening a real help viewer: the address is recorded and the request reported
    // as handled.
    setHelpOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    ModalAnswers answers;
    answers.then([](QWidget *w) {
        auto *editor = qobject_cast<CCSmartFieldEditor *>(w);
        ASSERT_TRUE(editor);
        auto *help = editor->findChild<CCHelpButton *>(QStringLiteral("help"));
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isVisible());
        QTest::mouseClick(help, Qt::LeftButton);
        // Cancel ends the sheet without inserting a field. The help button must not have closed it
        // before this line.
        editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    choose({QStringLiteral("Insert"), QStringLiteral("Date & Time…")});
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    // The opener refers to the local list, so it is removed before the ASSERT below, which could
    // leave the test early and keep a reference to a list that is gone.
    setHelpOpener({});
    ASSERT_EQ(opened.size(), 1);
    // Only the end of the path is compared, because the folder in front of it depends on where the
    // program runs. The next line then checks that the page really exists there.
    EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("/help/objects_date_time.html"))) << opened.front().toString().toStdString();
    EXPECT_TRUE(QFileInfo(opened.front().toLocalFile()).isFile());
}

TEST_F(Reachability, PageCommentPanelOpensFromTheViewMenuAndItsKey)
{
    // Finding the item under its "Show" title also proves that the panel starts hidden.
    QAction *toggle = item({QStringLiteral("View"), QStringLiteral("Show Page Comment Panel")});
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    CCPageCommentController *comments = CCPageCommentController::sharedPageCommentController();
    // The key goes to the window itself, so it has to pass through Qt's shortcut handling and does
    // not trigger the action directly.
    QTest::keyClick(c->window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    lumora::test::drainEvents();
    EXPECT_TRUE(comments->windowVisible());
    // The page's comment is what the panel edits.
    comments->commentTextView()->setPlainText(QStringLiteral("Print on glossy stock"));
    // Read straight after the edit, with no event run and no change of focus, so the panel has to
    // write each change to the page at once.
    EXPECT_EQ(doc->getPage(0, false)->getComment().getData(), QStringLiteral("Print on glossy stock"));
    EXPECT_TRUE(item({QStringLiteral("View"), QStringLiteral("Hide Page Comment Panel")}));
    // The key opened the panel and the menu closes it, which covers both ways through the same
    // toggle.
    choose({QStringLiteral("View"), QStringLiteral("Hide Page Comment Panel")});
    EXPECT_FALSE(comments->windowVisible());
}

TEST_F(Reachability, SidePopUpNamesTheBackAndListsEveryPageOfABooklet)
{
    // A negative result counts as failure. The page is added to the document directly, not through
    // a window command, so the pop-up is refreshed by hand on the next line.
    ASSERT_GE(doc->addPage(1, 0, -1), 0);
    c->scrollView()->updateSideAndLayer();
    QComboBox *side = c->scrollView()->sidePopUp();
    ASSERT_EQ(side->count(), 2);
    EXPECT_EQ(side->itemText(0), QStringLiteral("Front"));
    EXPECT_EQ(side->itemText(1), QStringLiteral("Back"));
    // A multi-page booklet of five pages.
    CCPageCommands::of(c)->changeDesignElement(41);
    lumora::test::drainEvents();
    // The cached pointer dates from before the change of design element, so it is taken again from
    // the window.
    doc = c->ftDocument();
    // Stops at five sides or after ten tries. If addPage() adds nothing, the test fails at the
    // ASSERT below and does not loop for ever.
    for (int guard = 0; doc->getSidesCount(false) < 5 && guard < 10; ++guard)
        CCPageCommands::of(c)->addPage();
    ASSERT_EQ(doc->getSidesCount(false), 5);
    // Sides count from 0, so 3 is the fourth of the five entries and equals the index expected in
    // the pop-up.
    c->setCurrentSide(3);
    c->scrollView()->updateSideAndLayer();
    ASSERT_EQ(side->count(), 5);
    EXPECT_EQ(side->currentIndex(), 3);
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so emitting it here
    // acts as a pick of the last entry.
    side->activated(4);
    EXPECT_EQ(c->currentSide(), 4);
}

TEST_F(Reachability, FileDataFieldTakesItsFileFromADoubleClickAndTheCanvasMenu)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("names.txt"));
    {
        // The inner block closes the file, and so flushes its content to disk, before the field
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Ann\nBob\nCid\n");
    }
    choose({QStringLiteral("Insert"), QStringLiteral("File Data")});
    auto *field = dynamic_cast<CFTFileField *>(onlySelected());
    ASSERT_TRUE(field);
    // Taken before any data arrives. The double click and the right click both aim at the centre
    // of this frame.
    const QRectF frame = field->GetNSBoundRect();

    ModalAnswers answers;
    // The file dialog opens from the double click, so its answer must be waiting already.
    answers.then(ModalAnswers::chooseFile(path));
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(frame.center().x(), frame.center().y()));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    // One entry per line. The line break after "Cid" does not produce an empty fourth entry.
    EXPECT_EQ(field->dataArray(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")}));
    // A single undo must remove the whole file content, leaving the field itself usable for the
    // menu check below.
    c->undoManager()->undo();
    EXPECT_TRUE(field->dataArray().isEmpty());

    select(field);
    QMenu *menu = contextMenuAt(frame.center().x(), frame.center().y());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(titlesOf(menu).contains(QStringLiteral("Edit File Data…")));
    // An open popup would stay the application's active popup, so it is closed before the test
    // ends.
    menu->close();
}

TEST_F(Reachability, LinkedTextFlowsAroundAnObjectThatWrapsIt)
{
    auto *box = add(new CFTTextExt(40, 40, 200, 200));
    QString words;
    // Two hundred times five characters makes 1000, plenty of text for the count of shown
    // characters to depend on the room in the box.
    for (int i = 0; i < 200; ++i)
        words += QStringLiteral("word ");
    box->SetString(CDDString(words));
    const int alone = box->shownCharacters().length;
    ASSERT_GT(alone, 0);
    // A shape over the box's upper half with text wrap on: the lines go around it.
    auto *shape = add(new CFTFilledBasicShape(30, 30, 220, 110, nullptr));
    // Wrap belongs to the shape and not to the text. The shape reaches from y 30 to 140 and the
    // box from 40 to 240, so the upper 100 of the box's 200 units are taken away from the lines.
    CComponent::componentWithFTComponent(shape)->setValueForKey(true, QStringLiteral("textHasWrap"));
    lumora::test::drainEvents();
    EXPECT_LT(box->shownCharacters().length, alone);
    // Without wrap the box shows all it showed.
    CComponent::componentWithFTComponent(shape)->setValueForKey(false, QStringLiteral("textHasWrap"));
    lumora::test::drainEvents();
    // Equality, not just a larger count: turning wrap off must restore the earlier layout exactly.
    EXPECT_EQ(box->shownCharacters().length, alone);
}

TEST_F(Reachability, CtrlReturnAndEscapeEndInPlaceEditing)
{
    // Both keys go through the same steps on a new box each time. Return carries Ctrl, and Escape
    // has no modifier.
    for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_Return), QKeyCombination(Qt::Key_Escape)}) {
        choose({QStringLiteral("Insert"), QStringLiteral("Text Box")});
        auto *box = dynamic_cast<CFTTextExt *>(onlySelected());
        ASSERT_TRUE(box);
        // Inserting a text box starts editing it straight away, so no double click is needed here,
        // unlike the simple text further down.
        ASSERT_TRUE(box->isEditing());
        CCTextEditView *e = editor();
        ASSERT_TRUE(e);
        QTest::keyClicks(e, QStringLiteral("Hi"));
        QTest::keyClick(e, key.key(), key.keyboardModifiers());
        lumora::test::drainEvents();
        EXPECT_FALSE(box->isEditing()) << key.key();
        // For Ctrl+Return this shows that the key was not typed as a break, and for Escape that
        // leaving the editor keeps the typed text.
        EXPECT_EQ(box->chainText(), QStringLiteral("Hi")) << "no paragraph break was typed";
    }
    // A simple text edited in place ends the same way.
    auto *text = add(new CFTText(40, 110, doc->getDefComponentText(), false));
    text->SetString(CDDString(QStringLiteral("Simple")));
    const QRectF frame = text->GetNSBoundRect();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(frame.center().x(), frame.center().y()));
    lumora::test::drainEvents();
    ASSERT_TRUE(text->isEditing());
    ASSERT_TRUE(editor());
    // editor() is asked again here, since the editors of the two boxes above are closed by now.
    QTest::keyClick(editor(), Qt::Key_Escape);
    lumora::test::drainEvents();
    EXPECT_FALSE(text->isEditing());
}

TEST_F(Reachability, TextEditedInPlaceShowsOnceOnlyInItsEditor)
{
    // A box on the disc's ring, left of the hole.
    auto *box = add(new CFTTextExt(20, 130, 70, 40));
    box->SetString(CDDString(QStringLiteral("MMMM MMMM MMMM")));
    // Paints the canvas's own content into an image and counts the dark pixels where the box lies.
    // Only drawCanvas() is called, so the editor, a child widget, is not part of the image.
    const auto darkPixelsOfCanvas = [&] {
        QImage image(canvas->size(), QImage::Format_ARGB32);
        // A new QImage has undefined content, so without the fill leftover memory could be counted
        // as dark.
        image.fill(Qt::white);
        QPainter painter(&image);
        canvas->drawCanvas(painter, canvas->rect());
        painter.end();
        // The area is two units inside the box, 22 to 88 by 132 to 168 for a box of 20 to 90 by
        // 130 to 170, which keeps an outline out of the count. Clipping to the canvas keeps
        // pixel() within the image.
        const QRect area = canvas->rect().intersected(
            QRectF(canvas->widgetPointFromPage({22, 132}), canvas->widgetPointFromPage({88, 168})).toRect());
        int dark = 0;
        // QRect's bottom() and right() name the last row and column inside, hence the <= in both
        // loops. Each pixel with a grey value below 90 adds one.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 90;
        return dark;
    };
    // This also guards the zero expected later: if the box were scrolled out of view, the count
    // would be 0 here already and the test would stop.
    ASSERT_GT(darkPixelsOfCanvas(), 20) << "the canvas draws the text while it is not edited";
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(50, 150));
    lumora::test::drainEvents();
    ASSERT_TRUE(box->isEditing());
    ASSERT_TRUE(editor());
    // The editor draws the text; the canvas under it draws none.
    EXPECT_EQ(darkPixelsOfCanvas(), 0);
    c->endTextEditing();
}

TEST_F(Reachability, InsertedObjectsLandWhereTheDiscPrints)
{
    const QPainterPath surface = CCDocView::surfacePathForRect(
        QRectF(0, 0, c->ftView()->getDocumentSizeX(), c->ftView()->getDocumentSizeY()), doc, 0);
    const QPointF centre(c->ftView()->getDocumentSizeX() / 2, c->ftView()->getDocumentSizeY() / 2);
    // The centre lies outside the surface because of the hole, so an object simply centred on the
    // page would fail the check below.
    ASSERT_FALSE(surface.contains(centre)) << "the fixture's element is a disc with its hole at the centre";
    for (const QStringList &path : {QStringList{QStringLiteral("Insert"), QStringLiteral("Text Box")},
                                    QStringList{QStringLiteral("Insert"), QStringLiteral("File Data")},
                                    QStringList{QStringLiteral("Insert"), QStringLiteral("Barcode"), QStringLiteral("EAN 13")}}) {
        choose(path);
        // A new text box opens its editor, which is closed here so that only the object and its
        // frame are left to check.
        c->endTextEditing();
        // An insertion may open a panel of its own, as a barcode does. Visible top-level windows
        // are closed before the next insertion, except the document window and the page comment
        // panel.
        for (QWidget *panel : QApplication::topLevelWidgets())
            if (panel != c->window() && panel->isVisible() && panel->objectName() != QLatin1String("DocumentPagesComment"))
                panel->close();
        CFTComponent *made = onlySelected();
        ASSERT_TRUE(made) << path.last().toStdString();
        // The whole bounding rectangle has to be on the surface, so an object touching the hole or
        // the rim fails.
        EXPECT_TRUE(surface.contains(made->GetNSBoundRect())) << path.last().toStdString();
    }
}

TEST_F(Reachability, TickingFillOnATextBoxGivesAWhiteBackground)
{
    choose({QStringLiteral("Insert"), QStringLiteral("Text Box")});
    auto *box = dynamic_cast<CFTTextExt *>(onlySelected());
    ASSERT_TRUE(box);
    c->endTextEditing();
    CComponent *wrapper = CComponent::componentWithFTComponent(box);
    // Only the fill is switched on and no colour is given, so the white must come from the box
    // itself.
    wrapper->setValueForKey(true, QStringLiteral("hasFill"));
    EXPECT_EQ(wrapper->valueForKey(QStringLiteral("fillColorColor")).value<QColor>(), QColor(Qt::white));
    // The colour chosen last is the one the next box takes.
    wrapper->setValueForKey(QColor(Qt::yellow), QStringLiteral("fillColorColor"));
    choose({QStringLiteral("Insert"), QStringLiteral("Text Box")});
    auto *next = dynamic_cast<CFTTextExt *>(onlySelected());
    // A second, different box is required. Without that, the colour just set on the first one
    // would satisfy the check below.
    ASSERT_TRUE(next && next != box);
    c->endTextEditing();
    // rgb() compares the colours as opaque 8-bit values, so differences in alpha or in how the
    // colour is stored do not matter.
    EXPECT_EQ(next->GetFillColor()->color().rgb(), QColor(Qt::yellow).rgb());
}

TEST_F(Reachability, ItemsOnceHiddenAreAnsweredAndAct)
{
    // Each shows in the program (the window and its texts answer it).
    const QList<QStringList> shown = {
        {"Edit", "Find", "Find…"}, {"Edit", "Find", "Find Next"}, {"Edit", "Find", "Use Selection for Find"},
        {"Edit", "Find", "Jump to Selection"}, {"Edit", "Spelling", "Check Spelling as You Type"},
        {"Format", "Font", "Ligature", "Use Default"}, {"Format", "Font", "Ligature", "Use All"},
        {"Format", "Text", "Alignment"}, {"Format", "Text", "Toggle Writing Direction"}, {"Format", "Text", "Hyphenation"},
        {"Format", "Image", "Replace Image at Import"}, {"Format", "Image", "Original Size"}, {"View", "Hide Toolbar"}};
    // Only presence and visibility are checked here. Nothing is selected or edited yet, so some of
    // these items may rightly be disabled.
    for (const QStringList &path : shown) {
        QAction *a = item(path);
        ASSERT_TRUE(a) << path.join(QLatin1String(" > ")).toStdString();
        EXPECT_TRUE(a->isVisible()) << path.join(QLatin1String(" > ")).toStdString();
    }

    // Find acts on the text being edited: Use Selection for Find, then Find Next.
    choose({QStringLiteral("Insert"), QStringLiteral("Text Box")});
    CCTextEditView *e = editor();
    ASSERT_TRUE(e);
    QTest::keyClicks(e, QStringLiteral("one two one two"));
    // There is no string to look for until Use Selection for Find has been chosen.
    EXPECT_FALSE(item({QStringLiteral("Edit"), QStringLiteral("Find"), QStringLiteral("Find Next")})->isEnabled());
    // Location 4 and length 3. In "one two one two" that is the first "two", and the second one
    // starts at 12.
    e->setSelection({4, 3});
    choose({QStringLiteral("Edit"), QStringLiteral("Find"), QStringLiteral("Use Selection for Find")});
    EXPECT_EQ(CCTextCommands::findString(), QStringLiteral("two"));
    // Moves the caret to the start, so the first Find Next has to reach 4 again, the second goes
    // on to 12, and Find Previous returns to 4.
    e->setSelection({0, 0});
    choose({QStringLiteral("Edit"), QStringLiteral("Find"), QStringLiteral("Find Next")});
    EXPECT_EQ(e->selection().location, 4);
    choose({QStringLiteral("Edit"), QStringLiteral("Find"), QStringLiteral("Find Next")});
    EXPECT_EQ(e->selection().location, 12);
    choose({QStringLiteral("Edit"), QStringLiteral("Find"), QStringLiteral("Find Previous")});
    EXPECT_EQ(e->selection().location, 4);
    // Find… shows the panel with the string.
    choose({QStringLiteral("Edit"), QStringLiteral("Find"), QStringLiteral("Find…")});
    QDialog *panel = CCTextCommands::of(c)->findPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLineEdit *>(QStringLiteral("findString"))->text(), QStringLiteral("two"));
    // The panel is closed before the next choices, which act on the text still being edited.
    panel->close();

    // Writing direction turns the edited paragraph right to left, one undo step.
    choose({QStringLiteral("Format"), QStringLiteral("Text"), QStringLiteral("Toggle Writing Direction")});
    EXPECT_EQ(e->textStorage()->firstBlock().blockFormat().layoutDirection(), Qt::RightToLeft);

    // Check Spelling as You Type, while the text is edited, flips the preference and shows it.
    const bool before = CAEnvironment::sharedEnvironment()->checkSpellingAsYouTypeOnDefault();
    choose({QStringLiteral("Edit"), QStringLiteral("Spelling"), QStringLiteral("Check Spelling as You Type")});
    EXPECT_EQ(CAEnvironment::sharedEnvironment()->checkSpellingAsYouTypeOnDefault(), !before);
    // item() validates the menus again, so this reads the check mark as it would appear after the
    // change.
    EXPECT_EQ(item({QStringLiteral("Edit"), QStringLiteral("Spelling"), QStringLiteral("Check Spelling as You Type")})->isChecked(),
              !before);
    // Flips the preference back. It is shared by the whole program, and the check after editing
    // ends expects the value from before.
    choose({QStringLiteral("Edit"), QStringLiteral("Spelling"), QStringLiteral("Check Spelling as You Type")});

    // From here no text is being edited, and items that act on an editor must be disabled, while
    // the box itself stays selected for the hyphenation check.
    c->endTextEditing();
    EXPECT_FALSE(item({QStringLiteral("Format"), QStringLiteral("Text"), QStringLiteral("Toggle Writing Direction")})->isEnabled());
    // Without a text being edited the window never turns it; the item still shows the preference.
    QAction *spelling = item({QStringLiteral("Edit"), QStringLiteral("Spelling"), QStringLiteral("Check Spelling as You Type")});
    EXPECT_FALSE(spelling->isEnabled());
    EXPECT_EQ(spelling->isChecked(), before);

    // Hide Toolbar hides it and becomes Show Toolbar.
    choose({QStringLiteral("View"), QStringLiteral("Hide Toolbar")});
    EXPECT_TRUE(c->toolbar()->isHidden());
    // The same item under its other title. choose() would fail if the title had not followed the
    // toolbar's state.
    choose({QStringLiteral("View"), QStringLiteral("Show Toolbar")});
    EXPECT_FALSE(c->toolbar()->isHidden());

    // Format > Text > Hyphenation is the selected box's own, with undo.
    auto *box = dynamic_cast<CFTTextExt *>(onlySelected());
    ASSERT_TRUE(box);
    const bool hyphenated = box->IsHyphenation();
    choose({QStringLiteral("Format"), QStringLiteral("Text"), QStringLiteral("Hyphenation")});
    EXPECT_EQ(box->IsHyphenation(), !hyphenated);
    c->undoManager()->undo();
    EXPECT_EQ(box->IsHyphenation(), hyphenated);
}

TEST_F(Reachability, PictureItemsApplyOnlyWhereTheyAct)
{
    auto *picture = new CFTPicture;
    // An image of 80 by 40 placed with the same size at (60, 60) covers 60 to 140 by 60 to 100, so
    // the right clicks at (100, 80) hit its centre.
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    picture->setObjectImage(CDDImage::fromImage(image));
    picture->SetOrigin(60, 60);
    picture->SetSize(80, 40);
    add(picture);
    select(picture);
    QMenu *menu = contextMenuAt(100, 80);
    ASSERT_TRUE(menu);
    // Found by object name, so the lookup does not depend on the titles shown.
    QAction *original = menu->findChild<QAction *>(QStringLiteral("imageOriginalSize"));
    QAction *crop = menu->findChild<QAction *>(QStringLiteral("cropMode"));
    ASSERT_TRUE(original && crop);
    EXPECT_FALSE(original->isEnabled()) << "the frame is the picture's own size";
    EXPECT_TRUE(crop->isEnabled());
    menu->close();

    // Twice the original width, so the frame no longer matches the image and Original Size has
    // something to do. The click at (100, 80) is still inside.
    picture->SetSize(160, 40);
    picture->setPictureSourceState(true); // merged from a list
    select(picture);
    menu = contextMenuAt(100, 80);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("cropMode"))->isEnabled());
    menu->close();
    picture->setPictureSourceState(false);
    // Selecting again makes the window take notice of the changed source state before the menu is
    // opened.
    select(picture);
    menu = contextMenuAt(100, 80);
    ASSERT_TRUE(menu);
    QAction *applies = menu->findChild<QAction *>(QStringLiteral("imageOriginalSize"));
    ASSERT_TRUE(applies);
    EXPECT_TRUE(applies->isEnabled());
    // Triggered while the menu holding the action is still open. The width must then fall from 160
    // back to 80.
    applies->trigger();
    menu->close();
    lumora::test::drainEvents();
    EXPECT_EQ(picture->GetSizeX(), 80);
}

TEST_F(Reachability, BoldAndItalicStayEnabledWithoutText)
{
    // With nothing selected, Bold and Italic must still be available. Underline is checked as the
    // contrast that is disabled in the same state.
    c->ftView()->deselectAll();
    c->handlerFTSelectionOfObjectsChanged();
    lumora::test::drainEvents();
    EXPECT_TRUE(item({QStringLiteral("Format"), QStringLiteral("Font"), QStringLiteral("Bold")})->isEnabled());
    EXPECT_TRUE(item({QStringLiteral("Format"), QStringLiteral("Font"), QStringLiteral("Italic")})->isEnabled());
    EXPECT_FALSE(item({QStringLiteral("Format"), QStringLiteral("Font"), QStringLiteral("Underline")})->isEnabled());
}

// A double click on a circle text opens its window and nothing else: no flat editor over the
// text's frame, on the canvas or left behind once the window closes.
TEST_F(Reachability, DoubleClickOnACircleTextOpensOnlyItsWindow)
{
    choose({QStringLiteral("Insert"), QStringLiteral("Circular Text")});
    auto *circle = dynamic_cast<CFTCircleText *>(onlySelected());
    ASSERT_TRUE(circle);
    ASSERT_TRUE(circle->GetText());
    const QString before = circle->GetText()->plainString();
    const QRectF frame = circle->GetNSBoundRect();
    // Aims four units below the top of the frame, on the ring of text, and not at the frame's
    // centre, which is the empty middle of the circle.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(frame.center().x(), frame.top() + 4));
    lumora::test::drainEvents();
    CDDCircleTextEditor *window = CDDCircleTextEditor::of(c);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->component(), circle);
    // Both signs are checked: no visible editor on the canvas, and the inner text not marked as
    // being edited.
    EXPECT_FALSE(editor()) << "a flat editor opened over the circle text";
    EXPECT_FALSE(circle->GetText()->isEditing());
    // Keys typed into the document window do not reach the circle text.
    QApplication::setActiveWindow(c->window());
    // The canvas gets the focus as it would after a click into the document, so a text wrongly
    // left in editing would receive the typed X.
    canvas->setFocus();
    QTest::keyClicks(canvas, QStringLiteral("X"));
    lumora::test::drainEvents();
    EXPECT_EQ(circle->GetText()->plainString(), before);
    window->close();
    lumora::test::drainEvents();
    // Repeated after closing, because a flat editor could also appear only once the window is
    // gone.
    EXPECT_FALSE(editor());
    EXPECT_FALSE(circle->GetText()->isEditing());
}

// The window shows the circle text as it is now when the canvas selects it again after it
// changed (an undo, a script), and keeps its caret.
TEST_F(Reachability, CircleTextWindowReloadsTheSameTextWhenItChanged)
{
    choose({QStringLiteral("Insert"), QStringLiteral("Circular Text")});
    auto *circle = dynamic_cast<CFTCircleText *>(onlySelected());
    ASSERT_TRUE(circle);
    const QRectF frame = circle->GetNSBoundRect();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(frame.center().x(), frame.top() + 4));
    lumora::test::drainEvents();
    CDDCircleTextEditor *window = CDDCircleTextEditor::of(c);
    ASSERT_TRUE(window->isVisible());
    // Typed in the window: the circle text takes it; Edit > Undo takes it back.
    QTextCursor caret(window->textView()->document());
    // With the caret at the end, the typed Q becomes the last character, which is what the
    // endsWith() checks look for.
    caret.movePosition(QTextCursor::End);
    window->textView()->setTextCursor(caret);
    QTest::keyClicks(window->textView(), QStringLiteral("Q"));
    lumora::test::drainEvents();
    const QString typed = circle->GetText()->plainString();
    ASSERT_TRUE(typed.endsWith(QLatin1Char('Q'))) << typed.toStdString();
    // The document window is made active again, as it is when the user chooses Undo there.
    QApplication::setActiveWindow(c->window());
    c->undoManager()->undo();
    lumora::test::drainEvents();
    const QString undone = circle->GetText()->plainString();
    // Makes sure that the undo reached the circle text. Otherwise the window could match the text
    // without having reloaded anything.
    ASSERT_FALSE(undone.endsWith(QLatin1Char('Q')));
    // The same circle text selected again.
    select(circle);
    // Compared repeatedly for up to two seconds, so the reload may happen after the selection call
    // has returned.
    QTRY_COMPARE_WITH_TIMEOUT(window->textView()->toPlainText(), undone, 2000);
    EXPECT_TRUE(window->isVisible());
    window->close();
}

TEST_F(Reachability, CircleTextWindowStylesTheSelection)
{
    choose({QStringLiteral("Insert"), QStringLiteral("Circular Text")});
    auto *circle = dynamic_cast<CFTCircleText *>(onlySelected());
    ASSERT_TRUE(circle);
    const QRectF frame = circle->GetNSBoundRect();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(frame.center().x(), frame.top() + 4));
    lumora::test::drainEvents();
    CDDCircleTextEditor *window = CDDCircleTextEditor::of(c);
    ASSERT_TRUE(window->isVisible());
    CComponent *wrapper = CComponent::componentWithFTComponent(circle);

    // The alignment cells: Center.
    QAbstractButton *centre = window->alignmentMatrix()->button(1);
    // The button's id and the value stored for the alignment are the same number, 1 for centre.
    ASSERT_TRUE(centre);
    QTest::mouseClick(centre, Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(wrapper->valueForKey(QStringLiteral("textAlignment")).toInt(), 1);
    EXPECT_TRUE(centre->isChecked());

    // A+ and A− step the size by one point.
    const double size = wrapper->valueForKey(QStringLiteral("textFontSize")).toDouble();
    // The size is read first and the steps are measured from it, one up and one down, so the test
    // does not depend on the default size and ends where it began.
    QTest::mouseClick(window->biggerButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(wrapper->valueForKey(QStringLiteral("textFontSize")).toDouble(), size + 1);
    QTest::mouseClick(window->smallerButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(wrapper->valueForKey(QStringLiteral("textFontSize")).toDouble(), size);

    // The colour well asks for a colour, which the text takes.
    ModalAnswers answers;
    // The colour dialog is modal, so its answer is queued before the click on the colour well.
    answers.then([](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        ASSERT_TRUE(dialog);
        dialog->setCurrentColor(Qt::red);
        dialog->accept();
    });
    QTest::mouseClick(window->colorWell(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(wrapper->valueForKey(QStringLiteral("textColor")).value<QColor>().rgb(), QColor(Qt::red).rgb());
    EXPECT_TRUE(window->isVisible()) << "its own colour dialog keeps the window open";
    window->close();
}

TEST_F(Reachability, PagesPreviewItemSaysWhetherItHides)
{
    CCPageCommands::of(c)->changeDesignElement(41);
    lumora::test::drainEvents();
    ASSERT_TRUE(c->document()->isMultipageBooklet());
    // Set explicitly, so the title expected below does not depend on whether the panel was visible
    // before.
    c->setPagesPreviewPanelVisible(true);
    // Looked up by command name, not by title, because the title is what changes. The same action
    // is read before and after the toggle, and since itemFor() is not item(), the menus are
    // validated by hand each time.
    QAction *toggle = CCMainMenuBar::shared()->itemFor(QStringLiteral("togglePagesPreviewPanel:"));
    CCMainMenuBar::shared()->validateForDisplay();
    EXPECT_EQ(menuItemTitle(toggle), QStringLiteral("Hide Pages Preview"));
    choose({QStringLiteral("View"), QStringLiteral("Hide Pages Preview")});
    EXPECT_FALSE(c->isPagesPreviewPanelVisible());
    CCMainMenuBar::shared()->validateForDisplay();
    EXPECT_EQ(menuItemTitle(toggle), QStringLiteral("Show Pages Preview"));
}

TEST_F(Reachability, BarcodePanelLabelsItsHumanReadableCheckBox)
{
    choose({QStringLiteral("Insert"), QStringLiteral("Barcode"), QStringLiteral("EAN 13")});
    QWidget *panel = c->barcodePropertiesPanel();
    ASSERT_TRUE(panel);
    bool labelled = false;
    // It is enough that one check box in the panel carries the label. Its position does not
    // matter.
    for (QCheckBox *box : panel->findChildren<QCheckBox *>())
        labelled = labelled || box->text() == QStringLiteral("Show human-readable text");
    EXPECT_TRUE(labelled);
    panel->close();
}

TEST_F(Reachability, CustomDesignElementsAreOfferedByTheStripsAddPullDown)
{
    // The user makes a custom element in its dialog and confirms it.
    CCDCustomElementController *dialog = CCDCustomElementController::sharedCustomElementController(c->window());
    // Calls the dialog's own button handlers, one to add an element and one to confirm, without
    // showing the dialog.
    dialog->btnAdd();
    dialog->btnOk();
    lumora::test::drainEvents();
    const QStringList names = CCPageCommands::customDesignElementNames();
    // Exactly one name is expected, so the shared list has to be empty when the test starts. The
    // clean-up at the end leaves it that way.
    ASSERT_EQ(names.size(), 1);

    auto *strip = c->window()->findChild<CCDesignElementStrip *>();
    ASSERT_TRUE(strip);
    QMenu *custom = strip->pagesPopup()->menu()->findChild<QMenu *>(QStringLiteral("customDesignElements"));
    ASSERT_TRUE(custom) << "the pull-down was rebuilt when the list changed";
    ASSERT_EQ(custom->actions().size(), 1);
    EXPECT_EQ(custom->actions().front()->text(), names.front());
    auto *project = c->document();
    const unsigned before = project->designElementsCount();
    // Choosing the entry must add a design element of the custom type to the project, and a single
    // undo must take it away again.
    custom->actions().front()->trigger();
    lumora::test::drainEvents();
    EXPECT_EQ(project->designElementsCount(), before + 1);
    EXPECT_EQ(c->ftDocument()->getDocumentType(), 44);
    c->undoManager()->undo();
    EXPECT_EQ(project->designElementsCount(), before);

    // The list outlives this window, so it is emptied here. The order matters: first the list,
    // then the formats loaded from it, and last the notification, on which the strip rebuilds its
    // pull-down from the new state.
    CCDCustomElementList::getShared().remove();
    CCDDesignElementFormat::loadCustomDesignElementFormats();
    NotificationCenter::defaultCenter()->post(CCDCustomElementController::listChangedNotification());
    lumora::test::drainEvents();
    // Searched for again, since the earlier menu pointer may be gone after the rebuild. With no
    // custom elements left, the submenu itself disappears and is not just empty.
    EXPECT_FALSE(strip->pagesPopup()->menu()->findChild<QMenu *>(QStringLiteral("customDesignElements")));
}

} // namespace
