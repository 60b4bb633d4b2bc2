/*
 * Builds the program's menus, runs the commands of their items and decides which items show and
 * which are enabled. Other code fills a static registry with commands and answered keys, and a
 * second table ties an item to its command or key. A click goes through dispatch, which looks the
 * command up by name at that moment. Changes in the registry, the application object or the front
 * window's holder lead to validate, which waits for a batch to end and stops once the program is
 * ending. validateNow then sets the items one by one and tidies submenus and separators.
 */
#include "shell/CCMainMenuBar.h"

#include "document/CComponent.h"

#include "document/ui/CADocumentController.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCDocumentController.h"
#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"
#include "widgets/CCMenuItems.h"
#include "widgets/CRadioMenuItem.h"
#include "widgets/GUIBinder.h"
#include "widgets/ValueTransformers.h"

#include <QAction>
#include <QIcon>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QVarLengthArray>
#include <QWidget>

namespace {

// Shared by all bars. A command may be registered before a bar exists, since the bar reads the
// registry when its constructor validates.
struct Registry
{
    // Keyed by the selector text as the items carry it, colon included, such as "copy:".
    QHash<QString, CCMainMenuBar::Command> commands;
    // Extra tests for visibility. A command without an entry here shows whenever it is answered.
    QHash<QString, std::function<bool()>> shown;
    // Bound keys that are answered, such as "hasShadow". An item whose key is missing here is
    // hidden.
    QSet<QString> keys;
    QList<QPointer<CCMainMenuBar>> bars;
    int batches = 0;       // ValidationBatch objects alive
    bool pending = false;  // a change came while one was
    bool ending = false;   // the program is ending: nothing is checked
};

Registry &registry()
{
    static Registry r;
    return r;
}

// What an item of the bar answers: the command it runs, or the key it is bound to (of the front
// window controller or of the selection). A table rather than properties of the items: the checks
// look at every item of the bar each time the front window or the program's state changes, and a
// property is found by name among its class's own first.
struct ItemRole
{
    // The builders below set either the command or the key. Were both set, validateNow would go by
    // the command.
    QString command;
    QString key;
    // Tells whether the key belongs to the selection or to the front window controller. The
    // binding itself is made from a key path, so changing this does not rebind the item.
    bool selection = false;
};

// Keyed by address, so an entry has to go when its item does; roleFor sees to that.
QHash<const QAction *, ItemRole> &roles()
{
    // Items may go after the program's statics: the table stays.
    static auto *table = new QHash<const QAction *, ItemRole>;
    return *table;
}

// Null for items without a role, such as plain submenus. The pointer leads into the hash and may
// go stale at the next insertion or removal, so use it at once and do not store it.
const ItemRole *roleOf(const QAction *item)
{
    const auto found = roles().constFind(item);
    return found == roles().constEnd() ? nullptr : &*found;
}

ItemRole &roleFor(QAction *item)
{
    auto found = roles().find(item);
    if (found == roles().end()) {
        found = roles().insert(item, {});
        // Connected once, when the entry is first made. Without it a later action at the same
        // address would inherit the role of the deleted one.
        QObject::connect(item, &QObject::destroyed, [item] { roles().remove(item); });
    }
    return *found;
}

// Sets the role and makes no connection. Used alone on a submenu's own item, it lets the submenu
// show or hide with a command; addCommand adds the click.
void setCommandOf(QAction *item, const QString &selector)
{
    roleFor(item).command = selector;
}

// Each bar's check waits for a batch's end, or is skipped once the program ends.
void registryChanged()
{
    for (const QPointer<CCMainMenuBar> &bar : registry().bars)
        if (bar)
            bar->validate();
}

// Modifier letters of the key column: C = Command (Ctrl), S = Shift, O = Option (Alt),
// T = Control (Meta).
Qt::KeyboardModifiers modifiers(const char *mods)
{
    Qt::KeyboardModifiers m;
    // "COS" gives Ctrl+Alt+Shift, in whatever order the letters stand. A null or empty text gives
    // no modifiers, and an unknown letter is skipped.
    for (const char *c = mods; c && *c; ++c) {
        switch (*c) {
        case 'C': m |= Qt::ControlModifier; break;
        case 'S': m |= Qt::ShiftModifier; break;
        case 'O': m |= Qt::AltModifier; break;
        case 'T': m |= Qt::MetaModifier; break;
        default: break;
        }
    }
    return m;
}

QKeySequence keyFor(const char *mods, int key)
{
    // Key 0 means no shortcut, whatever the modifiers. A key with empty modifiers, as for Delete,
    // gives the bare key.
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(modifiers(mods), Qt::Key(key)));
}

// Bits that can be joined, as in kEllipsis | kVosk, which is 3. kVosk hands "vosk" instead of "cc"
// to the lookup, and kRaw skips the lookup and takes the text as it stands.
enum TitleFlags { kNone = 0, kEllipsis = 1, kVosk = 2, kRaw = 4 };

QString title(const char *key, int flags = kNone)
{
    QString text = (flags & kRaw) ? QString::fromUtf8(key)
                                  : FTLocalizedString(QString::fromUtf8(key), QString::fromLatin1((flags & kVosk) ? "vosk" : "cc"));
    if (flags & kEllipsis)
        text = lableFor(text, kLabelEllipsis);
    // Tested after the translation, so a translated title may put the program's name wherever its
    // language needs it.
    if (text.contains(QLatin1String("%@")))
        text = formatWithAppName(text);
    return menuTitle(text);
}

void dispatch(QAction *item)
{
    const ItemRole *role = roleOf(item);
    if (!role)
        return;
    const auto it = registry().commands.constFind(role->command);
    // The name is looked up at each click, so replacing a command takes effect without touching
    // its items, and a removed one does nothing.
    if (it == registry().commands.constEnd() || !it->perform)
        return;
    // Asked again because an enabled item may still be unable to run. Outside an open menu
    // validateNow ignores the enabled test, and the state may have changed since the last check.
    if ((it->available && !it->available()) || (it->enabled && !it->enabled(item)))
        return;
    // The item goes along so that one command can serve several items: "addFontTrait:" gets tag 2
    // from Bold and tag 1 from Italic.
    it->perform(item);
}

