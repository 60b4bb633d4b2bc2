/*
 * Exercises the undo manager through a small counter whose setter registers its own inverse, so
 * one method serves edits, undo and redo alike. Steps are formed either by the turn of the event
 * loop, which a test ends by draining events, or, with grouping by event off, by explicit groups
 * and single edits. The tests then compare the counter's value with the state of the undo and redo
 * stacks.
 */
#include "platform/UndoManager.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

// A value with an undoable setter in the style every model wrapper uses: read the old value,
// register the setter with it, change.
struct Counter
{
    UndoManager *undo;
    int value = 0;
    void set(int v, const QString &name = QStringLiteral("Change"))
    {
        // Setting the present value registers nothing, so it leaves no step that would undo to the
        // same value.
        if (v == value)
            return;
        const int old = value;
        // When undo runs this closure, set() registers again with the value being left, and that
        // becomes the redo: undoing 0 to 3 registers set(3). `this` is also the target by which
        // actions are removed, and the raw pointer requires the counter to outlive its registered
        // actions.
        undo->registerUndo(this, [this, old, name] { set(old, name); });
        undo->setActionName(name);
        value = v;
    }
};

class UndoManagerTest : public ::testing::Test
{
protected:
    UndoManager undo;
    Counter c{&undo};
};

TEST_F(UndoManagerTest, EditsInOneEventLoopTurnFormOneStep)
{
    c.set(1);
    c.set(2);
    c.set(3);
    EXPECT_TRUE(undo.canUndo());
    lumora::test::drainEvents();
    EXPECT_EQ(undo.undoCount(), 1);
    undo.undo();
    // The edits registered set(0), set(1) and set(2); running them newest first ends at 0, while
    // the order of registration would end at 2.
    EXPECT_EQ(c.value, 0);
    undo.redo();
    EXPECT_EQ(c.value, 3);
    undo.undo();
    EXPECT_EQ(c.value, 0);
}

TEST_F(UndoManagerTest, UndoClosesTheOpenEventGroupFirst)
{
    c.set(5);
    undo.undo(); // still in the same turn
    EXPECT_EQ(c.value, 0);
    EXPECT_TRUE(undo.canRedo());
    lumora::test::drainEvents();
    // The end of the turn must not add a step for the group that undo() already closed.
    EXPECT_EQ(undo.undoCount(), 0);
}

TEST_F(UndoManagerTest, ExplicitGroupsNestAndCloseOnTheOutermostEnd)
{
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    c.set(1);
    undo.beginUndoGrouping();
    c.set(2);
    undo.endUndoGrouping();
    // Ending the inner group records no step while the outer one is open.
    EXPECT_EQ(undo.undoCount(), 0);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoCount(), 1);
    undo.undo();
    EXPECT_EQ(c.value, 0);
}

TEST_F(UndoManagerTest, NewEditClearsRedoButRedoDoesNot)
{
    undo.setGroupsByEvent(false);
    c.set(1);
    c.set(2);
    undo.undo();
    undo.undo();
    EXPECT_EQ(undo.redoCount(), 2);
    // Redo runs set(1), which registers an undo just as a fresh edit does, yet the manager must
    // not clear the remaining redo step as it does for set(7) below.
    undo.redo();
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(undo.redoCount(), 1) << "redoing must keep the rest of the redo stack";
    c.set(7);
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, ActionNamesFollowTheStacks)
{
    undo.setGroupsByEvent(false);
    c.set(1, QStringLiteral("Move"));
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Move"));
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo"));
    undo.undo();
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Move"));
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo"));
}

TEST_F(UndoManagerTest, DisabledRegistrationRecordsNothing)
{
    undo.setGroupsByEvent(false);
    undo.disableUndoRegistration();
    // Disabling is counted: after two calls, one enable is not enough, so set(2) goes unrecorded
    // as well.
    undo.disableUndoRegistration();
    c.set(1);
    undo.enableUndoRegistration();
    c.set(2);
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.canUndo());
    c.set(3);
    EXPECT_TRUE(undo.canUndo());
}

TEST_F(UndoManagerTest, RemovingATargetDropsItsActionsAndEmptyGroups)
{
    undo.setGroupsByEvent(false);
    Counter other{&undo};
    c.set(1);
    other.set(1);
    undo.beginUndoGrouping();
    c.set(2);
    other.set(2);
    undo.endUndoGrouping();
    // The steps are c's edit, other's edit and a group holding one of each. Without c's actions
    // the first step is empty and goes, leaving two, and undoing the group takes only `other` from
    // 2 back to 1.
    undo.removeAllActionsWithTarget(&c);
    EXPECT_EQ(undo.undoCount(), 2);
    undo.undo();
    EXPECT_EQ(other.value, 1);
    EXPECT_EQ(c.value, 2);
}

TEST_F(UndoManagerTest, LevelsOfUndoDropTheOldestSteps)
{
    undo.setGroupsByEvent(false);
    undo.setLevelsOfUndo(2);
    for (int i = 1; i <= 4; ++i)
        c.set(i);
    EXPECT_EQ(undo.undoCount(), 2);
    undo.undo();
    undo.undo();
    undo.undo();
    // Of the edits 1 to 4, the two kept steps lead back to 3 and then 2; the third undo finds
    // nothing to do.
    EXPECT_EQ(c.value, 2);
}

TEST_F(UndoManagerTest, UndoNestedGroupRevertsTheOpenGroupWithoutRedo)
{
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    c.set(4);
    c.set(9);
    // Both edits are reverted while the group is still open, from 9 through 4 to 0. The end call
    // that follows must balance the begin without leaving an empty step.
    undo.undoNestedGroup();
    undo.endUndoGrouping();
    EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, UndoInsideAnOpenGroupIsRefused)
{
    undo.setGroupsByEvent(false);
    c.set(1);
    undo.beginUndoGrouping();
    // Unlike a group opened by the event loop, an explicit group is not closed by undo(), so the
    // call changes nothing and the earlier step stays unapplied.
    undo.undo();
    undo.endUndoGrouping();
    EXPECT_EQ(c.value, 1);
}

TEST_F(UndoManagerTest, ActionsFollowStateAndTrigger)
{
    undo.setGroupsByEvent(false);
    QObject owner;
    QAction *undoAction = undo.createUndoAction(&owner);
    QAction *redoAction = undo.createRedoAction(&owner);
    EXPECT_FALSE(undoAction->isEnabled());
    c.set(3, QStringLiteral("Resize"));
    // The existing action follows the stack as edits are registered; it need not be created again.
    EXPECT_TRUE(undoAction->isEnabled());
    EXPECT_EQ(undoAction->text(), QStringLiteral("Undo Resize"));
    // Triggering performs the undo, and the step's name moves over to the redo action.
    undoAction->trigger();
    EXPECT_EQ(c.value, 0);
    EXPECT_TRUE(redoAction->isEnabled());
    EXPECT_EQ(redoAction->text(), QStringLiteral("Redo Resize"));
}

} // namespace
