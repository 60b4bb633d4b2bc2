/*
 * Drives the editing commands of an open document window as a user would, through menu bar items,
 * the canvas's context menu, key presses and dialogs, and checks the page, the selection and the
 * undo stack afterwards. The fixture opens a new window for each test and keeps pointers to its
 * command object, document and view; its helpers add boxes, select them and run commands. The
 * helpers that select or run a command then drain the event queue, because menus, editors and
 * panels are checked only once pending events are handled. Many tests end with an undo, comparing
 * object pointers or recorded frames to show that the earlier state came back. The clipboard, the
 * menu bar and the colour panel are shared by the whole process, so tests must not rely on what an
 * earlier one left there.
 */
#include "ModalAnswers.h"
#include "WindowTestSupport.h"

#include "document/CCComponentsMimeData.h"
#include "document/CComponent.h"
#include "mainwindow/CCObjectCommands.h"
#include "shell/CCEditCommands.h"
#include "shell/CCMainMenuBar.h"
#include "mainwindow/CDDCircleTextEditor.h"
#include "model/CFTCircleText.h"
#include "text/CDDText.h"
#include "text/editor/CCTextView.h"
#include <QSlider>
#include <QTextDocument>
#include <QTextEdit>
#include "mainwindow/CCSmartFieldEditor.h"
#include "model/CFTSmartField.h"
#include "foundation/FTBundle.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include "mainwindow/CCColorPanel.h"
#include "mainwindow/CCDocScrollView.h"
#include <QToolButton>
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTGroup.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "model/CFTPicture.h"
#include "foundation/CDDDrawer.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>

using namespace windowtest;

namespace {

// The application menu bar's item of a command ("cut") or a bound key ("alignComponentsLeft"),
// in the state a shown menu gives it.
QAction *menuItem(QMainWindow *, const QString &, const QString &name)
{
    // The bar's items are brought up to date before the lookup, so the caller reads the enabled
    // state and title that fit the current selection and clipboard. Bound keys are looked up as
    // they are, while a plain command gets a colon: "alignComponentsLeft" stays, "cut" becomes
    // "cut:". The result can be null when no item has that name.
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    bar->validateForDisplay();
    QAction *item = CCObjectCommands::isCommandKey(name) ? bar->itemFor(name) : bar->itemFor(name + QLatin1Char(':'));
    return item;
}

} // namespace

// Fixture for tests that need one window with an editable document. Tests work on side 0 unless
// they say otherwise, and reach the page through layer(), the selection through view and the undo
// stack through undo().
class CommandsTest : public WindowTest
{
protected:
    // The base class goes first, as openWindow() relies on its setup. The clipboard belongs to the
    // process, so it is emptied here; otherwise data copied by an earlier test would make Paste
    // available from the start. The three other pointers are taken from c and are of use only
    // while its window is open.
    void SetUp() override
    {
        WindowTest::SetUp();
        CCEditCommands::registerWithMenuBar();
        QGuiApplication::clipboard()->clear();
        c = openWindow();
        commands = CCObjectCommands::of(c);
        doc = c->ftDocument();
        view = c->ftView();
    }
    void TearDown() override
    {
        // Edited documents close without asking.
        c->setCloseGuard({});
        WindowTest::TearDown();
    }

