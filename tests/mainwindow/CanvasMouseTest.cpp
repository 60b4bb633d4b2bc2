/*
 * Drives a document window's canvas with synthetic mouse, ruler and menu events, then checks the
 * document, the selection, the current tool and the undo stack. Page positions go through at() to
 * become widget points, send() and drag() deliver them to the canvas, and a drain of the event
 * loop lets queued work finish before results are read. Tests are split into sections that build
 * on one another: a section often ends with an undo or a closed editor, and the next one counts on
 * that state. The window, document, view, canvas and undo manager are shared through the fixture,
 * which opens a window for each test.
 */
#include "WindowTestSupport.h"

#include "barcode/CFTBarCode.h"
#include "foundation/CDDPicture.h"
#include "mainwindow/CCCanvasDrag.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCSmartFieldEditor.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDefComponent.h"
#include "model/CFTFileField.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTGroup.h"
#include "model/CFTLayoutGuideline.h"
#include "model/CFTPicture.h"
#include "model/CFTSmartField.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"
#include "text/editor/CCRulerView.h"
#include "text/editor/CCTextEditView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace windowtest;

namespace {

// Keeps the menu's order and drops separators, so the first entry is the first real command and a
// whole menu can be compared with a plain list.
QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

} // namespace

// Fixture whose pointers all come from the one window opened in SetUp(), so they may be used only
// until TearDown() hands over to the base class.
class CanvasMouseTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        doc = c->ftDocument();
        view = c->ftView();
        canvas = c->docView();
        undo = c->undoManager();
    }
    // Undoes what a test may have changed outside its own scope, before the base fixture takes the
    // window down.
    void TearDown() override
    {
        c->setCloseGuard({});
        // The runner is reached through a static call that returns a reference, so a replacement
        // would outlive its test. The one set in the group test captures a local by reference,
        // which must not be called once that test has returned.
        CCDocView::dragRunner() = [](QDrag *drag) {
            drag->exec(Qt::CopyAction);
            drag->deleteLater();
        };
        WindowTest::TearDown();
    }

    // Rounds to whole pixels, so an object placed through it can sit up to half a pixel away from
    // the page position asked for. Positions that come from a gesture are therefore compared with
    // a tolerance.
    QPoint at(double x, double y) const { return canvas->widgetPointFromPage(QPointF(x, y)).toPoint(); }
    // Delivers the event synchronously: the canvas has handled it when this returns, so state can
    // be read in the middle of a gesture. "buttons" is the held state; passing Qt::NoButton makes
    // a move a plain hover.
    void send(QEvent::Type type, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(type, QPointF(p), canvas->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(canvas, &e);
    }
    // A press, moves in steps and a release, as the pointer does; then the event loop turns.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {}, int steps = 4)
    {
        QTest::mousePress(canvas, Qt::LeftButton, mods, at(from.x(), from.y()));
        // The steps are evenly spaced and the last one lands on the target: (50, 50) to (110, 90)
        // in 4 steps gives (65, 60), (80, 70), (95, 80) and (110, 90). The release then adds no
        // movement of its own.
        for (int i = 1; i <= steps; ++i) {
            const QPointF p = from + (to - from) * i / steps;
            send(QEvent::MouseMove, at(p.x(), p.y()), Qt::LeftButton, mods);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, mods, at(to.x(), to.y()));
        lumora::test::drainEvents();
    }
    // A filled rectangle, picked anywhere inside.
    CFTComponent *box(double x, double y, double w = 40, double h = 30)
    {
        // The shape is built and added directly, without mouse events, so a test can have an
        // object on the page while the current tool stays as it was.
        CFTComponent *b = FTViewCreation::makeForTool(kToolRectangle, doc);
        b->SetOrigin(x, y);
        b->SetSize(w, h);
        doc->AddObject(b, 0, false, false);
        return b;
    }
    // Tests close the returned menu before they ask for the next one.
    QMenu *rightClick(double x, double y) { return canvasContextMenu(canvas, at(x, y)); }

    CCMainWindowController *c = nullptr;
    CFTCoreDoc *doc = nullptr;
    CFTCoreView *view = nullptr;
    CCDocView *canvas = nullptr;
    UndoManager *undo = nullptr;
};

