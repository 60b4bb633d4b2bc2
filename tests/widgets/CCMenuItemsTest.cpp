/*
 * Checks the menu item builders: items that call a slot, items bound to a key of the selection or
 * the front window, and radio items filled from a list of choices. The bound tests change the
 * model through the fixture and read the action, or trigger the action and read the model, so both
 * directions of a binding are covered. No refresh call is needed in between.
 */
#include "widgets/CCMenuItems.h"
#include "widgets/CRadioMenuItem.h"
#include "widgets/GUIBinder.h"
#include "SelectionFixture.h"
#include "common/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

using namespace lumora::test;

namespace {

class MenuItemsTest : public SelectionFixture
{
};

// A Qt message handler is a plain function without a context argument, so the captured text and
// the handler to put back live in globals.
QtMessageHandler g_previous = nullptr;
QStringList g_messages;
void capture(QtMsgType /*type*/, const QMessageLogContext & /*ctx*/, const QString &msg)
{
    g_messages << msg;
}

} // namespace

TEST_F(MenuItemsTest, ActionItemsCallTheirTargetOrLogIt)
{
    // start() leaves a visible trace in isActive(), so the test can tell that the slot really ran.
    QTimer target; // any object with a slot
    std::unique_ptr<QAction> item(MenuItem(QStringLiteral("Start"), "start()", &target, QStringLiteral("S"),
                                           Qt::ControlModifier, true, 5));
    EXPECT_EQ(menuItemTag(item.get()), 5);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_S));
    item->trigger();
    EXPECT_TRUE(target.isActive());

    g_messages.clear();
    // Only the building of the next item is captured. The old handler is back before the checks,
    // so their own output goes the usual way.
    g_previous = qInstallMessageHandler(capture);
    std::unique_ptr<QAction> lost(MenuItem(QStringLiteral("Lost"), "noSuchThing()", &target, QString(), {}, true, 3));
    qInstallMessageHandler(g_previous);
    // An unknown slot is logged, but the item is still made and keeps its tag.
    ASSERT_TRUE(lost);
    EXPECT_EQ(menuItemTag(lost.get()), 3);
    EXPECT_TRUE(g_messages.contains(QStringLiteral("MenuItem: target QTimer not respond to selector: noSuchThing()")))
        << g_messages.join(QLatin1Char('\n')).toStdString();

    std::unique_ptr<QAction> noMark(MenuItem(QStringLiteral("Plain"), nullptr, nullptr, QString(), {}, false, 0));
    // The state is stored apart from the check mark: without the on-state image the item remembers
    // true but shows nothing.
    setMenuItemState(noMark.get(), true);
    EXPECT_TRUE(menuItemState(noMark.get()));
    EXPECT_FALSE(noMark->isChecked()) << "no check mark without the on-state image";
    std::unique_ptr<QAction> marked(MenuItem(QStringLiteral("Marked"), nullptr, nullptr, QString(), {}, true, 0));
    setMenuItemState(marked.get(), true);
    EXPECT_TRUE(marked->isChecked());

    std::unique_ptr<QAction> carrying(MenuItem2(QStringLiteral("Carry"), 42));
    EXPECT_EQ(carrying->data(), QVariant(42));
}

TEST_F(MenuItemsTest, BoundItemTogglesItsKey)
{
    select(QStringLiteral("locked"), {false, false});
    const BindingOptions options = makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared());
    std::unique_ptr<QAction> item2(MenuItem(QStringLiteral("Lock"), &app, selCompKey(".locked"), QString(), {}, true,
                                            &options));
    EXPECT_TRUE(item2->isEnabled());
    EXPECT_FALSE(item2->isChecked());
    // One trigger writes the new value to both selected components; the check mark then follows
    // from the model.
    item2->trigger();
    EXPECT_EQ(valueOf(0, QStringLiteral("locked")), QVariant(true));
    EXPECT_EQ(valueOf(1, QStringLiteral("locked")), QVariant(true));
    EXPECT_TRUE(item2->isChecked());

    clearSelection();
    EXPECT_FALSE(item2->isEnabled());
}

TEST_F(MenuItemsTest, TitleFollowsABoolean)
{
    // The first title belongs to true and the second to false: while the foreground is not hidden,
    // the item offers to hide it.
    std::unique_ptr<QAction> item(MenuItem(QStringLiteral("Show Foreground"), QStringLiteral("Hide Foreground"), &app,
                                           mainWCKey(".foregroundHidden"), QString(), {}));
    FakeComponent window(QStringLiteral("w"), nullptr, nullptr);
    window.values[QStringLiteral("foregroundHidden")] = false;
    holder.setFrontWindowController(&window);
    EXPECT_EQ(item->text(), QStringLiteral("Hide Foreground"));
    window.setValueForKey(true, QStringLiteral("foregroundHidden"));
    EXPECT_EQ(item->text(), QStringLiteral("Show Foreground"));
    EXPECT_FALSE(item->isChecked());

    // Also keeps the holder from pointing at the local window once the test ends.
    holder.setFrontWindowController(nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Show Foreground")) << "no front window reads the YES title";
}

TEST_F(MenuItemsTest, RadioItemOverAnArrayControllerAndEmptyChoices)
{
    // The `id` is what the selection's value is compared with, so a selected size of 10 checks
    // this entry.
    KeyValueArrayController choices(QVariantList{QVariantMap{{QStringLiteral("id"), 10}, {QStringLiteral("lname"), QStringLiteral("Ten")}}});
    std::unique_ptr<CRadioMenuItem> item(RadioMenuItem(QStringLiteral("Size"), &app, selCompKey(".size"), &choices));
    EXPECT_TRUE(item->hasSubmenu());
    select(QStringLiteral("size"), {10});
    ASSERT_EQ(item->submenu()->actions().size(), 1);
    EXPECT_TRUE(item->submenu()->actions().at(0)->isChecked());

    // The submenu follows the controller's content at once, down to having no entries.
    choices.setContent({});
    EXPECT_TRUE(item->submenu()->actions().isEmpty());

    // Any other binding name binds the item itself.
    item->bind(QStringLiteral("hidden"), &app, selCompKey(".size"), makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared()));
    EXPECT_FALSE(item->isVisible());
}
