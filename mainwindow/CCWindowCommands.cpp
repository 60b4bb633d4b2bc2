#include "mainwindow/CCWindowCommands.h"

#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyValueObject.h"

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

bool CCWindowCommands::performAction(const QString &)
{
    return false;
}

bool CCWindowCommands::validateAction(const QString &action) const
{
    return answeredActions().contains(action);
}

void CCWindowCommands::addContextMenuItems(QMenu *)
{
}