TEST_F(CanvasMouseTest, RectangleToolMoveAndResizeAreOneNamedStepEach)
{
    c->fieldMode();
    drag({50, 50}, {110, 90});
    ASSERT_EQ(view->GetCurrentComponents().size(), 1u);
    // The pointer is used again after the undo and redo below, so the test relies on redo bringing
    // back this same object and not a copy.
    CFTComponent *shape = view->GetCurrentComponents().front();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Create"));
    EXPECT_EQ(view->currentTool, kToolSelect); // the tool was not bound
    undo->undo();
    EXPECT_TRUE(view->GetCurrentComponents().empty());
    undo->redo();
    ASSERT_EQ(view->GetCurrentComponents().size(), 1u);

    const QRectF frame = shape->GetNSBoundRect();
    // A filled shape can be picked at its centre, which is also clear of the corner handles.
    drag(frame.center(), frame.center() + QPointF(30, 20), Qt::ControlModifier); // Ctrl: no snapping
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Move"));
    EXPECT_NEAR(shape->GetOriginX(), frame.x() + 30, 0.6);
    undo->undo();
    EXPECT_EQ(shape->GetNSBoundRect(), frame);
    undo->redo();
    EXPECT_NEAR(shape->GetOriginY(), frame.y() + 20, 0.6);

    // While objects move, their edges and middle show on both rulers; the release clears them.
    const QPointF mid = shape->GetNSBoundRect().center();
    // The gesture is spelled out here instead of using drag(), because the rulers must be read
    // between the move and the release.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ControlModifier, at(mid.x(), mid.y()));
    send(QEvent::MouseMove, at(mid.x() + 10, mid.y()), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(c->scrollView()->horizontalRuler()->echoLines().size(), 3);
    EXPECT_EQ(c->scrollView()->verticalRuler()->echoLines().size(), 3);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ControlModifier, at(mid.x() + 10, mid.y()));
    lumora::test::drainEvents();
    EXPECT_TRUE(c->scrollView()->horizontalRuler()->echoLines().isEmpty());
    // Takes back only the 10-point move just made; the earlier move by (30, 20) stays, and the
    // frame for the resize is read after this.
    undo->undo();

    // The bottom-right handle.
    const QRectF moved = shape->GetNSBoundRect();
    // QRectF::bottomRight() is the true corner, x + width and y + height, so the press falls on
    // the handle of the still selected shape.
    drag(moved.bottomRight(), moved.bottomRight() + QPointF(25, 15), Qt::ControlModifier);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Resize"));
    EXPECT_NEAR(shape->GetSizeX(), moved.width() + 25, 0.6);
    undo->undo();
    EXPECT_EQ(shape->GetNSBoundRect(), moved);
}

TEST_F(CanvasMouseTest, AnObjectDraggedToTheEdgeScrollsWhileThePointerRests)
{
    // The enlarged page gives the horizontal scroll bar room to move, which the scrolling below
    // needs.
    c->setZoomByValue(400);
    CFTComponent *shape = box(60, 60, 20, 20);
    QScrollBar *bar = c->scrollView()->horizontalScrollBar();
    // A canvas widget x serves as the scroll value, bringing page x 40 to the left edge so that
    // the shape at 60 to 80 starts out in view.
    bar->setValue(int(canvas->widgetPointFromPage({40, 0}).x()));
    lumora::test::drainEvents();
    // Read after the scroll has settled, since the right edge of this area decides where "outside"
    // is for the pointer.
    const QRect visible = canvas->visibleRegion().boundingRect();
    const int before = bar->value();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ControlModifier, at(70, 70));
    send(QEvent::MouseMove, at(72, 70), Qt::LeftButton, Qt::ControlModifier);
    // The small move before this one gets the drag going; this one takes the pointer 30 pixels
    // past the visible edge and leaves it there.
    send(QEvent::MouseMove, QPoint(visible.right() + 30, at(72, 70).y()), Qt::LeftButton, Qt::ControlModifier);
    // Sampled after the last move event, so any further change in the origin can come only from
    // the scrolling during the wait.
    const double x = shape->GetOriginX();
    QTest::qWait(200); // no events: the timer goes on
    EXPECT_GT(bar->value(), before);
    EXPECT_GT(shape->GetOriginX(), x);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(visible.right() + 30, at(72, 70).y()));
    lumora::test::drainEvents();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Move"));
}

TEST_F(CanvasMouseTest, AGroupComesBackMemberByMemberAndAnAltDragLeavesTheOriginals)
{
    // The first box covers x 40 to 80 and y 40 to 70, the second x 100 to 140 and y 60 to 90. The
    // drags below press at (60, 55), the centre of the first one, and so pick up the group through
    // a member.
    CFTComponent *a = box(40, 40), *b = box(100, 60);
    view->selectAll();
    CCObjectCommands::of(c)->groupSelection();
    lumora::test::drainEvents();
    // Member frames are recorded after grouping, as the undo has to restore each member and not
    // just the group.
    const QRectF fa = a->GetNSBoundRect(), fb = b->GetNSBoundRect();
    drag({60, 55}, {90, 95}, Qt::ControlModifier);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Move"));
    EXPECT_NEAR(a->GetOriginX(), fa.x() + 30, 0.6);
    undo->undo();
    EXPECT_EQ(a->GetNSBoundRect(), fa);
    EXPECT_EQ(b->GetNSBoundRect(), fb);
    // The group's own frame follows its members back.
    CFTComponent *group = view->GetCurrentComponents().front();
    EXPECT_NEAR(group->GetOriginX(), 40, 0.01);

    // Alt while moving drags copies out; the objects stay where they were.
    QMimeData *carried = nullptr;
    // This runner never calls exec(), so no blocking drag loop starts and the gesture can run to
    // its end. The mime data belongs to the QDrag and goes with it; afterwards the pointer is only
    // compared with null, never followed.
    CCDocView::dragRunner() = [&carried](QDrag *drag) {
        carried = drag->mimeData();
        EXPECT_TRUE(carried->hasFormat(CCCanvasDragTypes::kStartX));
        drag->deleteLater();
    };
    // An equal count afterwards shows that copying out neither added a step nor took one away.
    const int steps = undo->undoCount();
    drag({60, 55}, {160, 155}, Qt::AltModifier);
    EXPECT_NE(carried, nullptr);
    EXPECT_EQ(a->GetNSBoundRect(), fa);
    EXPECT_EQ(undo->undoCount(), steps);
}

