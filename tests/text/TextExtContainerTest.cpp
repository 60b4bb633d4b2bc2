#include "text/CCLayoutManager.h"
#include "text/CCTextExtContainer.h"

#include "TextTestSupport.h"
#include "common/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>

#include <limits>
#include <utility>

using namespace lumora::test;

namespace {

// A page with obstacles, top-most first, and one box.
class FakePage : public CCTextObstacleSource, public CCTextContainerOwner
{
public:
    QList<CCWrapObstacle> obstacles;
    QRectF frame{100, 100, 200, 200};
    double angle = 0;
    mutable int queries = 0;

    void add(const QRectF &r, textWrap type)
    {
        QPainterPath p;
        p.addRect(r);
        obstacles.append({p, type, quintptr(obstacles.size() + 1)});
    }
    QList<CCWrapObstacle> GetIntersectPathForRect(const QRectF &rect, double ox, double oy, double cx, double cy, double a,
                                                  const CCTextExtContainer *, textWrap filter) const override
    {
        ++queries;
        return CCTextObstacleQuery::filter(obstacles, rect, ox, oy, cx, cy, a, filter);
    }
    double GetOriginX() const override { return frame.x(); }
    double GetOriginY() const override { return frame.y(); }
    double GetSizeX() const override { return frame.width(); }
    double GetSizeY() const override { return frame.height(); }
    double GetAngle() const override { return angle; }
    const CCTextObstacleSource *obstacleSource() const override { return this; }
};

struct Box
{
    FakePage page;
    CCTextExtContainer container;
    Box()
    {
        container.setOwner(&page);
        container.setBounds(page.frame);
    }
    QRectF line(double y, double h = 14) { return container.lineFragmentRectForProposedRect(QRectF(0, y, 200, h), nullptr); }
};

} // namespace

TEST(TextExtContainer, WithoutObstaclesLinesAreTheBoxWidthMadeIntegral)
{
    CCTextExtContainer lone(QSizeF(200, 200)); // no owner: no document to ask
    EXPECT_EQ(lone.lineFragmentRectForProposedRect(QRectF(0.5, 10.25, 50, 14), nullptr), QRectF(0, 10, 200, 15));
    Box box;
    EXPECT_EQ(box.line(0), QRectF(0, 0, 200, 14));
    // Below the box, or no height: no line.
    EXPECT_TRUE(box.line(190).isEmpty());
    EXPECT_TRUE(box.line(10, 0).isEmpty());
    EXPECT_EQ(box.container.bounds(), QRectF(100, 100, 200, 200));
}

TEST(TextExtContainer, LineFragmentsBesideObstaclesOfEachWrapType)
{
    struct Case
    {
        const char *name;
        QRectF obstacle; // document coordinates; the box is (100, 100, 200, 200)
        textWrap type;
        double y;
        QRectF expected; // container coordinates
    };
    const Case cases[] = {
        // Text to the right of an obstacle over the left half: lines start at its right edge.
        {"right, beside", {80, 140, 80, 60}, textWrapRight, 28, {60, 28, 140, 14}},
        {"right, above", {80, 140, 80, 60}, textWrapRight, 14, {0, 14, 200, 14}},
        {"right, below", {80, 140, 80, 60}, textWrapRight, 112, {0, 112, 200, 14}},
        // Text to the left of an obstacle over the right half: lines end at its left edge.
        {"left, beside", {240, 140, 80, 60}, textWrapLeft, 56, {0, 56, 140, 14}},
        {"left, below", {240, 140, 80, 60}, textWrapLeft, 112, {0, 112, 200, 14}},
        // Above and below only: a line beside it moves down by whole line heights until clear.
        {"above-below", {80, 140, 80, 60}, textWrapAboveBelow, 28, {0, 112, 200, 14}},
        {"above-below, fills the rest", {80, 140, 300, 200}, textWrapAboveBelow, 28, {}},
        // Inward: touching the right edge it keeps text on its left; in the middle nearer the
        // left edge it keeps text on its right.
        {"inward at the right edge", {250, 140, 100, 60}, textWrapInward, 56, {0, 56, 150, 14}},
        {"inward left of middle", {150, 140, 60, 60}, textWrapInward, 56, {110, 56, 90, 14}},
        // An obstacle holding the line's right end (type 1) leaves it no room on that line.
        {"right, holds the line's end", {240, 140, 80, 60}, textWrapRight, 56, {0, 112, 200, 14}},
        {"left, holds the line's start", {80, 140, 80, 60}, textWrapLeft, 56, {0, 112, 200, 14}},
        // Never an obstacle.
        {"none", {80, 140, 80, 60}, textWrapNone, 28, {0, 28, 200, 14}},
    };
    for (const Case &c : cases) {
        Box box;
        box.page.add(c.obstacle, c.type);
        EXPECT_EQ(box.line(c.y), c.expected) << c.name;
        EXPECT_EQ(box.page.obstacles[0].wrapType, c.type) << c.name << ": the obstacle's own type is never changed";
    }
}