// Builds one menu's items.
class MenuBuilder
{
public:
    // Keeps a reference to the bar's name table, so a builder must not outlive the bar. Several
    // builders may work on the same table.
    MenuBuilder(QMenu *menu, QHash<QString, QAction *> &items) : m_menu(menu), m_items(items) {}

    QAction *action(const char *key, int flags, const char *mods, int qtKey, const char *selector, int tag = 0,
                    const QVariant &object = QVariant())
    {
        QAction *item = MenuItem(title(key, flags), tag);
        item->setShortcut(keyFor(mods, qtKey));
        item->setData(object);
        return addCommand(item, selector);
    }

    // The item is the context of its own connection, which therefore ends with it. Items made
    // elsewhere, such as the barcode types, come in here directly and bring their own data.
    QAction *addCommand(QAction *item, const char *selector)
    {
        setCommandOf(item, QString::fromLatin1(selector));
        QObject::connect(item, &QAction::triggered, item, [item] { dispatch(item); });
        return add(item, QString::fromLatin1(selector));
    }

    // A value item bound to a key of the front window controller ("window") or of the
    // selection ("selection").
    QAction *value(const char *key, int flags, const char *mods, int qtKey, bool selection, const char *boundKey,
                   bool check)
    {
        // The path starts from the application object and not from one window, so the same item
        // serves whichever window is in front.
        const QString path = selection ? selCompKey(QStringLiteral(".") + QLatin1String(boundKey))
                                       : mainWCKey(QStringLiteral(".") + QLatin1String(boundKey));
        const BindingOptions options = makeOpt(kPlaceholderNone, selection ? OneOrNoneTransformer::shared() : ValueTransformerPtr());
        QString shortcut;
        QAction *item = MenuItem(title(key, flags), KeyValueApplication::instance(), path, QString(), {}, check, &options);
        item->setShortcut(keyFor(mods, qtKey));
        return bound(item, boundKey, selection);
    }

    // The title for a true value comes first. With "window.toolbar.visible" that is "Hide
    // Toolbar", and "Show Toolbar" is the one for false.
    QAction *toggle(const char *yes, const char *no, int flags, const char *mods, int qtKey, const char *boundKey)
    {
        QAction *item = MenuItem(title(yes, flags), title(no, flags), KeyValueApplication::instance(),
                                 mainWCKey(QStringLiteral(".") + QLatin1String(boundKey)), QString(), {});
        item->setShortcut(keyFor(mods, qtKey));
        return bound(item, boundKey, false);
    }

    // Makes no connection to dispatch, because the item acts through its binding. The role
    // recorded here lets validateNow hide it while nobody answers the key.
    QAction *bound(QAction *item, const char *boundKey, bool selection)
    {
        ItemRole &role = roleFor(item);
        role.key = QString::fromLatin1(boundKey);
        role.selection = selection;
        return add(item, QString::fromLatin1(boundKey));
    }

    QMenu *submenu(const char *key, int flags = kNone, int tag = 0)
    {
        auto *menu = new QMenu(title(key, flags), m_menu);
        QAction *item = menu->menuAction();
        // A submenu's tag is kept in the data of its menu action, while an ordinary item's tag is
        // read with menuItemTag. dumpMenu makes the same distinction.
        if (tag)
            item->setData(tag);
        m_menu->addAction(item);
        return menu;
    }

    void separator() { m_menu->addSeparator(); }

    QAction *add(QAction *item, const QString &name)
    {
        // The menu owns the item, so the item goes with it and takes its role out of the table.
        item->setParent(m_menu);
        m_menu->addAction(item);
        // The first item of a name keeps the entry. "performClose:" leads to File's Close,
        // although Close Window in the Window menu runs the same command.
        if (!name.isEmpty() && !m_items.contains(name))
            m_items.insert(name, item);
        return item;
    }

    QMenu *menu() const { return m_menu; }

private:
    QMenu *m_menu;
    QHash<QString, QAction *> &m_items;
};

QString keyText(const QKeySequence &key)
{
    // Portable text does not vary with the language or the platform, which keeps the dump
    // comparable: Redo reads Ctrl+Shift+Z.
    return key.isEmpty() ? QString() : key.toString(QKeySequence::PortableText);
}

// Writes one line per item, indented two spaces per level, and goes into submenus. With English
// titles Bold, at depth 2, gives four spaces and then "Bold [Ctrl+B] -> addFontTrait: tag 2".
void dumpMenu(const QMenu *menu, int depth, QString &out)
{
    for (QAction *item : menu->actions()) {
        QString line(depth * 2, QLatin1Char(' '));
        if (item->isSeparator()) {
            out += line + QStringLiteral("---\n");
            continue;
        }
        line += menuItemTitle(item);
        if (!item->shortcut().isEmpty())
            line += QStringLiteral(" [") + keyText(item->shortcut()) + QLatin1Char(']');
        const ItemRole *role = roleOf(item);
        if (role && !role->command.isEmpty())
            line += QStringLiteral(" -> ") + role->command;
        if (role && !role->key.isEmpty())
            line += QStringLiteral(" = ") + (role->selection ? QStringLiteral("selection") : QStringLiteral("window"))
                + QLatin1Char('.') + role->key + (item->isCheckable() ? QStringLiteral(" check") : QString());
        const int tag = item->menu() ? item->data().toInt() : menuItemTag(item);
        if (tag)
            line += QStringLiteral(" tag ") + QString::number(tag);
        if (item->data().isValid() && !item->menu())
            line += QStringLiteral(" object ") + item->data().toString();
        out += line + QLatin1Char('\n');
        // A radio item has a menu too, but its choices are not listed; a marker line stands for
        // them.
        if (item->menu() && !qobject_cast<CRadioMenuItem *>(item))
            dumpMenu(item->menu(), depth + 1, out);
        else if (auto *radio = qobject_cast<CRadioMenuItem *>(item))
            out += QString((depth + 1) * 2, QLatin1Char(' ')) + QStringLiteral("(choices)\n"), (void)radio;
    }
}

} // namespace

