// Keys, touchpad gestures, drops and drags on the canvas of a document window.

#include "ModalAnswers.h"
#include "WindowTestSupport.h"

#include "document/CCComponentsMimeData.h"
#include "document/CComponent.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDPicture.h"
#include "mainwindow/CCCanvasDrag.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCSmartFieldEditor.h"
#include "model/CFTBoxField.h"
#include "model/CFTCircleText.h"
#include "model/CFTPicture.h"
#include "model/CFTSmartField.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "text/CCTextStorageCoding.h"

#include <QComboBox>
#include <QDrag>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <cmath>

using namespace windowtest;

// Sends synthetic input to the canvas of a freshly opened window and checks the resulting objects,
// selection, page and undo names. Each test builds its objects directly in the document with the
// helpers, then feeds keys, native gestures or mime data to the canvas, and reads the outcome back
// through layer() and key(). Many effects arrive through the event queue, so events are drained
// before the result is read. The drag runner is shared by all canvases; SetUp saves it and
// TearDown puts it back, which lets a test replace it freely.
class CanvasInputTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        canvas = c->docView();
        doc = c->ftDocument();
        view = c->ftView();
        undo = c->undoManager();
        m_runner = CCDocView::dragRunner();
    }
    void TearDown() override
    {
        // A test may have installed a lambda that refers to its own local variables, so it must
        // not stay behind for the next test.
        CCDocView::dragRunner() = m_runner;
        c->setCloseGuard({});
        WindowTest::TearDown();
    }

    // Adds to the same layer that layer() reads, with the same 0, false, false arguments, so the
    // new box turns up at the end of that list. The call bypasses the canvas.
    CFTBoxField *box(double x, double y, double w, double h, int kind = 1)
    {
        auto *b = new CFTBoxField(x, y, w, h, nullptr);
        b->setType(kind);
        doc->AddObject(b, 0, false, false);
        return b;
    }
    CFTPicture *picture(double x, double y, double w, double h)
    {
        // The source image is 8 x 8 whatever size the object gets; tests tell the original picture
        // from a replacement by that 8.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::green);
        auto *p = new CFTPicture(CDDPicture(CDDImage::fromImage(image)));
        p->SetOrigin(x, y);
        p->SetSize(w, h);
        doc->AddObject(p, 0, false, false);
        return p;
    }
    const FTComponentList &layer() const { return doc->GetComponents(0, false, false); }
    // Makes the list the whole selection and then empties the undo stack, so later checks of
    // canUndo() and the action name speak of what the test does next. An empty list clears both
    // the selection and the history.
    void select(std::initializer_list<CFTComponent *> list)
    {
        view->deselectAll();
        for (CFTComponent *x : list)
            view->select(x);
        undo->removeAllActions();
        lumora::test::drainEvents();
    }
    // Reads a property by name through the document's wrapper of the component, which is how flags
    // and colours are checked without touching the model's own getters.
    QVariant key(CFTComponent *component, const char *name)
    {
        return CComponent::componentWithFTComponent(component, c->document())->valueForKey(QLatin1String(name));
    }

    Qt::DropAction dragTo(const QMimeData *data, QPointF page) { return dragOverCanvas(canvas, data, page); }
    void dropAt(const QMimeData *data, QPointF page) { dropOnCanvas(canvas, data, page); }
    QImage render()
    {
        // The image has the size of the widget, so a pixel position in it equals a widget
        // position.
        QImage image(canvas->size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        canvas->drawCanvas(painter, canvas->rect());
        return image;
    }
    // Zoom gestures carry their amount in `value`, swipes their direction in `delta`. The event
    // goes straight to the canvas, and the queue is drained so that callers can check at once.
    void gesture(Qt::NativeGestureType type, double value, QPointF delta = QPointF())
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(10, 10), QPointF(10, 10),
                                  QPointF(10, 10), value, delta);
        QApplication::sendEvent(canvas, &event);
        lumora::test::drainEvents();
    }

    CCMainWindowController *c = nullptr;
    CCDocView *canvas = nullptr;
    CFTCoreDoc *doc = nullptr;
    CFTCoreView *view = nullptr;
    UndoManager *undo = nullptr;
    std::function<void(QDrag *)> m_runner;
};

