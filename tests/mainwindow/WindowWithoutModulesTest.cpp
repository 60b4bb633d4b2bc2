// A document window assembled without some (or any) of the command modules: the canvas's keys,
// drops, mouse gestures and context menu that reach a missing module do nothing and leave the
// document as it was; the same gestures in the assembled program's window still act.

#include "WindowTestSupport.h"

#include "mainwindow/CCCanvasDrag.h"
#include "mainwindow/CCCircularCommands.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCSmartFieldEditor.h"
#include "mainwindow/CCWindowCommandsRegistry.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTDefComponent.h"
#include "model/CFTFileField.h"
#include "model/CFTSmartField.h"
#include "platform/KeyValueObject.h"
#include "platform/UndoManager.h"

#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace windowtest;

namespace {


// The window a gesture runs in, with the objects it is made on.
struct Scene
{
    // The scene owns none of these pointers. Its methods are const and the tests copy it freely,
    // since it only names objects that belong to an open window.
    CCMainWindowController *c = nullptr;
    CFTComponent *box = nullptr, *other = nullptr, *smartField = nullptr, *fileField = nullptr;

    CCDocView *canvas() const { return c->docView(); }
    // Gestures are written in page points, so the widget position follows the current zoom and
    // scroll. Rounding to whole pixels can shift the point slightly.
    QPoint at(QPointF page) const { return canvas()->widgetPointFromPage(page).toPoint(); }
    QPointF centreOf(CFTComponent *x) const { return x->GetNSBoundRect().center(); }
    // The view's selection is changed first and the controller told afterwards, so that whatever
    // reacts to the change sees the new selection.
    void selectOnly(CFTComponent *x) const
    {
        c->ftView()->selectOnly(x);
        c->selectionChanged();
    }
    void key(int key, Qt::KeyboardModifiers mods = {}) const { QTest::keyClick(canvas(), Qt::Key(key), mods); }
    void drop(const QMimeData *data, QPointF page) const { dropOnCanvas(canvas(), data, page); }
    // The button that caused the event is passed as the left one throughout, while `buttons` is
    // what is still held: the left button for a press or a move, none for a release.
    void mouse(QEvent::Type type, QPointF page, Qt::MouseButtons buttons) const
    {
        const QPointF p = at(page);
        QMouseEvent e(type, p, canvas()->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &e);
    }
    // The canvas's context menu at a page point; null when none showed.
    QMenu *contextMenu(QPointF page) const { return canvasContextMenu(canvas(), at(page)); }
    // What the document holds on the shown layer, and whether there is a step to undo.
    QStringList state() const
    {
        // One line per component with its class, bounds and angle, then one line for undo. Two
        // lists compare equal only if number, order and geometry all match. Other properties, such
        // as text or colour, are not listed, so a change to them shows only through the undo line.
        QStringList out;
        for (const CFTComponent *x : c->ftDocument()->GetComponents(0, false, false)) {
            const QRectF r = x->GetNSBoundRect();
            out << QStringLiteral("%1 %2,%3 %4x%5 %6")
                       .arg(x->getClassID())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(x->GetAngle());
        }
        out << QStringLiteral("undo %1").arg(c->undoManager()->canUndo());
        return out;
    }
};

// Modules are named by the address of their static meta-object, which is also the first half of a
// registry entry, so `sceneWith` can match them by comparing pointers.
const QMetaObject *const kMakers = &CCContentMakers::staticMetaObject;
const QMetaObject *const kCircular = &CCCircularCommands::staticMetaObject;
const QString kAngleKey = QStringLiteral("angleOfSelectedComponentsCenterFromDocumentsCenter");

// One row of the test table. `run` may be called twice, first on a bare window and then on a full
// one, so it must take all it works on from the scene passed in and keep nothing between calls.
struct Gesture
{
    const char *name;
    // The modules the window attaches (none when empty).
    QList<const QMetaObject *> kept;
    std::function<void(const Scene &)> run;
    // Whether the program's window changes the document (else the gesture only runs bare).
    bool changesInProgram = true;
};

// Rows that keep one module show that this module alone is not enough: the gesture still has to
// leave the document as it was. The lambdas copy the picture path, so they do not depend on the
// caller's string.
QList<Gesture> gestures(const QString &pictureFile)
{
    return {
        {"Delete key", {}, [](const Scene &s) { s.selectOnly(s.box); s.key(Qt::Key_Delete); }},
        {"arrow key nudges", {}, [](const Scene &s) { s.selectOnly(s.box); s.key(Qt::Key_Right, Qt::ShiftModifier); }},
        {"Ctrl+Alt+Left turns", {},
         [](const Scene &s) {
             s.selectOnly(s.box);
             s.key(Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
         }},
        {"Escape and Ctrl+Return", {},
         [](const Scene &s) {
             s.key(Qt::Key_Escape);
             s.key(Qt::Key_Return, Qt::ControlModifier);
         },
         false},
        {"text dropped, content makers alone", {kMakers},
         [](const Scene &s) {
             // The data can live on the stack because the drop events are sent synchronously and
             // `drop` returns only after they are handled.
             QMimeData text;
             text.setText(QStringLiteral("Dropped"));
             s.drop(&text, QPointF(150, 150));
         }},
        {"components dropped", {},
         [](const Scene &s) {
             // The box is only the source for the serialized data. In the full window the drop has
             // to alter the state, while the box itself needs no selection.
             const FTComponentList sources{s.box};
             QMimeData data;
             data.setData(CCCanvasDragTypes::kComponents, s.c->document()->documentDataForComponents(&sources));
             s.drop(&data, QPointF(150, 150));
         }},
        {"picture file dropped, content makers alone", {kMakers},
         [pictureFile](const Scene &s) {
             QMimeData files;
             files.setUrls({QUrl::fromLocalFile(pictureFile)});
             s.drop(&files, QPointF(150, 150));
         }},
        {"picture file dropped", {},
         [pictureFile](const Scene &s) {
             QMimeData files;
             files.setUrls({QUrl::fromLocalFile(pictureFile)});
             s.drop(&files, QPointF(150, 150));
         }},
        {"rotation drag", {},
         [](const Scene &s) {
             // The box is selected before the mode is switched, so that rotation has something to
             // act on.
             s.selectOnly(s.box);
             s.c->rotateMode();
             // The centre is read once, before the drag, because the bounds may change as the box
             // turns. Around it the pointer goes from (60, 0) through (40, 40) to (0, 60), that is
             // 0, 45 and 90 degrees: a quarter turn.
             const QPointF centre = s.centreOf(s.box);
             s.mouse(QEvent::MouseButtonPress, centre + QPointF(60, 0), Qt::LeftButton);
             s.mouse(QEvent::MouseMove, centre + QPointF(40, 40), Qt::LeftButton);
             s.mouse(QEvent::MouseMove, centre + QPointF(0, 60), Qt::LeftButton);
             s.mouse(QEvent::MouseButtonRelease, centre + QPointF(0, 60), Qt::NoButton);
         }},
        {"text tool click", {},
         [](const Scene &s) {
             s.c->textMode();
             // The point (200, 220) lies below the file field, which ends at y 150, and to the
             // right of both boxes, which end at x 100, so the click does not land on them.
             QTest::mouseClick(s.canvas(), Qt::LeftButton, {}, s.at(QPointF(200, 220)));
             // Any text editing the click began is ended here, so the state is read with no edit
             // still open.
             s.c->endTextEditing();
         }},
        {"text box tool click", {},
         [](const Scene &s) {
             s.c->textExtMode();
             QTest::mouseClick(s.canvas(), Qt::LeftButton, {}, s.at(QPointF(200, 220)));
             s.c->endTextEditing();
         }},
        {"double click on a file field", {},
         [](const Scene &s) { QTest::mouseDClick(s.canvas(), Qt::LeftButton, {}, s.at(s.centreOf(s.fileField))); },
         false},
        {"circular angle, circular commands alone", {kCircular},
         [](const Scene &s) {
             s.selectOnly(s.box);
             s.c->setValueForKey(1.0, kAngleKey);
         }},
        {"circular middle alignment, circular commands alone", {kCircular},
         [](const Scene &s) {
             // Both boxes are selected on the view directly and the controller is told once, when
             // the pair is complete. Calling the scene's `selectOnly` for each would leave just
             // the last one selected.
             s.c->ftView()->selectOnly(s.box);
             s.c->ftView()->select(s.other);
             s.c->selectionChanged();
             // The key works as a command, so the value set is an empty variant.
             s.c->setValueForKey(QVariant(), QStringLiteral("circularAlignMiddle"));
         }},
        {"Insert Circle Text, circular commands alone", {kCircular},
         [](const Scene &s) { s.c->performAction(QStringLiteral("insertCircleText:")); }},
    };
}

} // namespace

// The command registry is shared by the whole process. This fixture keeps a copy of the full list,
// swaps in a shorter one while a bare window is being made, and puts the full list back.
class WindowWithoutModules : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(QStringLiteral("dot.png"));
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture));
        // Copied after the base set-up, which has started the program by then.
        program = CCWindowCommandsRegistry::registered();
    }
    void TearDown() override
    {
        // `sceneWith` restores the list itself. Doing it again here means the next test in this
        // process begins with every module, however this one ended.
        CCWindowCommandsRegistry::setRegistered(program);
        WindowTest::TearDown();
    }

    // A window attaching only the module classes named (none when empty).
    Scene sceneWith(const QList<const QMetaObject *> &kept)
    {
        // The filter walks the full list, so the modules kept stay in their registered order
        // whatever the order of `kept`.
        CCWindowCommandsRegistry::Classes some;
        for (const auto &entry : program)
            if (kept.contains(entry.first))
                some << entry;
        // The short list is needed only while the window is built. The window keeps the modules it
        // attached then, so the full list can return before any gesture runs.
        CCWindowCommandsRegistry::setRegistered(some);
        Scene s = programScene();
        CCWindowCommandsRegistry::setRegistered(program);
        return s;
    }
    // A window with a box, a second box, a smart field and a file field on its page and no step
    // to undo.
    Scene programScene()
    {
        Scene s;
        s.c = openWindow();
        // A fixed zoom makes page distances map to the same widget distances in each scene.
        s.c->setZoom100();
        CFTCoreDoc *doc = s.c->ftDocument();
        // Components go on layer 0, the one `Scene::state` reads.
        auto add = [doc](CFTComponent *x, QRectF frame) {
            x->SetOrigin(frame.x(), frame.y());
            x->SetSize(frame.width(), frame.height());
            doc->AddObject(x, 0, false, false);
            return x;
        };
        // The frames are set well apart, so a click at the centre of one does not fall on another:
        // the boxes span y 40 to 80 and 240 to 280, the file field starts at x 200.
        s.box = add(FTViewCreation::makeForTool(kToolRectangle, doc), QRectF(40, 40, 60, 40));
        s.other = add(FTViewCreation::makeForTool(kToolRectangle, doc), QRectF(40, 240, 60, 40));
        s.smartField = new CFTSmartField(200, 40, doc->getDefComponentText(), kTextCategoryDate);
        doc->AddObject(s.smartField, 0, false, false);
        s.fileField = add(new CFTFileField(nullptr), QRectF(200, 120, 80, 30));
        s.c->ftView()->deselectAll();
        // Cleared after the page is filled, so the state starts at "undo 0" and a step recorded by
        // a gesture shows even if no geometry changed.
        s.c->undoManager()->removeAllActions();
        lumora::test::drainEvents();
        return s;
    }

    QTemporaryDir dir;
    QString picture;
    CCWindowCommandsRegistry::Classes program;
};

