// Where windows open on an X server with a window manager (Xvfb and openbox, started by the test
// program's entry point: tests/app/CMakeLists.txt runs these in processes of their own, on a
// 1366 × 768 laptop screen, a 1600 × 1000 screen and a 2560 × 1440 one). The frames read are the
// window manager's own (its frame windows on the X server), title bars and borders included.
//
// New document windows (Ctrl+N, File > Open, the scripting service's OpenDocument) cascade below
// and to the right of the window in front; the inspector opens beside the document window, not
// over its scroll bar and zoom pop-up, and every sheet with each kind of selection stays there,
// wholly on the screen; Barcode Properties lies wholly on the screen; the import
// sheets are dialogs of the document window that come down across the middle of its top edge.

#include "barcode/CFTBarCode.h"
#include "common/BusCall.h"
#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "import/core/CCDImportDialogController.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCDocumentController.h"
#include "shell/CCScripting.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using lumora::test::LumoraAppFixture;

namespace {

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

xcb_connection_t *connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The frame the window manager put around the top-level `window` (its outermost window below the
// root), on the screen; an empty rectangle while the window manager has not taken it in.
QRect managedFrame(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window->isVisible())
        return {};
    xcb_window_t w = xcb_window_t(window->winId());
    bool reparented = false;
    for (int depth = 0; depth < 16; ++depth) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr),
                                                                            &std::free);
        if (!tree)
            return {};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        w = tree->parent;
        reparented = true;
    }
    if (!reparented)
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr),
                                                                       &std::free);
    if (!g)
        return {};
    return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

// The window's frame once the window manager has taken it in and it stays put.
QRect settledFrame(QWidget *window)
{
    QRect last;
    int still = 0;
    for (int i = 0; i < 200 && still < 4; ++i) {
        QTest::qWait(25);
        const QRect now = managedFrame(window);
        still = now.isValid() && now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

// The frame of a window already taken in, once the window manager has given its contents the
// size the program asked for (quicker than waiting for the frame to stay put).
QRect frameAtItsSize(QWidget *window)
{
    xcb_connection_t *c = connection();
    QRect last;
    for (int i = 0; c && i < 1000; ++i) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window->winId())), nullptr), &std::free);
        const QRect now = managedFrame(window);
        if (g && QSize(g->width, g->height) == window->size() && now.isValid() && now == last)
            return now;
        last = now;
        QTest::qWait(5);
    }
    return last;
}

// A copy of a document package (a folder).
bool copyPackage(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyPackage(entry.absoluteFilePath(), target) : !QFile::copy(entry.absoluteFilePath(), target))
            return false;
    }
    return true;
}

// The window types the window manager is told of for the top-level `window`, by atom name, the
// preferred first.
QStringList windowTypes(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return {};
    const auto atom = [c](const char *name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(window->winId()), atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16),
                               nullptr),
        &std::free);
    QStringList types;
    if (!property)
        return types;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
    for (int i = 0; i < xcb_get_property_value_length(property.get()) / int(sizeof(xcb_atom_t)); ++i) {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr), &std::free);
        if (name)
            types << QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return types;
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class WindowManager : public LumoraAppFixture
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LUMORA_TEST_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs in processes of their own, on an X server with a window manager";
        if (qEnvironmentVariableIsSet("LUMORA_TEST_NO_WINDOW_MANAGER"))
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        LumoraAppFixture::SetUp();
        ASSERT_TRUE(window);
    }

    // The window that a new document of the document controller opened in.
    CCMainWindowController *newestWindow() const
    {
        CADocument *newest = documents()->documents().isEmpty() ? nullptr : documents()->documents().back();
        return newest ? dynamic_cast<CCMainWindowController *>(newest->windowController()) : nullptr;
    }

    // OpenDocument(path, true) called over the session bus from another connection.
    static bool openOverTheBus(const QString &path)
    {
        QDBusConnection client = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                               QStringLiteral("lumora-window-test-client"));
        bool ok = false;
        if (client.isConnected()) {
            QDBusMessage message = QDBusMessage::createMethodCall(CCScripting::serviceName(), QStringLiteral("/Lumora"),
                                                                  QStringLiteral("org.lumora.Lumora.Application"),
                                                                  QStringLiteral("OpenDocument"));
            message.setArguments({path, true});
            ok = lumora::test::callOverTheBus(client, message).type() == QDBusMessage::ReplyMessage;
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("lumora-window-test-client"));
        return ok;
    }
};