TEST_F(CanvasMouseTest, ACropDragIsOneCropImageStepThatUndoReverts)
{
    // 200 x 100 pixels shown in a 100 x 50 frame means two image pixels to a point. Cutting 30
    // points off the right at that scale leaves about 140 pixels, and the check below asks only
    // for fewer than 200.
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(image)));
    picture->SetOrigin(40, 40);
    picture->SetSize(100, 50);
    doc->AddObject(picture, 0, false, false);
    view->selectOnly(picture);
    c->selectionChanged();
    EXPECT_EQ(c->valueForKey(QStringLiteral("cropMode")), QVariant(false));
    c->setCropMode();
    // The cursor areas are rebuilt once crop mode is on, before the lookup reads them. The point
    // (20, 20) lies outside the picture, which starts at (40, 40).
    canvas->rebuildCursorAreas();
    EXPECT_EQ(canvas->cursorTypeAt({20, 20}), 266); // the crop cursor away from the handles
    const QRectF frame = picture->GetNSBoundRect();
    // Without a source rectangle at the start, the last check can tell a full undo from one that
    // merely restores the frame.
    ASSERT_FALSE(picture->hasSrcRect());
    drag(frame.bottomRight(), frame.bottomRight() - QPointF(30, 10), Qt::ControlModifier);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Crop Image"));
    EXPECT_TRUE(picture->hasSrcRect());
    EXPECT_LT(picture->getSrcRectWidth(), 200);
    undo->undo();
    EXPECT_EQ(picture->GetNSBoundRect(), frame);
    EXPECT_FALSE(picture->hasSrcRect());
}

TEST_F(CanvasMouseTest, AShiftRotationPassesOnlyMultiplesOf45AndUndoesInOneStep)
{
    CFTComponent *b = box(100, 100, 60, 40);
    view->selectOnly(b);
    c->selectionChanged();
    c->rotateMode();
    // The centre of the box: 100 + 60 / 2 and 100 + 40 / 2. The press at (190, 120) lies 60 points
    // to its right, outside the shape, and gives the direction that the rotation is measured from.
    const QPointF centre(130, 120);
    std::vector<double> angles;
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, at(190, 120));
    // The pointer walks a circle of radius 60 in 10-degree steps, mostly between multiples of 45,
    // and the angle is read after each move because the intermediate values matter as much as the
    // final one.
    for (int deg = 10; deg <= 100; deg += 10) {
        const double r = deg * M_PI / 180;
        send(QEvent::MouseMove, at(centre.x() + 60 * std::cos(r), centre.y() + 60 * std::sin(r)), Qt::LeftButton,
             Qt::ShiftModifier);
        angles.push_back(b->GetAngle());
    }
    // The release is straight below the centre, at 90 degrees, though the last move was at 100.
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, at(centre.x(), centre.y() + 60));
    lumora::test::drainEvents();
    for (double a : angles) {
        // Angles are in radians, so dividing by a quarter of pi must give a whole number. An
        // unsnapped 50 degrees would give about 1.11 and fail.
        const double q = a / (M_PI / 4);
        EXPECT_NEAR(q, std::round(q), 1e-9) << a;
    }
    // Compared without its sign, so the test does not fix which direction counts as positive.
    EXPECT_NEAR(std::fabs(b->GetAngle()), M_PI / 2, 1e-9);
    EXPECT_EQ(view->currentTool, kToolSelect);
    undo->undo();
    EXPECT_NEAR(b->GetAngle(), 0, 1e-9);
    EXPECT_EQ(b->GetNSBoundRect(), QRectF(100, 100, 60, 40));
}

