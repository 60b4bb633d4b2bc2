#include "text/CCLayoutManager.h"
#include "text/CCircleTextContainer.h"
#include "text/CDDText.h"

#include "TextTestSupport.h"
#include "common/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace lumora::test;

TEST(CircleTextContainer, FirstLineIsThePerimeterOfItsEllipse)
{
    struct Case { double xr, yr; float width; };
    const Case cases[] = {{100, 100, 628.31854f}, {100, 50, 484.46313f}, {50, 100, 484.50388f}};
    for (const Case &c : cases) {
        CCircleTextContainer container;
        container.setRadius(c.xr, c.yr);
        const QRectF r = container.lineFragmentRectForProposedRect(QRectF(0, 0, 10, 14), nullptr);
        EXPECT_FLOAT_EQ(float(r.width()), c.width) << c.xr << " x " << c.yr;
        EXPECT_EQ(r.height(), 14);
    }
    // A line 14 points lower lies on a circle of radius 86.
    CCircleTextContainer container;
    container.setRadius(100, 100);
    QRectF remaining;
    const QRectF second = container.lineFragmentRectForProposedRect(QRectF(0, 14, 10, 14), &remaining);
    EXPECT_FLOAT_EQ(float(second.width()), float(2 * M_PI * 86));
    EXPECT_EQ(remaining.y(), 28);
}

TEST(CircleTextContainer, ArcLengthToAngle)
{
    EXPECT_DOUBLE_EQ(CCircleTextContainer::calculateAngleForArcLength(0, true, 50, 50, 10), 0.2);
    EXPECT_DOUBLE_EQ(CCircleTextContainer::calculateAngleForArcLength(0, false, 50, 50, 10), -0.2);
    // On an ellipse the walk steps 0.001 until the length is covered; from the end of the short
    // radius the ellipse widens, so it takes a little less than 10/50.
    const double t = CCircleTextContainer::calculateAngleForArcLength(0, true, 100, 50, 10);
    EXPECT_NEAR(t, 0.197, 0.0005);
}

TEST(CircleTextContainer, ShrunkenOrDegenerateEllipsesEndTheLayoutInsteadOfHanging)
{
    CCircleTextContainer container;
    container.setRadius(10, 10);
    // The line's ellipse has radius 0 or less: no room.
    EXPECT_TRUE(container.lineFragmentRectForProposedRect(QRectF(0, 10, 10, 14), nullptr).isEmpty());
    EXPECT_TRUE(container.lineFragmentRectForProposedRect(QRectF(0, 30, 10, 14), nullptr).isEmpty());
    EXPECT_EQ(CCircleTextContainer::perimeter(0, 0), 0.0f);
    EXPECT_EQ(CCircleTextContainer::perimeter(-3, 5), 0.0f);
    EXPECT_EQ(CCircleTextContainer::calculateAngleForArcLength(1.0, true, 0, 5, 100), 1.0);
    EXPECT_EQ(CCircleTextContainer::calculateAngleForArcLength(1.0, true, 0, 0, 100), 1.0);

    // Many lines in a small circle: layout stops at the centre, drawing places what fits.
    CDDText text(true);
    QString many;
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    text.setString(many, nullptr);
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    std::vector<FTAGlyphLocation> glyphs;
    text.drawCircleText(&p, 0, 0, 30, 30, false, nullptr, 0, M_PI / 2, false, 0, &glyphs);
    p.end();
    EXPECT_FALSE(glyphs.empty());
    EXPECT_LT(int(glyphs.size()), text.length());
    EXPECT_FALSE(text.layoutManager()->enoughContainers());
}
