// The main window's entry points open the paper windows over it, window-modally.

#include "PaperUiTestSupport.h"

#include "formats/CCDPaperFormats.h"
#include "formats/ui/CCDCustomElementController.h"
#include "formats/ui/CCDPaperInterface.h"
#include "formats/ui/CCDPaperSelectionController.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// One shared chooser serves the first two actions, so the steps build on each other: it is first
// opened as a chooser, then sent to its Custom tab. Results are read from the shared controllers,
// because the actions return nothing to the caller.
TEST_F(PaperUiTest, EntryPointsOpenTheWindowsOverTheMainWindow)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The starting value -1 differs from the expected 2, so the later check can pass only if the
    // callback really ran.
    int code = -1;
    CCDPaperFormatPtr chosen;
    QAction *change = CCDPaperInterface::makePaperChooserAction(&window, &window,
                                                                 [&](int c, const CCDPaperFormatPtr &p, const CCDLabelFormat *) {
                                                                     code = c;
                                                                     chosen = p;
                                                                 });
    QAction *custom = CCDPaperInterface::makeCustomPapersAction(&window, &window);
    QAction *elements = CCDPaperInterface::makeCustomElementsAction(&window, &window);
    EXPECT_EQ(change->text(), QStringLiteral("Change Paper\u2026"));

    auto *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    // The format is selected before the action is triggered, which lets the test click Replace at
    // once and expect this same name back as the id of the chosen format.
    chooser->setCurrentFormat(QStringLiteral("Avery Cover Sheet"), 4, nullptr, true);
    change->trigger();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->parentWidget(), &window);
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(chooser->replaceButton()->isVisible());
    // The click has to deliver the callback before it returns, since the checks below run without
    // spinning the event loop.
    QTest::mouseClick(chooser->replaceButton(), Qt::LeftButton);
    EXPECT_EQ(code, 2);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->idString(), QStringLiteral("Avery Cover Sheet"));

    custom->trigger();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->currentTabIdentifier(), CCDPaperSelectionController::Custom);
    QTest::mouseClick(chooser->cancelButton(), Qt::LeftButton);

    elements->trigger();
    CCDCustomElementController *dialog = CCDCustomElementController::sharedCustomElementController();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), &window);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}