TEST_F(CanvasInputTest, ArrowsNudgeByWindowUnitsAndKeysTurnAndDelete)
{
    c->setZoomByValue(200);
    CFTBoxField *b = box(50, 50, 40, 20);
    select({b});
    canvas->setFocus();

    // One window unit at 200 % is half a point; Shift makes five.
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_NEAR(b->GetOriginX(), 49.5, 1e-3);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NEAR(b->GetOriginY(), 52.5, 1e-3);
    lumora::test::drainEvents();
    // The two arrow presses, one left and one down, are taken back by two undos. The position must
    // then be exactly 50, 50 again, while the nudges themselves are compared with a small
    // tolerance.
    undo->undo();
    undo->undo();
    EXPECT_DOUBLE_EQ(b->GetOriginX(), 50);
    EXPECT_DOUBLE_EQ(b->GetOriginY(), 50);

    // Ctrl+Alt+Shift+Right turns by 5 degrees, Ctrl+Alt+Right by 1; with Meta, or Alt alone,
    // nothing turns and nothing moves.
    const double before = b->GetAngle();
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(b->GetAngle(), before);
    EXPECT_DOUBLE_EQ(b->GetOriginX(), 50);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // The remainder folds the difference into -π to π, so an angle that wraps at a full turn still
    // compares correctly. The sign is dropped because the test leaves open which way the angle
    // counts. Five degrees is π/36, about 0.0873.
    const double turned = std::remainder(b->GetAngle() - before, 2 * M_PI);
    EXPECT_NEAR(std::abs(turned), M_PI / 36, 1e-9);
    lumora::test::drainEvents();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Rotate"));
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    // Measured from the starting angle: 5 degrees one way and 1 degree back leave 4. A turn in the
    // same direction would leave 6.
    EXPECT_NEAR(std::abs(std::remainder(b->GetAngle() - before, 2 * M_PI)), 4 * M_PI / 180, 1e-9);
    lumora::test::drainEvents();

    // Delete, and undo puts the object back.
    QTest::keyClick(canvas, Qt::Key_Delete);
    lumora::test::drainEvents();
    EXPECT_TRUE(layer().empty());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete"));
    undo->undo();
    // The list holds pointers, so undo has to bring back the very same object and not a copy of
    // it.
    EXPECT_EQ(layer(), FTComponentList{b});
    undo->redo();
    EXPECT_TRUE(layer().empty());
}

