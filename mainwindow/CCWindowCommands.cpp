/*
 * Stores the actions a module registers and looks them up by exact name to run or validate them.
 * Subclasses fill the list through answerAction in their constructors; the key, title and menu
 * methods here are neutral defaults to override.
 */
#include "mainwindow/CCWindowCommands.h"

#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyValueObject.h"

// The controller becomes the QObject parent and so deletes the module; the QPointer reads null
// once the controller has gone.
CCWindowCommands::CCWindowCommands(CCMainWindowController *controller)
    : QObject(controller)
    , m_windowController(controller)
{
}

CCMainWindowController *CCWindowCommands::windowController() const
{
    return m_windowController.data();
}

QVariant CCWindowCommands::valueForKey(const QString &) const
{
    return kv::notApplicableMarker();
}

void CCWindowCommands::setValueForKey(const QVariant &, const QString &)
{
}

void CCWindowCommands::answerAction(const QString &action, std::function<void(const QVariant &)> run,
                                    std::function<bool(const QVariant &)> enabled)
{
    m_answered.append({action, std::move(run), std::move(enabled)});
}

// The first entry with a name wins, so registering a name twice leaves the second unreachable. The
// pointer refers into the list and must not be kept across another answerAction.
const CCWindowCommands::AnsweredAction *CCWindowCommands::answered(const QString &action) const
{
    for (const AnsweredAction &entry : m_answered)
        if (entry.name == action)
            return &entry;
    return nullptr;
}

QStringList CCWindowCommands::answeredActions() const
{
    QStringList names;
    for (const AnsweredAction &entry : m_answered)
        names << entry.name;
    return names;
}

bool CCWindowCommands::performAction(const QString &action, const QVariant &argument)
{
    const AnsweredAction *entry = answered(action);
    if (!entry)
        return false;
    entry->run(argument);
    return true;
}

bool CCWindowCommands::validateAction(const QString &action, const QVariant &argument) const
{
    if (const AnsweredAction *entry = answered(action))
        return !entry->enabled || entry->enabled(argument);
    // Reached when a subclass overrides answeredActions() to list names it never registered; those
    // count as enabled.
    return answeredActions().contains(action);
}

QString CCWindowCommands::actionTitle(const QString &) const
{
    return {};
}

void CCWindowCommands::addContextMenuItems(QMenu *)
{
}