// Each gesture gets a new bare window and, where it should act, a new full one. The full run
// guards the bare one: a gesture that missed its target would also change nothing, and only the
// second comparison reveals that.
TEST_F(WindowWithoutModules, GesturesReachingAMissingModuleChangeNothingAndTheProgramsWindowStillActs)
{
    for (const Gesture &gesture : gestures(picture)) {
        SCOPED_TRACE(gesture.name);
        const Scene bare = sceneWith(gesture.kept);
        // Catches a kept class that is not in the registry, which would otherwise leave the window
        // barer than the row says.
        EXPECT_EQ(bare.c->attachedCommands().size(), gesture.kept.size());
        const QStringList before = bare.state();
        gesture.run(bare);
        lumora::test::drainEvents();
        EXPECT_EQ(bare.state(), before);
        // A dialog left open would not show in the state, so it is checked separately.
        EXPECT_FALSE(QApplication::activeModalWidget());
        bare.c->window()->close();
        lumora::test::drainEvents();

        if (!gesture.changesInProgram)
            continue;
        const Scene full = programScene();
        const QStringList unchanged = full.state();
        gesture.run(full);
        lumora::test::drainEvents();
        EXPECT_NE(full.state(), unchanged);
        full.c->window()->close();
        lumora::test::drainEvents();
    }
}

