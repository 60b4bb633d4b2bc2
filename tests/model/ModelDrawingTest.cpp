/*
 * Checks groups, guidelines and the core document through what can be seen from outside. The
 * drawing tests paint into a small white image and probe single pixels at places worked out by
 * hand. The geometry tests flip, resize and drag a group and compare its origin, size and handle
 * positions. The last two look at the document itself: the notices it sends when its size changes,
 * and the obstacles it reports to the text engine. TestBox and FakeLinks take the place of real
 * components and window controllers.
 */
#include "ModelTestSupport.h"

#include "foundation/CDDDrawer.h"
#include "model/CFTCoreDocObstacles.h"
#include "model/CFTGroup.h"
#include "platform/NotificationCenter.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace modeltest;

namespace {

// The comparison is exact, so even a faint antialiased trace counts as drawn. Pixels of an RGB32
// image read back with full alpha, which matches what qRgb builds.
bool isBackground(QRgb p)
{
    return p == qRgb(255, 255, 255);
}

} // namespace

TEST(ModelDrawing, SelectionHandlesOfARotatedGroup)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the image is saved and probed.
        QPainter painter(&image);
        CDDDrawer drawer(&painter, 1.0, true);
        CFTGroup group(FTComponentList{new TestBox(30, 50, 20, 20), new TestBox(70, 50, 20, 20)});
        // The turn is about the centre of the children's bounds, which run from 30 to 90 and from
        // 50 to 70. The corner (30, 50) is (-30, -10) from there; with y pointing down a quarter
        // turn makes that (10, -30), which is (70, 30).
        group.SetAngle(M_PI / 2);
        group.DrawSelection(&drawer, nullptr);
    }
    lumora::test::saveArtifact(image, QStringLiteral("model-group-selection.png"));
    // The group (30, 50, 60, 20) turned a quarter about (60, 60): its corners lie at (70, 30),
    // (70, 90), (50, 90), (50, 30); a handle is drawn on each, none at the centre.
    for (const QPoint p : {QPoint(70, 30), QPoint(70, 90), QPoint(50, 90), QPoint(50, 30), QPoint(70, 60)})
        EXPECT_FALSE(isBackground(image.pixel(p))) << p.x() << "," << p.y();
    EXPECT_TRUE(isBackground(image.pixel(60, 60)));
    EXPECT_TRUE(isBackground(image.pixel(30, 50))) << "the unturned corner has no handle";
}

TEST(ModelDrawing, GuidelinesDrawInTheirLockColour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDDDrawer drawer(&painter, 1.0, true);
        // A position of 10.5 is the middle of pixel column 10, and 30.5 that of row 30. The probes
        // keep away from the crossing at (10, 30), so each sees one line only.
        CFTLayoutGuideline vertical(kGuidelineVertical, 10.5);
        vertical.Draw(&drawer, 0, 0, 40, 40);
        CFTLayoutGuideline horizontal(kGuidelineHorizontal, 30.5);
        horizontal.setLock(true);
        horizontal.Draw(&drawer, 0, 0, 40, 40);
    }
    EXPECT_FALSE(isBackground(image.pixel(10, 5)));
    EXPECT_FALSE(isBackground(image.pixel(5, 30)));
    EXPECT_NE(image.pixel(10, 5), image.pixel(5, 30)) << "locked and unlocked colours differ";
    EXPECT_TRUE(isBackground(image.pixel(20, 20)));
}

TEST(GroupGeometry, FlipMirrorsTheChildrenAboutTheCentre)
{
    // The bounds run from 0 to 30 in x, so the mirror axis is x = 15: the box at 0 to 10 lands on
    // 20 to 30 and the other one on 0 to 10. The bounds themselves stay as they were.
    auto *a = new TestBox(0, 0, 10, 10), *b = new TestBox(20, 5, 10, 10);
    CFTGroup group(FTComponentList{a, b});
    group.setFlipX(true);
    EXPECT_TRUE(group.IsFlipX());
    EXPECT_NEAR(a->GetOriginX(), 20, 1e-9);
    EXPECT_NEAR(b->GetOriginX(), 0, 1e-9);
    EXPECT_NEAR(group.GetOriginX(), 0, 1e-9);
    EXPECT_NEAR(group.GetSizeX(), 30, 1e-9);
    // A negative width mirrors too and moves the group to the left.
    group.SetSize(-30, 15);
    // The group was already flipped, so this second mirroring cancels the flag. It now reaches
    // from -30 to 0, and the width reads back positive.
    EXPECT_FALSE(group.IsFlipX());
    EXPECT_NEAR(group.GetOriginX(), -30, 1e-9);
    EXPECT_NEAR(group.GetSizeX(), 30, 1e-9);
}