TEST(TextExtContainer, RotatedBoxSeesObstaclesInItsOwnFrame)
{
    // A box turned half a turn: its first line lies upside down at the bottom of the page
    // rectangle, so an obstacle at the page's bottom right sits at the start of that line.
    Box box;
    box.page.angle = M_PI;
    box.container.setAngle(M_PI);
    box.page.add({240, 270, 80, 40}, textWrapRight);
    EXPECT_EQ(box.line(0), QRectF(60, 0, 140, 14));
    EXPECT_EQ(box.line(100), QRectF(0, 100, 200, 14));
}

TEST(TextExtContainer, Geometry)
{
    QPointF p;
    EXPECT_FALSE(CCTextExtContainer::getLinesCrossPoint(&p, {0, 0}, {1, 1}, {0, 1}, {1, 2.0005}));
    EXPECT_FALSE(CCTextExtContainer::getLinesCrossPoint(&p, {0, 0}, {0, 1}, {2, 0}, {2, 5}));
    ASSERT_TRUE(CCTextExtContainer::getLinesCrossPoint(&p, {0, 0}, {4, 4}, {0, 4}, {4, 0}));
    EXPECT_EQ(p, QPointF(2, 2));
    ASSERT_TRUE(CCTextExtContainer::getLinesCrossPoint(&p, {3, -5}, {3, 5}, {0, 1}, {6, 4}));
    EXPECT_EQ(p, QPointF(3, 2.5));
    EXPECT_TRUE(CCTextExtContainer::areLinesIntersected({0, 0}, {4, 4}, {0, 4}, {4, 0}));
    EXPECT_TRUE(CCTextExtContainer::areLinesIntersected({0, 0}, {2, 2}, {2, 2}, {4, 0})); // end points count
    EXPECT_FALSE(CCTextExtContainer::areLinesIntersected({0, 0}, {1, 1}, {0, 4}, {4, 0}));
    EXPECT_TRUE(CCTextExtContainer::areLinesIntersected({3, 1}, {3, 3}, {3, 0}, {3, 5})); // collinear vertical
    EXPECT_FALSE(CCTextExtContainer::areLinesIntersected({4, 1}, {4, 3}, {3, 0}, {3, 5}));
    EXPECT_DOUBLE_EQ(CCTextExtContainer::distBetweenPointAndLine({0, 5}, {0, 0}, {10, 0}), 5.0);
}

TEST(TextExtContainer, TextFlowsAroundObstaclesThroughLinkedBoxes)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    const QTextCharFormat f = fontFormat(QStringLiteral("DejaVu Sans"), 10);
    c.setBlockCharFormat(f);
    for (int i = 0; i < 40; ++i)
        c.insertText(QStringLiteral("Text flows around pictures and shapes, then on into the next box. "), f);
    CCLayoutManager lm;
    lm.setTextStorage(&doc);
    FakePage page;
    page.add({150, 150, 80, 80}, textWrapInward);
    page.add({80, 400, 100, 60}, textWrapRight);
    CCTextExtContainer first, second;
    for (auto [box, frame] : {std::pair{&first, QRectF(100, 100, 200, 200)}, std::pair{&second, QRectF(100, 350, 200, 150)}}) {
        box->setOwner(&page);
        box->setBounds(frame);
        lm.addTextContainer(box);
    }
    EXPECT_EQ(first.index(), 0);
    EXPECT_EQ(second.index(), 1);
    const auto lines = lm.lineFragments();
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(lm.enoughContainers());
    for (const CCLineFragment &l : lines) {
        const QRectF onPage = l.rect.translated(l.container == 0 ? QPointF(100, 100) : QPointF(100, 350));
        for (const CCWrapObstacle &o : page.obstacles)
            EXPECT_FALSE(onPage.intersects(o.path.boundingRect())) << "line at " << l.rect.y() << " in box " << l.container;
    }

    // Picture for a person: boxes, obstacles and the text.
    QImage image(400, 520, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const CCWrapObstacle &o : page.obstacles)
        p.fillPath(o.path, QColor(200, 220, 255));
    p.setPen(Qt::gray);
    p.drawRect(QRectF(100, 100, 200, 200));
    p.drawRect(QRectF(100, 350, 200, 150));
    lm.drawGlyphsForGlyphRange(&p, lm.glyphRangeForTextContainer(&first), &first, QPointF(100, 100));
    lm.drawGlyphsForGlyphRange(&p, lm.glyphRangeForTextContainer(&second), &second, QPointF(100, 350));
    p.end();
    saveArtifact(image, QStringLiteral("text-around-obstacles.png"));
}

// An obstacle over the whole box leaves no line anywhere: the search for room ends also in a
// box of damaged size (not a number) or so tall that a line height no longer moves a line down.
TEST(TextExtContainer, NoRoomAnywhereEndsTheSearchInBoxesOfAnySize)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<QRectF, double> cases[] = {
        {{100, 100, 200, nan}, 0}, {{100, 100, nan, 200}, 0}, {{100, 100, 200, 1e18}, 5e17}, {{100, 100, 200, 1e18}, 0}};
    for (const auto &[frame, y] : cases) {
        Box box;
        box.page.frame = frame;
        box.container.setBounds(frame);
        box.page.add(QRectF(-1e19, -1e19, 2e19, 4e19), textWrapAboveBelow);
        EXPECT_TRUE(box.line(y).isEmpty()) << frame.width() << " x " << frame.height();
    }
}