    // Adds a box as the last entry of side 0's foreground, which is the frontmost place. The order
    // of the calls is therefore the stacking order that the tests compare with layer().
    CFTBoxField *box(double x, double y, double w = 10, double h = 10)
    {
        auto *b = new CFTBoxField(x, y, w, h, nullptr);
        doc->AddObject(b, 0, false, false);
        return b;
    }
    // Hands out a reference, not a copy, so a later call or a held reference sees the list as it
    // is then. A loop that deletes objects must run over a copy.
    const FTComponentList &layer() const { return doc->GetComponents(0, false, false); }
    void select(std::initializer_list<CFTComponent *> list)
    {
        // Replaces the selection instead of adding to it. Objects are selected in the order given,
        // and the last one listed is the last one selected.
        view->deselectAll();
        for (CFTComponent *x : list)
            view->select(x);
        lumora::test::drainEvents();
    }
    // Runs a command through the window's menu bar, as a user picks it.
    void pick(const char *menu, const char *name)
    {
        // The item is fetched anew for each pick, so its state reflects the selection at this
        // moment. A failed ASSERT leaves only this helper; the calling test goes on, and its later
        // checks then fail as well.
        QAction *item = menuItem(c->window(), QString::fromLatin1(menu), QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
        lumora::test::drainEvents();
    }
    // Runs a command from the canvas's context menu.
    void fromContextMenu(const char *name)
    {
        // The menu is built for the current selection and has to contain the command object's own
        // action, so a command that exists but is not offered on the canvas fails here. The action
        // is triggered before the menu is deleted, and the caller of contextMenu() is the one who
        // deletes it.
        QMenu *menu = commands->contextMenu(c->docView());
        QAction *item = commands->action(QLatin1String(name));
        ASSERT_TRUE(menu->actions().contains(item)) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
        delete menu;
        lumora::test::drainEvents();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key goes to the canvas, not to the window or the menu bar, so this tests the path a
        // shortcut takes while the page has the focus.
        QTest::keyClick(c->docView(), Qt::Key(k), mods);
        lumora::test::drainEvents();
    }
    UndoManager *undo() { return c->undoManager(); }

    // Set in SetUp() and not deleted by the fixture. The other three pointers come from this
    // controller.
    CCMainWindowController *c = nullptr;
    CCObjectCommands *commands = nullptr;
    CFTCoreDoc *doc = nullptr;
    CFTCoreView *view = nullptr;
};

TEST_F(CommandsTest, DeleteAndUndoPutTheMiddleBackUnselected)
{
    // The box in the middle is deleted because only there can an undo that appends be told from
    // one that restores the place: appending would give a, d, b.
    CFTBoxField *a = box(0, 0), *b = box(20, 0), *d = box(40, 0);
    select({b});
    key(Qt::Key_Backspace);
    EXPECT_EQ(layer(), (FTComponentList{a, d}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete"));
    undo()->undo();
    EXPECT_EQ(layer(), (FTComponentList{a, b, d}));
    EXPECT_FALSE(view->isSelected(b));
}

TEST_F(CommandsTest, DuplicateShiftsCopiesAndSelectsTheLast)
{
    // The third box has a different y, so a copy that took its place from a neighbour would be
    // noticed.
    box(0, 0), box(20, 0), box(40, 5);
    commands->selectAll();
    lumora::test::drainEvents();
    key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(layer().size(), 6u);
    // Copies are appended in the order of their originals, so entry i + 3 is the copy of entry i.
    // The box at (40, 5) is entry 2 and its copy, entry 5, lies at (50, 15).
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(layer()[i + 3]->GetOriginX(), layer()[i]->GetOriginX() + 10);
        EXPECT_DOUBLE_EQ(layer()[i + 3]->GetOriginY(), layer()[i]->GetOriginY() + 10);
    }
    EXPECT_EQ(view->selection, FTComponentList{layer()[5]});
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Duplicate"));
    // One undo takes away all three copies, so the command must register them as a single step.
    undo()->undo();
    EXPECT_EQ(layer().size(), 3u);
}

TEST_F(CommandsTest, CopyPasteTwiceAndCutRestore)
{
    CFTBoxField *a = box(30, 40), *b = box(60, 70);
    select({a, b});
    pick("Edit", "copy");
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->formats().contains(QStringLiteral("application/pdf")));
    EXPECT_TRUE(data->hasImage() || data->formats().contains(QStringLiteral("image/png")));

    // Pasting does not shift the objects, unlike Duplicate: in both rounds the first pasted box is
    // at x 30 and the second at y 70, right over the originals. The layer grows by two each round,
    // to 4 and then 6.
    for (int round = 1; round <= 2; ++round) {
        pick("Edit", "paste");
        ASSERT_EQ(layer().size(), size_t(2 + 2 * round));
        // Pasted objects lie at the end of the layer, so the last two entries are this round's.
        // They must also be the whole selection, in stacking order.
        const FTComponentList pasted(layer().end() - 2, layer().end());
        EXPECT_EQ(view->getSelComponentsWithDocZOrder(), pasted);
        EXPECT_DOUBLE_EQ(pasted[0]->GetOriginX(), 30);
        EXPECT_DOUBLE_EQ(pasted[1]->GetOriginY(), 70);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Paste"));
    }

    select({a});
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Cut"));
    // Six objects less the one cut leave five. The undo has to put a back at the bottom of the
    // stack, where it was before the copies were pasted above it.
    EXPECT_EQ(layer().size(), 5u);
    undo()->undo();
    EXPECT_EQ(layer().front(), a);
}

// Another program's damaged component data pastes nothing and says so.
TEST_F(CommandsTest, DamagedComponentDataPastesNothing)
{
    box(0, 0);
    // Three kinds of damage: bytes that are no property list at all, one that breaks off inside a
    // key, and a large block of bytes that is not valid text.
    for (const QByteArray &bytes : {QByteArray("garbage"), QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a"),
                                    QByteArray(100000, '\xff')}) {
        auto *data = new QMimeData;
        data->setData(QLatin1String(CCComponentsMimeData::componentsMimeType()), bytes);
        // The clipboard takes ownership of the mime data, so it is neither deleted here nor reused
        // in the next round.
        QGuiApplication::clipboard()->setMimeData(data);
        QStringList said;
        // The answer is queued before paste() runs, because the alert is modal and paste() would
        // not return until it is answered. allAnswered() then shows that the alert really
        // appeared.
        ModalAnswers answers;
        answers.then(ModalAnswers::noteAlert(&said));
        commands->paste();
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(said, (QStringList{QStringLiteral("The objects could not be pasted."),
                                     QStringLiteral("The data is damaged or not in a form Lumora reads.")}));
        EXPECT_EQ(layer().size(), 1u);
    }
}

// Copied data with one component of an unknown kind: Paste inserts the one that reads.
TEST_F(CommandsTest, PartlyDamagedPastePastesWhatReads)
{
    CFTBoxField *a = box(30, 40), *b = box(60, 70);
    select({a, b});
    pick("Edit", "copy");
    const QString type = QLatin1String(CCComponentsMimeData::componentsMimeType());
    // A copy of the bytes is taken, since the clipboard's mime data goes away when the altered
    // data is set below.
    QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(type);
    const QByteArray kind = "<string>Square Field</string>";
    const int at = bytes.indexOf(kind);
    ASSERT_GE(at, 0) << bytes.toStdString();
    // Only the first occurrence is changed, which belongs to a, the lower of the two boxes. What
    // can still be read is b, and so the pasted object is expected at x 60.
    bytes.replace(at, kind.size(), "<string>Table</string>");
    auto *data = new QMimeData;
    data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data);

    pick("Edit", "paste");
    ASSERT_EQ(layer().size(), 3u);
    EXPECT_EQ(view->getSelComponentsWithDocZOrder(), FTComponentList{layer().back()});
    EXPECT_DOUBLE_EQ(layer().back()->GetOriginX(), 60);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Paste"));
    undo()->undo();
    EXPECT_EQ(layer().size(), 2u);
}