TEST_F(CanvasMouseTest, TextBoxToolClickDragBoundToolAndLinkNext)
{
    c->setZoom100();
    c->textExtMode();
    // A click without a drag takes the default size of 100 x 50, with the top left corner at the
    // click.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(30, 30));
    lumora::test::drainEvents();
    ASSERT_EQ(view->GetCurrentComponents().size(), 1u);
    CFTComponent *clicked = view->GetCurrentComponents().back();
    EXPECT_NEAR(clicked->GetOriginX(), 30, 0.51);
    EXPECT_EQ(clicked->GetNSBoundRect().size(), QSizeF(100, 50));
    EXPECT_TRUE(clicked->isEditing());
    EXPECT_EQ(view->currentTool, kToolSelect);
    // Editing is ended before the next gesture, so that the press goes to the canvas with no text
    // editor open.
    c->endTextEditing();

    // A bound tool stays after use; the drag spans the box from the press to the pointer.
    c->textExtMode();
    c->bindSelectedToolMode();
    drag({10, 10}, {60, 40});
    CFTComponent *dragged = view->GetCurrentComponents().back();
    EXPECT_NE(dragged, clicked);
    EXPECT_NEAR(dragged->GetOriginX(), 10, 0.51);
    EXPECT_NEAR(dragged->GetOriginY(), 10, 0.51);
    // The size is held to a much tighter tolerance than the origin: at 100% the rounding shifts
    // both ends of the drag alike, and the difference of 50 by 30 is kept.
    EXPECT_NEAR(dragged->GetSizeX(), 50, 0.01);
    EXPECT_NEAR(dragged->GetSizeY(), 30, 0.01);
    EXPECT_EQ(view->currentTool, kToolTextBox);
    c->endTextEditing();
    // A bound tool does not fall back by itself, so the select tool is chosen explicitly before
    // the link test.
    c->selectMode();

    // The link-next tool: a press on the last box's out port, then a click on the page.
    auto *source = static_cast<CFTTextExt *>(clicked);
    QTextDocument text;
    // Eight repeats make about 500 characters, far more than a 100 x 50 box can show, so there is
    // text left over for the linked box.
    text.setPlainText(QStringLiteral("One two three four five six seven eight nine ten eleven twelve ") .repeated(8));
    source->SetAttributedString(text);
    view->selectOnly(source);
    c->selectionChanged();
    // The out port sits on the right edge, five sixths of the way down. For a box at (30, 30) of
    // 100 x 50 that is about (130, 71.7).
    const double px = source->GetOriginX() + source->GetSizeX(), py = source->GetOriginY() + source->GetSizeY() * 5 / 6;
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(px, py));
    EXPECT_EQ(view->currentTool, kToolLinkNext);
    // The link tool has no selected cell of its own here: the toolbar goes on showing the text box
    // tool while the link is pending.
    EXPECT_EQ(c->toolMatrix()->selectedCell()->representedObject().toInt(), kToolTextBox);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(200, 200));
    lumora::test::drainEvents();
    auto *linked = dynamic_cast<CFTTextExt *>(view->GetCurrentComponents().back());
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(source->nextTextExt(), linked);
    // Both boxes point to one text storage; the text is not split. The linked box differs in the
    // range it shows, which starts after the first character.
    EXPECT_EQ(linked->textStorage(), source->textStorage());
    EXPECT_GT(linked->shownCharacters().location, 0);
    c->endTextEditing();
}

TEST_F(CanvasMouseTest, DoubleClicksEditTextAtTheClickOpenBarcodesAndSmartFields)
{
    auto *textBox = new CFTTextExt(40, 40, 200, 60);
    QTextDocument text;
    text.setPlainText(QStringLiteral("Hello wonderful world"));
    textBox->SetAttributedString(text);
    doc->AddObject(textBox, 0, false, false);
    // The box covers x 40 to 240 and y 40 to 100, so the click is 120 points into the line and 8
    // points below the top, within the first line.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(160, 48));
    lumora::test::drainEvents();
    EXPECT_TRUE(textBox->isEditing());
    CCTextEditView *editor = nullptr;
    // The canvas can hold editors that are not shown, so only a visible one counts.
    for (CCTextEditView *e : canvas->findChildren<CCTextEditView *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    // The editor lies over the box at the canvas's zoom.
    EXPECT_NEAR(editor->viewScale(), canvas->convertToPoint(1), 1e-6);
    EXPECT_NEAR(editor->x(), canvas->widgetPointFromPage({40, 40}).x(), 1);
    // The caret stands where the click was, not at the start.
    EXPECT_GT(editor->caretPosition(), 5);
    // The text has 21 characters. The two bounds rule out the first word and the very end but
    // leave room for differences in font metrics.
    EXPECT_LT(editor->caretPosition(), 21);
    c->endTextEditing();

    auto *barcode = new CFTBarCode(0, 300, 40);
    doc->AddObject(barcode, 0, false, false);
    // Only the position is given to the constructor, so the frame is read back to find the middle
    // to click.
    const QRectF bf = barcode->GetNSBoundRect();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(bf.center().x(), bf.center().y()));
    lumora::test::drainEvents();
    ASSERT_NE(c->barcodePropertiesPanel(), nullptr);
    EXPECT_TRUE(c->barcodePropertiesPanel()->isVisible());
    c->barcodePropertiesPanel()->close();

    auto *field = new CFTSmartField(40, 200, doc->getDefComponentText(), kTextCategoryDate);
    doc->AddObject(field, 0, false, false);
    bool opened = false;
    // Set up before the double click, because a modal sheet may keep the click from returning; the
    // timer then fires inside the sheet's own event loop.
    QTimer::singleShot(50, [&opened] {
        if (auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Whatever dialog is open gets rejected, so a wrong one makes the check fail instead
            // of leaving the test stuck.
            opened = qobject_cast<CCSmartFieldEditor *>(sheet) != nullptr;
            sheet->reject();
        }
    });
    const QRectF ff = field->GetNSBoundRect();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(ff.center().x(), ff.center().y()));
    // Longer than the 50 ms of the timer, so the lambda has run before the flag it captures by
    // reference goes out of scope.
    QTest::qWait(120);
    EXPECT_TRUE(opened);
}

