#include "foundation/CDDDrawer.h"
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
    CDDDrawer drawer(&p, 1.0);
    std::vector<FTAGlyphLocation> glyphs;
    text.drawCircleText(0, 0, 30, 30, false, nullptr, &drawer, 0, M_PI / 2, false, kTextAlignmentLeft, &glyphs);
    p.end();
    EXPECT_FALSE(glyphs.empty());
    EXPECT_LT(int(glyphs.size()), text.length());
    EXPECT_FALSE(text.layoutManager()->enoughContainers());
}

namespace {

struct CircleRun
{
    std::vector<FTAGlyphLocation> glyphs;
    QImage image{220, 220, QImage::Format_ARGB32_Premultiplied};
};

// Draws `s` (DejaVu Sans 12) along the circle inscribed in (10, 10, 200, 200).
CircleRun drawCircle(const QString &s, bool alongBottom, textAlignment alignment, double startAngle = M_PI / 2,
                     bool fill = false)
{
    CDDText text(true);
    const CCTextAttributes a = fontAttributes(QStringLiteral("DejaVu Sans"), 12);
    text.setString(s, &a);
    CircleRun run;
    run.image.fill(Qt::white);
    QPainter p(&run.image);
    p.setRenderHint(QPainter::Antialiasing);
    CDDDrawer drawer(&p, 1.0);
    const CDDColor yellow(QColor(255, 240, 160));
    text.drawCircleText(10, 10, 200, 200, fill, &yellow, &drawer, 0, startAngle, alongBottom, alignment, &run.glyphs);
    return run;
}

// Where the corner (x + width, y + height) of a recorded glyph box lands on the page.
QPointF farCorner(const FTAGlyphLocation &g)
{
    const double c = std::cos(g.angle), s = std::sin(g.angle);
    return QPointF(g.x + g.width * c - g.height * s, g.y + g.width * s + g.height * c);
}

} // namespace

TEST(CircleText, LeftAlignedTextAlongTheTopCentresItsFirstGlyphOnTheTop)
{
    const CircleRun run = drawCircle(QStringLiteral("Wide"), false, kTextAlignmentLeft);
    ASSERT_EQ(run.glyphs.size(), 4u);
    const FTAGlyphLocation &w = run.glyphs[0];
    const double width = -w.width;
    EXPECT_NEAR(w.x + width / 2, 110, 0.3);
    EXPECT_NEAR(w.y, 10 + 11.14, 0.2); // the baseline lies one ascent inside the oval
    // The box spans from the baseline origin to the right and upwards.
    const QPointF corner = farCorner(w);
    EXPECT_NEAR(corner.x(), w.x + width, 0.5);
    EXPECT_NEAR(corner.y(), w.y - w.height, 0.5);
    // The glyphs go on clockwise, to the right along the top.
    for (size_t i = 1; i < run.glyphs.size(); ++i)
        EXPECT_GT(run.glyphs[i].x, run.glyphs[i - 1].x);
    saveArtifact(run.image, QStringLiteral("circle-text-left.png"));
}

TEST(CircleText, CentredTextStraddlesTheStartAngle)
{
    const CircleRun run = drawCircle(QStringLiteral("Centred on the top"), false, kTextAlignmentCenter);
    ASSERT_FALSE(run.glyphs.empty());
    const FTAGlyphLocation &first = run.glyphs.front();
    const FTAGlyphLocation &last = run.glyphs.back();
    // Angles of the line's two ends on its baseline, seen from the centre.
    const double start = std::atan2(110 - first.y, first.x - 110);
    const QPointF end(last.x + last.width * std::cos(last.angle), last.y + last.width * std::sin(last.angle));
    const double finish = std::atan2(110 - end.y(), end.x() - 110);
    EXPECT_GT(start - M_PI / 2, 0.4);
    // Symmetric about the top but for the one point it is moved forward (about 0.01 here).
    EXPECT_NEAR(start - M_PI / 2, M_PI / 2 - finish, 0.03);
}

TEST(CircleText, TextAlongTheBottomReadsLeftToRightUnderneath)
{
    const CircleRun run = drawCircle(QStringLiteral("Bottom line"), true, kTextAlignmentCenter, -M_PI / 2, true);
    ASSERT_FALSE(run.glyphs.empty());
    for (size_t i = 1; i < run.glyphs.size(); ++i)
        EXPECT_GT(run.glyphs[i].x, run.glyphs[i - 1].x);
    // Baselines sit just inside the bottom of the oval (one point in), glyphs stand upright.
    EXPECT_GT(run.glyphs.front().y, 180);
    EXPECT_EQ(run.image.pixelColor(110, 110), QColor(255, 240, 160));
    saveArtifact(run.image, QStringLiteral("circle-text-bottom.png"));
}

