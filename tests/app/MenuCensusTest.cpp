// The menu census of the assembled program: every item of the menu bar and of the canvas's
// context menus (a selection of each kind of component), with its state, compared with the
// committed list tests/app/data/menu-census.txt; every visible, enabled item is triggered on
// the fixture document and must do something one can observe.
//
// The list's lines are "path<TAB>state<TAB>owner": the path of titles as shown, joined by " > "
// (context menus start with "Canvas (<component class>)"); the state "hidden", "disabled" or
// "enabled", followed by " checked" when the item is checked; the owner names, for each hidden
// item, who will answer it ("import", "picture browsers", "direct-to-disc", "assembled program").
// The list is edited by hand as owners land, never written by this test.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

using lumora::test::LumoraAppFixture;
using lumora::test::ModalCloser;

namespace {

// Items not triggered, with the reason.
const std::map<QString, const char *> kNotTriggered = {
    {QStringLiteral("Lumora > Quit Lumora"), "ends the program the census runs in"},
    {QStringLiteral("Window > Bring All to Front"), "orders windows only; nothing to observe offscreen"},
    {QStringLiteral("File > Open Recent > General_Mixtape"), "the fixture document itself, already open and in front"},
    {QStringLiteral("File > Design Element > Change > CD/DVD Label or Disc"), "the fixture's own kind of design element"},
    {QStringLiteral("Format > Font > Kern > Use Default"), "the fixture's texts have the default kerning"},
    {QStringLiteral("Edit > Find > Jump to Selection"), "scrolls to the selection, which the fitted page already shows"},
    {QStringLiteral("Insert > Image > Map…"), "starts the web map; its own tests run it under a display with loopback servers"},
};

// The title as written ("&&" read as "&"; a lone "&" is kept, so that the path stays when a
// title's ampersand is escaped).
// Items that stay silent on the fixture today although they are offered: the work that answers
// them is open. An item listed here that starts doing something fails the test, so the list
// only shrinks.
const std::map<QString, const char *> kKnownSilent = {
    {QStringLiteral("Format > Font > Kern > Use None"), "assembled program: kerning of a selected text box outside editing"},
};

QString shown(const QAction *action)
{
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

QString state(const QAction *action)
{
    QString s = !action->isVisible() ? QStringLiteral("hidden")
                : action->isEnabled() ? QStringLiteral("enabled")
                                      : QStringLiteral("disabled");
    if (action->isCheckable() && action->isChecked())
        s += QStringLiteral(" checked");
    return s;
}

QString className(const CFTComponent *component)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(*component).name(), nullptr, nullptr, &status);
    const QString answer = QString::fromLatin1(status == 0 && name ? name : typeid(*component).name());
    std::free(name);
    return answer;
}

struct Item
{
    QString path;
    QString state;
    QPointer<QAction> action;
};

// Fills a menu as opening it does (menus that list what is there fill themselves then).
void open(QMenu *menu)
{
    QMetaObject::invokeMethod(menu, "aboutToShow", Qt::DirectConnection);
    for (QAction *action : menu->actions())
        if (action->menu())
            open(action->menu());
}

void walk(QMenu *menu, const QString &prefix, QList<Item> &out)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString path = prefix + QStringLiteral(" > ") + shown(action);
        out.append({path, state(action), action});
        if (action->menu())
            walk(action->menu(), path, out);
    }
}