TEST_F(CanvasMouseTest, GuidesFromTheRulerMoveVanishAndTheirMenu)
{
    QWidget *ruler = c->scrollView()->verticalRuler();
    // Page height 60 is taken through global coordinates into the ruler's own, as ruler and canvas
    // are separate widgets with different origins.
    const QPoint onRuler(ruler->width() / 2, ruler->mapFromGlobal(canvas->mapToGlobal(at(0, 60))).y());
    QTest::mousePress(ruler, Qt::LeftButton, {}, onRuler);
    // The moves are sent to the ruler although the points lie over the canvas, just as a widget
    // that was pressed keeps receiving the mouse until the release.
    for (int x : {10, 40, 80}) {
        const QPoint p = ruler->mapFromGlobal(canvas->mapToGlobal(at(x, 60)));
        QMouseEvent e(QEvent::MouseMove, QPointF(p), ruler->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(ruler, &e);
    }
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, ruler->mapFromGlobal(canvas->mapToGlobal(at(80, 60))));
    lumora::test::drainEvents();
    ASSERT_EQ(view->GetLayoutGuidelines().size(), 1u);
    CFTLayoutGuideline *guide = view->GetLayoutGuidelines().front();
    EXPECT_EQ(guide->guideType, kGuidelineVertical);
    EXPECT_NEAR(guide->position, 80, 1);
    EXPECT_TRUE(c->isShowLayoutElements());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Create"));
    EXPECT_EQ(view->currentTool, kToolSelect);
    undo->undo();
    EXPECT_TRUE(view->GetLayoutGuidelines().empty());
    // "guide" is used again from here on, which relies on redo restoring the same object.
    undo->redo();
    ASSERT_EQ(view->GetLayoutGuidelines().size(), 1u);

    // Moving it: the pointer over the guide shows the guide cursor, the drag is one "Move".
    const double before = guide->position;
    canvas->setNeedsDisplay();
    // A hover without a button sets the cursor for the guide before the press that picks it up.
    send(QEvent::MouseMove, at(before, 100), Qt::NoButton);
    EXPECT_EQ(canvas->currentCursorType(), 15);
    drag({before, 100}, {before + 50, 100});
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Move"));
    EXPECT_NEAR(guide->position, before + 50, 1);
    undo->undo();
    EXPECT_NEAR(guide->position, before, 1e-9);

    // The context menu over a guide: lock and delete.
    QMenu *menu = rightClick(before, 150);
    ASSERT_NE(menu, nullptr);
    // The whole list is compared, so the order counts too: the lines below trigger the first entry
    // without looking at its title.
    EXPECT_EQ(titles(menu), QStringList({QStringLiteral("Lock Guide"), QStringLiteral("Delete Guide")}));
    menu->actions().front()->trigger();
    menu->close();
    EXPECT_TRUE(guide->isLocked());
    // The menu is asked for again, because its first title depends on whether the guide is locked
    // now.
    menu = rightClick(before, 150);
    EXPECT_EQ(titles(menu).value(0), QStringLiteral("Unlock Guide"));
    // Unlocks the guide again, so the drag below starts from the same state as the first one.
    menu->actions().front()->trigger();
    menu->close();

    // Dropped outside the visible area it vanishes, with undo.
    canvas->setNeedsDisplay();
    send(QEvent::MouseMove, at(before, 100), Qt::NoButton);
    const QRectF visible = canvas->visiblePageRect();
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(before, 100));
    send(QEvent::MouseMove, at(before + 10, 100), Qt::LeftButton);
    // Fifteen points left of the visible page area. The move before it stays inside, so the guide
    // is already being dragged when the pointer leaves.
    send(QEvent::MouseMove, at(visible.left() - 15, 100), Qt::LeftButton);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(visible.left() - 15, 100));
    lumora::test::drainEvents();
    EXPECT_TRUE(view->GetLayoutGuidelines().empty());
    undo->undo();
    ASSERT_EQ(view->GetLayoutGuidelines().size(), 1u);
    // The guide comes back where it was before the press, not at a position it passed through
    // during the drag.
    EXPECT_NEAR(view->GetLayoutGuidelines().front()->position, before, 1e-9);

    // Layout elements hidden: no guide cursor, so no guide can be picked up.
    c->setShowLayoutElements(false);
    canvas->rebuildCursorAreas();
    EXPECT_NE(canvas->cursorTypeAt({before, 100}), 15);
}

TEST_F(CanvasMouseTest, AGuideGestureEndsThePressEvenOverALinkHandle)
{
    // A text box's out port right where a new guide is pressed out: the press is the guide's
    // alone and does not go on into the link tool.
    auto *textBox = new CFTTextExt(40, 40, 100, 50);
    doc->AddObject(textBox, 0, false, false);
    view->selectOnly(textBox);
    c->selectionChanged();
    const double px = 140, py = 40 + 50.0 * 5 / 6; // the out port
    c->guidelineVMode();
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(px, py));
    // Checked between press and release: had the press also reached the port, the tool would now
    // be the link tool, as in the linking test above.
    EXPECT_EQ(view->currentTool, kToolVerticalGuide);
    send(QEvent::MouseMove, at(px + 10, py), Qt::LeftButton);
    send(QEvent::MouseMove, at(px + 30, py), Qt::LeftButton);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(px + 30, py));
    lumora::test::drainEvents();
    EXPECT_EQ(view->currentTool, kToolSelect);
    // The next click makes no linked box.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(300, 300));
    lumora::test::drainEvents();
    // Guides are kept in a list of their own, so the text box is the only component and a linked
    // box would make two.
    EXPECT_EQ(view->GetCurrentComponents().size(), 1u);
}