CCMainMenuBar *CCMainMenuBar::shared()
{
    // The application object owns the bar, so it must exist before the first call. The QPointer
    // turns null when the bar is deleted with it.
    static QPointer<CCMainMenuBar> shared;
    if (!shared)
        shared = new CCMainMenuBar(standardBarcodeTypes(), qApp);
    return shared;
}

QVariantList CCMainMenuBar::standardBarcodeTypes()
{
    const std::pair<int, const char *> types[] = {{0, "Code 128"}, {4, "EAN 13"}, {5, "EAN 8"}, {6, "UPC-A"},
                                                  {7, "UPC-E"}, {9, "Data Matrix ASCII"}, {10, "QR Code"}};
    // "id" and "lname" are the two keys build reads from an entry: the name becomes the title and
    // the id travels in the item's data.
    QVariantList list;
    for (const auto &[id, name] : types)
        list.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("lname"), FTLocalizedString(name, "vosk")}});
    return list;
}

CCMainMenuBar::CCMainMenuBar(const QVariantList &barcodeTypes, QObject *parent) : QObject(parent)
{
    registry().bars.append(this);
    build(barcodeTypes);
    for (QMenu *menu : m_menus) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // Set before the check, which then greys what may not run now. The check is made
            // directly and not through validate, so a menu opened during a batch is up to date as
            // well.
            m_menuShown = true;
            validateNow();
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            // Checked again without the flag, because a disabled QAction ignores its shortcut.
            // Items greyed for the open menu would otherwise stay deaf to their keys after it
            // closes.
            m_menuShown = false;
            validateNow();
        });
    }
    validate();
    if (KeyValueApplication *app = KeyValueApplication::instance())
        connect(app, &KeyValueObject::valueChanged, this, &CCMainMenuBar::validate);
}

CCMainMenuBar::~CCMainMenuBar()
{
    // Leaves the registry first, so a registry change no longer reaches this bar while its menus
    // are being deleted.
    registry().bars.removeAll(this);
    // The top menus were made without a parent and are deleted here. The window menu bars hold
    // just their actions.
    qDeleteAll(m_menus);
}

// Replaces an earlier command of the same name. A command whose perform is empty withdraws the
// entry, after which the items naming it are hidden.
void CCMainMenuBar::setCommand(const QString &selector, const Command &command)
{
    if (command.perform)
        registry().commands.insert(selector, command);
    else
        registry().commands.remove(selector);
    registryChanged();
}

CCMainMenuBar::Command CCMainMenuBar::command(const QString &selector)
{
    // An unknown selector gives a default-made Command and no error; use answers() to tell the two
    // apart.
    return registry().commands.value(selector);
}

bool CCMainMenuBar::answers(const QString &selector)
{
    return registry().commands.contains(selector);
}

// Checks the bars at each call, even for a key already known. Put a row of calls inside a
// ValidationBatch to have them checked once.
void CCMainMenuBar::addAnsweredKey(const QString &key)
{
    registry().keys.insert(key);
    registryChanged();
}

void CCMainMenuBar::removeAnsweredKey(const QString &key)
{
    // A key that was not there changes nothing, so no check follows.
    if (registry().keys.remove(key))
        registryChanged();
}

bool CCMainMenuBar::answersKey(const QString &key)
{
    return registry().keys.contains(key);
}

void CCMainMenuBar::watchFrontController()
{
    KeyValueApplication *app = KeyValueApplication::instance();
    KeyValueObject *holder = app ? kv::toObject(app->valueForKeyPath(QStringLiteral("delegate.mainWCController"))) : nullptr;
    // Without this test each check would connect to the same holder again, and a single change
    // would then run the check several times over.
    if (holder == m_watchedHolder)
        return;
    // Drops this bar's connections to the old holder and leaves those of other receivers alone.
    if (m_watchedHolder)
        disconnect(m_watchedHolder, nullptr, this, nullptr);
    m_watchedHolder = holder;
    if (holder)
        connect(holder, &KeyValueObject::valueChanged, this, &CCMainMenuBar::validate);
}

// The test comes on top of the command being answered, and an empty function counts as shown. It
// runs during checks, while the registry is being read, so it must not change the registry itself.
void CCMainMenuBar::setCommandShown(const QString &selector, std::function<bool()> shown)
{
    registry().shown.insert(selector, std::move(shown));
    registryChanged();
}

// For callers whose state is read by the commands' tests but is not reported through a watched
// object.
void CCMainMenuBar::revalidateAll()
{
    registryChanged();
}

void CCMainMenuBar::setProgramEnding(bool ending)
{
    registry().ending = ending;
    // Turning the ending on drops a check that a batch was holding back. Turning it off leaves a
    // pending check as it is.
    registry().pending = registry().pending && !ending;
}

CCMainMenuBar::ValidationBatch::ValidationBatch()
{
    // Batches may nest, so they are counted: an inner one that ends does not release the check
    // while an outer one lives.
    ++registry().batches;
}

CCMainMenuBar::ValidationBatch::~ValidationBatch()
{
    // With two nested batches the count goes from 2 to 1 to 0, and the check runs at 0, provided a
    // change came in the meantime.
    if (--registry().batches == 0 && registry().pending) {
        // Reset before the call, so that a change arriving in a later batch is noted afresh.
        registry().pending = false;
        registryChanged();
    }
}

