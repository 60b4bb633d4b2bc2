/*
 * Checks what the document controller does for the whole application: it fills the design element
 * menus, decides whether quitting may go ahead while discs are printing, and redraws the windows
 * of open documents. Fake printers give a fixed reply and count how often they are asked, and
 * signal spies catch what the controller announces. Quitting can take two stages: a first answer
 * of "later", then a signal once the awaited prints have reported back.
 */
#include "DocumentTestSupport.h"

#include "document/ui/CADocumentController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

using namespace documenttest;

namespace {

using ControllerTest = DocumentTest;

class FakePrinter : public CCDiscPrinter
{
public:
    explicit FakePrinter(TerminateReply reply) : reply(reply) {}
    // Derived from the reply so that the two agree: a printer that does not let the application
    // quit at once also counts as busy.
    bool isProgressLaunching() const override { return reply != TerminateNow; }
    TerminateReply terminationReply() override
    {
        // The count shows whether the controller asked this printer at all, which the returned
        // answer alone cannot tell.
        ++asked;
        return reply;
    }
    TerminateReply reply;
    int asked = 0;
};

// Searches by the tag kept in the action's data, not by title. The result is null when no item has
// the tag, and also when the item found has no submenu, so callers check it before use.
QMenu *submenu(QMenu *menu, int tag)
{
    for (QAction *action : menu->actions())
        if (action->data() == QVariant(tag))
            return action->menu();
    return nullptr;
}

// Each item as "title/tag", separators as "-".
QStringList describe(QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + QLatin1Char('/') + action->data().toString());
    return items;
}

} // namespace

TEST_F(ControllerTest, DesignElementMenusHoldEveryKindInOrder)
{
    QMenuBar bar;
    QMenu *designElement = CADocumentController::createDesignElementMenu(&bar);
    bar.addMenu(designElement);
    CADocumentController controller;
    controller.fillDesignElementsMenu(&bar);
    controller.fillDesignElementsMenu(&bar); // filling again duplicates nothing

    QMenu *add = submenu(designElement, CADocumentController::kAddTag);
    QMenu *change = submenu(designElement, CADocumentController::kChangeTag);
    ASSERT_TRUE(add && change);
    const QStringList items = describe(add);
    // Separators are actions too: 54 less the 9 separators leaves 45 real items. A kind may appear
    // in several sections, as Kind 3 does again at index 13, right after a separator.
    EXPECT_EQ(items.size(), 54);
    EXPECT_EQ(items.count(QStringLiteral("-")), 9);
    EXPECT_EQ(items.count(QStringLiteral("Kind 3/3")), 3);
    EXPECT_EQ(items.mid(0, 3), (QStringList{QStringLiteral("Kind 3/3"), QStringLiteral("Kind 4/4"), QStringLiteral("Kind 5/5")}));
    EXPECT_EQ(items.mid(12, 2), (QStringList{QStringLiteral("-"), QStringLiteral("Kind 3/3")}));
    EXPECT_EQ(items.back(), QStringLiteral("Design Element From Layout\u2026/-2"));
    for (int kind : {1, 2, 44, 45, 46, 47})
        EXPECT_FALSE(items.contains(QStringLiteral("Kind %1/%1").arg(kind))) << kind;
    EXPECT_EQ(describe(change), items);

    QSignalSpy adding(&controller, &CADocumentController::addDesignElement);
    QSignalSpy changing(&controller, &CADocumentController::changeDesignElement);
    // The signal must carry the item's tag and not its position: index 1 holds Kind 4 and so sends
    // 4, and the last item sends -2.
    add->actions().at(1)->trigger();
    change->actions().back()->trigger();
    ASSERT_EQ(adding.size(), 1);
    EXPECT_EQ(adding.front().front().toInt(), 4);
    ASSERT_EQ(changing.size(), 1);
    EXPECT_EQ(changing.front().front().toInt(), -2);

    // A menu without the items finds nothing to fill.
    QMenuBar bare;
    controller.fillDesignElementsMenu(&bare);
    EXPECT_TRUE(bare.actions().isEmpty());
}

TEST_F(ControllerTest, QuittingWaitsForRunningDiscPrints)
{
    using R = CCDiscPrinter::TerminateReply;
    struct Case
    {
        R lightScribe, labelFlash, expected;
        int labelFlashAsked;
    };
    // A cancel from LightScribe settles the matter, so LabelFlash is not asked (count 0). In the
    // other rows both are asked, and a reply other than TerminateNow prevails.
    const Case cases[] = {
        {R::TerminateNow, R::TerminateNow, R::TerminateNow, 1},
        {R::TerminateNow, R::TerminateLater, R::TerminateLater, 1}, // asked though LightScribe is idle
        {R::TerminateLater, R::TerminateNow, R::TerminateLater, 1},
        {R::TerminateCancel, R::TerminateLater, R::TerminateCancel, 0},
        {R::TerminateNow, R::TerminateCancel, R::TerminateCancel, 1},
    };
    for (const Case &c : cases) {
        // The printers are declared before the controller, so they outlive the object that was
        // given their addresses.
        FakePrinter lightScribe(c.lightScribe), labelFlash(c.labelFlash);
        CADocumentController controller;
        controller.setDiscPrinters(&lightScribe, &labelFlash);
        EXPECT_EQ(controller.applicationShouldTerminate(), c.expected);
        EXPECT_EQ(labelFlash.asked, c.labelFlashAsked);
    }

    // Both printing: the application quits once both have finished.
    FakePrinter lightScribe(R::TerminateLater), labelFlash(R::TerminateLater);
    CADocumentController controller;
    controller.setDiscPrinters(&lightScribe, &labelFlash);
    QSignalSpy quit(&controller, &CADocumentController::terminateNow);
    ASSERT_EQ(controller.applicationShouldTerminate(), R::TerminateLater);
    // Two printers answered "later", so two replies are owed. The first must not emit the signal
    // yet; the second emits it once.
    controller.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(quit.size(), 0);
    controller.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(quit.size(), 1);
}

TEST_F(ControllerTest, EveryDocumentWindowIsRedrawn)
{
    CADocumentController controller;
    controller.validateDocumentsView(); // no document: nothing
    CADocument first, second;
    FakeWindowController a, b;
    first.addWindowController(&a);
    second.addWindowController(&b);
    controller.validateDocumentsView();
    // Exactly 1: the earlier call, made with no document open, must not be caught up on when
    // windows appear.
    EXPECT_EQ(a.redraws, 1);
    EXPECT_EQ(b.redraws, 1);
    EXPECT_EQ(b.selectionChanges, 1);
}