TEST_F(CanvasMouseTest, MenuCommandsGuidesShapesAndNewObjectsOnTheShownSide)
{
    // "Horizontal Guide" on a page 360 points high: at 180, layout elements shown, undo removes it.
    doc->setDocumentSizeY(360, 0, false);
    c->setShowLayoutElements(false);
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    // The menu items are validated against the current document state before one is looked up and
    // triggered.
    bar->validateForDisplay();
    QAction *horizontal = bar->itemFor(QStringLiteral("addCenteredHorizontalLayoutGuideline:"));
    ASSERT_NE(horizontal, nullptr);
    horizontal->trigger();
    lumora::test::drainEvents();
    ASSERT_EQ(view->GetLayoutGuidelines().size(), 1u);
    EXPECT_DOUBLE_EQ(view->GetLayoutGuidelines().front()->position, 180);
    // Layout elements were hidden just before, so the command itself must have turned them on;
    // otherwise the new guide would not be seen.
    EXPECT_TRUE(c->isShowLayoutElements());
    EXPECT_EQ(c->valueForKey(QStringLiteral("lockAllGuidelines")), QVariant(false));
    undo->undo();
    EXPECT_TRUE(view->GetLayoutGuidelines().empty());

    // Shape sizes from the page height: on a page 300 points high.
    doc->setDocumentSizeY(300, 0, false);
    // The expected sizes are fractions of the page height of 300: a third gives 100 and four
    // thirds of that 133.33, while three quarters gives 225.
    EXPECT_NEAR(c->prepareShapeSize(23).width(), 133.33, 0.005);
    EXPECT_NEAR(c->prepareShapeSize(23).height(), 100, 1e-9);
    EXPECT_EQ(c->prepareShapeSize(40), QSizeF(225, 225));
    EXPECT_EQ(c->prepareShapeSize(1), QSizeF(100, 100));

    // "Text Box": 100 x 50, centred on the visible part of the page, in text editing at once.
    bar->validateForDisplay();
    bar->itemFor(QStringLiteral("insertTextExtBox:"))->trigger();
    lumora::test::drainEvents();
    ASSERT_EQ(view->GetCurrentComponents().size(), 1u);
    CFTComponent *textBox = view->GetCurrentComponents().front();
    EXPECT_EQ(textBox->GetNSBoundRect().size(), QSizeF(100, 50));
    // The visible area can reach past the page, so it is cut to the page first; empty space beside
    // the page must not shift the centre.
    const QPointF visibleCentre = canvas->visiblePageRect().intersected(QRectF(0, 0, view->getDocumentSizeX(), 300)).center();
    EXPECT_NEAR(textBox->GetNSBoundRect().center().x(), visibleCentre.x(), 0.01);
    EXPECT_TRUE(textBox->isEditing());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Create"));
    c->endTextEditing();

    // "File Data": a file field of its own size on the same centre, selected, one "Create".
    bar->validateForDisplay();
    QAction *fileData = bar->itemFor(QStringLiteral("insertDataField:"));
    ASSERT_TRUE(fileData && fileData->isVisible());
    fileData->trigger();
    lumora::test::drainEvents();
    auto *field = dynamic_cast<CFTFileField *>(view->GetCurrentComponents().back());
    ASSERT_NE(field, nullptr);
    EXPECT_NEAR(field->GetNSBoundRect().center().x(), visibleCentre.x(), 0.01);
    // The selection holds the new field alone, so the text box that was there before is no longer
    // part of it.
    EXPECT_EQ(view->selection, FTComponentList{field});
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Create"));
    undo->undo();
    // The text box is what remains, which shows that the undo took back the file field only.
    EXPECT_EQ(view->GetCurrentComponents().size(), 1u);

    // Insert > Smart Shape: with only a text box selected a new shape is inserted ("Insert");
    // with shapes selected their kind changes ("Replace").
    QAction *star = nullptr;
    QMenu *insert = bar->itemAt({QStringLiteral("Insert")})->menu();
    insert->popup(QPoint(0, 0)); // the shapes are listed when the menu first opens
    insert->hide();
    // Brings the window back to the front after the popup; the test stops here if it does not
    // become active.
    c->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c->window()));
    // The shape is found by the name in the action's data, independent of the title in the menu.
    for (QAction *a : bar->itemAt({QStringLiteral("Insert"), QStringLiteral("Smart Shape")})->menu()->actions())
        if (a->data().toMap().value(QStringLiteral("shapeName")).toString() == QLatin1String("5-Point Star"))
            star = a;
    ASSERT_NE(star, nullptr);
    view->selectOnly(textBox);
    c->selectionChanged();
    star->trigger();
    lumora::test::drainEvents();
    CFTComponent *made = view->GetCurrentComponents().back();
    EXPECT_EQ(made->getType(), 30);
    // It goes where it prints: on the page's vertical centre line, off the disc's hole.
    const QRectF page(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY());
    // Horizontally it is the page's middle that counts here, not the middle of the visible part as
    // for the text box.
    EXPECT_DOUBLE_EQ(made->GetNSBoundRect().center().x(), page.width() / 2);
    EXPECT_TRUE(CCDocView::surfacePathForRect(page, c->ftDocument(), 0).contains(made->GetNSBoundRect().center()));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));
    CFTComponent *other = box(10, 10);
    // Both selected objects are shapes now, so the same kind of menu command takes the replacing
    // path and changes the two in one step.
    view->selectOnly(made);
    view->select(other);
    c->selectionChanged();
    for (QAction *a : bar->itemAt({QStringLiteral("Insert"), QStringLiteral("Smart Shape")})->menu()->actions())
        if (a->data().toMap().value(QStringLiteral("shapeName")).toString() == QLatin1String("Cloud"))
            a->trigger();
    lumora::test::drainEvents();
    EXPECT_EQ(made->getType(), 33);
    EXPECT_EQ(other->getType(), 33);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Replace"));
    undo->undo();
    EXPECT_EQ(made->getType(), 30);

    // A barcode from the menu lands on the master page's background and opens its panel.
    QAction *barcodeItem = nullptr;
    // Keeps the first action of the submenu; any barcode kind will do for this check.
    for (QAction *a : bar->itemAt({QStringLiteral("Insert"), QStringLiteral("Barcode")})->menu()->actions())
        barcodeItem = barcodeItem ? barcodeItem : a;
    ASSERT_NE(barcodeItem, nullptr);
    // The view is switched to the new master page and then to its background, since the insertion
    // goes to whatever is being edited.
    doc->addMasterPageAt(0);
    view->masterMode = true;
    view->masterIndex = 0;
    c->setEditBackgroundMode(true);
    barcodeItem->trigger();
    lumora::test::drainEvents();
    const auto &back = doc->GetComponents(0, true, true);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.front()->getClassID(), 26);
    EXPECT_TRUE(c->barcodePropertiesPanel()->isVisible());
    c->barcodePropertiesPanel()->close();
}