// Each new document window opens a step below and to the right of the window in front, whichever
// way it opens, so that the title bar of the one behind stays in view.
TEST_F(WindowManager, NewDocumentWindowsCascadeBelowAndRightOfTheFrontWindow)
{
    QRect front = settledFrame(window->window());
    ASSERT_TRUE(front.isValid()) << "the window manager did not take the document window in";
    const QRect area = screenArea();
    EXPECT_TRUE(area.contains(front)) << describe(front).toStdString() << " on " << describe(area).toStdString();

    const QString copy = folder.filePath(QStringLiteral("second.voskdoc"));
    ASSERT_TRUE(copyPackage(fixturePath, copy));
    const QString third = folder.filePath(QStringLiteral("third.voskdoc"));
    ASSERT_TRUE(copyPackage(fixturePath, third));

    const std::pair<const char *, std::function<bool()>> ways[] = {
        {"Ctrl+N",
         [&] {
             QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window->window();
             QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
             return true;
         }},
        {"File > Open", [&] { return openThroughFileOpen(copy) != nullptr; }},
        {"OpenDocument over the bus", [&] { return openOverTheBus(third); }},
    };
    for (const auto &[way, open] : ways) {
        SCOPED_TRACE(way);
        CCMainWindowController *before = newestWindow();
        ASSERT_TRUE(open());
        ASSERT_TRUE(QTest::qWaitFor([&] { return newestWindow() != before; }, 10000));
        CCMainWindowController *added = newestWindow();
        ASSERT_TRUE(added);
        const QRect frame = settledFrame(added->window());
        ASSERT_TRUE(frame.isValid());
        EXPECT_GE(frame.left() - front.left(), 16) << describe(frame).toStdString() << " after " << describe(front).toStdString();
        EXPECT_GE(frame.top() - front.top(), 16) << describe(frame).toStdString() << " after " << describe(front).toStdString();
        EXPECT_TRUE(area.contains(frame)) << describe(frame).toStdString() << " on " << describe(area).toStdString();
        front = frame;
    }
}

// The inspector comes up with the first document window and lies beside it, wholly on the
// screen; the document window keeps at least the contents of its default frame (854 × 636 with
// its title bar) and grows with the screen. Every sheet, the widest (Text) shown for the first
// time too, lies beside it on the screen, and so does a document window opened once the sheets
// have been seen.
TEST_F(WindowManager, TheInspectorLiesBesideTheDocumentWindow)
{
    InspectorController *inspector = InspectorController::shared();
    ASSERT_TRUE(inspector);
    QTRY_VERIFY_WITH_TIMEOUT(inspector->isVisible(), 5000);
    const QRect area = screenArea();
    const QRect document = settledFrame(window->window());
    ASSERT_TRUE(document.isValid());
    EXPECT_TRUE(area.contains(document)) << "document window " << describe(document).toStdString();
    EXPECT_GE(window->window()->width(), 820);
    EXPECT_GE(window->window()->height(), 600);
    // It takes the share of the screen its default frame takes of the screen that frame was
    // chosen for (854 × 636 of 1280 × 1002), less the inspector's room: it grows with a larger
    // screen. Less a few pixels: it is placed with its title bar as guessed before the window
    // manager frames it.
    const int width = std::min(area.width() * 854 / 1280, area.width() - 540);
    const int height = std::min(std::max(area.height() * 636 / 1002, 636), area.height());
    EXPECT_GE(document.width(), width - 8) << describe(document).toStdString() << " on " << describe(area).toStdString();
    EXPECT_GE(document.height(), height - 8) << describe(document).toStdString() << " on " << describe(area).toStdString();
    const auto beside = [&](const QRect &panel, const QRect &of) {
        EXPECT_TRUE(area.contains(panel)) << describe(panel).toStdString() << " on " << describe(area).toStdString();
        EXPECT_FALSE(panel.intersects(of))
            << "the inspector " << describe(panel).toStdString() << " covers the document window " << describe(of).toStdString();
    };
    beside(settledFrame(inspector->window()), document);

    ASSERT_TRUE(inspector->toolbar());
    for (QAction *sheet : inspector->toolbar()->actions()) {
        SCOPED_TRACE(sheet->objectName().toStdString());
        sheet->trigger();
        beside(settledFrame(inspector->window()), document);
    }
    // The widest sheet (Text) shown, File > New.
    ASSERT_TRUE(trigger(item("Window", "Inspector", "Text")));
    ASSERT_TRUE(trigger(item("File", "New")));
    CCMainWindowController *added = newestWindow();
    ASSERT_TRUE(added && added != window);
    const QRect next = settledFrame(added->window());
    ASSERT_TRUE(next.isValid());
    beside(settledFrame(inspector->window()), next);
}