TEST_F(CanvasInputTest, CtrlReturnEndsEditingAndZoomKeysStep)
{
    auto *circle = new CFTCircleText(100, 100, nullptr);
    doc->AddObject(circle, 0, false, false);
    // Editing is started on the object directly, without a click, so the key press is the single
    // thing under test.
    circle->startEditText(nullptr);
    ASSERT_TRUE(circle->isEditing());
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(circle->isEditing());

    c->setZoomByValue(100);
    // One step up from 100 gives 125, and one step down from there returns to 100.
    QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_NEAR(c->zoomPercent(), 125, 0.2);
    QTest::keyClick(canvas, Qt::Key_Underscore, Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_NEAR(c->zoomPercent(), 100, 0.2);
}

TEST_F(CanvasInputTest, PinchZoomsWithinOnePercentAndTheLargestStep)
{
    struct Case
    {
        double magnification;
        float expected;
    };
    // The zoom is multiplied by one plus the magnification and then limited. From 100, 0.5 gives
    // 150; -0.995 would give 0.5 and stops at 1; 20 would give 2100 and stops at 1400. Every case
    // starts from 100 again, and the tolerance is 0.2 % of the expected value, as a fixed one
    // would be too wide at 1 or too tight at 1400.
    for (const Case &k : {Case{0.5, 150}, Case{-0.995, 1}, Case{20, 1400}}) {
        c->setZoomByValue(100);
        gesture(Qt::ZoomNativeGesture, k.magnification);
        EXPECT_NEAR(c->zoomPercent(), k.expected, k.expected * 2e-3) << k.magnification;
    }
}

TEST_F(CanvasInputTest, SwipesChangeTheDesignElement)
{
    CCPageCommands *pages = CCPageCommands::of(c);
    pages->addDesignElement(4);
    pages->selectDesignElementByIndex(0);
    lumora::test::drainEvents();
    // A negative horizontal delta goes to the next element, a positive one to the previous. The 3
    // units of vertical drift must not turn this into a page swipe.
    gesture(Qt::SwipeNativeGesture, 0, QPointF(-40, 3));
    EXPECT_EQ(c->document()->currentDesignElementIndex(), 1);
    gesture(Qt::SwipeNativeGesture, 0, QPointF(40, 0));
    EXPECT_EQ(c->document()->currentDesignElementIndex(), 0);
    // Up and down only turn the pages of booklets: a disc label stays.
    gesture(Qt::SwipeNativeGesture, 0, QPointF(0, -40));
    EXPECT_EQ(c->document()->currentDesignElementIndex(), 0);
    EXPECT_EQ(c->currentSide(), 0);

    pages->changeDesignElement(41);
    // Three sides guarantee that there is a page after the first to turn to.
    while (c->ftDocument()->getSidesCount(false) < 3)
        c->ftDocument()->addPage(2, 0, -1);
    lumora::test::drainEvents();
    ASSERT_TRUE(c->document()->isMultipageBooklet());
    // Upwards goes to the next page; the slight sideways part of 2 must not change the element
    // instead.
    gesture(Qt::SwipeNativeGesture, 0, QPointF(2, -40));
    EXPECT_EQ(c->currentSide(), 1);
    // No direction at all counts as downwards: back a page.
    gesture(Qt::SwipeNativeGesture, 0, QPointF(0, 0));
    EXPECT_EQ(c->currentSide(), 0);
}

TEST_F(CanvasInputTest, FilesDropAsPicturesOneAfterTheOtherUnderOneInsert)
{
    QTemporaryDir dir;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QList<QUrl> urls;
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        image.save(dir.filePath(QLatin1String(name)));
        urls << QUrl::fromLocalFile(dir.filePath(QLatin1String(name)));
    }
    // The name ends like a picture's, but the content cannot be read as one. The drag is still
    // accepted, and the file drops out when the pictures are made.
    QFile bad(dir.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    struct Case
    {
        QList<QUrl> files;
        std::vector<QPointF> centres;
    };
    const QUrl unreadable = QUrl::fromLocalFile(bad.fileName());
    // The pictures step by 10 points in both directions from the drop point. In the second case
    // the unreadable file in the middle uses up no step: the third file lands at 110, 110 and not
    // at 120, 120.
    for (const Case &k : {Case{urls, {{100, 100}, {110, 110}, {120, 120}}},
                          Case{{urls[0], unreadable, urls[2]}, {{100, 100}, {110, 110}}}}) {
        select({});
        QMimeData data;
        data.setUrls(k.files);
        // File drags often carry the paths as text too. The class check below shows that the files
        // win and no text box is made.
        data.setText(QStringLiteral("/the/paths/as/text"));
        EXPECT_EQ(dragTo(&data, QPointF(100, 100)), Qt::CopyAction);
        dropAt(&data, QPointF(100, 100));
        ASSERT_EQ(layer().size(), k.centres.size());
        for (size_t i = 0; i < k.centres.size(); ++i) {
            CFTComponent *p = layer()[i];
            EXPECT_EQ(p->getClassID(), CFTPicture::kClassID);
            EXPECT_NEAR(p->GetOriginX() + p->GetSizeX() / 2, k.centres[i].x(), 1e-6) << i;
            EXPECT_NEAR(p->GetOriginY() + p->GetSizeY() / 2, k.centres[i].y(), 1e-6) << i;
        }
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));
        // One undo removes all the pictures, so the whole drop is a single step.
        undo->undo();
        EXPECT_TRUE(layer().empty());
        undo->redo();
        EXPECT_EQ(layer().size(), k.centres.size());
        // Empties the layer again, so the next case can count from zero.
        undo->undo();
    }
}