TEST_F(CanvasMouseTest, ContextMenusFitTheSelection)
{
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(QImage(20, 20, QImage::Format_ARGB32))));
    picture->SetOrigin(40, 40);
    picture->SetSize(40, 40);
    doc->AddObject(picture, 0, false, false);
    auto *textBox = new CFTTextExt(120, 40, 80, 40);
    doc->AddObject(textBox, 0, false, false);

    // The test has made no selection at this point, so the menu has to fit the object under the
    // pointer.
    QMenu *menu = rightClick(60, 60);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(titles(menu).contains(QStringLiteral("Crop")));
    EXPECT_EQ(titles(menu).first(), QStringLiteral("Cut"));
    menu->close();

    // The next right click is at the same point as before; only the selection differs, and with a
    // text box in it the picture's own commands must go.
    view->selectOnly(picture);
    view->select(textBox);
    c->selectionChanged();
    menu = rightClick(60, 60);
    const QStringList common = titles(menu);
    EXPECT_FALSE(common.contains(QStringLiteral("Crop")));
    EXPECT_FALSE(common.contains(QStringLiteral("Convert Text to Image")));
    EXPECT_TRUE(common.contains(QStringLiteral("Group")));
    menu->close();

    // One smart field has its section; two do not.
    auto *f1 = new CFTSmartField(40, 200, doc->getDefComponentText(), kTextCategoryDate);
    auto *f2 = new CFTSmartField(40, 260, doc->getDefComponentText(), kTextCategoryDate);
    doc->AddObject(f1, 0, false, false);
    doc->AddObject(f2, 0, false, false);
    view->selectOnly(f1);
    c->selectionChanged();
    const QRectF r1 = f1->GetNSBoundRect();
    menu = rightClick(r1.center().x(), r1.center().y());
    EXPECT_TRUE(titles(menu).contains(QStringLiteral("Change Format…")));
    menu->close();
    // select() adds to the selection, so both fields are selected while the click stays on the
    // first one.
    view->select(f2);
    c->selectionChanged();
    menu = rightClick(r1.center().x(), r1.center().y());
    EXPECT_FALSE(titles(menu).contains(QStringLiteral("Change Format…")));
    menu->close();
}

