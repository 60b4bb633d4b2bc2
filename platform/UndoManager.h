#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;

// The undo manager of one document.
//
// Semantics follow the classic document undo model:
// - an edit registers its inverse (`registerUndo`) together with a target, the object the
//   inverse acts on, so that all actions of a target can be dropped when it goes away;
// - registrations made during one turn of the event loop form one group unless the caller
//   brackets them itself (`beginUndoGrouping` / `endUndoGrouping`, which nest);
// - while an undo runs, registrations go to the redo stack and vice versa; a fresh edit
//   clears the redo stack;
// - registration can be disabled (nestable), e.g. while a document is being read;
// - every group carries an action name for the Edit menu ("Undo Move").
class UndoManager : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    // Registers `inverse` on the open group; opens an event-loop group when none is open.
    // Ignored while registration is disabled.
    void registerUndo(const void *target, Action inverse);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupLevel; }

    // Whether registrations outside an explicit group are gathered per event-loop turn.
    void setGroupsByEvent(bool on) { m_groupsByEvent = on; }
    bool groupsByEvent() const { return m_groupsByEvent; }

    void disableUndoRegistration() { ++m_disabled; }
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    // Undoes the most recent group (closing an open event-loop group first).
    void undo();
    void redo();
    // Undoes the currently open group without leaving a redo step (a cancelled edit).
    void undoNestedGroup();

    // Names the group being built (or, when none is open, the one most recently closed).
    void setActionName(const QString &name);
    // Names the group being built only when it has no name yet, and never while an undo or a
    // redo runs: the first name set within one group wins, and undoing renames nothing.
    void setActionNameOnlyIfEmpty(const QString &name);
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo" or "Undo <name>", "Redo" or "Redo <name>".
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    void removeAllActions();
    void removeAllActionsWithTarget(const void *target);

    // Maximum number of groups kept on the undo stack; 0 means no limit.
    void setLevelsOfUndo(int levels);
    int levelsOfUndo() const { return m_levels; }

    int undoCount() const;
    int redoCount() const;

    // Edit-menu actions that follow this manager's state and titles.
    QAction *createUndoAction(QObject *parent);
    QAction *createRedoAction(QObject *parent);

Q_SIGNALS:
    void checkpoint();          // after any change of the stacks or their state
    void willUndoChange();
    void didUndoChange();
    void willRedoChange();
    void didRedoChange();
    void didCloseUndoGroup();

private:
    struct Group;
    enum class State { Idle, Undoing, Redoing };

    void openGroupIfNeeded();
    void closeEventGroup();
    void closeTopGroup();
    void pushClosed(std::unique_ptr<Group> group);
    void trim();
    void run(std::vector<std::unique_ptr<Group>> &from, State state);

    std::vector<std::unique_ptr<Group>> m_undoStack;
    std::vector<std::unique_ptr<Group>> m_redoStack;
    std::unique_ptr<Group> m_open;  // group being built (outermost)
    int m_groupLevel = 0;
    bool m_eventGroupOpen = false;
    bool m_groupsByEvent = true;
    int m_disabled = 0;
    int m_levels = 0;
    State m_state = State::Idle;
};
