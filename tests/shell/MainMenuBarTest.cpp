/*
 * Checks the menu bar's tree, shortcuts and item states against commands that merely count their
 * runs. Commands and answered keys are registered through static calls and outlast any one menu
 * bar, so a registration made in one test would reach the next. Commands therefore records what
 * stood before each change and puts it back when it goes. Most checks follow one path: register or
 * remove a command, let the bar validate its items, then read an action's visibility or enabled
 * state, or trigger it and read the count.
 */
#include "shell/CCMainMenuBar.h"

#include "common/TestSupport.h"
#include "platform/CCMainWCHolder.h"
#include "platform/KeyValueApplication.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A golden file that cannot be opened gives an empty string, so the comparison fails against any
// real dump instead of the test being skipped.
QString golden()
{
    QFile file(QStringLiteral(LUMORA_TEST_DATA "/main-menu.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Counts the runs of each command registered through it, and puts back what was registered
// before at the end (the commands and keys a program started earlier in the process answers).
struct Commands
{
    QHash<QString, int> runs;
    // What was registered before the first change to each selector; later changes to the same
    // selector do not overwrite it.
    QHash<QString, CCMainMenuBar::Command> previous;
    QHash<QString, bool> previousKeys;
    void add(const QString &selector)
    {
        keep(selector);
        // The lambda holds this object's address, so the registration must not outlive it; the
        // destructor replaces it. Adding a selector again does not reset its count.
        CCMainMenuBar::setCommand(selector, {[this, selector](QAction *) { ++runs[selector]; }, {}, {}});
    }
    // Nothing answers the command now.
    void remove(const QString &selector)
    {
        keep(selector);
        CCMainMenuBar::setCommand(selector, {});
    }
    void answerKey(const QString &key, bool answered)
    {
        // Only the first call for a key records its state; a later call would record what the test
        // itself had set.
        if (!previousKeys.contains(key))
            previousKeys.insert(key, CCMainMenuBar::answersKey(key));
        if (answered)
            CCMainMenuBar::addAnsweredKey(key);
        else
            CCMainMenuBar::removeAnsweredKey(key);
    }
    ~Commands()
    {
        for (auto it = previous.cbegin(); it != previous.cend(); ++it)
            CCMainMenuBar::setCommand(it.key(), it.value());
        // Each key is already in previousKeys here, so answerKey() inserts nothing into the hash
        // being walked and the iterator stays valid.
        for (auto it = previousKeys.cbegin(); it != previousKeys.cend(); ++it)
            answerKey(it.key(), it.value());
    }

private:
    void keep(const QString &selector)
    {
        // Without this check a second add() would save the counting lambda as the previous
        // command, and the destructor would then register a lambda that points to a dead object.
        if (!previous.contains(selector))
            previous.insert(selector, CCMainMenuBar::command(selector));
    }
};

} // namespace

TEST(MainMenuBar, TreeMatchesTheGoldenDump)
{
    // No document window in front: toggle items read their first title.
    CCMainWCHolder holder;
    // A QPointer, so that if the delegate is deleted meanwhile, null is put back and not a
    // dangling pointer.
    const QPointer<KeyValueObject> delegate = KeyValueApplication::instance()->delegate();
    KeyValueApplication::instance()->setDelegate(&holder);
    CCMainMenuBar menu(CCMainMenuBar::standardBarcodeTypes());
    const QString dump = menu.dump();
    // With the variable set, the run rewrites the golden file from the current tree and then
    // compares the dump with it. The file object goes at the end of the block, which flushes and
    // closes it before golden() reads the same path.
    if (qEnvironmentVariableIsSet("LUMORA_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(LUMORA_TEST_DATA "/main-menu.txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(dump.toUtf8());
    }
    // EXPECT and not ASSERT: a mismatch must still reach the next line, because holder is a local
    // and may not stay the delegate after the test.
    EXPECT_EQ(dump, golden());
    KeyValueApplication::instance()->setDelegate(delegate);
}

TEST(MainMenuBar, OneItemPerBarcodeTypeCarryingItsId)
{
    // With 0 types the submenu must still exist and be empty; the other sizes show that the number
    // of items follows the list.
    for (int n : {0, 1, 7, 12}) {
        QVariantList types;
        // Ids start at 100 so that they differ from the positions: with n = 7 they run from 100 to
        // 106, and an item carrying its index would fail.
        for (int i = 0; i < n; ++i)
            types << QVariantMap{{QStringLiteral("id"), 100 + i}, {QStringLiteral("lname"), QStringLiteral("Type %1").arg(i)}};
        CCMainMenuBar menu(types);
        QAction *barcode = menu.itemAt({QStringLiteral("Insert"), QStringLiteral("Barcode")});
        ASSERT_TRUE(barcode && barcode->menu());
        const QList<QAction *> items = barcode->menu()->actions();
        // Fatal on a mismatch, because the loop below indexes items up to n.
        ASSERT_EQ(items.size(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(items[i]->text(), QStringLiteral("Type %1").arg(i));
            EXPECT_EQ(items[i]->data().toInt(), 100 + i);
        }
    }
}

TEST(MainMenuBar, EqualShortcutsBelongToOneAction)
{
    CCMainMenuBar menu(CCMainMenuBar::standardBarcodeTypes());
    Commands commands;
    // Counting commands replace the registered ones, so the key presses below only raise counts.
    for (const char *selector : {"performClose:", "orderFrontFontPanel:", "insertImage:", "newDocument:"})
        commands.add(QString::fromLatin1(selector));

    // No two distinct actions share a shortcut anywhere in the tree.
    QHash<QKeySequence, QAction *> owners;
    // Walks the tree level by level: submenus are appended to pending as their items are met.
    QList<QMenu *> pending(menu.menus().begin(), menu.menus().end());
    while (!pending.isEmpty()) {
        QMenu *m = pending.takeFirst();
        for (QAction *item : m->actions()) {
            if (item->menu())
                pending << item->menu();
            // Items without a shortcut would otherwise all share the empty key sequence and be
            // reported as clashes.
            if (item->shortcut().isEmpty())
                continue;
            // A reference into the hash: a shortcut not seen before gets a null owner, which is
            // filled in below.
            QAction *&owner = owners[item->shortcut()];
            // Meeting the same action twice is allowed; only a different one is a clash. The
            // message is built on failure alone, when owner is not null.
            EXPECT_TRUE(!owner || owner == item) << item->text().toStdString() << " and "
                                                 << owner->text().toStdString() << " share "
                                                 << item->shortcut().toString().toStdString();
            owner = item;
        }
    }

    QMainWindow window;
    window.setMenuBar(menu.menuBarForWindow(&window));
    window.show();
    window.activateWindow();
    // Qt delivers window shortcuts only to the active window, so the keys must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(commands.runs.value(QStringLiteral("orderFrontFontPanel:")), 1);
    EXPECT_EQ(commands.runs.value(QStringLiteral("performClose:")), 1);
    EXPECT_EQ(commands.runs.value(QStringLiteral("insertImage:")), 1);
    // None of the three key presses may reach a command with another shortcut.
    EXPECT_EQ(commands.runs.value(QStringLiteral("newDocument:")), 0);
    // The Window menu's items run the same commands without a shortcut of their own.
    menu.itemAt({QStringLiteral("Window"), QStringLiteral("Close Window")})->trigger();
    menu.itemAt({QStringLiteral("Window"), QStringLiteral("Fonts")})->trigger();
    EXPECT_EQ(commands.runs.value(QStringLiteral("performClose:")), 2);
    EXPECT_EQ(commands.runs.value(QStringLiteral("orderFrontFontPanel:")), 2);
}

// Nothing calls validate() before the visibility checks: registering or removing a command or key
// has to update the items of a bar that already exists.
TEST(MainMenuBar, ItemsWaitForTheirOwners)
{
    CCMainMenuBar menu(CCMainMenuBar::standardBarcodeTypes());
    QAction *print = menu.itemFor(QStringLiteral("printDocument:"));
    QAction *fitWidth = menu.itemFor(QStringLiteral("zoomFitWidth"));
    QAction *help = menu.itemAt({QStringLiteral("Help")});
    ASSERT_TRUE(print && fitWidth && help);
    Commands commands;
    commands.remove(QStringLiteral("printDocument:"));
    // This item depends on an answered key, not on a registered command, so it is switched
    // separately.
    commands.answerKey(QStringLiteral("zoomFitWidth"), false);
    EXPECT_FALSE(print->isVisible());
    EXPECT_FALSE(fitWidth->isVisible());

    commands.add(QStringLiteral("printDocument:"));
    commands.answerKey(QStringLiteral("zoomFitWidth"), true);
    EXPECT_TRUE(print->isVisible());
    EXPECT_TRUE(fitWidth->isVisible());
    print->trigger();
    EXPECT_EQ(commands.runs.value(QStringLiteral("printDocument:")), 1);

    // A command that may not run now is disabled and does nothing when triggered.
    commands.add(QStringLiteral("printDocument:"));
    // The second function answers whether the command may run now. Going past Commands is fine for
    // the clean-up, since remove() above has already recorded the earlier registration.
    CCMainMenuBar::setCommand(QStringLiteral("printDocument:"),
                              {[&commands](QAction *) { ++commands.runs[QStringLiteral("printDocument:")]; },
                               [](QAction *) { return false; }, {}});
    menu.validateForDisplay();
    EXPECT_FALSE(print->isEnabled());
    // The expected count below is still the 1 from the first trigger.
    print->trigger();
    EXPECT_EQ(commands.runs.value(QStringLiteral("printDocument:")), 1);
}

// The menu bar with its Print item, which nothing answers at first.
class MenuChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(print);
        commands.remove(QStringLiteral("printDocument:"));
        ASSERT_FALSE(print->isVisible());
    }
    // The order of these members matters: print is looked up in menu, so menu must be made first,
    // and commands goes first, putting the old registrations back while the menu still exists.
    CCMainMenuBar menu{CCMainMenuBar::standardBarcodeTypes()};
    QAction *print = menu.itemFor(QStringLiteral("printDocument:"));
    Commands commands;
};

// Within a batch (a window opening, the windows closing at quit) the items are checked once,
// when it ends, whatever asked for a check meanwhile; a menu about to show is checked at once.
TEST_F(MenuChecks, WithinABatchTheyWaitForItsEnd)
{
    {
        CCMainMenuBar::ValidationBatch outer;
        {
            CCMainMenuBar::ValidationBatch inner;
            commands.add(QStringLiteral("printDocument:"));
            // Even an explicit validate() waits while a batch lives, and the end of the inner
            // batch does not release it.
            menu.validate();
        }
        EXPECT_FALSE(print->isVisible()); // the outer batch still lives
    }
    // No call comes between the end of the outer batch and this check: ending the batch ran the
    // pending one.
    EXPECT_TRUE(print->isVisible());

    // A menu shown while a batch lives shows what may run now.
    CCMainMenuBar::setCommand(QStringLiteral("printDocument:"),
                              {[this](QAction *) { ++commands.runs[QStringLiteral("printDocument:")]; },
                               [](QAction *) { return false; }, {}});
    // Lives until the test body ends, so its end cannot be what disables the item checked below.
    CCMainMenuBar::ValidationBatch batch;
    menu.validateForDisplay();
    EXPECT_FALSE(print->isEnabled());
}

// Once the program ends nothing checks the items; a new start checks them anew.
TEST_F(MenuChecks, AnEndingProgramLeavesTheItemsAlone)
{
    // A static flag, so it has to be cleared again before the test ends or later tests would find
    // their items unchecked.
    CCMainMenuBar::setProgramEnding(true);
    commands.add(QStringLiteral("printDocument:"));
    menu.validate();
    EXPECT_FALSE(print->isVisible());
    CCMainMenuBar::setProgramEnding(false);
    CCMainMenuBar::revalidateAll();
    EXPECT_TRUE(print->isVisible());
}

// The titles do not resemble the selectors, so two swapped commands would be easy to miss.
// Comparing the action pointers ties each title to its selector.
TEST(MainMenuBar, CircularDistributionTitlesNameTheirCommands)
{
    CCMainMenuBar menu(CCMainMenuBar::standardBarcodeTypes());
    EXPECT_EQ(menu.itemFor(QStringLiteral("circularAlignMiddle")),
              menu.itemAt({QStringLiteral("Format"), QStringLiteral("Distribute"), QStringLiteral("Equal Angles")}));
    EXPECT_EQ(menu.itemFor(QStringLiteral("circularSpacing")),
              menu.itemAt({QStringLiteral("Format"), QStringLiteral("Distribute"), QStringLiteral("Average Distance")}));
}
