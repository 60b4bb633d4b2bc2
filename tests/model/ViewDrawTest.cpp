// What the view engine draws: master layers beneath the page, the foreground at half opacity
// while the background is edited, selection handles, guidelines and the dashed snap hints.

#include "ViewTestSupport.h"

#include "tests/common/TestSupport.h"

#include <QImage>
#include <QPainter>

using namespace viewtest;

namespace {

// The colours lie further apart than near() tolerates, so one pixel tells which layer is on top.
const QColor kMaster(190, 190, 190), kMasterFront(110, 110, 110), kBack(70, 110, 230), kFront(230, 60, 40);

class ViewDraw : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        doc.addMasterPageAt(0);
        // Page 0 must refer to the master page before the two master boxes can show beneath it.
        doc.setMasterPageForPage(0, 0);
        doc.AddObject(new TestBox(20, 20, 360, 60, kMaster), 0, true, true);
        doc.AddObject(new TestBox(20, 220, 100, 60, kMasterFront), 0, false, true);
        back = new TestBox(100, 50, 150, 150, kBack);
        doc.AddObject(back, 0, true, false);
        // Overlaps back between x 200 and 250 and y 100 and 200. The point (225, 150) lies in that
        // overlap and shows how the two layers combine, while (330, 150) lies on front alone.
        front = new TestBox(200, 100, 150, 100, kFront);
        doc.AddObject(front, 0, false, false);
        addGuide(kGuidelineVertical, 60);
        view.scale = 2.0;
    }

    // The page at twice its size, as the canvas draws it.
    QImage render(const QString &name)
    {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block destroys the painter, which ends painting before the image is saved
            // and returned.
            QPainter painter(&image);
            painter.scale(view.scale, view.scale);
            view.DrawAll(&painter, QRectF(0, 0, 400, 300));
        }
        lumora::test::saveArtifact(image, name);
        return image;
    }

    // Takes page coordinates and doubles them, so it only fits images drawn at scale 2: (30, 30)
    // reads pixel (60, 60).
    static QColor at(const QImage &image, double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); }

    static bool near(const QColor &a, const QColor &b)
    {
        // The margin of 3 per channel absorbs rounding from blending.
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    }

    static QColor over(const QColor &top, const QColor &under)
    {
        // Half opacity is the mean of both colours: kFront over white gives (242, 157, 147).
        return QColor((top.red() + under.red()) / 2, (top.green() + under.green()) / 2,
                      (top.blue() + under.blue()) / 2);
    }

    TestBox *back = nullptr;
    TestBox *front = nullptr;
};

} // namespace

TEST_F(ViewDraw, MasterLayersBeneathAndTheForegroundFadedWhileEditingTheBackground)
{
    view.backgroundMode = true;
    view.select(back);
    // The hints are set by hand, without a drag. Index 0 is a vertical line at x 300 from y 10 to
    // 290, index 1 a horizontal one at y 250 from x 10 to 390.
    view.snapHintShown[0][0] = true;
    view.snapHintLines[0][0] = 300;
    view.snapHintLines[0][1] = 10;
    view.snapHintLines[0][2] = 290;
    view.snapHintShown[1][0] = true;
    view.snapHintLines[1][0] = 250;
    view.snapHintLines[1][1] = 10;
    view.snapHintLines[1][2] = 390;
    const QImage image = render(QStringLiteral("view-background-editing.png"));

    EXPECT_TRUE(near(at(image, 30, 30), kMaster)) << "the master page's background list";
    EXPECT_TRUE(near(at(image, 30, 230), kMasterFront)) << "the master page's foreground list";
    EXPECT_TRUE(near(at(image, 150, 60), kBack)) << "the page's background list over the master";
    EXPECT_TRUE(near(at(image, 330, 150), over(kFront, Qt::white))) << "the foreground at half opacity";
    EXPECT_TRUE(near(at(image, 225, 150), over(kFront, kBack)));

    // Handles on the selected component's corners, none at its centre.
    for (const QPointF p : {QPointF(100, 50), QPointF(250, 200), QPointF(175, 50)})
        EXPECT_FALSE(near(at(image, p.x(), p.y()), kBack)) << p.x() << "," << p.y();
    EXPECT_TRUE(near(at(image, 175, 125), kBack));

    // The guideline, and the dashed hints: blue dashes with gaps along their lines.
    EXPECT_FALSE(near(at(image, 60, 290), Qt::white));
    int blue = 0, gaps = 0;
    // Pixel column 600 is page x 300. The line runs from pixel 20 to 580, and the loop stays
    // inside both ends so that blank paper beyond them is not counted as gaps.
    for (int y = 30; y < 560; ++y) {
        const QColor c = image.pixelColor(600, y);
        (c.blue() > 200 && c.red() < 80 && c.green() < 80 ? blue : gaps)++;
    }
    EXPECT_GT(blue, 200);
    EXPECT_GT(gaps, 40);
    blue = 0;
    // Pixel row 500 is page y 250, the horizontal hint.
    for (int x = 30; x < 770; ++x) {
        const QColor c = image.pixelColor(x, 500);
        blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
    }
    EXPECT_GT(blue, 300);
}

