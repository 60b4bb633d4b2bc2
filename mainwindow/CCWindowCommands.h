#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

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
// - `answeredActions()`: the actions sent to the window (`CCMainWindowController::performAction`,
//   "openListImagePathesSelect:", the menu bar's "cut:"); each may carry an argument, the
//   sender's tag or value (Bold and Italic are "addFontTrait:" told apart by the tag 2 or 1), or
//   is null. `validateAction` says whether one may run now with that argument; `actionTitle`
//   gives the title an item sending it shows now, where that follows the window's state (empty:
//   the item keeps its own).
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

    // By default the actions given to `answerAction`, in that order.
    virtual QStringList answeredActions() const;
    // False for an action the module does not answer.
    virtual bool performAction(const QString &action, const QVariant &argument);
    virtual bool validateAction(const QString &action, const QVariant &argument) const;
    virtual QString actionTitle(const QString &action) const;

    virtual void addContextMenuItems(QMenu *menu);
    virtual void windowDidLoad() {}

protected:
    // Answers an action (before the module is attached: in the constructor): `run` gets the
    // sender's argument; `enabled` (always, when empty) says whether it may run now.
    void answerAction(const QString &action, std::function<void(const QVariant &)> run,
                      std::function<bool(const QVariant &)> enabled = {});

private:
    struct AnsweredAction
    {
        QString name;
        std::function<void(const QVariant &)> run;
        std::function<bool(const QVariant &)> enabled;
    };
    const AnsweredAction *answered(const QString &action) const;

    QPointer<CCMainWindowController> m_windowController;
    QList<AnsweredAction> m_answered;
};
