/*
 * Checks the controls that are drawn from named pictures, first the pictures themselves and then
 * the state that picks between them. Simulated mouse events drive the tab button and the
 * pull-down, and the tests read back state, picture names and signal counts. The tab view is
 * checked by the geometry it computes for its strip and pages. The last test puts the controls
 * into fixed states and saves pictures of them.
 */
#include "widgets/CCDTabButton.h"
#include "widgets/CCDTabViewWithCustomTabs.h"
#include "widgets/CCPullDownButton.h"
#include "widgets/CCWidgetImages.h"
#include "widgets/HUDButton.h"

#include "WidgetShots.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

TEST(ImageDrawnControls, EveryNamedPictureExistsWithItsSize)
{
    for (const char *name : {"search_white_left", "search_white_middle", "search_white_right", "search_color_left",
                             "search_color_middle", "search_color_right", "search_white_unpr_del", "search_color_unpr_del",
                             "search_white_pr_del", "search_color_pr_del", "search_white_left_simple"}) {
        const QSizeF size = CCWidgetImageSize(QString::fromLatin1(name));
        EXPECT_EQ(size.height(), 21) << name;
        // The pieces of a search field share a height of 21. Middle pieces are 32 wide, and the
        // ends and delete buttons are 24, so the name decides the expected width.
        EXPECT_EQ(size.width(), QByteArray(name).contains("middle") ? 32 : 24) << name;
    }
    for (const char *name : {"search_delete", "HUDButtonLeftN", "HUDButtonFillP", "HUDButtonRightN", "HUDCheckboxOnN",
                             "HUDCheckboxOffP", "tab_foreground", "tab_background", "gearT", "gearT_select", "sort", "sort_select"})
        EXPECT_TRUE(CCWidgetImageExists(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(CCWidgetImageExists(QStringLiteral("no_such_picture")));
    // Bitmaps at 2x are twice as large in pixels and the same size in points.
    const QImage twice = CCWidgetImage(QStringLiteral("gearT"), 2);
    EXPECT_EQ(twice.size(), (CCWidgetImageSize(QStringLiteral("gearT")) * 2).toSize());
    // deviceIndependentSize() divides the pixels by the image's device pixel ratio, so this holds
    // only if the doubled image also carries a ratio of 2.
    EXPECT_EQ(twice.deviceIndependentSize(), CCWidgetImageSize(QStringLiteral("gearT")));
}

TEST(HUDButton, TitleColourFollowsTheEnabledState)
{
    HUDButton button(QStringLiteral("Apply"));
    // An explicit family and weight are set first, so the checks after the enabled state has
    // changed twice can show that recolouring the title did not reset the font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    button.setFont(font);
    EXPECT_EQ(button.titleColor(), QColor(Qt::white));
    button.setEnabled(false);
    EXPECT_EQ(button.titleColor().red(), 198);
    button.setEnabled(true);
    EXPECT_EQ(button.titleColor(), QColor(Qt::white));
    EXPECT_EQ(button.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(button.font().bold());

    // The first argument chooses On or Off and the second chooses the N or P ending of the picture
    // name.
    EXPECT_EQ(HUDButtonCell::checkboxImage(true, false), QStringLiteral("HUDCheckboxOnN"));
    EXPECT_EQ(HUDButtonCell::checkboxImage(false, true), QStringLiteral("HUDCheckboxOffP"));
    EXPECT_EQ(HUDButtonCell::partImage("Fill", true), QStringLiteral("HUDButtonFillP"));
    // The title is inset by 8 on both sides, 100 - 16 = 84. It starts 1 below the top and is 18
    // high, which leaves 3 of the 22 free at the bottom.
    EXPECT_EQ(HUDButtonCell::titleRect(QRectF(0, 0, 100, 22)), QRectF(8, 1, 84, 18));
}

TEST(CCDTabButton, ClicksSwitchTabsOnlyBetweenTheEnds)
{
    CCDTabButton tab;
    EXPECT_EQ(tab.tag(), 87);
    EXPECT_EQ(tab.size(), QSize(100, 24));
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // The spy is attached before the first click, and its count runs on through all the cases
    // below.
    QSignalSpy sent(&tab, &CCDTabButton::editBackButton);
    struct Case {
        int x;
        bool background;
        int sentSoFar;
    };
    // The cases run in order on one button and depend on each other. The click at 45 switches to
    // the background and sends the signal. 46 asks for the same state, and 5 and 80 lie towards
    // the ends, so nothing changes. The first click at 30 switches back and sends the second
    // signal; the repeated one sends none.
    for (const Case &c : {Case{45, true, 1}, Case{46, true, 1}, Case{5, true, 1}, Case{80, true, 1}, Case{30, false, 2}, Case{30, false, 2}}) {
        QTest::mouseClick(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 12));
        EXPECT_EQ(tab.editBackground(), c.background) << c.x;
        EXPECT_EQ(sent.count(), c.sentSoFar) << c.x;
    }
    // Setting the state from code changes it without sending the signal, so the count stays at 2.
    tab.setEditBackground(true);
    EXPECT_TRUE(tab.editBackground());
    EXPECT_EQ(sent.count(), 2);
}

TEST(CCPullDownButton, PressedPictureWhileTheMenuIsOpen)
{
    CCGearPullDownButton gear;
    QMenu menu;
    menu.addAction(QStringLiteral("Rename"));
    gear.setPullDownMenu(&menu);
    gear.resize(gear.sizeHint());
    gear.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gear));
    EXPECT_EQ(gear.imageName(), QStringLiteral("gearT"));
    // A press without a release is enough to open the menu. The call returns while the menu is
    // still up, which lets the next lines look at the open state.
    QTest::mousePress(&gear, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(gear.imageName(), QStringLiteral("gearT_select"));
    // Hiding the menu is what brings the normal picture back; the button gets no release event
    // here.
    menu.hide();
    EXPECT_EQ(gear.imageName(), QStringLiteral("gearT"));

    CCPullDownButton sort;
    EXPECT_EQ(sort.imageName(), QStringLiteral("sort"));
}

TEST(CCDTabViewWithCustomTabs, StripIsCentredAndPagesSitBelowIt)
{
    // The spare width is halved: (400 - 120) / 2 = 140. With a strip of 390 half of the spare
    // width would be 5, but the strip goes to the left edge instead.
    EXPECT_EQ(CCDTabViewWithCustomTabs::customTabsOrigin(400, 120), QPoint(140, 10));
    EXPECT_EQ(CCDTabViewWithCustomTabs::customTabsOrigin(400, 390), QPoint(0, 10));

    CCDTabViewWithCustomTabs view;
    view.resize(400, 300);
    auto *strip = new QWidget;
    strip->setFixedSize(120, 24);
    view.addTab(new QWidget, QStringLiteral("One"));
    view.setCustomTabs(strip);
    QWidget refused; // a refused strip stays the caller's
    view.setCustomTabs(&refused); // only once
    EXPECT_EQ(view.customTabs(), strip);
    EXPECT_EQ(refused.parent(), nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(strip->pos(), QPoint(140, 10));
    const QRect content = view.contentRect();
    // The strip covers y 10 to 34. The pages start at 36, just below it, and are 300 - 14 - 7 - 24
    // = 255 high.
    EXPECT_EQ(content.top(), 7 + 10 + 24 - 5);
    EXPECT_EQ(content.height(), 300 - 14 - 7 - 24);
    // Searching direct children keeps a stacked widget nested inside a page from being found
    // instead.
    EXPECT_EQ(view.findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly)->geometry(), content);
}

TEST(ImageDrawnControls, Screenshots)
{
    // HUD buttons on a dark panel.
    QWidget hud;
    // Without this a child widget would not fill itself from its palette; here it makes sure the
    // dark Window colour is painted behind the buttons.
    hud.setAutoFillBackground(true);
    QPalette dark = hud.palette();
    dark.setColor(QPalette::Window, QColor(38, 40, 44));
    hud.setPalette(dark);
    auto *row = new QHBoxLayout(&hud);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *normal = new HUDButton(QStringLiteral("Apply"));
    auto *pressed = new HUDButton(QStringLiteral("Pressed"));
    // Shows the pressed look without a mouse event, so no release is needed afterwards.
    pressed->setDown(true);
    auto *disabled = new HUDButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto *check = new HUDButton(QStringLiteral("Shadow"));
    check->setKind(HUDButton::CheckBox);
    check->setChecked(true);
    auto *unchecked = new HUDButton(QStringLiteral("Mirror"));
    unchecked->setKind(HUDButton::CheckBox);
    for (HUDButton *b : {normal, pressed, disabled, check, unchecked})
        row->addWidget(b);
    hud.resize(hud.sizeHint());
    // The widget counts as shown and gets its layout, but no window appears on the screen.
    hud.setAttribute(Qt::WA_DontShowOnScreen);
    hud.show();
    saveWidgetShots(&hud, QStringLiteral("hud-buttons"));

    // Tab button in both states, pull-downs closed and open.
    QWidget tabs;
    auto *tabRow = new QHBoxLayout(&tabs);
    tabRow->setContentsMargins(12, 12, 12, 12);
    tabRow->setSpacing(14);
    auto *front = new CCDTabButton;
    auto *back = new CCDTabButton;
    back->setEditBackground(true);
    front->setFixedSize(front->sizeHint());
    back->setFixedSize(back->sizeHint());
    tabRow->addWidget(front);
    tabRow->addWidget(back);
    tabs.resize(tabs.sizeHint());
    tabs.setAttribute(Qt::WA_DontShowOnScreen);
    tabs.show();
    saveWidgetShots(&tabs, QStringLiteral("tab-button"));

    QWidget pulls;
    auto *pullRow = new QHBoxLayout(&pulls);
    pullRow->setContentsMargins(12, 12, 12, 12);
    pullRow->setSpacing(14);
    QMenu menu;
    menu.addAction(QStringLiteral("Name"));
    auto *gear = new CCGearPullDownButton;
    auto *gearOpen = new CCGearPullDownButton;
    auto *sort = new CCPullDownButton;
    auto *sortOpen = new CCPullDownButton;
    // The casts give the list one element type; without them the mixed pointer types could not be
    // deduced.
    for (CCPullDownButton *b : {static_cast<CCPullDownButton *>(gear), static_cast<CCPullDownButton *>(gearOpen), sort, sortOpen}) {
        b->setFixedSize(b->sizeHint());
        pullRow->addWidget(b);
    }
    pulls.resize(pulls.sizeHint());
    pulls.setAttribute(Qt::WA_DontShowOnScreen);
    pulls.show();
    // The pulls widget is already shown at this point, so the presses reach buttons that have
    // their final size and place.
    for (CCPullDownButton *b : {static_cast<CCPullDownButton *>(gearOpen), sortOpen}) {
        b->setPullDownMenu(&menu);
        QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_TRUE(b->isMenuOpen());
        // With its signals blocked the menu closes without announcing it, so the button keeps its
        // open picture for the shot. Unblocking afterwards matters because the same menu serves
        // the second button too.
        menu.blockSignals(true);
        menu.hide();
        menu.blockSignals(false);
    }
    saveWidgetShots(&pulls, QStringLiteral("pull-downs"));

    // A tab view with its own strip of buttons.
    CCDTabViewWithCustomTabs tabView;
    tabView.addTab(new QLabel(QStringLiteral("  Colour page")), QStringLiteral("Colour"));
    tabView.addTab(new QLabel(QStringLiteral("  Gradient page")), QStringLiteral("Gradient"));
    auto *strip = new QWidget;
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    // A button group is exclusive by default, so one strip button is checked at a time. As a child
    // of the strip it is deleted together with it.
    auto *group = new QButtonGroup(strip);
    for (const char *title : {"Colour", "Gradient"}) {
        auto *b = new QPushButton(QString::fromLatin1(title));
        b->setCheckable(true);
        group->addButton(b);
        stripRow->addWidget(b);
    }
    group->buttons().first()->setChecked(true);
    tabView.setCustomTabs(strip);
    tabView.resize(320, 160);
    tabView.setAttribute(Qt::WA_DontShowOnScreen);
    tabView.show();
    saveWidgetShots(&tabView, QStringLiteral("tab-view"));
}