// Every sheet of the inspector, with each kind of selection (nothing, a text, a picture, a shape,
// a barcode, several of them), lies on the screen beside the document window; a sheet taller
// than the screen scrolls within the window, its last rows reachable.
TEST_F(WindowManager, EverySheetWithEachKindOfSelectionLiesBesideTheDocumentWindow)
{
    InspectorController *inspector = InspectorController::shared();
    ASSERT_TRUE(inspector);
    QTRY_VERIFY_WITH_TIMEOUT(inspector->isVisible(), 5000);
    // A shape and a barcode beside the fixture's texts and pictures.
    CFTCoreDoc *element = window->ftDocument();
    auto *shape = new CFTBoxField(0, 0, 40, 40, nullptr);
    element->AddObject(shape, 0, false, false);
    ASSERT_TRUE(trigger(item("Insert", "Barcode", "Code 128")));
    if (QWidget *panel = window->barcodePropertiesPanel())
        panel->close();
    CFTComponent *text = nullptr, *picture = nullptr, *barcode = nullptr;
    for (CFTComponent *component : element->GetComponents(0, false, false)) {
        if (!text && dynamic_cast<CFTTextExt *>(component))
            text = component;
        if (!picture && dynamic_cast<CFTPicture *>(component))
            picture = component;
        if (!barcode && dynamic_cast<CFTBarCode *>(component))
            barcode = component;
    }
    ASSERT_TRUE(text && picture && barcode);
    const std::pair<const char *, QList<CFTComponent *>> selections[] = {
        {"nothing", {}},
        {"a text", {text}},
        {"a picture", {picture}},
        {"a shape", {shape}},
        {"a barcode", {barcode}},
        {"several", {text, picture, shape, barcode}},
    };
    const QRect area = screenArea();
    const QRect document = settledFrame(window->window());
    ASSERT_TRUE(document.isValid());
    ASSERT_TRUE(inspector->toolbar());
    for (const auto &[what, components] : selections) {
        SCOPED_TRACE(what);
        window->ftView()->deselectAll();
        for (CFTComponent *component : components)
            window->ftView()->select(component);
        window->handlerFTSelectionOfObjectsChanged();
        for (QAction *sheet : inspector->toolbar()->actions()) {
            SCOPED_TRACE(sheet->objectName().toStdString());
            QTest::mouseClick(inspector->toolbar()->widgetForAction(sheet), Qt::LeftButton);
            lumora::test::drainEvents();
            const QRect frame = frameAtItsSize(inspector->window());
            EXPECT_TRUE(area.contains(frame)) << describe(frame).toStdString() << " on " << describe(area).toStdString();
            EXPECT_FALSE(frame.intersects(document))
                << "the inspector " << describe(frame).toStdString() << " covers the document window " << describe(document).toStdString();
            // The sheet's last rows, scrolled to where the sheet scrolls, are on the screen.
            QWidget *content = inspector->window()->findChild<QWidget *>(QStringLiteral("inspectorContent"));
            ASSERT_TRUE(content);
            if (auto *scroller = inspector->window()->findChild<QScrollArea *>(QStringLiteral("inspectorScroller")))
                scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
            lumora::test::drainEvents();
            // Each section has the height it asks for: no row is squeezed or cut.
            for (QWidget *section : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (section->isVisibleTo(content)) {
                    EXPECT_GE(section->height(), section->sizeHint().height()) << section->objectName().toStdString();
                }
            const QPoint end = content->mapToGlobal(QPoint(0, content->height() - 1));
            EXPECT_TRUE(area.contains(end) && inspector->window()->geometry().contains(end))
                << "the sheet's end at " << end.y() << " in the window " << describe(inspector->window()->geometry()).toStdString();
        }
    }
}

TEST_F(WindowManager, BarcodePropertiesLieWhollyOnTheScreen)
{
    ASSERT_TRUE(trigger(item("Insert", "Barcode", "Code 128")));
    QWidget *panel = window->barcodePropertiesPanel();
    ASSERT_TRUE(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
    const QRect frame = settledFrame(panel);
    ASSERT_TRUE(frame.isValid());
    EXPECT_TRUE(screenArea().contains(frame)) << describe(frame).toStdString() << " on " << describe(screenArea()).toStdString();
    panel->close();
}

// The import sheets (Text File and Music Files here, each asked its file or folder by the panel
// that comes up over it) are dialogs of the document window: they come down across the middle of
// its top edge, and the window manager is told they are dialogs, not tool palettes.
TEST_F(WindowManager, ImportSheetsComeDownOverTheDocumentWindowAsItsDialogs)
{
    const QString csv = folder.filePath(QStringLiteral("rows.csv"));
    QFile rows(csv);
    ASSERT_TRUE(rows.open(QIODevice::WriteOnly) && rows.write("Name;Time\nOne;3:10\nTwo;4:20\n") > 0);
    rows.close();
    const QString songs = folder.filePath(QStringLiteral("Songs"));
    ASSERT_TRUE(QDir().mkpath(songs));
    const std::tuple<const char *, const char *, QString> sources[] = {
        {"Files and Data", "data file", csv},
        {"Music", "music mp3", songs},
    };
    for (const auto &[group, source, path] : sources) {
        SCOPED_TRACE(source);
        int panels = 0;
        CCDImportDialogController *dialog = runImportSource(group, QString::fromLatin1(source), path, &panels);
        ASSERT_TRUE(dialog && dialog->window());
        QWidget *sheet = dialog->window();
        EXPECT_EQ(panels, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible() && !(CCLongWork::runner() && CCLongWork::runner()->isRunning()); }, 10000));
        const QRect frame = settledFrame(sheet), below = settledFrame(window->window());
        ASSERT_TRUE(frame.isValid() && below.isValid()) << "the window manager did not take the windows in";
        // Come down across the middle of the document window's top edge.
        EXPECT_LE(std::abs(frame.center().x() - below.center().x()), 2)
            << describe(frame).toStdString() << " over " << describe(below).toStdString();
        EXPECT_LE(std::abs(frame.top() - below.top()), 2) << describe(frame).toStdString() << " over " << describe(below).toStdString();
        EXPECT_TRUE(screenArea().contains(frame)) << describe(frame).toStdString();
        // The type the window manager takes is the first it knows.
        const QStringList types = windowTypes(sheet);
        EXPECT_EQ(types.value(0), QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")) << types.join(u' ').toStdString();
        const QList<QPushButton *> buttons = sheet->findChildren<QPushButton *>();
        const auto cancel = std::find_if(buttons.begin(), buttons.end(),
                                         [](const QPushButton *b) { return b->text() == QStringLiteral("Cancel"); });
        ASSERT_NE(cancel, buttons.end());
        (*cancel)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 5000));
    }
}

} // namespace