TEST_F(CanvasInputTest, ColoursGoToTheStrokeOfLinesTheTintOfPicturesAndTheFillOfShapes)
{
    const QColor red(Qt::red);
    struct Case
    {
        CFTComponent *target;
        const char *flag;
        const char *colour;
    };
    // The three lines include one without height and one without width. The drop has to find those
    // as well: the centre of the horizontal one is 80, 10, exactly on the line.
    CFTBoxField *diagonal = box(10, 10, 40, 40, 38);
    CFTBoxField *horizontal = box(60, 10, 40, 0, 36);
    CFTBoxField *vertical = box(120, 10, 0, 40, 37);
    CFTPicture *pic = picture(10, 80, 40, 40);
    CFTBoxField *rect = box(60, 80, 40, 40, 1);
    for (const Case &k : {Case{diagonal, "hasStroke", "strokeColor"}, Case{horizontal, "hasStroke", "strokeColor"},
                          Case{vertical, "hasStroke", "strokeColor"}, Case{pic, "imageTinted", "imageTintColor"},
                          Case{rect, "hasFill", "fillColorColor"}}) {
        const QPointF centre(k.target->GetOriginX() + k.target->GetSizeX() / 2,
                             k.target->GetOriginY() + k.target->GetSizeY() / 2);
        QMimeData data;
        data.setColorData(red);
        // Unselected: no target, nothing changes.
        select({});
        // Being under the pointer is not enough for a colour; the object must also be selected.
        EXPECT_EQ(dragTo(&data, centre), Qt::IgnoreAction) << k.colour;
        dropAt(&data, centre);
        EXPECT_NE(key(k.target, k.colour).value<QColor>(), red) << k.colour;
        EXPECT_FALSE(undo->canUndo());

        select({k.target});
        EXPECT_EQ(dragTo(&data, centre), Qt::CopyAction) << k.colour;
        dropAt(&data, centre);
        // The drop has to switch the stroke, tint or fill on as well as set its colour, otherwise
        // the colour would not show.
        EXPECT_TRUE(key(k.target, k.flag).toBool()) << k.flag;
        EXPECT_EQ(key(k.target, k.colour).value<QColor>(), red) << k.colour;
        undo->undo();
        EXPECT_NE(key(k.target, k.colour).value<QColor>(), red) << k.colour;
    }
    EXPECT_FALSE(key(horizontal, "hasFill").toBool()) << "a line never takes a fill";
}

TEST_F(CanvasInputTest, PictureDataReplacesASelectedPictureOrMakesANewOne)
{
    CFTPicture *pic = picture(10, 10, 40, 40);
    // The width of 30 differs from the 8 of the existing picture, so the image width tells which
    // of the two an object holds.
    QImage image(30, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    QMimeData data;
    data.setImageData(image);

    select({});
    EXPECT_EQ(dragTo(&data, QPointF(30, 30)), Qt::CopyAction);
    // Nothing is picked when the drop would make a new picture; the copy action says the same to
    // the drag's source.
    EXPECT_EQ(canvas->pickedComponent(), nullptr);
    select({pic});
    const QImage plain = render();
    // With the picture selected the same data at the same point means replacing it, reported as a
    // move. The canvas keeps the target as picked until the drop, and that is what the next render
    // shows.
    EXPECT_EQ(dragTo(&data, QPointF(30, 30)), Qt::MoveAction);
    EXPECT_EQ(canvas->pickedComponent(), pic);
    // The target shows its drop box around its frame.
    const QImage marked = render();
    lumora::test::saveArtifact(marked, QStringLiteral("canvas-drop-target.png"));
    // The picture covers 10 to 50 on the page. Its frame is mapped to widget positions and widened
    // by 6 pixels a side, so a box drawn just outside the frame is counted too.
    const QRect frame = QRectF(canvas->widgetPointFromPage(QPointF(10, 10)), canvas->widgetPointFromPage(QPointF(50, 50)))
                            .toAlignedRect()
                            .adjusted(-6, -6, 6, 6);
    int changed = 0;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x)
            changed += plain.pixel(x, y) != marked.pixel(x, y);
    EXPECT_GT(changed, 20);
    dropAt(&data, QPointF(30, 30));
    // The drop must clear the target, or its box would go on being drawn.
    EXPECT_EQ(canvas->pickedComponent(), nullptr);
    EXPECT_EQ(layer().size(), 1u);
    EXPECT_DOUBLE_EQ(pic->getData().getImageSizeX(), 30);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));
    undo->undo();
    EXPECT_DOUBLE_EQ(pic->getData().getImageSizeX(), 8);

    select({});
    dropAt(&data, QPointF(200, 200));
    ASSERT_EQ(layer().size(), 2u);
    // A new picture is centred on the drop point, unlike a text box, whose corner goes there.
    EXPECT_NEAR(layer()[1]->GetOriginX() + layer()[1]->GetSizeX() / 2, 200, 1e-6);

    // A selected filled shape takes the picture as its fill and nothing is inserted.
    CFTComponent *shape = FTViewCreation::makeForTool(kToolRectangle, doc);
    ASSERT_NE(shape, nullptr);
    shape->SetOrigin(100, 20);
    shape->SetSize(40, 40);
    doc->AddObject(shape, 0, false, false);
    select({shape});
    EXPECT_EQ(dragTo(&data, QPointF(120, 40)), Qt::MoveAction);
    dropAt(&data, QPointF(120, 40));
    // Still the two pictures and the shape: a fourth object would mean that the data was inserted
    // as well as used for the fill.
    EXPECT_EQ(layer().size(), 3u);
    EXPECT_TRUE(key(shape, "hasFill").toBool());
    EXPECT_EQ(key(shape, "fillingType").toInt(), 1);
}