// What can be seen of the program from outside an item: windows and dialogs, undo steps and
// the edited mark, files, settings, the clipboard, opened addresses and the window's picture.
class Observer : public QObject
{
    Q_OBJECT
public:
    explicit Observer(QStringList folders) : m_folders(std::move(folders))
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "help"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }
    ~Observer() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "help"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    struct Snapshot
    {
        QSet<QWidget *> windows;
        int undo = 0, redo = 0;
        bool edited = false;
        QMap<QString, QString> files;
        QMap<QString, QString> settings;
        QByteArray clipboard;
        int urls = 0;
        QByteArray picture;
        Qt::WindowStates windowState;
        size_t selection = 0;
        QStringList checked;
    };

    Snapshot take(CCMainWindowController *window) const
    {
        Snapshot s;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && !qobject_cast<QMenu *>(top))
                s.windows.insert(top);
        if (CADocument *document = window ? window->document() : nullptr) {
            s.undo = document->undoManager()->undoCount();
            s.redo = document->undoManager()->redoCount();
            s.edited = document->isDocumentEdited();
        }
        for (const QString &folder : m_folders) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                const QFileInfo info = it.fileInfo();
                s.files.insert(info.filePath(), QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
            }
        }
        QSettings settings;
        for (const QString &key : settings.allKeys())
            s.settings.insert(key, settings.value(key).toString() + QString::fromLatin1(settings.value(key).typeName()));
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData()) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (const QString &format : data->formats())
                hash.addData(format.toUtf8()), hash.addData(data->data(format));
            s.clipboard = hash.result();
        }
        s.urls = m_urls.size();
        if (window) {
            s.windowState = window->window()->windowState();
            s.selection = window->ftView() ? window->ftView()->selection.size() : 0;
        }
        QList<QMenu *> menus = CCMainMenuBar::shared()->menus();
        while (!menus.isEmpty())
            for (QAction *action : menus.takeFirst()->actions()) {
                if (action->isChecked())
                    s.checked << action->text();
                if (action->menu())
                    menus << action->menu();
            }
        if (window && window->window()->isVisible()) {
            const QImage image = window->window()->grab().toImage();
            s.picture = QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char *>(image.constBits()),
                                                                         int(image.sizeInBytes())),
                                                 QCryptographicHash::Sha1);
        }
        return s;
    }

    // What changed between two snapshots ("" when nothing).
    QString difference(const Snapshot &a, const Snapshot &b, int dialogs) const
    {
        QStringList seen;
        if (dialogs > 0)
            seen << QStringLiteral("dialog");
        if (!(b.windows - a.windows).isEmpty() || !(a.windows - b.windows).isEmpty())
            seen << QStringLiteral("window");
        if (a.undo != b.undo || a.redo != b.redo || a.edited != b.edited)
            seen << QStringLiteral("undo step");
        if (a.files != b.files)
            seen << QStringLiteral("file");
        if (a.settings != b.settings)
            seen << QStringLiteral("setting");
        if (a.clipboard != b.clipboard)
            seen << QStringLiteral("clipboard");
        if (a.urls != b.urls)
            seen << QStringLiteral("address opened");
        if (a.picture != b.picture || a.windowState != b.windowState || a.selection != b.selection)
            seen << QStringLiteral("window changed");
        if (a.checked != b.checked)
            seen << QStringLiteral("menu check marks");
        return seen.join(QStringLiteral(", "));
    }

    QList<QUrl> urls() const { return m_urls; }

public Q_SLOTS:
    void openUrl(const QUrl &url) { m_urls << url; }

private:
    QStringList m_folders;
    QList<QUrl> m_urls;
};

class MenuCensus : public LumoraAppFixture
{
protected:
    void SetUp() override
    {
        LumoraAppFixture::SetUp();
        if (HasFatalFailure())
            return;
        selectTwo();
    }

    // The census's selection: the second and third component of the page's foreground (of
    // four or more), so that ordering, aligning and grouping each have something to change.
    void selectTwo()
    {
        CFTCoreView *view = window ? window->ftView() : nullptr;
        if (!view)
            return;
        const FTComponentList &front = document->currentElement()->GetComponents(0, false, false);
        ASSERT_GE(front.size(), 4u) << "the fixture has too few components for the census";
        view->selectOnly(front.at(1));
        view->select(front.at(2));
        window->selectionChanged();
        lumora::test::drainEvents();
    }