void CCMainMenuBar::validate()
{
    // Windows opening or closing change what the front window is several times over; within
    // a batch the items are checked once, at its end.
    if (registry().ending)
        return;
    if (registry().batches > 0) {
        registry().pending = true;
        return;
    }
    validateNow();
}

void CCMainMenuBar::validateNow()
{
    // Comes first because the holder may have been exchanged since the last check, and later
    // changes have to be heard from the new one.
    watchFrontController();
    for (QMenu *top : m_menus) {
        // A work list stands in for recursion: submenus found on the way are put at its front and
        // visited next.
        QList<QMenu *> pending{top};
        while (!pending.isEmpty()) {
            QMenu *menu = pending.takeFirst();
            for (QAction *item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const ItemRole *role = roleOf(item);
                // Command and key are copied out because the tests called below are outside code,
                // and the role pointer does not survive changes to the table.
                const QString command = role ? role->command : QString();
                const QString key = role ? role->key : QString();
                if (!command.isEmpty()) {
                    const auto it = registry().commands.constFind(command);
                    const bool answered = it != registry().commands.constEnd();
                    const auto shown = registry().shown.constFind(command);
                    item->setVisible(answered && (shown == registry().shown.constEnd() || !*shown || (*shown)()));
                    // A shown menu greys what may not run now; otherwise items stay enabled so
                    // their shortcuts reach dispatch, which asks again.
                    if (answered)
                        item->setEnabled((!it->available || it->available())
                                         && (!m_menuShown || !it->enabled || it->enabled(item)));
                } else if (!key.isEmpty()) {
                    // Just the visibility of a bound item is set; its enabled state is not touched
                    // here.
                    item->setVisible(answersKey(key));
                } else if (item->menu() && !qobject_cast<CRadioMenuItem *>(item)) {
                    // A submenu that names a command, such as Open Recent, was handled above and
                    // is not searched. The items inside it are therefore not checked one by one,
                    // and their visibility stays as it was set.
                    pending.prepend(item->menu());
                    continue;
                }
            }
        }
    }
    // A submenu with no visible item, and separators that would stand together, are hidden.
    std::function<bool(QMenu *)> tidy = [&tidy](QMenu *menu) {
        const QList<QAction *> items = menu->actions();
        // Becomes true at the first visible item. The caller uses the result to show or hide the
        // menu's own entry, so a submenu holding nothing but separators disappears.
        bool any = false;
        for (QAction *item : items) {
            // A submenu that names a command shows while the command is answered (it may be
            // filled later); any other shows while it has a visible item.
            if (item->menu() && !qobject_cast<CRadioMenuItem *>(item)) {
                // Inner menus go first, since a submenu's own visibility has to be settled before
                // it counts as an item in the separator pass below.
                const bool ownVisible = tidy(item->menu());
                const ItemRole *role = roleOf(item);
                if (!role || role->command.isEmpty())
                    item->setVisible(ownVisible);
            }
        }
        // The first separator of each run between two visible items shows. Each separator is set
        // once: a menu hears of every change of its items.
        QVarLengthArray<QAction *, 16> shownSeparators;
        // With A, separator, hidden B, separator, C, the first separator waits, the second finds
        // no item right before it and is dropped, and C confirms the first. A leading separator
        // does not get to wait, and a trailing one is not confirmed.
        bool lastWasItem = false;
        QAction *pendingSeparator = nullptr;
        for (QAction *item : items) {
            if (item->isSeparator()) {
                if (lastWasItem)
                    pendingSeparator = item;
                lastWasItem = false;
                continue;
            }
            if (!item->isVisible())
                continue;
            if (pendingSeparator)
                shownSeparators.append(pendingSeparator);
            pendingSeparator = nullptr;
            lastWasItem = true;
            any = true;
        }
        for (QAction *item : items)
            if (item->isSeparator())
                item->setVisible(shownSeparators.contains(item));
        return any;
    };
    // Runs after the loop above, because tidy reads the visibility set there. A top menu left with
    // nothing to show goes from the bar too.
    for (QMenu *top : m_menus)
        top->menuAction()->setVisible(tidy(top));
}

QMenuBar *CCMainMenuBar::menuBarForWindow(QWidget *window)
{
    auto *bar = new QMenuBar(window);
    // Each window gets its own QMenuBar, but the menus and actions in it are shared. One check
    // therefore serves all windows, and an item changed for one window is changed for the others.
    for (QMenu *menu : m_menus)
        bar->addAction(menu->menuAction());
    m_bars.append(bar);
    return bar;
}

// Null for an unknown name, and the first one built when several items share it. Smart shape items
// are found after the Insert menu has opened once, as they are made then.
QAction *CCMainMenuBar::itemFor(const QString &commandOrKey) const
{
    return m_items.value(commandOrKey);
}