TEST_F(CanvasInputTest, TextAndComponentsDrops)
{
    // Plain text: a 100 x 100 box with its top-left corner at the drop point.
    QMimeData text;
    text.setText(QStringLiteral("Hello"));
    EXPECT_EQ(dragTo(&text, QPointF(40, 30)), Qt::CopyAction);
    dropAt(&text, QPointF(40, 30));
    ASSERT_EQ(layer().size(), 1u);
    auto *made = dynamic_cast<CFTTextExt *>(layer()[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->textStorage()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_DOUBLE_EQ(made->GetOriginX(), 40);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));

    // A text box made for the drag fills the page from the drop point; the same data without
    // the flag keeps its size. Components win over text.
    auto *source = new CFTBoxField(0, 0, 30, 20, nullptr);
    const FTComponentList sources{source};
    QMimeData components;
    // The components are written out as bytes here, so the source can be deleted before the drop.
    components.setData(CCCanvasDragTypes::kComponents, c->document()->documentDataForComponents(&sources));
    components.setText(QStringLiteral("ignored"));
    delete source;
    const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
    dropAt(&components, QPointF(50, 60));
    // The box keeps its width of 30 and its top-left corner goes to the drop point.
    EXPECT_EQ(layer().back()->GetSizeX(), 30);
    EXPECT_DOUBLE_EQ(layer().back()->GetOriginX(), 50);
    // The flag alone decides about filling the page: the dragged object is the same plain box as
    // before. It now reaches from 50, 60 to the right and bottom edges.
    components.setData(CCCanvasDragTypes::kNewTextBox, "YES");
    dropAt(&components, QPointF(50, 60));
    EXPECT_NEAR(layer().back()->GetSizeX(), W - 50, 1e-6);
    EXPECT_NEAR(layer().back()->GetSizeY(), H - 60, 1e-6);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));

    // Damaged component data (which says so once the drop is done) and a file that does not
    // read insert nothing and rename no earlier step.
    const size_t count = layer().size();
    // Renames the latest step. A failed drop that opened a step of its own, or set the name too
    // soon, would show up as another name at the end.
    undo->setActionName(QStringLiteral("Earlier"));
    QMimeData damaged;
    damaged.setData(CCCanvasDragTypes::kComponents, "<plist><dict><key>Components</key><array><dict>");
    {
        QStringList said;
        ModalAnswers answers;
        // The answer must be waiting before the drop, since the message opens while events are
        // being drained and would otherwise hold up the test.
        answers.then(ModalAnswers::noteAlert(&said));
        dropAt(&damaged, QPointF(50, 60));
        lumora::test::drainEvents();
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(said.value(0), QStringLiteral("The dragged objects could not be inserted."));
    }
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(QStringLiteral("/nonexistent/a.png"))});
    dropAt(&missing, QPointF(50, 60));
    EXPECT_EQ(layer().size(), count);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Earlier"));
}