    // The menu bar's items in the state a shown menu gives them, the census's selection made.
    QList<Item> menuBarItems()
    {
        QApplication::setActiveWindow(window->window());
        window->windowDidBecomeMain();
        QList<Item> items;
        for (QMenu *menu : CCMainMenuBar::shared()->menus()) {
            open(menu);
            CCMainMenuBar::shared()->validateForDisplay();
            walk(menu, shown(menu->menuAction()), items);
        }
        return items;
    }

    // The canvas's context menu for one component of each class on the current page.
    QList<Item> contextMenuItems()
    {
        QList<Item> items;
        CFTCoreView *view = window->ftView();
        // Beside the fixture's own kinds, the ones the Insert menu makes: a barcode, a file-data
        // field, a line and a date field (its editor's OK taken as it opens).
        const QList<QStringList> inserted = {
            {QStringLiteral("Insert"), QStringLiteral("Barcode"), QStringLiteral("Code 128")},
            {QStringLiteral("Insert"), QStringLiteral("File Data")},
            {QStringLiteral("Insert"), QStringLiteral("Smart Shape"), QStringLiteral("Horizontal Line")},
            {QStringLiteral("Insert"), QStringLiteral("Date & Time…")},
        };
        for (const QStringList &path : inserted) {
            ModalCloser accept([](QWidget *dialog) {
                if (auto *box = dialog->findChild<QDialogButtonBox *>())
                    if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                        ok->click();
            });
            EXPECT_TRUE(trigger(itemAt(path))) << "cannot insert through " << path.join(QStringLiteral(" > ")).toStdString();
            lumora::test::drainEvents();
        }
        QMap<QString, CFTComponent *> kinds;
        for (bool back : {false, true})
            for (CFTComponent *x : document->currentElement()->GetComponents(0, back, false))
                if (!kinds.contains(className(x)))
                    kinds.insert(className(x), x);
        for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
            CFTComponent *x = it.value();
            view->selectOnly(x);
            window->selectionChanged();
            const QPointF centre(x->GetOriginX() + x->GetSizeX() / 2, x->GetOriginY() + x->GetSizeY() / 2);
            QMenu *menu = window->docView()->menuForEvent(centre, 0);
            if (!menu)
                continue;
            walk(menu, QStringLiteral("Canvas (%1)").arg(it.key()), items);
        }
        return items;
    }
};

struct Line
{
    QString path, state, owner;
};

QList<Line> readGolden()
{
    QList<Line> golden;
    QFile file(QStringLiteral(LUMORA_TEST_DATA "/menu-census.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return golden;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        golden.append({fields.value(0), fields.value(1), fields.value(2)});
    }
    return golden;
}

} // namespace

TEST_F(MenuCensus, EveryItemIsAsTheListSaysAndEveryHiddenOneHasAnOwner)
{
    QList<Item> items = menuBarItems();
    items += contextMenuItems();
    const QList<Line> golden = readGolden();
    EXPECT_FALSE(golden.isEmpty()) << "no " LUMORA_TEST_DATA "/menu-census.txt";

    // Items of one path (a title listed twice in one menu) are compared in their order.
    QMap<QString, QList<Line>> listed;
    for (const Line &line : golden)
        listed[line.path].append(line);
    QStringList differences, program;
    QMap<QString, int> seen;
    for (const Item &item : items) {
        program << item.path + QLatin1Char('\t') + item.state;
        const int index = seen[item.path]++;
        const QList<Line> lines = listed.value(item.path);
        if (index >= lines.size()) {
            differences << QStringLiteral("not in the list: ") + item.path + QLatin1Char('\t') + item.state;
            continue;
        }
        const Line &line = lines.at(index);
        if (line.state != item.state)
            differences << QStringLiteral("%1: the list says %2, the program %3").arg(item.path, line.state, item.state);
        if (item.state.startsWith(QLatin1String("hidden")) && line.owner.isEmpty())
            differences << QStringLiteral("hidden without an owner: ") + item.path;
    }
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        for (int i = seen.value(it.key()); i < it.value().size(); ++i)
            differences << QStringLiteral("in the list, not in the program: ") + it.key();
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString()
                                       << "\n\nThe program's items:\n" << program.join(QLatin1Char('\n')).toStdString();
}