QAction *CCMainMenuBar::itemAt(const QStringList &titles) const
{
    // Each title goes one level down, as in "Format", "Font", "Bold". The titles are those shown,
    // so they follow the language, and hidden items are found as well.
    QList<QAction *> level;
    for (QMenu *menu : m_menus)
        level << menu->menuAction();
    QAction *found = nullptr;
    for (const QString &t : titles) {
        found = nullptr;
        for (QAction *item : level)
            if (menuItemTitle(item) == t) {
                found = item;
                break;
            }
        if (!found)
            return nullptr;
        // An item without a menu leaves an empty level, so a further title ends in null. With no
        // titles at all the result is null too.
        level = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

QString CCMainMenuBar::dump() const
{
    // Hidden items are listed as well, since the dump does not look at visibility. The Smart Shape
    // submenu appears empty until it has been filled.
    QString out;
    for (QMenu *menu : m_menus) {
        out += menuItemTitle(menu->menuAction()) + QLatin1Char('\n');
        dumpMenu(menu, 1, out);
    }
    return out;
}

// Puts in each item whether or not anything answers it; the check that follows in the constructor
// hides the rest. The selector and key texts must therefore match the registered ones letter for
// letter.
void CCMainMenuBar::build(const QVariantList &barcodeTypes)
{
    // The order of these calls is the order of the menus in the bar. The builder returned shares
    // m_items, so itemFor finds the items of all menus.
    auto top = [this](const QString &menuTitle) {
        auto *menu = new QMenu(menuTitle);
        m_menus.append(menu);
        return MenuBuilder(menu, m_items);
    };

    // ---- Application menu ------------------------------------------------------------------
    {
        MenuBuilder m = top(title("%@"));
        m.action("About %@", kNone, nullptr, 0, "aboutWindow:");
        m.separator();
        m.action("Check for Updates", kEllipsis, nullptr, 0, "checkForUpdates:");
        m.action("Preferences", kEllipsis, "C", Qt::Key_Comma, "showPreferences:");
        m.separator();
        // Ctrl+Q quits from any window of the program (the assistant, a panel), not only from a
        // window that carries the menu bar.
        m.action("Quit %@", kNone, "C", Qt::Key_Q, "terminate:")->setShortcutContext(Qt::ApplicationShortcut);
    }

    // ---- File ------------------------------------------------------------------------------
    {
        MenuBuilder m = top(title("File (MenuItem)"));
        m.action("New", kNone, "C", Qt::Key_N, "newDocument:", 0);
        m.action("New from Assistant", kEllipsis, "CS", Qt::Key_N, "runAssistant:");
        m.action("Open", kEllipsis, "C", Qt::Key_O, "openDocument:");
        QMenu *recent = m.submenu("Open Recent");
        recent->setObjectName(QStringLiteral("NSRecentDocumentsMenu"));
        // The command keeps the submenu visible while it is still empty. Without it tidy would
        // hide the empty menu, and it could not be opened to be filled.
        setCommandOf(recent->menuAction(), QStringLiteral("openRecentDocument:"));
        connect(recent, &QMenu::aboutToShow, this, [recent] { CCApplicationShell::fillRecentMenu(recent); });
        m.separator();
        m.action("Close", kNone, "C", Qt::Key_W, "performClose:");
        m.action("Save", kNone, "C", Qt::Key_S, "saveDocument:");
        m.action("Save As", kEllipsis, "CS", Qt::Key_S, "saveDocumentAs:");
        m.action("Save as Template", kEllipsis, "COS", Qt::Key_S, "saveDocumentAsTemplate:");
        m.action("Export", kEllipsis, "CO", Qt::Key_E, "saveDocumentTo:");
        m.action("Revert to Saved", kNone, nullptr, 0, "revertDocumentToSaved:");
        m.separator();
        // The Add and Change submenus are filled by the document controller (fillDesignElements).
        QMenu *design = CADocumentController::createDesignElementMenu(m.menu());
        // This menu is made by the document controller, not by submenu(), so its entry is added by
        // hand and has no place in m_items.
        m.menu()->addAction(design->menuAction());
        // Change Layout below names the same command, so the two show and hide together. itemFor
        // returns Change Layout, because setCommandOf records no name.
        setCommandOf(design->menuAction(), QStringLiteral("changeDesignElement:"));
        {
            // A second builder on the same menu appends, so these two items come after whatever
            // the controller has already put in.
            MenuBuilder d(design, m_items);
            d.action("Duplicate", kVosk, nullptr, 0, "duplicateDesignElement:");
            d.action("Delete", kVosk, nullptr, 0, "deleteDesignElement:");
        }
        m.action("Change Layout", kEllipsis, nullptr, 0, "changeDesignElement:", -2);
        m.action("Custom Paper/Tray", kEllipsis | kVosk, nullptr, 0, "customPaperDialog:", 360);
        m.separator();
        m.action("Calibrate Printer", kEllipsis, nullptr, 0, "calibratePrinter:");
        m.action("Print", kEllipsis, "C", Qt::Key_P, "printDocument:");
    }

    // ---- Edit ------------------------------------------------------------------------------
    {
        MenuBuilder m = top(title("Edit (MenuItem)"));
        m.action("Undo", kNone, "C", Qt::Key_Z, "undo:");
        m.action("Redo", kNone, "CS", Qt::Key_Z, "redo:");
        m.separator();
        m.action("Cut", kNone, "C", Qt::Key_X, "cut:");
        m.action("Copy", kNone, "C", Qt::Key_C, "copy:");
        m.action("Paste", kNone, "C", Qt::Key_V, "paste:");
        m.action("Paste and Match Style", kNone, "COS", Qt::Key_V, "pasteAsPlainText:");
        m.action("Duplicate", kNone, "C", Qt::Key_D, "duplicate:");
        // The Delete key (Backspace deletes on the canvas as well).
        m.action("Delete", kNone, "", Qt::Key_Delete, "delete:");
        m.action("Edit in Glyphora 2", kNone, nullptr, 0, "editLinkBackItems:");
        m.separator();
        {
            MenuBuilder f(m.submenu("Find"), m_items);
            // Four items run this one command and are told apart by their tags, so a tag has to
            // stay with its title.
            f.action("Find", kEllipsis, "C", Qt::Key_F, "performFindPanelAction:", 1);
            f.action("Find Next", kNone, "C", Qt::Key_G, "performFindPanelAction:", 2);
            f.action("Find Previous", kNone, "CS", Qt::Key_G, "performFindPanelAction:", 3);
            f.action("Use Selection for Find", kNone, "C", Qt::Key_E, "performFindPanelAction:", 7);
            f.action("Jump to Selection", kNone, "C", Qt::Key_J, "centerSelectionInVisibleArea:");
        }
        {
            MenuBuilder s(m.submenu("Spelling"), m_items);
            s.action("Spelling", kEllipsis, "C", Qt::Key_Colon, "showGuessPanel:");
            s.action("Check Spelling", kNone, "C", Qt::Key_Semicolon, "checkSpelling:");
            s.action("Check Spelling as You Type", kNone, nullptr, 0, "toggleContinuousSpellChecking:");
        }
        m.separator();
        m.action("Select All", kNone, "C", Qt::Key_A, "selectAll:");
    }

    // ---- Insert ----------------------------------------------------------------------------
    {
        MenuBuilder m = top(title("Insert"));
        m.menu()->menuAction()->setData(200);
        m.action("Vertical Guide", kNone, nullptr, 0, "addCenteredVerticalLayoutGuideline:");
        m.action("Horizontal Guide", kNone, nullptr, 0, "addCenteredHorizontalLayoutGuideline:");
        m.separator();
        {
            MenuBuilder b(m.submenu("Barcode"), m_items);
            // All the types run one command, and the id in the item's data says which was chosen.
            // With an empty list the submenu has no visible item and is hidden.
            for (const QVariant &entry : barcodeTypes) {
                const QVariantMap type = entry.toMap();
                QAction *item = MenuItem2(type.value(QStringLiteral("lname")).toString(), type.value(QStringLiteral("id")));
                b.addCommand(item, "insertBarcode:");
            }
        }
        m.action("File Data", kNone, nullptr, 0, "insertDataField:");
        // A bound item without a tick mark. It shows once addAnsweredKey has been given
        // "updateLinkedData"; registering a command of that name would not bring it up.
        m.value("Update Linked Data", kNone, nullptr, 0, false, "updateLinkedData", false);
        m.separator();
        {
            MenuBuilder i(m.submenu("Image"), m_items);
            i.action("From File", kEllipsis, "CO", Qt::Key_I, "insertImage:");
            i.value("Generate Random", kEllipsis, nullptr, 0, false, "openImageGenerator", false);
            i.action("Capture Movie Frame", kEllipsis, nullptr, 0, "captureMovieFrame:");
            i.action("Map", kEllipsis, nullptr, 0, "startGoogleMapsBrowser:");
            i.value("Search on the Internet", kEllipsis, nullptr, 0, false, "searchInternet", false);
        }
        {
            QMenu *shapes = m.submenu("Smart Shape");
            shapes->setObjectName(QStringLiteral("SmartShapeMenu"));
            // As with Open Recent, naming a command lets the submenu show before it has any items.
            // The shapes added later run the same command.
            setCommandOf(shapes->menuAction(), QStringLiteral("replaceBasicShapeWithMenu:"));
            // The shapes are listed, and their pictures read, when the Insert menu first opens:
            // asking which picture types the program reads loads every picture plug-in, which
            // a launch should not wait for.
            const auto fill = [this, shapes] {
                // The mark sits on the menu itself, so the two connections below share it and
                // whichever fires first does the work.
                if (shapes->property("lumoraFilled").toBool())
                    return;
                // Set before the list is read, so a folder that yields no shapes is not read again
                // at the next opening.
                shapes->setProperty("lumoraFilled", true);
                MenuBuilder b(shapes, m_items);
                for (const CCDocumentController::SmartShape &shape :
                     CCDocumentController::smartShapes(CCEnvironment::basicShapePath())) {
                    // The name goes along in the item's data, since all shapes share one command.
                    QAction *item = MenuItem2(shape.name, QVariantMap{{QStringLiteral("shapeName"), shape.name}});
                    item->setIcon(QIcon(shape.path));
                    b.addCommand(item, "replaceBasicShapeWithMenu:");
                }
            };
            // Connected before the constructor connects its own handler to this menu. Qt calls
            // slots in the order of connection, so the shapes are in place when the opening menu
            // is checked.
            connect(m.menu(), &QMenu::aboutToShow, this, fill);
            connect(shapes, &QMenu::aboutToShow, this, fill);
        }
        m.action("Glyphora", kEllipsis | kRaw, nullptr, 0, "glyphora:");
        m.action("Text Box", kVosk, nullptr, 0, "insertTextExtBox:");
        m.action("Vertical Text", kVosk, nullptr, 0, "insertVerticalTextExt:");
        m.action("Circular Text", kVosk, nullptr, 0, "insertCircleText:");
        m.separator();
        m.action("Date & Time", kEllipsis, nullptr, 0, "openSmartFieldEditorForDateTime");
    }

    // ---- View ------------------------------------------------------------------------------
    {
        MenuBuilder m = top(title("View"));
        // Beside the keys shown, the zoom keys of Linux programs: Ctrl+= zooms in and Ctrl+0
        // shows the actual size; Ctrl++ and Ctrl+- (Format > Font's Bigger and Smaller) zoom
        // on the canvas while no text is selected, and Ctrl with the wheel zooms too.
        QAction *zoomIn = m.action("Zoom In", kNone, "CT", Qt::Key_Plus, "zoomIn:", 301);
        // setShortcuts replaces the whole list, so the key set by action() is put back in first
        // place, which is the one a menu displays.
        zoomIn->setShortcuts({zoomIn->shortcut(), keyFor("C", Qt::Key_Equal)});
        m.action("Zoom Out", kNone, "CT", Qt::Key_Minus, "zoomOut:", 302);
        m.action("Actual Size", kNone, nullptr, 0, "setZoom100:", 303)->setShortcut(keyFor("C", Qt::Key_0));
        m.separator();
        // check is true here, so these items carry a tick mark. Each fit mode has its own key, and
        // nothing in the menu makes one mode switch another off.
        m.value("Fit Width", kNone, "CT", Qt::Key_W, false, "zoomFitWidth", true);
        m.value("Fit Height", kNone, "CT", Qt::Key_H, false, "zoomFitHeight", true);
        m.value("Fit Page", kNone, "CT", Qt::Key_P, false, "zoomFitPage", true);
        m.separator();
        m.action("Hide Rulers", kNone, "C", Qt::Key_R, "showRuler:");
        m.action("Toggle Preview Mode", kNone, "C", Qt::Key_Backslash, "showLayoutElements:");
        m.toggle("Show Foreground", "Show Background", kNone, nullptr, 0, "editBackgroundMode");
        m.toggle("Hide Foreground Objects", "Show Foreground Objects", kNone, nullptr, 0, "showForegroundObjects");
        m.separator();
        m.action("Show Pages Preview", kNone, nullptr, 0, "togglePagesPreviewPanel:");
        // The comment of the current page, in its shared window.
        m.action("Show Page Comment Panel", kNone, "CO", Qt::Key_K, "togglePageCommentWindowVisible:");
        m.separator();
        // A dotted path below the window controller. The whole text is the name that has to be
        // given to addAnsweredKey, not its last part.
        m.toggle("Hide Toolbar", "Show Toolbar", kNone, "CO", Qt::Key_T, "window.toolbar.visible");
        m.action("Customize Toolbar", kEllipsis, nullptr, 0, "runToolbarCustomizationPalette:");
        m.separator();
        m.toggle("Exit Full Screen", "Enter Full Screen", kNone, "CT", Qt::Key_F, "fullScreenMode");
    }

    // ---- Format ----------------------------------------------------------------------------
    {
        MenuBuilder m = top(title("Format"));
        {
            MenuBuilder f(m.submenu("Font"), m_items);
            f.action("Show Fonts", kNone, "C", Qt::Key_T, "orderFrontFontPanel:");
            f.action("Bold", kNone, "C", Qt::Key_B, "addFontTrait:", 2);
            f.action("Italic", kNone, "C", Qt::Key_I, "addFontTrait:", 1);
            f.action("Underline", kNone, "C", Qt::Key_U, "underline:");
            f.action("Outline", kNone, "CS", Qt::Key_O, "outline:");
            f.separator();
            // Keys are compared letter by letter, so the spelling here must stay that of the bound
            // property and of the answered key.
            f.value("Bigger", kNone, "C", Qt::Key_Plus, true, "textIncreseFontSize", false);
            f.value("Smaller", kNone, "C", Qt::Key_Minus, true, "textDecreseFontSize", false);
            f.separator();
            {
                MenuBuilder k(f.submenu("Kern"), m_items);
                k.action("Use Default", kNone, nullptr, 0, "useStandardKerning:");
                k.action("Use None", kNone, nullptr, 0, "turnOffKerning:");
                k.action("Tighten", kNone, "CO", Qt::Key_Left, "tightenKerning:");
                k.action("Loosen", kNone, "CO", Qt::Key_Right, "loosenKerning:");
            }
            {
                MenuBuilder l(f.submenu("Ligature"), m_items);
                l.action("Use Default", kNone, nullptr, 0, "useStandardLigatures:");
                l.action("Use None", kNone, nullptr, 0, "turnOffLigatures:");
                l.action("Use All", kNone, nullptr, 0, "useAllLigatures:");
            }
            {
                MenuBuilder b(f.submenu("Baseline"), m_items);
                // "Use Default" also stands under Kern and Ligature. To reach one of them, use its
                // command with itemFor or its full path with itemAt.
                b.action("Use Default", kNone, nullptr, 0, "unscript:");
                b.action("Superscript", kNone, nullptr, 0, "superscript:");
                b.action("Subscript", kNone, nullptr, 0, "subscript:");
                b.action("Rise", kNone, "O", Qt::Key_Up, "raiseBaseline:");
                b.action("Lower", kNone, "O", Qt::Key_Down, "lowerBaseline:");
            }
        }
        {
            MenuBuilder t(m.submenu("Text"), m_items);
            CRadioMenuItem *alignment = RadioMenuItem(title("Alignment"), KeyValueApplication::instance(),
                                                      selCompKey(".textAlignment"), CComponent::textAlignments());
            // The radio item is made without value(), so its role is set here. It has a menu of
            // its own, yet validateNow and tidy treat it as a single item and do not go into its
            // choices.
            t.bound(alignment, "textAlignment", true);
            t.action("Toggle Writing Direction", kNone, nullptr, 0, "toggleBaseWritingDirection:");
            t.separator();
            t.value("Hyphenation", kNone, nullptr, 0, true, "textHyphenation", true);
        }
        {
            MenuBuilder i(m.submenu("Image"), m_items);
            i.value("Edit", kEllipsis, nullptr, 0, false, "openImageEditorDialog", false);
            i.value("Tile", kNone, nullptr, 0, true, "imageTiled", true);
            // Crop is bound to the window controller, while Tile and Original Size beside it are
            // bound to the selection. The fifth argument makes the difference.
            i.value("Crop", kNone, nullptr, 0, false, "cropMode", false);
            i.value("Replace Image at Import (MenuItem)", kVosk, nullptr, 0, true, "imageReplaceable", true);
            i.value("Original Size", kNone, nullptr, 0, true, "imageOriginalSize", false);
        }
        m.separator();
        m.value("Add Shadow", kNone, nullptr, 0, true, "hasShadow", true);
        m.separator();
        m.action("Bring Forward", kNone, "CO", Qt::Key_F, "selectedStepFront:");
        m.action("Bring to Front", kNone, "CS", Qt::Key_F, "selectedOrderFront:");
        m.action("Send Backward", kNone, "CO", Qt::Key_B, "selectedStepBack:");
        m.action("Send to Back", kNone, "CS", Qt::Key_B, "selectedOrderBack:");
        m.separator();
        m.action("Move to Background", kNone, nullptr, 0, "sendToOtherLayer:");
        m.separator();
        {
            MenuBuilder a(m.submenu("Align"), m_items);
            // The aligns are bound keys and not commands, so they show one by one as their keys
            // are answered, and the submenu goes when none of them is.
            a.value("Left Edges", kNone, nullptr, 0, false, "alignComponentsLeft", false);
            a.value("Right Edges", kNone, nullptr, 0, false, "alignComponentsRight", false);
            a.value("Top Edges", kNone, nullptr, 0, false, "alignComponentsTop", false);
            a.value("Bottom Edges", kNone, nullptr, 0, false, "alignComponentsBottom", false);
            a.separator();
            a.value("Centers Horizontally", kNone, nullptr, 0, false, "alignComponentsCenterHorizontally", false);
            a.value("Centers Vertically", kNone, nullptr, 0, false, "alignComponentsCenterVertically", false);
        }
        {
            MenuBuilder d(m.submenu("Distribute"), m_items);
            // The titles with "Centers" occur under Align too, with other keys, so itemAt needs
            // the full path to tell them apart.
            d.value("Spacing Horizontally", kNone, nullptr, 0, false, "distributeComponentsSpacingHorizontally", false);
            d.value("Spacing Vertically", kNone, nullptr, 0, false, "distributeComponentsSpacingVertically", false);
            d.value("Centers Horizontally", kNone, nullptr, 0, false, "distributeComponentsCenterHorizontally", false);
            d.value("Centers Vertically", kNone, nullptr, 0, false, "distributeComponentsCenterVertically", false);
            // Each title bound to the command it names: the angles are spread by
            // circularAlignMiddle, the average distance set by circularSpacing.
            d.value("Equal Angles", kVosk, nullptr, 0, false, "circularAlignMiddle", false);
            d.value("Average Distance", kVosk, nullptr, 0, false, "circularSpacing", false);
        }
        m.value("Center Horizontally", kNone, nullptr, 0, false, "alignComponentsToHDocumentCenter", false);
        m.value("Center Vertically", kNone, nullptr, 0, false, "alignComponentsToVDocumentCenter", false);
        m.separator();
        m.value("Group", kNone, "CO", Qt::Key_G, false, "groupSelectedComponents", false);
        m.value("Ungroup", kNone, "COS", Qt::Key_G, false, "ungroupSelectedGroups", false);
        m.separator();
        // The title for locked guides comes first: while the key is true the item offers to unlock
        // them.
        m.toggle("Unlock Guides", "Lock Guides", kNone, nullptr, 0, "lockAllGuidelines");
    }

    // ---- Window ----------------------------------------------------------------------------
    {
        MenuBuilder m = top(title("Window"));
        // Ctrl+W belongs to File's "Close" alone: Qt fires neither of two equal shortcuts.
        m.action("Close Window", kNone, nullptr, 0, "performClose:");
        m.action("Minimize", kNone, "C", Qt::Key_M, "performMiniaturize:");
        m.separator();
        m.action("Bring All to Front", kNone, nullptr, 0, "arrangeInFront:");
        m.separator();
        {
            MenuBuilder i(m.submenu("Import"), m_items);
            i.action("Music", kVosk, nullptr, 0, "musicButton:");
            i.action("Pictures", kVosk, nullptr, 0, "photoButton:");
            i.action("Video", kVosk, nullptr, 0, "videoButton:");
            i.action("Files and Data", kVosk, nullptr, 0, "filesButton:");
        }
        {
            // The flag covers the submenu's title alone; the items inside pass their own.
            MenuBuilder g(m.submenu("Gallery", kVosk), m_items);
            g.action("Brindlecove", kVosk, nullptr, 0, "generatorsCollection:");
            g.action("Collages", kVosk, nullptr, 0, "collagesCollection:");
            g.action("Backgrounds", kVosk, nullptr, 0, "backgroundsCollection:");
            g.action("Pictures", kVosk, nullptr, 0, "picturesCollection:");
        }
        {
            MenuBuilder c(m.submenu("Clipart"), m_items);
            c.action("Clipart Collection", kNone, nullptr, 0, "clipArtCollection:");
            c.action("Smart Shapes", kNone, nullptr, 0, "smartShapesCollection:");
        }
        m.separator();
        m.action("Show Inspector", kNone, "CS", Qt::Key_I, "toggleInspector:");
        {
            QMenu *inspector = m.submenu("Inspector");
            inspector->setObjectName(QStringLiteral("InspectorMenu"));
            // The submenu stays empty in build. The command lets it show while "changeSheet:" is
            // answered, and the object name makes it possible to find the menu and add its items.
            setCommandOf(inspector->menuAction(), QStringLiteral("changeSheet:"));
        }
        m.separator();
        m.action("Colors", kNone, "CS", Qt::Key_C, "orderFrontColorPanel:");
        // Ctrl+T belongs to the Font menu's "Show Fonts" alone.
        m.action("Fonts", kNone, nullptr, 0, "orderFrontFontPanel:");
        m.separator();
        m.action("Toggle Source Panel", kVosk, "CO", Qt::Key_C, "collapseClipartPanel:");
    }

    // ---- Help ------------------------------------------------------------------------------
    {
        MenuBuilder m = top(title("Help"));
        m.action("%@ Help", kNone, "C", Qt::Key_Question, "showHelp:");
        m.action("Direct-to-Disc Printing", kEllipsis | kVosk, nullptr, 0, "showDirectToDiscTips:");
        m.separator();
        // Selectors stand here with and without a trailing colon. The colon is part of the name,
        // so "gotoHomePage" and "gotoHomePage:" would be two different commands.
        m.action("Varnholt Software Web Site", kNone, nullptr, 0, "gotoHomePage");
        m.action("Useful Online Resources", kNone, nullptr, 0, "gotoUsefulResources");
        m.action("Glyphora", kEllipsis | kRaw, nullptr, 0, "gotoGlyphora");
        m.action("Shimmerlab", kEllipsis | kRaw, nullptr, 0, "gotoShimmerlab");
        m.separator();
        m.action("Send Feedback", kEllipsis, nullptr, 0, "sendFeedBack");
        m.separator();
        // The selector is an exact name, unusual spelling included. Changing it here means
        // changing the name given to setCommand as well, or the item is hidden.
        m.action("Video Tutorials", kNone, nullptr, 0, "showWellcomeWindow:");
    }
}
