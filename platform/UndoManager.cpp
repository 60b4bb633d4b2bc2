/*
 * Keeps a document's edits as groups of inverse closures on an undo and a redo stack. A
 * registration lands in m_open, and when the outermost level ends, the group moves to the stack
 * that m_state selects. Undo and redo share run(), which replays a group's inverses inside a new
 * group, so that what they register becomes the opposite step. A group opened for an event-loop
 * turn is closed by a queued call, or earlier by an undo or redo. Menu actions refresh on
 * checkpoint().
 */
#include "platform/UndoManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcUndo, "lumora.undo")

struct UndoManager::Group
{
    QString name;
    std::vector<std::pair<const void *, Action>> actions;
};

UndoManager::UndoManager(QObject *parent)
    : QObject(parent)
{
}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void *target, Action inverse)
{
    // An empty std::function is dropped here, since calling it during an undo would throw.
    if (!isUndoRegistrationEnabled() || !inverse)
        return;
    ++m_serial;
    openGroupIfNeeded();
    m_open->actions.emplace_back(target, std::move(inverse));
    // With event grouping off and no explicit group, each registration becomes a step of its own,
    // and closeTopGroup() emits the checkpoint. Inside an open group it comes from here, which
    // lets an event group enable the undo action before it closes.
    if (m_state == State::Idle && !m_eventGroupOpen && m_groupLevel == 0)
        closeTopGroup();
    else if (m_state == State::Idle)
        Q_EMIT checkpoint();
}

void UndoManager::openGroupIfNeeded()
{
    if (m_groupLevel > 0)
        return;
    if (m_groupsByEvent && m_state == State::Idle) {
        // Everything registered until control returns to the event loop is one step.
        m_eventGroupOpen = true;
        beginUndoGrouping();
        QMetaObject::invokeMethod(this, &UndoManager::closeEventGroup, Qt::QueuedConnection);
        return;
    }
    m_open = std::make_unique<Group>();
}

void UndoManager::closeEventGroup()
{
    // A queued call that arrives after undo() has closed the group, with no new one open, finds
    // the flag false and does nothing.
    if (!m_eventGroupOpen)
        return;
    m_eventGroupOpen = false;
    endUndoGrouping();
}

void UndoManager::beginUndoGrouping()
{
    // Only the outermost level creates a group; nested levels merely count, so begin, begin,
    // register, end, end gives one step.
    if (m_groupLevel == 0)
        m_open = std::make_unique<Group>();
    ++m_groupLevel;
}

void UndoManager::endUndoGrouping()
{
    if (m_groupLevel == 0) {
        qCWarning(lcUndo, "endUndoGrouping without a matching beginUndoGrouping");
        return;
    }
    if (--m_groupLevel == 0)
        closeTopGroup();
}

void UndoManager::closeTopGroup()
{
    // Moving m_open out leaves it null before the signals go out, so slots see no open group. An
    // empty group vanishes without a signal and without clearing the redo stack.
    std::unique_ptr<Group> group = std::move(m_open);
    if (!group || group->actions.empty())
        return;
    pushClosed(std::move(group));
    Q_EMIT didCloseUndoGroup();
    Q_EMIT checkpoint();
}

void UndoManager::pushClosed(std::unique_ptr<Group> group)
{
    switch (m_state) {
    case State::Undoing:
        m_redoStack.push_back(std::move(group));
        break;
    case State::Redoing:
        m_undoStack.push_back(std::move(group));
        break;
    case State::Idle:
        // A fresh edit invalidates the redo steps, which were recorded against the state before
        // it.
        m_redoStack.clear();
        m_undoStack.push_back(std::move(group));
        break;
    }
    trim();
}

void UndoManager::trim()
{
    if (m_levels <= 0)
        return;
    // The oldest steps go first: with 12 groups and a limit of 10 the excess is 2, and the two at
    // the front are erased. Signed arithmetic makes a short stack give a negative number instead
    // of wrapping.
    const auto excess = static_cast<long>(m_undoStack.size()) - m_levels;
    if (excess > 0)
        m_undoStack.erase(m_undoStack.begin(), m_undoStack.begin() + excess);
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabled == 0) {
        qCWarning(lcUndo, "enableUndoRegistration without a matching disableUndoRegistration");
        return;
    }
    --m_disabled;
}