TEST_F(WindowWithoutModules, TheContextMenuOffersOnlyWhatTheWindowAnswers)
{
    const Scene bare = sceneWith({kCircular});
    bare.selectOnly(bare.box);
    // One box is selected and the circular commands are attached, yet reading the angle must still
    // give the marker.
    EXPECT_TRUE(kv::isMarker(bare.c->valueForKey(kAngleKey), KeyValueMarker::NotApplicable))
        << "turning needs the object commands";
    QMenu *menu = bare.contextMenu(bare.centreOf(bare.box));
    ASSERT_TRUE(menu);
    for (QAction *item : menu->actions())
        EXPECT_NE(item->objectName(), QLatin1String("cut"));
    // `canvasContextMenu` returns the first visible menu of that name, so this one is closed
    // before the next is requested.
    menu->close();
    bare.selectOnly(bare.smartField);
    menu = bare.contextMenu(bare.centreOf(bare.smartField));
    ASSERT_TRUE(menu);
    QAction *format = menu->findChild<QAction *>(QStringLiteral("openSmartFieldEditor"));
    ASSERT_TRUE(format);
    EXPECT_FALSE(format->isEnabled());
    const QStringList before = bare.state();
    // Triggered from code, past the disabled look of the item, to check that the action behind it
    // leaves the document alone too.
    format->trigger();
    lumora::test::drainEvents();
    EXPECT_EQ(bare.state(), before);
    menu->close();

    // The program's window opens the field's editor from the same item.
    const Scene full = programScene();
    full.selectOnly(full.smartField);
    menu = full.contextMenu(full.centreOf(full.smartField));
    ASSERT_TRUE(menu);
    format = menu->findChild<QAction *>(QStringLiteral("openSmartFieldEditor"));
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->isEnabled());
    bool opened = false;
    // Set before the trigger, because a modal dialog may hold up `trigger` until it closes; the
    // timer then fires inside the dialog's own event loop. Any modal dialog is rejected, even one
    // of the wrong type, so the test cannot hang on it. If `trigger` returns at once, the 150 ms
    // wait below still covers the 50 ms timer.
    QTimer::singleShot(50, [&opened] {
        if (auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = qobject_cast<CCSmartFieldEditor *>(sheet) != nullptr;
            sheet->reject();
        }
    });
    format->trigger();
    QTest::qWait(150);
    EXPECT_TRUE(opened);
    menu->close();
}