// The copied data is the document's only while the clipboard holds it: once another program
// takes the clipboard it is dropped; a second copy of our own keeps the newer one.
TEST_F(CommandsTest, CopyCacheGoesWhenAnotherProgramTakesTheClipboard)
{
    // The second copy replaces the first on the clipboard, which is a clipboard change too. The
    // cache must not be emptied by it: afterwards it has to equal the bytes on the clipboard, and
    // pasting adds two objects to the two on the page, making four.
    CFTBoxField *a = box(30, 40), *b = box(60, 70);
    select({a});
    pick("Edit", "copy");
    select({a, b});
    pick("Edit", "copy");
    const QByteArray copied = c->document()->cacheOfCompsForPasteBoard();
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QLatin1String(CCComponentsMimeData::componentsMimeType())), copied);
    pick("Edit", "paste");
    EXPECT_EQ(layer().size(), 4u);

    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    // The cache is dropped in answer to the clipboard's change, so pending events are handled
    // before it is checked.
    lumora::test::drainEvents();
    EXPECT_TRUE(c->document()->cacheOfCompsForPasteBoard().isEmpty());
}

// Paste is offered exactly while the clipboard holds something that pastes, whoever put it
// there, and follows each change of the clipboard.
TEST_F(CommandsTest, PasteFollowsTheClipboard)
{
    // The window's own Paste (its key) follows without anything else happening in the window,
    // and the menu's item agrees.
    auto pasteOffered = [this] {
        // Only events are drained before the window's own action is read; nothing asks it to
        // update. The menu item is read after that, because menuItem() refreshes the bar and could
        // hide an action that had not followed by itself.
        lumora::test::drainEvents();
        QAction *own = commands->action(QStringLiteral("paste"));
        const bool ownEnabled = own && own->isEnabled();
        QAction *item = menuItem(c->window(), QStringLiteral("Edit"), QStringLiteral("paste"));
        EXPECT_EQ(ownEnabled, item && item->isEnabled());
        return item && item->isEnabled();
    };
    EXPECT_FALSE(pasteOffered());
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_TRUE(pasteOffered());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pasteOffered());
    auto *picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(picture);
    EXPECT_TRUE(pasteOffered());
    QGuiApplication::clipboard()->clear();
    select({box(0, 0)});
    pick("Edit", "copy");
    EXPECT_TRUE(pasteOffered());
}

