#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The application's menu bar, built in code once per process: one set of actions, and a
// QMenuBar over them on each window that asks for one (menuBarForWindow).
//
// Items name what they do by a command name (the selector, "zoomIn:") or by a key of the front
// window controller or of the selection. Whoever answers a command registers it here
// (setCommand); an item whose command nobody answers, or whose key no owner has registered
// (addAnsweredKey), is hidden rather than dead, and appears once its owner registers it.
// Commands with a named target (about, preferences, quit, help) are answered by the shell.
class CCMainMenuBar : public QObject
{
    Q_OBJECT
public:
    // How a command runs and whether it may run now (null: always).
    // `available` tells whether the command's owner is there (a front document window, say);
    // it is asked whenever the front window changes and decides whether shortcuts fire.
    // `enabled` adds the finer state (something to undo) that a shown menu greys by.
    struct Command
    {
        std::function<void(QAction *item)> perform;
        std::function<bool(QAction *item)> enabled;
        std::function<bool()> available;
    };

    // The shared tree, built on first use.
    static CCMainMenuBar *shared();
    // A tree of its own over the given barcode type list ({"id", "lname"} entries).
    explicit CCMainMenuBar(const QVariantList &barcodeTypes, QObject *parent = nullptr);
    ~CCMainMenuBar() override;

    // A menu bar for `window` over the shared actions (owned by the window). A main window
    // adopts it with setMenuBar(CCMainMenuBar::shared()->menuBarForWindow(window)).
    QMenuBar *menuBarForWindow(QWidget *window);

    // The top-level menus in order (the application menu first).
    const QList<QMenu *> &menus() const { return m_menus; }
    // The item of a command or key ("performClose:", "zoomFitWidth"), the first in menu order.
    QAction *itemFor(const QString &commandOrKey) const;
    // The item with this title (as shown) under the menu path, as {"View", "Fit Width"}.
    QAction *itemAt(const QStringList &titles) const;

    // The tree as text: one line per item, indented by depth, with title, key, command or
    // binding, tag and represented object.
    QString dump() const;

    // Registers who answers a command; an empty perform removes it.
    static void setCommand(const QString &selector, const Command &command);
    static bool answers(const QString &selector);
    // The registered command (an empty one when none is).
    static Command command(const QString &selector);
    // Registers that the front window controller or the selection answers a bound key.
    static void addAnsweredKey(const QString &key);
    // Nothing answers the key any more: its items hide.
    static void removeAnsweredKey(const QString &key);
    // Whether a command's item is offered at all (hidden while `shown` answers false), and the
    // check of every menu bar's items again after a setting that shows or hides one changed.
    static void setCommandShown(const QString &selector, std::function<bool()> shown);
    static void revalidateAll();
    // Once the program ends (its windows closed at quit), nothing checks the items any more:
    // they are not shown again. A new start clears it.
    static void setProgramEnding(bool ending);
    static bool answersKey(const QString &key);
    // While one lives, changes to the registry check the menu bars' items once, when the last
    // one ends, instead of at every change (the start-up registers hundreds of commands).
    class ValidationBatch
    {
    public:
        ValidationBatch();
        ~ValidationBatch();
        ValidationBatch(const ValidationBatch &) = delete;
        ValidationBatch &operator=(const ValidationBatch &) = delete;
    };

    // The standard barcode type list.
    static QVariantList standardBarcodeTypes();

    // Shows and hides each item from the registry. While a menu is shown (or `forDisplay`),
    // items whose command may not run now are disabled; otherwise every answered item stays
    // enabled, so that its shortcut reaches the command, which asks again before it runs.
    // While a ValidationBatch lives, the check waits for its end.
    void validate();
    void validateForDisplay()
    {
        m_menuShown = true;
        validateNow();
        m_menuShown = false;
    }

Q_SIGNALS:
    void commandsChanged();

private:
    void build(const QVariantList &barcodeTypes);
    void validateNow();

    QList<QMenu *> m_menus;
    QHash<QString, QAction *> m_items;
    // Follows the holder of the front window controller, so availability follows it.
    void watchFrontController();

    QList<QPointer<QMenuBar>> m_bars;
    QPointer<QObject> m_watchedHolder;
    bool m_menuShown = false;
};