TEST_F(ViewDraw, ForegroundEditingAndHiddenForeground)
{
    QImage image = render(QStringLiteral("view-foreground-editing.png"));
    // The same overlap point as before now shows front at full strength, since its own layer is
    // being edited.
    EXPECT_TRUE(near(at(image, 225, 150), kFront));
    EXPECT_TRUE(near(at(image, 300, 290), Qt::white)) << "no hint without a snap";

    view.backgroundMode = true;
    owner.showForeground = false;
    image = render(QStringLiteral("view-foreground-hidden.png"));
    EXPECT_TRUE(near(at(image, 330, 150), Qt::white));
    // With the foreground hidden the overlap shows back unmixed.
    EXPECT_TRUE(near(at(image, 225, 150), kBack));

    // Editing the master page itself: its lists only, at full strength.
    view.backgroundMode = false;
    view.masterMode = true;
    view.masterIndex = 0;
    image = render(QStringLiteral("view-master-editing.png"));
    EXPECT_TRUE(near(at(image, 30, 230), kMasterFront));
    // Either colour passes: the check rules out the page's own back box, which also covers this
    // point.
    EXPECT_TRUE(near(at(image, 150, 60), kMaster) || near(at(image, 150, 60), Qt::white));
    EXPECT_TRUE(near(at(image, 330, 150), Qt::white));
}

TEST_F(ViewDraw, MultipleSelectionHandlesOnTheCommonFrame)
{
    view.select(front);
    // The two boxes are in different lists, so the mode changes between the selections. The first
    // one has to stay selected, or the frame would shrink to back alone.
    view.backgroundMode = true;
    view.select(back);
    const QImage image = render(QStringLiteral("view-multiple-selection.png"));
    // The common frame is (100, 50) to (350, 200); its middle top handle lies at (225, 50).
    EXPECT_FALSE(near(at(image, 225, 50), Qt::white));
    EXPECT_FALSE(near(at(image, 350, 125), over(kFront, Qt::white)));
    EXPECT_TRUE(near(at(image, 225, 125), over(kFront, kBack))) << "no handle at the centre";
}

TEST_F(ViewDraw, GuidelineTooltipFollowsThePointerWhileDragging)
{
    CFTLayoutGuideline *g = doc.GetLayoutGuidelines(0, false).front();
    auto tooltip = [&](double x, double y, bool onlyWhileDragging) {
        view.lastPointX = x;
        view.lastPointY = y;
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        view.getDrawer()->setPainter(&painter);
        view.getDrawer()->scale = 2;
        view.DrawLayoutGuidelineTooltip(QRectF(0, 0, 400, 300), onlyWhileDragging);
        // The painter is local to this lambda, so the drawer must let go of it before it is
        // destroyed.
        view.getDrawer()->setPainter(nullptr);
        return image;
    };
    auto marked = [](const QImage &image, QRect area) {
        // bottom() and right() of a QRect are the last row and column inside it, hence <=. A
        // height of 600 from 0 ends at 599.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    view.operLayoutGuideline = g;
    view.operMode = kOperGuidelineDrag;
    QImage image = tooltip(60, 100, true);
    lumora::test::saveArtifact(image, QStringLiteral("view-guideline-tooltip.png"));
    // The pointer at (60, 100) is pixel (120, 200), so the area searched starts 10 pixels right of
    // and below it.
    EXPECT_TRUE(marked(image, QRect(130, 210, 60, 30))) << "right of and below the pointer";
    EXPECT_FALSE(marked(image, QRect(0, 0, 110, 190)));

    image = tooltip(395, 100, true);
    // The pointer is at pixel 790 of 800, with no room to its right.
    EXPECT_TRUE(marked(image, QRect(600, 210, 160, 30))) << "left of the pointer near the right edge";

    view.operMode = kOperIdle;
    EXPECT_FALSE(marked(tooltip(60, 100, true), QRect(0, 0, 800, 600))) << "only while dragging";
    // Passing false draws the tooltip in idle mode too.
    EXPECT_TRUE(marked(tooltip(60, 100, false), QRect(0, 0, 800, 600)));
    // x 500 is beyond the visible width of 400, which suppresses the tooltip even though false is
    // passed.
    EXPECT_FALSE(marked(tooltip(500, 100, false), QRect(0, 0, 800, 600))) << "pointer outside the visible area";
}