TEST_F(CommandsTest, StackingUndoRestoresRecordedPlaces)
{
    // The end of the list is the front of the page. Bringing a and b to the front puts them after
    // d and keeps their order among themselves, so a, b, d becomes d, a, b.
    CFTBoxField *a = box(0, 0), *b = box(5, 5), *d = box(10, 10);
    select({a, b});
    pick("Arrange", "selectedOrderFront");
    EXPECT_EQ(layer(), (FTComponentList{d, a, b}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Bring to Front"));
    undo()->undo();
    EXPECT_EQ(layer(), (FTComponentList{a, b, d}));

    // Nothing moves, so nothing is registered and undo leaves the order alone.
    select({d});
    // The state is recorded instead of assumed, as steps from before may still be there to undo. d
    // is already frontmost, so stepping it forward must leave both this state and the order
    // unchanged.
    const bool couldUndo = undo()->canUndo();
    commands->order(CCObjectCommands::Order::StepFront);
    lumora::test::drainEvents();
    EXPECT_EQ(undo()->canUndo(), couldUndo);
    EXPECT_EQ(layer(), (FTComponentList{a, b, d}));

    select({b});
    pick("Arrange", "selectedOrderBack");
    EXPECT_EQ(layer(), (FTComponentList{b, a, d}));
    undo()->undo();
    EXPECT_EQ(layer(), (FTComponentList{a, b, d}));
}

TEST_F(CommandsTest, AlignAndDistribute)
{
    // One alignment command with the frames before and after it, as x, y, width and height. Both
    // lists go by object, so expected[i] belongs to the box made from frames[i].
    struct Case
    {
        const char *name;
        std::vector<QRectF> frames;
        std::vector<QRectF> expected;
    };
    // Right alignment: the right edges are -70 and -30, the outermost is -30, and a box 10 wide
    // goes to x -40. Even spacing: three boxes 10 wide between 0 and 110 leave 80 for two gaps of
    // 40, so the middle box starts at 50. Even centres: the outer centres are at 5 and 105, the
    // middle one goes to 55, and with a height of 10 that is y 50.
    const Case cases[] = {
        {"alignComponentsLeft", {{30, 0, 10, 10}, {50, 20, 10, 10}}, {{30, 0, 10, 10}, {30, 20, 10, 10}}},
        // Wholly left of and above the page: the edges stay where the objects are.
        {"alignComponentsRight", {{-80, 0, 10, 10}, {-50, 20, 20, 10}}, {{-40, 0, 10, 10}, {-50, 20, 20, 10}}},
        {"alignComponentsBottom", {{0, -80, 10, 10}, {20, -50, 10, 20}}, {{0, -40, 10, 10}, {20, -50, 10, 20}}},
        {"alignComponentsTop", {{0, 300, 10, 10}, {20, 200, 10, 20}}, {{0, 200, 10, 10}, {20, 200, 10, 20}}},
        {"distributeComponentsSpacingHorizontally",
         {{0, 0, 10, 10}, {30, 0, 10, 10}, {100, 0, 10, 10}},
         {{0, 0, 10, 10}, {50, 0, 10, 10}, {100, 0, 10, 10}}},
        {"distributeComponentsCenterVertically",
         {{0, 0, 10, 10}, {0, 30, 10, 10}, {0, 100, 10, 10}},
         {{0, 0, 10, 10}, {0, 50, 10, 10}, {0, 100, 10, 10}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Runs over a copy, because DeleteObject changes the list that layer() refers to. Each
        // case has to start with an empty page and selection, or boxes of the case before would
        // take part in the alignment.
        for (CFTComponent *x : FTComponentList(layer()))
            doc->DeleteObject(x, 0, false, false);
        view->deselectAll();
        FTComponentList made;
        for (const QRectF &r : k.frames)
            made.push_back(box(r.x(), r.y(), r.width(), r.height()));
        for (CFTComponent *x : made)
            view->select(x);
        lumora::test::drainEvents();
        pick("Arrange", k.name);
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(QRectF(made[i]->GetOriginX(), made[i]->GetOriginY(), made[i]->GetSizeX(), made[i]->GetSizeY()),
                      k.expected[i]);
        undo()->undo();
        EXPECT_EQ(made.back()->GetOriginX(), k.frames.back().x());
        EXPECT_EQ(made.back()->GetOriginY(), k.frames.back().y());
    }
}

// A thousand objects aligned, then distributed: each command is one undo step that puts every
// object back where it was, and redo moves them all again.
TEST_F(CommandsTest, AlignAndDistributeManyObjectsUndoInOneStep)
{
    // The remainders scatter the boxes without random numbers, so each run gets the same page: box
    // 1 is at (37, 53) and measures 5 by 6. Box 0 is at x 0 and none lies further left, which is
    // why left alignment must bring all of them to exactly 0.
    FTComponentList made;
    for (int i = 0; i < 1000; ++i)
        made.push_back(box((i * 37) % 300, (i * 53) % 400, 4 + i % 7, 5 + i % 11));
    view->deselectAll();
    for (CFTComponent *x : made)
        view->select(x);
    lumora::test::drainEvents();
    // Reads the frames in the order of made, not in stacking order, so two snapshots can be
    // compared entry by entry.
    auto frames = [&] {
        std::vector<QRectF> all;
        for (CFTComponent *x : made)
            all.emplace_back(x->GetOriginX(), x->GetOriginY(), x->GetSizeX(), x->GetSizeY());
        return all;
    };
    const std::vector<QRectF> scattered = frames();
    // Steps are counted from here, so the checks do not depend on what making the boxes may have
    // registered.
    const int stepsBefore = undo()->undoCount();

    pick("Arrange", "alignComponentsLeft");
    const std::vector<QRectF> aligned = frames();
    for (const QRectF &r : aligned)
        EXPECT_EQ(r.x(), 0);
    EXPECT_EQ(undo()->undoCount(), stepsBefore + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Align Objects"));

    // The boxes' heights add up to 9995, but they span at most 414 units, so they overlap however
    // they are spread. No single place is worked out here; the test asks only that something moved
    // and that undo and redo reproduce the snapshots.
    pick("Arrange", "distributeComponentsSpacingVertically");
    const std::vector<QRectF> distributed = frames();
    EXPECT_NE(distributed, aligned);
    EXPECT_EQ(undo()->undoCount(), stepsBefore + 2);

    undo()->undo();
    EXPECT_EQ(frames(), aligned);
    undo()->undo();
    EXPECT_EQ(frames(), scattered);
    EXPECT_EQ(undo()->undoCount(), stepsBefore);
    undo()->redo();
    EXPECT_EQ(frames(), aligned);
    undo()->redo();
    EXPECT_EQ(frames(), distributed);
}

TEST_F(CommandsTest, GroupUndoRedoBringBackTheSameGroup)
{
    CFTBoxField *a = box(0, 0), *b = box(20, 0), *d = box(40, 0);
    select({a, b});
    key(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(layer().size(), 2u);
    // The group takes the place of its lowest member, so it comes before d.
    auto *group = dynamic_cast<CFTGroup *>(layer()[0]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getComponents(), (FTComponentList{a, b}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Group"));
    // The pointers are compared on purpose: redo must bring back the very same group object with
    // the same members, because other undo steps and this test still refer to it.
    undo()->undo();
    EXPECT_EQ(layer(), (FTComponentList{a, b, d}));
    undo()->redo();
    EXPECT_EQ(layer(), (FTComponentList{group, d}));
    EXPECT_EQ(group->getComponents(), (FTComponentList{a, b}));

    // Ungrouping puts the members back where the group was, below d, and leaves the two of them
    // selected.
    select({group});
    pick("Arrange", "ungroupSelectedGroups");
    EXPECT_EQ(layer(), (FTComponentList{a, b, d}));
    EXPECT_EQ(view->selection.size(), 2u);
}

TEST_F(CommandsTest, QuarterTurnAndUndo)
{
    // A long, flat box is used, so a turn about the wrong point would also show in its origin.
    // After the undo the origin is checked along with the angle.
    CFTBoxField *a = box(0, 0, 40, 10);
    select({a});
    // From the canvas's context menu.
    QMenu *menu = commands->contextMenu(c->docView());
    QAction *turn = commands->action(QStringLiteral("rotateSelectedRightBy90"));
    ASSERT_TRUE(menu->actions().contains(turn));
    ASSERT_TRUE(turn->isEnabled());
    turn->trigger();
    delete menu;
    lumora::test::drainEvents();
    EXPECT_NEAR(a->GetAngle(), M_PI / 2, 1e-9);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Rotate"));
    undo()->undo();
    EXPECT_NEAR(a->GetAngle(), 0, 1e-9);
    EXPECT_NEAR(a->GetOriginX(), 0, 1e-9);
    // With nothing to turn by, turnOn() reports false.
    EXPECT_FALSE(commands->turnOn(0, {a}, 0, 0));
}

TEST_F(CommandsTest, MenusFollowTheSelection)
{
    CFTBoxField *a = box(0, 0), *b = box(20, 0);
    view->deselectAll();
    lumora::test::drainEvents();
    // With nothing selected, the commands that act on objects are disabled, while Select All is
    // still offered.
    for (const char *name : {"cut", "copy", "delete", "duplicate"})
        EXPECT_FALSE(menuItem(c->window(), QStringLiteral("Edit"), QLatin1String(name))->isEnabled()) << name;
    for (const char *name : {"selectedStepFront", "selectedStepBack", "selectedOrderFront", "selectedOrderBack"})
        EXPECT_FALSE(menuItem(c->window(), QStringLiteral("Arrange"), QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(menuItem(c->window(), QStringLiteral("Edit"), QStringLiteral("selectAll"))->isEnabled());
    // Once both objects are selected there is nothing more to select, so Select All goes off as
    // Copy comes on.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->selection.size(), 2u);
    EXPECT_FALSE(menuItem(c->window(), QStringLiteral("Edit"), QStringLiteral("selectAll"))->isEnabled());
    EXPECT_TRUE(menuItem(c->window(), QStringLiteral("Edit"), QStringLiteral("copy"))->isEnabled());
    EXPECT_EQ(menuItem(c->window(), QStringLiteral("Arrange"), QStringLiteral("sendToOtherLayer"))->text(),
              QStringLiteral("Move to Background"));

    // The canvas's context menu offers the same items.
    QMenu *menu = commands->contextMenu(c->docView());
    EXPECT_TRUE(menu->actions().contains(commands->action(QStringLiteral("duplicate"))));
    delete menu;

    // The second argument of GetComponents picks the background. Both boxes go there in their old
    // order, and one undo brings both back.
    pick("Arrange", "sendToOtherLayer");
    EXPECT_TRUE(layer().empty());
    EXPECT_EQ(doc->GetComponents(0, true, false), (FTComponentList{a, b}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Move to Background"));
    undo()->undo();
    EXPECT_EQ(layer(), (FTComponentList{a, b}));
}

TEST_F(CommandsTest, ZoomMenuChecksWhatThePopUpShows)
{
    c->docView()->setDisplayModeFactor(2);
    // Leaves the fit mode first, so that the zoom set next is a plain percentage and not one
    // worked out from the window's size.
    c->setFitSizeMode(-1);
    c->setZoomByValue(150);
    lumora::test::drainEvents();
    QMenu *zoom = c->scrollView()->zoomMenu();
    auto checked = [zoom] {
        // The check marks are brought up to date when the menu is about to show. Emitting the
        // signal by hand does this without opening a popup. All checked titles are collected, so a
        // mark left on an old entry fails the comparison too.
        Q_EMIT zoom->aboutToShow();
        QStringList titles;
        for (QAction *item : zoom->actions())
            if (item->isChecked())
                titles << item->text();
        return titles;
    };
    EXPECT_EQ(c->scrollView()->zoomPopUpButton()->text(), QStringLiteral("150%"));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("150%")});
    c->zoomFit(0, false);
    lumora::test::drainEvents();
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Fit Page")});
}

TEST_F(CommandsTest, TextStylesReachTextsAndGroupMembers)
{
    auto text = [this](double x) {
        auto *t = new CFTText(x, 0, 100, 40, nullptr, false);
        t->SetString(CDDString(QStringLiteral("Hello")));
        doc->AddObject(t, 0, false, false);
        return t;
    };
    CFTText *a = text(0);
    select({a});
    // Drawn at its place, the text shows where its baseline lies.
    const FTComponentList one{a};
    // Draws only this text through the document's own data for components, so a shift of the
    // baseline shows as a difference between images.
    auto drawn = [&] {
        return QImage::fromData(CCComponentsRendering::whiteBackedPng(c->document()->documentDataForComponents(&one)), "PNG");
    };
    const QImage before = drawn();
    ASSERT_FALSE(before.isNull());
    // Superscript raises the text by one step and subscript lowers it by one, so the second
    // command must give back the first picture exactly.
    pick("Format", "superscript");
    EXPECT_NE(drawn(), before);
    pick("Format", "subscript");
    EXPECT_EQ(drawn(), before);

    CFTText *b = text(120);
    select({a, b});
    // From here on the group is what is selected, so Bold has to pass through it to both members.
    // The two texts start out alike, which is why a's state can serve as the reference for both.
    key(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    const bool wasBold = a->GetFont(nullptr).bold();
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_NE(a->GetFont(nullptr).bold(), wasBold);
    EXPECT_NE(b->GetFont(nullptr).bold(), wasBold);

    // Shapes alone take no text style; Bold and Italic stay enabled (they do nothing to them).
    select({box(0, 100)});
    EXPECT_TRUE(commands->isEnabled(QStringLiteral("bold")));
    EXPECT_FALSE(menuItem(c->window(), QStringLiteral("Format"), QStringLiteral("superscript"))->isEnabled());
}

TEST_F(CommandsTest, ColourPanelFollowsAndSetsTheSelection)
{
    CFTBoxField *a = box(0, 0), *b = box(20, 0);
    // Reads the colour by key, the same way it is set below. The rgba value is compared because
    // two QColor objects can be unequal for the same colour when their colour models differ.
    auto colour = [this](CFTComponent *x) {
        return CComponent::componentWithFTComponent(x, c->document())->valueForKey(QStringLiteral("fillDefaultColor")).value<QColor>().rgba();
    };
    c->window()->show();
    CComponent::componentWithFTComponent(a, c->document())->setValueForKey(QColor(Qt::red), QStringLiteral("fillDefaultColor"));
    lumora::test::drainEvents();
    select({a});
    // The panel is opened after the selection is made and must start with that object's colour.
    pick("Format", "orderFrontColorPanel");
    QColorDialog *panel = CCColorPanel::shared()->dialog();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentColor(), QColor(Qt::red));

    // Setting the dialog's colour stands in for a user's choice; the change reaches the selection
    // once events are handled.
    panel->setCurrentColor(Qt::blue);
    lumora::test::drainEvents();
    EXPECT_EQ(colour(a), QColor(Qt::blue).rgba());

    select({a, b});
    panel->setCurrentColor(Qt::green);
    lumora::test::drainEvents();
    EXPECT_EQ(colour(a), QColor(Qt::green).rgba());
    EXPECT_EQ(colour(b), QColor(Qt::green).rgba());
    // The green given to both boxes is one step. A single undo therefore takes a back to blue, its
    // colour from the change before.
    undo()->undo();
    EXPECT_EQ(colour(a), QColor(Qt::blue).rgba());
    // The panel is shared between windows and would otherwise stay open for the tests that follow.
    panel->hide();
}

TEST_F(CommandsTest, ConvertRotatedTextToImage)
{
    CFTBoxField *below = box(0, 0), *above = box(0, 0);
    auto *text = new CFTText(40, 30, 120, 40, nullptr, false);
    text->SetString(CDDString(QStringLiteral("Lumora")));
    text->SetAngle(0.4);
    // The last argument places the text directly below the box named there, between the two boxes.
    // The picture must later take this same middle place.
    doc->AddObject(text, 0, false, false, 0, above);
    select({text});
    // Drawn alone into the same page area.
    auto drawn = [](CFTComponent *x) {
        // At a scale of 2 the image covers 220 by 150 page units, room enough for the text after
        // its turn by 0.4 radians. The object is drawn unselected, so no handles are counted as
        // ink.
        QImage image(440, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(2, 2);
        CDDDrawer drawer(&painter, 2, false);
        x->Draw(&drawer, false, false, true);
        return image;
    };
    const QImage before = drawn(text);
    fromContextMenu("convertTextToImage");
    ASSERT_EQ(layer().size(), 3u);
    CFTComponent *picture = layer()[1];
    EXPECT_TRUE(dynamic_cast<CFTPicture *>(picture));
    EXPECT_EQ(layer()[0], below);
    EXPECT_EQ(layer()[2], above);
    EXPECT_EQ(view->selection, FTComponentList{picture});
    // The picture carries the angle itself, as the text did, so it can still be turned back to
    // level.
    EXPECT_DOUBLE_EQ(picture->GetAngle(), 0.4);
    const QImage after = drawn(picture);
    // The same ink at the same place: its amount and its centre (edges antialias differently).
    struct Ink
    {
        double mass = 0, x = 0, y = 0;
    };
    // Weighs each pixel by its darkness: white adds 0 and black 255. The sums divided by the total
    // give the ink's centre in image pixels.
    auto ink = [](const QImage &image) {
        Ink k;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const double d = 255 - qGray(image.pixel(x, y));
                k.mass += d, k.x += d * x, k.y += d * y;
            }
        k.x /= k.mass, k.y /= k.mass;
        return k;
    };
    const Ink was = ink(before), is = ink(after);
    // 255 * 200 is the ink of 200 fully black pixels, so an empty drawing cannot pass as equal to
    // another empty one. The tolerance of 1.5 pixels for the centre is 0.75 page units at this
    // scale.
    EXPECT_GT(was.mass, 255 * 200);
    EXPECT_NEAR(is.mass, was.mass, was.mass * 0.1);
    EXPECT_NEAR(is.x, was.x, 1.5);
    EXPECT_NEAR(is.y, was.y, 1.5);
    lumora::test::saveArtifact(after, QStringLiteral("text-to-image.png"));

    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Convert Text to Image"));
    undo()->undo();
    EXPECT_EQ(layer(), (FTComponentList{below, text, above}));
}

TEST_F(CommandsTest, ConvertMiddleOfLinkedBoxesLetsTheTextFlowOn)
{
    QStringList words;
    // Sixty words are more than the first box can show, so text flows on into the linked boxes.
    // The ASSERT on the middle range's length confirms it.
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i);
    CFTTextExt *boxes[3];
    for (int i = 0; i < 3; ++i) {
        // Side by side within the page (text lays out on the element's surface only).
        boxes[i] = new CFTTextExt(20 + i * 100.0, 20, 90, 40);
        doc->AddObject(boxes[i], 0, false, false);
    }
    boxes[0]->SetString(CDDString(words.join(QLatin1Char(' '))));
    // Each box is linked behind the one before it, with its position in the chain given as the
    // index. All of them then show parts of one story, which is the text storage of the first box.
    ASSERT_TRUE(boxes[1]->insertIntoChain(boxes[0], 1, nullptr));
    ASSERT_TRUE(boxes[2]->insertIntoChain(boxes[1], 2, nullptr));
    QTextDocument *story = boxes[0]->textStorage();
    const QString before = story->toPlainText();
    // Ranges are positions in the shared story. They are recorded before the conversion, because
    // the middle range tells which characters must disappear: with the first box showing up to
    // position n, the middle one starts at n.
    const CCTextRange first = boxes[0]->shownCharacters(), middle = boxes[1]->shownCharacters();
    ASSERT_GT(middle.length, 0);
    ASSERT_EQ(middle.location, first.end());

    select({boxes[1]});
    fromContextMenu("convertTextToImage");
    ASSERT_EQ(layer().size(), 3u);
    EXPECT_TRUE(dynamic_cast<CFTPicture *>(layer()[1]));
    // The middle's text left the story; the chain is the first and the third box, and the text
    // goes on in the third where the first ends.
    EXPECT_EQ(story->toPlainText(), QString(before).remove(middle.location, middle.length));
    // The chain closes over the gap: the first box is followed directly by the third, which now
    // starts where the first ends.
    EXPECT_EQ(boxes[0]->textExtCount(), 2);
    EXPECT_EQ(boxes[0]->nextTextExt(), boxes[2]);
    EXPECT_EQ(boxes[2]->shownCharacters().location, boxes[0]->shownCharacters().end());
    EXPECT_GT(boxes[2]->shownCharacters().length, 0);

    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Convert Text to Image"));
    undo()->undo();
    // Handles pending events before the ranges are read, as they depend on how the restored text
    // is laid out over three boxes again.
    lumora::test::drainEvents();
    EXPECT_EQ(layer(), (FTComponentList{boxes[0], boxes[1], boxes[2]}));
    EXPECT_EQ(story->toPlainText(), before);
    EXPECT_EQ(boxes[0]->textExtCount(), 3);
    EXPECT_EQ(boxes[1]->shownCharacters().location, middle.location);
    EXPECT_EQ(boxes[1]->shownCharacters().length, middle.length);
    undo()->redo();
    lumora::test::drainEvents();
    EXPECT_EQ(story->toPlainText(), QString(before).remove(middle.location, middle.length));
    EXPECT_EQ(boxes[0]->nextTextExt(), boxes[2]);
}

// Deleting a box of a linked chain and undoing puts it back in its chain, its text with it.
TEST_F(CommandsTest, DeletingALinkedBoxIsUndoneIntoItsChain)
{
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i);
    CFTTextExt *boxes[2];
    for (int i = 0; i < 2; ++i) {
        boxes[i] = new CFTTextExt(20 + i * 150.0, 20, 120, 40);
        doc->AddObject(boxes[i], 0, false, false);
    }
    boxes[0]->SetString(CDDString(words.join(QLatin1Char(' '))));
    ASSERT_TRUE(boxes[1]->insertIntoChain(boxes[0], 1, nullptr));
    // Recorded before the deletion, to be compared after the undo: the box must show the story
    // from the same character again, not merely be back on the page.
    const CCTextRange second = boxes[1]->shownCharacters();
    ASSERT_GT(second.length, 0);

    select({boxes[1]});
    fromContextMenu("delete");
    EXPECT_EQ(layer(), (FTComponentList{boxes[0]}));
    EXPECT_EQ(boxes[0]->textExtCount(), 1);
    undo()->undo();
    lumora::test::drainEvents();
    EXPECT_EQ(layer(), (FTComponentList{boxes[0], boxes[1]}));
    EXPECT_EQ(boxes[0]->textExtCount(), 2);
    EXPECT_EQ(boxes[0]->nextTextExt(), boxes[1]);
    EXPECT_EQ(boxes[1]->shownCharacters().location, second.location);
}

TEST_F(CommandsTest, SmartFieldSheet)
{
    CCSmartFieldEditor *editor = CCSmartFieldEditor::of(c);
    // Rows follow the field's format; a typed format selects none.
    auto *field = new CFTSmartField(10, 10, nullptr, textCategory(131));
    doc->AddObject(field, 0, false, false);
    // The first format is one the editor lists, in row 1. The second is not listed, so no row is
    // selected (-1), yet the editor must keep the text exactly as it was given.
    for (const auto &[format, row] : {std::pair{QStringLiteral("#P/#C"), 1}, {QStringLiteral("Page #P"), -1}}) {
        field->SetDataFormat(CDDString(format));
        editor->prepareForObject(field);
        EXPECT_EQ(editor->selectedRow(), row) << format.toStdString();
        EXPECT_EQ(editor->dataFormat(), format);
    }

    // Page 3 of 8.
    while (doc->getSidesCount(false) < 8)
        doc->addPage(2, 0, -1);
    // Sides are counted from 0, so index 2 is the third page and the samples read "3 of 8" and, as
    // a letter, "c".
    c->setCurrentSide(2);
    lumora::test::drainEvents();
    EXPECT_EQ(editor->sample(true, 0), QStringLiteral("3 of 8"));
    EXPECT_EQ(editor->sample(true, 3), QStringLiteral("c"));

    // A new page field from the menu, at the bottom right, right aligned: as far into the corner
    // as the disc's printable surface lets it.
    QTimer::singleShot(0, [] {
        // The timer is set before the command runs, because the sheet is modal and blocks the
        // test. It fires inside the sheet's own event loop, finds the sheet as the active modal
        // widget, chooses the position and presses OK.
        auto *sheet = qobject_cast<CCSmartFieldEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QComboBox *>(QStringLiteral("position"))->setCurrentIndex(5);
        QTest::mouseClick(sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    fromContextMenu("startSmartFieldEditorForPages");
    // The field must arrive on side 2, the current one, and not on side 0 where the other tests
    // work.
    const FTComponentList onPage = doc->GetComponents(2, false, false);
    ASSERT_EQ(onPage.size(), 1u);
    CFTComponent *made = onPage.front();
    EXPECT_EQ(made->getClassID(), CFTSmartField::kClassID);
    const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
    const QRectF frame(made->GetOriginX(), made->GetOriginY(), made->GetSizeX(), made->GetSizeY());
    // The corner of the page's square lies outside the disc, so no exact place is expected. The
    // whole frame has to be within the surface, and its centre to the right of and below the
    // page's centre.
    EXPECT_TRUE(CCDocView::surfacePathForRect(QRectF(0, 0, W, H), doc, 0).contains(frame));
    EXPECT_GT(frame.center().x(), W / 2);
    EXPECT_GT(frame.center().y(), H / 2);
    EXPECT_EQ(made->GetAlignment(), kTextAlignmentRight);
    EXPECT_EQ(made->GetDataFormat().getData(), FTLocalizedString("#P of #C", "cc"));

    // OK on an existing field: one "Set Data Format" step.
    select({made});
    // The sheet is filled and confirmed by direct calls here, without being shown, so no timer is
    // needed.
    editor->prepareForObject(made);
    editor->setDataFormat(QStringLiteral("#P"));
    editor->dialogOK();
    lumora::test::drainEvents();
    EXPECT_EQ(made->GetDataFormat().getData(), QStringLiteral("#P"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Data Format"));
    undo()->undo();
    EXPECT_EQ(made->GetDataFormat().getData(), FTLocalizedString("#P of #C", "cc"));

    // A text box being edited in place takes the new field's text at its insertion point; no
    // field is added to the page.
    auto *box = new CFTTextExt(20, 200, 200, 40);
    box->SetString(CDDString(QStringLiteral("Side ")));
    doc->AddObject(box, 2, false, false);
    c->startTextEditing(box);
    lumora::test::drainEvents();
    CCTextView *typing = nullptr;
    for (CCTextView *v : c->docView()->findChildren<CCTextView *>())
        if (v->isVisible())
            typing = v;
    ASSERT_NE(typing, nullptr);
    // "Side " has five characters, so position 5 is the end of the text. The format is filled in
    // for the current page as it is inserted, which gives "Side 3 of 8" as plain text.
    typing->setSelection(CCTextRange{5, 0});
    editor->prepareForCategory(131);
    editor->setDataFormat(QStringLiteral("#P of #C"));
    editor->dialogOK();
    lumora::test::drainEvents();
    c->endTextEditing();
    EXPECT_EQ(box->textStorage()->toPlainText(), QStringLiteral("Side 3 of 8"));
    // The two objects are the page field made earlier and this text box.
    EXPECT_EQ(doc->GetComponents(2, false, false).size(), 2u) << "the field itself is not inserted";
}

TEST_F(CommandsTest, CircleTextWindow)
{
    c->window()->show();
    auto *circle = new CFTCircleText(150, 150, nullptr);
    doc->AddObject(circle, 0, false, false);
    auto *other = new CFTCircleText(60, 60, nullptr);
    doc->AddObject(other, 0, false, false);
    select({circle});
    // Double-click editing ends up in this call; it opens the window for the circle text, which
    // must then name that object as its component.
    circle->startEditText(nullptr);
    CDDCircleTextEditor *editor = CDDCircleTextEditor::of(c);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->component(), circle);

    // Each keystroke reaches the circle text, as one "Change Text" step.
    QTextEdit *text = editor->textView();
    text->moveCursor(QTextCursor::End);
    // Events are handled after each letter, so the two become separate undo steps. One undo
    // therefore removes the "u" and leaves the "L".
    for (const char *typed : {"L", "u"}) {
        QTest::keyClicks(text, QLatin1String(typed));
        lumora::test::drainEvents();
    }
    EXPECT_TRUE(circle->GetText()->contents()->toPlainText().endsWith(QStringLiteral("Lu")))
        << circle->GetText()->contents()->toPlainText().toStdString() << " / " << text->toPlainText().toStdString();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Text"));
    undo()->undo();
    EXPECT_TRUE(circle->GetText()->contents()->toPlainText().endsWith(QStringLiteral("L")));

    // Zoom steps by 1.5 up to the slider's limits; 0 reads as 0.01.
    std::vector<double> steps;
    // From 1.0 the steps are 1.5, 2.25 and 3.375, which reads as 3.38. The next would be above 5
    // and is held at 4.0, and further steps change nothing.
    for (int i = 0; i < 6; ++i) {
        editor->zoomIn();
        steps.push_back(editor->zoomValue());
    }
    EXPECT_EQ(steps, (std::vector<double>{1.5, 2.25, 3.38, 4.0, 4.0, 4.0}));
    // Ten steps down from 4.0 would reach about 0.07 without a limit, so the lower limit has to
    // stop them.
    for (int i = 0; i < 10; ++i)
        editor->zoomOut();
    EXPECT_DOUBLE_EQ(editor->zoomValue(), editor->minimumZoom());
    // The slider's range is opened for a moment so that 0 can be set at all; the zoom must then
    // read 0.01, since a scale of 0 would draw nothing. The lower end is put back to 25
    // afterwards.
    editor->zoomSlider()->setMinimum(0);
    editor->zoomSlider()->setValue(0);
    EXPECT_DOUBLE_EQ(editor->zoomValue(), 0.01);
    editor->zoomSlider()->setMinimum(25);
    editor->setZoom(1.0);
    editor->zoomSlider()->setValue(100);

    // The window shows the running text as the undo left it.
    EXPECT_TRUE(text->toPlainText().endsWith(QStringLiteral("L")) && !text->toPlainText().endsWith(QStringLiteral("Lu")))
        << text->toPlainText().toStdString();
    QImage shot(editor->size(), QImage::Format_ARGB32);
    editor->render(&shot);
    EXPECT_FALSE(lumora::test::saveArtifact(shot, QStringLiteral("circle-text-editor.png")).isEmpty());
    EXPECT_TRUE(editor->isVisible());

    // Another circle text switches the window; the colour panel keeps it; a shape closes it.
    select({other});
    EXPECT_EQ(editor->component(), other);
    CCColorPanel::shared()->show();
    QApplication::setActiveWindow(CCColorPanel::shared()->dialog());
    lumora::test::drainEvents();
    EXPECT_TRUE(editor->isVisible());
    CCColorPanel::shared()->dialog()->hide();
    select({box(0, 0)});
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(CommandsTest, ScreenshotOfTheContextMenu)
{
    box(100, 100, 60, 40), box(180, 120, 60, 40);
    commands->selectAll();
    lumora::test::drainEvents();
    c->window()->show();
    QMenu *menu = commands->contextMenu(c->docView());
    // popup() returns at once, so the test can go on to check and draw the open menu; exec() would
    // wait for a choice.
    menu->popup(c->window()->mapToGlobal(QPoint(300, 200)));
    lumora::test::drainEvents();
    // With two objects selected the edit and stacking items are offered and Ungroup is not.
    EXPECT_TRUE(commands->action(QStringLiteral("duplicate"))->isEnabled());
    EXPECT_TRUE(commands->action(QStringLiteral("selectedOrderFront"))->isEnabled());
    // Neither of the selected objects is a group, so there is nothing to ungroup, while grouping
    // the two is offered.
    EXPECT_FALSE(commands->action(QStringLiteral("ungroupSelectedGroups"))->isEnabled());
    EXPECT_TRUE(menu->actions().contains(commands->action(QStringLiteral("groupSelectedComponents"))));
    QImage shot(c->window()->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    // The window is drawn first and the menu over it at the offset where it was opened, since a
    // menu is a window of its own and is missing from the main window's picture.
    c->window()->render(&painter);
    menu->render(&painter, QPoint(300, 200));
    // Ends the painting before the image is saved, so that nothing is still drawing into it.
    painter.end();
    EXPECT_FALSE(lumora::test::saveArtifact(shot, QStringLiteral("context-menu.png")).isEmpty());
    menu->close();
}