TEST_F(CanvasMouseTest, Screenshot)
{
    box(60, 60, 120, 80);
    c->addCenteredVerticalLayoutGuideline();
    c->textExtMode();
    drag({200, 60}, {320, 120});
    // Typing in the new box, edited in place at the canvas's zoom.
    CCTextEditView *editor = nullptr;
    for (CCTextEditView *e : canvas->findChildren<CCTextEditView *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    // The keys go straight to the editor widget, which does not depend on where the keyboard focus
    // is.
    QTest::keyClicks(editor, QStringLiteral("Track list"));
    lumora::test::drainEvents();
    // Sized in the window's logical pixels with a ratio of 1, so points mapped to the window can
    // be used as pixel positions in the image. It is rendered while the editor is still open.
    QImage shot(c->window()->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    c->window()->render(&shot);
    lumora::test::saveArtifact(shot, QStringLiteral("canvas-mouse.png"));
    c->endTextEditing();
    EXPECT_EQ(static_cast<CFTTextExt *>(view->GetCurrentComponents().back())->textStorage()->toPlainText(),
              QStringLiteral("Track list"));
    // A text box and a rectangle on the page, the guide across it, the seven tools in the toolbar.
    EXPECT_EQ(view->GetCurrentComponents().size(), 2u);
    ASSERT_EQ(view->GetLayoutGuidelines().size(), 1u);
    EXPECT_EQ(c->toolMatrix()->cells().size(), 7);
    const double gx = view->GetLayoutGuidelines().front()->position;
    // Both objects lie between y 60 and 140, so the guide is sampled much further down, at 80% of
    // the page height.
    const QPoint guideAt = canvas->mapTo(c->window(), at(gx, view->getDocumentSizeY() * 0.8));
    const QColor guide = shot.pixelColor(guideAt);
    // White or grey has equal red and blue, so a margin of 40 can only come from the bluish guide
    // line.
    EXPECT_GT(guide.blue(), guide.red() + 40) << guide.name().toStdString();
    // The centre of the rectangle, which covers x 60 to 180 and y 60 to 140. Plain white would
    // have a lightness of 255.
    const QPoint fillAt = canvas->mapTo(c->window(), at(120, 100));
    EXPECT_LT(shot.pixelColor(fillAt).lightness(), 200); // the filled rectangle
}

// While a text box is edited, its own ruler stands over the window's: a right click on it offers
// the four tab types, adds a tab where there was none and changes the type of one under the
// click, at the canvas's zoom; ending the edit brings the window's ruler back.
TEST_F(CanvasMouseTest, TheEditedTextsRulerChangesTabTypesFromItsMenu)
{
    c->setZoomByValue(200);
    auto *textBox = new CFTTextExt(40, 40, 200, 60);
    QTextDocument text;
    text.setPlainText(QStringLiteral("Track\tArtist"));
    textBox->SetAttributedString(text);
    doc->AddObject(textBox, 0, false, false);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at(60, 50));
    lumora::test::drainEvents();
    ASSERT_TRUE(textBox->isEditing());
    CCRulerView *ruler = c->scrollView()->textRuler();
    ASSERT_NE(ruler, nullptr);
    ASSERT_TRUE(ruler->isVisible());
    // It stands over the window's ruler, also once the scroll view has laid its rulers out again.
    const auto onTop = [this, ruler] {
        // childAt() returns the innermost widget at the point, which may be a child of the ruler,
        // so that case counts as on top as well.
        QWidget *shown = c->scrollView()->childAt(ruler->geometry().center());
        return shown == ruler || ruler->isAncestorOf(shown);
    };
    EXPECT_TRUE(onTop());
    // Laying the rulers out again could change the stacking order, which is why the check is
    // repeated afterwards.
    c->scrollView()->tile();
    EXPECT_TRUE(onTop());
    EXPECT_DOUBLE_EQ(ruler->scale(), canvas->convertToPoint(1));
    // The text's x = 0 lies over the box's left edge on the window's ruler.
    const int boxLeft = canvas->mapTo(c->scrollView(), at(40, 40)).x() - c->scrollView()->horizontalRuler()->x();
    EXPECT_NEAR(ruler->toRuler(0), boxLeft, 3);

    // Indents are markers too and are left out, so the counts below speak of tabs alone.
    const auto tabs = [ruler] {
        QList<CCRulerMarker> found;
        for (const CCRulerMarker &m : ruler->markers())
            if (!m.isIndent())
                found << m;
        return found;
    };
    const QList<CCRulerMarker> before = tabs();
    // Right-clicks at a text position, picks the entry with the given title and returns the title
    // that was checked before the pick, or an empty string if none was. toRuler() accounts for the
    // zoom, so locations stay in text units.
    const auto choose = [ruler](qreal location, const char *title) {
        const QPoint p(int(std::lround(ruler->toRuler(location))), int(ruler->baselineLocation()) - 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, ruler->mapToGlobal(p));
        QApplication::sendEvent(ruler, &event);
        QMenu *menu = ruler->contextMenu();
        EXPECT_TRUE(menu->isVisible());
        QAction *picked = nullptr;
        QString checked;
        for (QAction *a : menu->actions()) {
            if (a->text() == QLatin1String(title))
                picked = a;
            if (a->isChecked())
                checked = a->text();
        }
        // The menu is closed first and the action triggered afterwards by hand; the drain lets the
        // change reach the markers before they are read.
        menu->hide();
        if (picked)
            picked->trigger();
        lumora::test::drainEvents();
        return checked;
    };
    // Where no tab stands: a new right tab there, none of the types checked.
    EXPECT_EQ(choose(150, "Right Tab"), QString());
    QList<CCRulerMarker> now = tabs();
    ASSERT_EQ(now.size(), before.size() + 1);
    // Captures the list by reference, so it sees the markers assigned later. If no tab is within 1
    // of 150, a marker at -1 is returned in its place.
    const auto at150 = [&now] {
        for (const CCRulerMarker &m : now)
            if (std::abs(m.location - 150) < 1)
                return m;
        return CCRulerMarker{-1, QVariant()};
    };
    EXPECT_EQ(at150().tabType(), 1);
    // On it: its type is checked, and "Center Tab" replaces it in place.
    EXPECT_EQ(choose(150, "Center Tab"), QStringLiteral("Right Tab"));
    now = tabs();
    // The same count as after the first pick: the tab changed its type and no second one was added
    // beside it.
    EXPECT_EQ(now.size(), before.size() + 1);
    EXPECT_EQ(at150().tabType(), 2);

    c->endTextEditing();
    lumora::test::drainEvents();
    EXPECT_FALSE(ruler->isVisible());
}