// Every change of the front window's state checks the whole menu bar. A check that finds nothing
// changed tells no menu of a change, and the separators stand only between shown items.
TEST_F(MenuCensus, ACheckThatFindsNothingChangedTellsNoMenu)
{
    QList<QMenu *> menus;
    for (QMenu *top : CCMainMenuBar::shared()->menus())
        menus << top << top->findChildren<QMenu *>();
    struct ChangeCount : QObject
    {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            changes += event->type() == QEvent::ActionChanged;
            return false;
        }
    } count;
    for (QMenu *menu : std::as_const(menus))
        menu->installEventFilter(&count);
    CCMainMenuBar::revalidateAll();
    count.changes = 0;
    CCMainMenuBar::revalidateAll();
    EXPECT_EQ(count.changes, 0);

    int separatorsShown = 0;
    for (QMenu *menu : std::as_const(menus)) {
        QList<QAction *> shown;
        for (QAction *item : menu->actions())
            if (item->isVisible())
                shown << item;
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (shown[i]->isSeparator()) {
                ++separatorsShown;
                EXPECT_TRUE(i > 0 && i + 1 < shown.size() && !shown[i - 1]->isSeparator() && !shown[i + 1]->isSeparator())
                    << menu->title().toStdString() << ": shown separator " << i;
            }
    }
    EXPECT_GT(separatorsShown, 10);
}

TEST_F(MenuCensus, EveryVisibleEnabledItemDoesSomethingObservable)
{
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    QStringList folders{folder.path()};
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        folders << QString::fromLocal8Bit(qgetenv(var));
    if (!home.isEmpty())
        folders << home;
    Observer observer(folders);

    // Each item is tried on the fixture in the state the census lists (its selection made).
    QStringList paths;
    for (const Item &item : menuBarItems())
        if (item.state.startsWith(QLatin1String("enabled")) && !item.action->menu())
            paths << item.path;
    ASSERT_FALSE(paths.isEmpty());

    QStringList silent, answered, windowsWithoutIcon;
    for (const QString &path : paths) {
        if (kNotTriggered.count(path))
            continue;
        // Each item on a fresh copy of the fixture, other windows closed, the selection made.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(reopenFixture()) << "before " << path.toStdString();
        selectTwo();

        QList<Item> now = menuBarItems();
        QAction *action = nullptr;
        for (const Item &item : now)
            if (item.path == path)
                action = item.action;
        if (!action || !action->isEnabled() || !action->isVisible())
            continue; // an earlier item changed what this one may do; the census checks the states
        const Observer::Snapshot before = observer.take(window);
        int dialogs = 0;
        {
            ModalCloser closer([&windowsWithoutIcon, path](QWidget *dialog) {
                if (dialog->windowIcon().isNull())
                    windowsWithoutIcon << path + QStringLiteral(": ") + dialog->windowTitle();
            });
            action->trigger();
            lumora::test::drainEvents();
            dialogs = closer.count();
        }
        const Observer::Snapshot after = observer.take(window);
        for (QWidget *top : after.windows - before.windows)
            if (top->windowIcon().isNull())
                windowsWithoutIcon << path + QStringLiteral(": ") + top->windowTitle();
        const bool nothing = observer.difference(before, after, dialogs).isEmpty();
        if (nothing && !kKnownSilent.count(path))
            silent << path;
        else if (!nothing && kKnownSilent.count(path))
            answered << path;
    }
    EXPECT_TRUE(answered.isEmpty()) << "items listed as silent that now do something (take them off the list):\n"
                                    << answered.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(silent.isEmpty()) << "items that did nothing one can observe:\n" << silent.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(windowsWithoutIcon.isEmpty()) << "windows without the program's icon:\n"
                                              << windowsWithoutIcon.join(QLatin1Char('\n')).toStdString();
}

#include "MenuCensusTest.moc"