bool UndoManager::canUndo() const
{
    // Pending edits of an event group count too, since undo() closes that group before it takes a
    // step.
    return !m_undoStack.empty() || (m_eventGroupOpen && m_open && !m_open->actions.empty());
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::run(std::vector<std::unique_ptr<Group>> &from, State state)
{
    closeEventGroup();
    if (m_groupLevel > 0) {
        qCWarning(lcUndo, "undo or redo requested inside an open undo group; ignored");
        return;
    }
    if (from.empty() || m_state != State::Idle)
        return;

    // The group leaves the stack before its inverses run, so an inverse that empties the stacks
    // does not destroy the closures still being replayed.
    std::unique_ptr<Group> group = std::move(from.back());
    from.pop_back();

    state == State::Undoing ? Q_EMIT willUndoChange() : Q_EMIT willRedoChange();
    m_state = state;
    // The new level gathers everything the inverses register. Its group takes over the name, so
    // undoing "Move" leaves a redo step called "Move" unless an inverse names it otherwise.
    beginUndoGrouping();
    m_open->name = group->name;
    // Backwards, because each inverse expects the state its own edit left: edits A then B are
    // undone as B, A.
    for (auto it = group->actions.rbegin(); it != group->actions.rend(); ++it)
        it->second();
    // Must come while m_state still holds the direction, as pushClosed() chooses the stack by it.
    endUndoGrouping();
    m_state = State::Idle;
    state == State::Undoing ? Q_EMIT didUndoChange() : Q_EMIT didRedoChange();
    Q_EMIT checkpoint();
}

void UndoManager::undo()
{
    run(m_undoStack, State::Undoing);
}

void UndoManager::redo()
{
    run(m_redoStack, State::Redoing);
}

void UndoManager::undoNestedGroup()
{
    if (m_groupLevel == 0 || !m_open) {
        undo();
        return;
    }
    // An empty group takes the place of the open one, so the caller's endUndoGrouping() still has
    // its match. Registration is off during the replay, otherwise the inverses would be recorded
    // as new edits.
    std::unique_ptr<Group> group = std::move(m_open);
    m_open = std::make_unique<Group>();
    disableUndoRegistration();
    for (auto it = group->actions.rbegin(); it != group->actions.rend(); ++it)
        it->second();
    enableUndoRegistration();
    Q_EMIT checkpoint();
}

void UndoManager::setActionName(const QString &name)
{
    QString *target = nullptr;
    // During an undo or redo m_open is the group bound for the opposite stack, so an inverse that
    // sets a name renames that step.
    if (m_open)
        target = &m_open->name;
    else if (m_state == State::Idle && !m_undoStack.empty())
        target = &m_undoStack.back()->name;
    if (target && *target == name)
        return; // a step named again with its own name: nothing changes
    if (target)
        *target = name;
    Q_EMIT checkpoint();
}

void UndoManager::setActionNameOnlyIfEmpty(const QString &name)
{
    if (m_state != State::Idle)
        return;
    if (m_open) {
        if (m_open->name.isEmpty())
            m_open->name = name;
    } else if (!m_undoStack.empty() && m_undoStack.back()->name.isEmpty()) {
        m_undoStack.back()->name = name;
    }
    Q_EMIT checkpoint();
}

QString UndoManager::undoActionName() const
{
    if (m_eventGroupOpen && m_open && !m_open->actions.empty())
        return m_open->name;
    return m_undoStack.empty() ? QString() : m_undoStack.back()->name;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back()->name;
}

static QString menuTitle(const char *verb, const QString &name)
{
    const QString base = QCoreApplication::translate("UndoManager", verb);
    return name.isEmpty() ? base : base + QLatin1Char(' ') + name;
}

QString UndoManager::undoMenuItemTitle() const
{
    return menuTitle("Undo", undoActionName());
}

QString UndoManager::redoMenuItemTitle() const
{
    return menuTitle("Redo", redoActionName());
}

void UndoManager::removeAllActions()
{
    ++m_serial;
    m_undoStack.clear();
    m_redoStack.clear();
    // The open group is emptied but kept, because its grouping level still awaits an end call.
    if (m_open)
        m_open->actions.clear();
    Q_EMIT checkpoint();
}

void UndoManager::removeAllActionsWithTarget(const void *target)
{
    ++m_serial;
    auto strip = [target](Group &g) {
        g.actions.erase(std::remove_if(g.actions.begin(), g.actions.end(),
                                       [target](const auto &a) { return a.first == target; }),
                        g.actions.end());
    };
    for (auto *stack : {&m_undoStack, &m_redoStack}) {
        for (auto &g : *stack)
            strip(*g);
        // Groups stripped of their last action are dropped, or undo() would spend a step doing
        // nothing.
        stack->erase(std::remove_if(stack->begin(), stack->end(),
                                    [](const auto &g) { return g->actions.empty(); }),
                     stack->end());
    }
    if (m_open)
        strip(*m_open);
    Q_EMIT checkpoint();
}

void UndoManager::setLevelsOfUndo(int levels)
{
    // A negative limit becomes 0, which trim() reads as no limit.
    m_levels = std::max(0, levels);
    trim();
}

int UndoManager::undoCount() const
{
    return static_cast<int>(m_undoStack.size());
}

int UndoManager::redoCount() const
{
    return static_cast<int>(m_redoStack.size());
}

// An Edit-menu action that follows the manager's state: its title and enabled state are read
// again at every checkpoint.
static QAction *makeEditAction(UndoManager *manager, QObject *parent, QKeySequence::StandardKey key,
                               QString (UndoManager::*title)() const, bool (UndoManager::*enabled)() const,
                               void (UndoManager::*perform)())
{
    auto *action = new QAction(parent);
    action->setShortcut(key);
    auto update = [manager, action, title, enabled] {
        action->setText((manager->*title)());
        action->setEnabled((manager->*enabled)());
    };
    update();
    // With the action as context object, the connection ends when either the action or the manager
    // is destroyed, so the captured pointers are not used afterwards.
    QObject::connect(manager, &UndoManager::checkpoint, action, update);
    QObject::connect(action, &QAction::triggered, manager, perform);
    return action;
}

QAction *UndoManager::createUndoAction(QObject *parent)
{
    return makeEditAction(this, parent, QKeySequence::Undo, &UndoManager::undoMenuItemTitle, &UndoManager::canUndo,
                          &UndoManager::undo);
}

QAction *UndoManager::createRedoAction(QObject *parent)
{
    return makeEditAction(this, parent, QKeySequence::Redo, &UndoManager::redoMenuItemTitle, &UndoManager::canRedo,
                          &UndoManager::redo);
}
