#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class CCMainWindowController;
class QMenu;

// A module of commands attached to a document window's controller. The program's start-up
// decides which modules attach (`CCMainWindowController::attachCommands`); every new window
// controller makes one of each, as its child, when it is made. The controller knows none of them:
// it hands each key, action and context menu on to the module that declared it.
//
// - `keys()`: the controller's keys the module answers ("openDataFileForFileField"); reading
//   and writing them on the controller reach `valueForKey` / `setValueForKey`. A key no
//   attached module declares is not applicable on that window.
// - `answeredActions()`: the actions sent to the window (`CCMainWindowController::sendAction`,
//   "openListImagePathesSelect:"); `validateAction` says whether one may run now.
// - `addContextMenuItems`: items the module adds at the end of the canvas's context menu.
// - `windowDidLoad`: the window has been built (the module may put its views into it).
class CCWindowCommands : public QObject
{
    Q_OBJECT
public:
    explicit CCWindowCommands(CCMainWindowController *controller);

    CCMainWindowController *windowController() const;

    virtual QStringList keys() const { return {}; }
    virtual QVariant valueForKey(const QString &key) const;
    virtual void setValueForKey(const QVariant &value, const QString &key);

    virtual QStringList answeredActions() const { return {}; }
    // False for an action the module does not answer.
    virtual bool performAction(const QString &action);
    virtual bool validateAction(const QString &action) const;

    virtual void addContextMenuItems(QMenu *menu);
    virtual void windowDidLoad() {}

private:
    QPointer<CCMainWindowController> m_windowController;
};