TEST_F(CanvasInputTest, TextListsFillTextBoxesButNeverVerticalOnes)
{
    auto *holder = new CFTTextExt(20, 20, 100, 50);
    // Format, delimiter and tab stop flag all differ from those of the dragged source, so it can
    // be seen which of them the drop takes over.
    holder->SetFormatString(CDDString(QStringLiteral("#T")));
    holder->SetDelimeterString(CDDString(QStringLiteral("\n")));
    holder->setNeedAutoAdjustTabstops(true);
    QTextDocument old;
    old.setPlainText(QStringLiteral("Old"));
    holder->SetAttributedString(old);
    doc->AddObject(holder, 0, false, false);
    auto *vertical = new CFTTextExt(200, 20, 50, 100);
    vertical->SetVerticalForms(true);
    doc->AddObject(vertical, 0, false, false);

    // Carries the format and delimiter that belong to the list; its text stays empty, as the words
    // travel separately as attributed text.
    auto *source = new CFTTextExt(0, 0, 100, 100);
    source->SetFormatString(CDDString(QStringLiteral("#A - #T")));
    source->SetDelimeterString(CDDString(QStringLiteral(", ")));
    const FTComponentList sources{source};
    const QByteArray componentData = c->document()->documentDataForComponents(&sources);
    delete source;
    QTextDocument list;
    list.setPlainText(QStringLiteral("One, Two"));
    const QByteArray listData = CCTextStorageCoding::encode(list);

    struct Case
    {
        QByteArray components, text;
        bool changes;
        QString alert; // the message after the drop, if any
    };
    const QString unread = QStringLiteral("The dragged text could not be inserted.");
    // Both parts have to be readable before the box changes. Damaged components give a message,
    // damaged text is dropped silently. The case that succeeds comes last, because the other two
    // expect the box to hold its old text.
    for (const Case &k : {Case{"<plist><dict><key>Comp", listData, false, unread},
                          Case{componentData, "LTXS\x01garbage", false, QString()},
                          Case{componentData, listData, true, QString()}}) {
        QMimeData data;
        data.setData(CCCanvasDragTypes::kComponents, k.components);
        data.setData(CCCanvasDragTypes::kAttributedText, k.text);
        // The first point is the middle of the vertical box, which spans 200 to 250 and 20 to 120;
        // the second lies inside the horizontal one, 20 to 120 and 20 to 70.
        EXPECT_EQ(dragTo(&data, QPointF(225, 70)), Qt::CopyAction);
        EXPECT_EQ(canvas->pickedComponent(), nullptr) << "a vertical box is never a target";
        EXPECT_EQ(dragTo(&data, QPointF(60, 40)), Qt::MoveAction);
        EXPECT_EQ(canvas->pickedComponent(), holder);
        const size_t count = layer().size();
        QStringList said;
        ModalAnswers answers;
        // An answer is queued just where a message is expected, so allAnswered() also proves that
        // the message appeared. Without one, value(0) of the empty list is an empty string and
        // matches the empty alert.
        if (!k.alert.isEmpty())
            answers.then(ModalAnswers::noteAlert(&said));
        dropAt(&data, QPointF(60, 40));
        lumora::test::drainEvents();
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(said.value(0), k.alert);
        EXPECT_EQ(layer().size(), count) << "nothing is inserted";
        EXPECT_EQ(holder->textStorage()->toPlainText(), k.changes ? QStringLiteral("One, Two") : QStringLiteral("Old"));
    }
    EXPECT_EQ(holder->GetFormatString().getData(), QStringLiteral("#A - #T"));
    EXPECT_EQ(holder->GetDelimiterString().getData(), QStringLiteral(", "));
    EXPECT_FALSE(holder->needAutoAdjustTabstops());
    // Text, format, delimiter and tab stop flag were changed by one drop, so a single undo has to
    // restore them together.
    undo->undo();
    EXPECT_EQ(holder->textStorage()->toPlainText(), QStringLiteral("Old"));
    EXPECT_EQ(holder->GetFormatString().getData(), QStringLiteral("#T"));
    EXPECT_TRUE(holder->needAutoAdjustTabstops());
    undo->redo();
    EXPECT_EQ(holder->textStorage()->toPlainText(), QStringLiteral("One, Two"));
}