TEST(CircleText, ALineBreakStartsTheNextLineAtTheStartAngleOnASmallerEllipse)
{
    const CircleRun run = drawCircle(QStringLiteral("Ab\nCd"), false, kTextAlignmentLeft);
    ASSERT_EQ(run.glyphs.size(), 4u);
    const FTAGlyphLocation &a = run.glyphs[0], &c = run.glyphs[2];
    EXPECT_NEAR(a.x - a.width / 2, 110, 0.3);
    EXPECT_NEAR(c.x - c.width / 2, 110, 0.3);
    EXPECT_NEAR(c.y - a.y, 14, 0.05); // one line height further in
}

TEST(CircleText, EmptyTextDrawsOnlyTheFill)
{
    std::vector<FTAGlyphLocation> glyphs(3);
    CDDText text(true);
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    CDDDrawer drawer(&p, 1.0);
    const CDDColor red{QColor(Qt::red)};
    text.drawCircleText(0, 0, 50, 50, true, &red, &drawer, 0.3, 0, false, kTextAlignmentLeft, &glyphs);
    p.end();
    EXPECT_TRUE(glyphs.empty());
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
}

namespace {

const QColor kGround(0x3C, 0x14, 0x64);

// Pixels of `image` that are `colour` exactly, those that are pure black or pure white, and
// those painted at all.
struct Coverage
{
    int coloured = 0;
    int blackOrWhite = 0;
    int painted = 0;
};

Coverage coverage(const QImage &image, QColor colour)
{
    Coverage c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y) & 0xFFFFFF;
            c.coloured += px == (colour.rgb() & 0xFFFFFF);
            c.blackOrWhite += px == 0 || px == 0xFFFFFF;
            c.painted += px != (kGround.rgb() & 0xFFFFFF);
        }
    return c;
}

// `s` in DejaVu Sans Bold 18 in `colour` along the top of a circle on a dark purple ground,
// drawn on a painter that holds `pen` from what it drew before.
QImage circleInColour(const QString &s, QColor colour, QColor pen, bool asCurves, bool underline = false)
{
    CDDText text(true);
    CCTextAttributes a = fontAttributes(QStringLiteral("DejaVu Sans"), 18, true);
    a.character.setForeground(colour);
    a.character.setFontUnderline(underline);
    text.setString(s, &a);
    QImage image(220, 220, QImage::Format_ARGB32_Premultiplied);
    image.fill(kGround);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(pen);
    CDDDrawer drawer(&p, 1.0);
    drawer.textAsCurves = asCurves;
    std::vector<FTAGlyphLocation> glyphs;
    text.drawCircleText(10, 10, 200, 200, false, nullptr, &drawer, 0, M_PI / 2, false, kTextAlignmentCenter, &glyphs);
    return image;
}

} // namespace

// The glyphs take their run's colour, never the pen the painter was left with (black on the
// canvas, the paper colour in Lumorapeek), as text and as curves.
TEST(CircleText, GlyphsAreDrawnInTheColourOfTheirRun)
{
    const QColor light(0xFA, 0xE6, 0xFF);
    for (bool asCurves : {false, true})
        for (QColor pen : {QColor(Qt::black), QColor(Qt::white)}) {
            const QImage image = circleInColour(QStringLiteral("NIGHT DRIVE"), light, pen, asCurves);
            const Coverage c = coverage(image, light);
            EXPECT_GT(c.coloured, 150) << "as curves " << asCurves << ", pen " << pen.name().toStdString();
            EXPECT_EQ(c.blackOrWhite, 0) << "as curves " << asCurves << ", pen " << pen.name().toStdString();
        }
    saveArtifact(circleInColour(QStringLiteral("NIGHT DRIVE"), light, Qt::white, false), QStringLiteral("circle-text-colour.png"));
}

// An underlined run is underlined glyph by glyph along the circle, in its colour.
TEST(CircleText, UnderlinedRunsKeepTheirUnderline)
{
    const QColor red(0xE0, 0x20, 0x30);
    for (bool asCurves : {false, true}) {
        const int plain = coverage(circleInColour(QStringLiteral("Side A"), red, Qt::black, asCurves), red).painted;
        const Coverage underlined = coverage(circleInColour(QStringLiteral("Side A"), red, Qt::black, asCurves, true), red);
        EXPECT_GT(underlined.painted, plain + 40) << "as curves " << asCurves;
        EXPECT_EQ(underlined.blackOrWhite, 0) << "as curves " << asCurves;
    }
}