TEST(GroupGeometry, DraggingAHandleOfATurnedGroupKeepsTheOppositeEdge)
{
    CFTGroup group(FTComponentList{new TestBox(0, 0, 40, 20)});
    group.SetAngle(M_PI / 2);
    double fixedX = 0, fixedY = 0;
    // The centre is (20, 10) and the left middle (-20, 0) from it, which the turn makes (0, -20),
    // so the fixed point is (20, -10). At width 50 the centre has to move to (20, 15) for that
    // point to stay, since 15 - 25 = -10.
    group.GetDotCoord(6, &fixedX, &fixedY); // left middle, opposite of the dragged right one
    int dot = 14;
    // In the page, the group's own x axis points down: drag 10 down.
    group.MoveDot(dot, 0, 10, nullptr);
    EXPECT_NEAR(group.GetSizeX(), 50, 1e-6);
    double x = 0, y = 0;
    group.GetDotCoord(6, &x, &y);
    EXPECT_NEAR(x, fixedX, 1e-6);
    EXPECT_NEAR(y, fixedY, 1e-6);
}

TEST(CoreDocAnnouncements, LabelSizeAnnouncesAndAsksForNewBounds)
{
    // Declared before the document, so the links it installs globally outlast it and are withdrawn
    // last.
    FakeLinks links;
    int posts = 0;
    QObject owner;
    // The observer is tied to this controller as the sender, so the count shows that the post
    // comes from the document's own window controller.
    NotificationCenter::defaultCenter()->addObserver(&owner, "FTDocViewBoundsMayBeChanged", &links.controller,
                                                     [&](const Notification &) { ++posts; });
    CFTCoreDoc doc;
    // The test relies on a new document being 252 wide already, which makes this a change to the
    // same value.
    doc.SetLabelSizeX(252);
    EXPECT_TRUE(links.controller.events.isEmpty()) << "unchanged: nothing announced";
    doc.setDocumentSizeX(300, 0, false); // the page is turned: this is the label's height
    EXPECT_EQ(doc.GetLabelSizeY(), 300);
    EXPECT_EQ(links.controller.events, QStringList({"will currentPageSizeY", "did currentPageSizeY"}));
    // The post is counted only after pending events have run, as it may be delivered from the
    // event queue.
    lumora::test::drainEvents();
    EXPECT_EQ(posts, 1);
}

TEST(CoreDocObstacles, TheTextEngineAsksThroughItsOwnInterface)
{
    CFTCoreDoc doc;
    // Only the address of this int matters: TestBox compares it with the pointer it is asked about
    // and never reads through it. That is how the document can tell which component the text
    // belongs to.
    int container = 0;
    auto *textBox = new TestBox(0, 0, 100, 100);
    textBox->textContainer = &container;
    auto *above = new TestBox(10, 10, 20, 20);
    doc.AddObject(textBox, 0, false, false);
    doc.AddObject(above, 0, false, false);
    above->SetWrapType(textWrapRight);
    const CCTextObstacleSource *source = doc.textObstacleSource();
    ASSERT_EQ(source, doc.textObstacleSource());
    const QList<CCWrapObstacle> obstacles = source->GetIntersectPathForRect(
        QRectF(0, 0, 100, 20), 0, 0, 50, 50, 0, reinterpret_cast<const CCTextExtContainer *>(&container), textWrapAny);
    // The text box covers the whole asked area but is no obstacle to its own text, so one entry
    // remains.
    ASSERT_EQ(obstacles.size(), 1);
    EXPECT_EQ(obstacles[0].wrapType, textWrapRight);
    // The asked strip ends at y = 20 while the box reaches down to 30; the path is still the whole
    // box, not the part inside the strip.
    EXPECT_EQ(obstacles[0].path.boundingRect(), QRectF(10, 10, 20, 20));
}