TEST_F(CanvasInputTest, SmartFieldPlacedBottomRight)
{
    CCPageCommands *pages = CCPageCommands::of(c);
    pages->setCurrentPageSizeX(200);
    pages->setCurrentPageSizeY(100);
    ASSERT_DOUBLE_EQ(view->getDocumentSizeX(), 200);
    ASSERT_DOUBLE_EQ(view->getDocumentSizeY(), 100);
    CCSmartFieldEditor *editor = CCSmartFieldEditor::of(c);
    editor->prepareForCategory(131);
    // The entry is chosen by its index. The value is asserted right after, so a reordered list
    // fails here and not in the position checks further down.
    editor->findChild<QComboBox *>(QStringLiteral("position"))->setCurrentIndex(5);
    ASSERT_EQ(editor->positionFieldOnPage(), 36);
    auto *field = new CFTSmartField(0, 0, nullptr, textCategory(131));
    // Set before the size, so that the width of 50 given next is kept when the field is inserted.
    field->setDontAutoResize(true);
    field->SetSize(50, 20);
    canvas->insertTextualObject(field, editor);
    // The field keeps its width; its height follows its text. It goes to the bottom-right
    // corner, or, where the corner is not printable (the element's shape), as near to it as the
    // printable surface lets it.
    EXPECT_DOUBLE_EQ(field->GetSizeX(), 50);
    // Worked out after the insertion, because the height may no longer be 20. The left edge is 200
    // - 50 = 150, and the top is the page height less the field's actual height.
    const QRectF corner(150, 100 - field->GetSizeY(), 50, field->GetSizeY());
    const QPainterPath surface = CCDocView::surfacePathForRect(QRectF(0, 0, 200, 100), doc, 0);
    const QRectF placed(field->GetOriginX(), field->GetOriginY(), field->GetSizeX(), field->GetSizeY());
    if (surface.contains(corner)) {
        EXPECT_EQ(placed, corner);
    } else {
        // Moved in from the corner towards the page's centre (wholly onto the surface where the
        // field fits on it; the disc-shaped page of this test is too small for that).
        EXPECT_NE(placed, corner);
        // Exact coordinates depend on the page's shape, so the test asks for less: the right edge
        // inside the page and the centre in the lower right quarter, beyond 100 and 50.
        EXPECT_LT(placed.right(), 200);
        EXPECT_GT(placed.center().x(), 100);
        EXPECT_GT(placed.center().y(), 50);
    }
    // The alignment follows the chosen position: a field placed on the right is aligned right.
    EXPECT_EQ(field->GetAlignment(), kTextAlignmentRight);
    EXPECT_EQ(layer().back(), field);
    EXPECT_TRUE(view->isSelected(field));
}

TEST_F(CanvasInputTest, AltDragCopiesOutLazilyAndDropsBackDisplaced)
{
    CFTPicture *b = picture(50, 50, 40, 20);
    select({b});
    QStringList formats;
    int rendersDuringDrag = -1;
    const int rendersBefore = CCComponentsMimeData::renderCount();
    // Stands in for the real drag, which would block until the user lets go. The formats are
    // copied out and the render count is taken before the drop and the PDF request below, since
    // these ask for data and may cause rendering.
    CCDocView::dragRunner() = [&](QDrag *drag) {
        formats = drag->mimeData()->formats();
        rendersDuringDrag = CCComponentsMimeData::renderCount() - rendersBefore;
        // Dropped 30 points right and 20 down of the press.
        dropAt(drag->mimeData(), QPointF(100, 80));
        EXPECT_TRUE(drag->mimeData()->data(QStringLiteral("application/pdf")).startsWith("%PDF"));
    };
    // The press is at the centre of the picture, 70, 60. The drop at 100, 80 is 30 and 20 away
    // from it, so the copy's corner moves from 50, 50 to 80, 70.
    const QPointF press = canvas->widgetPointFromPage(QPointF(70, 60));
    lumora::test::altDrag(canvas, press, QPointF(5, 5));
    lumora::test::drainEvents();

    EXPECT_TRUE(formats.contains(QStringLiteral("application/pdf")));
    EXPECT_TRUE(formats.contains(QStringLiteral("image/png")));
    EXPECT_EQ(rendersDuringDrag, 0) << "nothing is rendered before a receiver asks";
    ASSERT_EQ(layer().size(), 2u);
    EXPECT_DOUBLE_EQ(b->GetOriginX(), 50) << "the original stays";
    EXPECT_DOUBLE_EQ(b->GetOriginY(), 50);
    // The press lands on a whole pixel: within one window unit of the vector dragged.
    const double unit = 1.0 / canvas->convertToPoint(1);
    EXPECT_NEAR(layer()[1]->GetOriginX(), 80, unit);
    EXPECT_NEAR(layer()[1]->GetOriginY(), 70, unit);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Insert"));
}
