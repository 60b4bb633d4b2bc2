// Outlines of design elements and labels, preview icons, and formats sized from labels.

#include "FormatsTestSupport.h"

#include "common/TestSupport.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDLabelFormat.h"

#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace formatstest;

namespace {

// Arguments left out mean no hole, square corners and no ellipse, so a case spells out just the
// features its outline depends on. Nothing else is set here: a test that needs fold lines on the
// label adds them afterwards.
CCDLabelFormat labelOf(int type, float w, float h, float hole = 0, float corner = 0, bool ellipse = false)
{
    CCDLabelFormat l;
    l.setLabelType(type);
    l.setWidth(w);
    l.setHeight(h);
    l.setHoleDiameter(hole);
    l.setCornerRadius(corner);
    l.setEllipse(ellipse);
    return l;
}

// Cases fill this by position, so the order of the members is part of every initializer below: a
// member put in the middle would silently shift the numbers after it. In kEnvelope, 10 and 20 are
// the left indent and its height, 125 and 120 the right ones, 0 the skew height, 50 the skew
// length and 0 the hole.
struct Shape
{
    int type = 4;
    double li = 0, lhi = 0, ri = 0, rhi = 0, sh = 0, sl = 0, hole = 0;
    FTFoldLineList folds;
};

// Neither a size nor a corner radius is set on the format. The outline tests hand the rectangle to
// designSurfacePathForRect themselves, and the corner radius reaches it through the label.
CCDDesignElementFormat formatOf(const Shape &s)
{
    CCDDesignElementFormat f;
    f.setDesignType(s.type);
    f.setLeftIndent(s.li);
    f.setLeftHeightIndent(s.lhi);
    f.setRightIndent(s.ri);
    f.setRightHeightIndent(s.rhi);
    f.setSkewHeight(s.sh);
    f.setSkewLength(s.sl);
    f.setInnerDiameterLarge(s.hole);
    f.setFoldLines(s.folds);
    return f;
}

// The elements of a path, less straight segments of no length (whether a path joins an arc to
// a point it already stands on depends on rounding).
std::vector<QPainterPath::Element> elementsOf(const QPainterPath &p)
{
    std::vector<QPainterPath::Element> out;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        // The comparison is with the last element kept, not the last one seen, so a run of tiny
        // steps cannot add up to a real move that goes unnoticed. After a curve, the last element
        // kept is the curve's end point, because QPainterPath stores a cubic as its two control
        // points followed by its end.
        if (e.type == QPainterPath::LineToElement && !out.empty() && std::abs(out.back().x - e.x) < 1e-3
            && std::abs(out.back().y - e.y) < 1e-3)
            continue;
        out.push_back(e);
    }
    return out;
}

// Elements are compared in order, so the same region drawn from another starting point or in the
// other direction counts as different. The tolerance of 1e-3 absorbs the rounding that moving a
// path brings in. The fill rule is not compared.
bool samePath(const QPainterPath &a, const QPainterPath &b)
{
    const auto ea = elementsOf(a), eb = elementsOf(b);
    // Besides telling paths apart, this keeps the index into eb within range in the loop below.
    if (ea.size() != eb.size())
        return false;
    for (size_t i = 0; i < ea.size(); ++i)
        if (ea[i].type != eb[i].type || std::abs(ea[i].x - eb[i].x) > 1e-3 || std::abs(ea[i].y - eb[i].y) > 1e-3)
            return false;
    return true;
}

// A point in the coordinates of the outline's rectangle. Points in a hole count as outside, since
// the outlines use the odd-even rule.
struct Probe
{
    QPointF point;
    bool inside;
};

// An envelope, and the same values on a front insert (left tab).
const Shape kEnvelope{40, 10, 20, 125, 120, 0, 50, 0, {{50, 0, 50, 125}, {175, 0, 175, 125}, {175, 20, 330, 20}, {175, 105, 330, 105}}};
// The shape is taken by value, so the shared envelope constant stays as it is and two cases can
// differ in kind alone.
Shape withKind(Shape s, int kind)
{
    s.type = kind;
    return s;
}

} // namespace

TEST(Outline, RulesInOrder)
{
    SettingsScope settings;
    struct Case
    {
        const char *name;
        Shape shape;
        CCDLabelFormat label;
        // The factor multiplies the label's lengths and stays 1 in this table;
        // FactorTruncatesLengths tries 2. The bleed narrows a hole from both sides, so 41 with a
        // bleed of 2 gives 41 - 2 * 2 = 37, while a plain rectangle ignores it.
        double k, bleed;
        QSizeF size;
        // True when no outline at all is expected. Such a case has no probes, and the loop leaves
        // it as soon as the absence is confirmed.
        bool none;
        std::vector<Probe> probes;
    };
    // The format's hole is 41 here, yet the case whose label has a hole of 0.002 expects a filled
    // centre, so it is the label's diameter that decides.
    const Shape disc{3, 0, 0, 0, 0, 0, 0, 41, {}};
    const Shape rect{4, 0, 0, 0, 0, 0, 0, 0, {}};
    // Probes sit close to both sides of a boundary. A hole of 41 has a radius of 20.5, so 19 from
    // the centre is empty and 22 is filled; at 37 the radius is 18.5, so 18 is empty and 19
    // filled. The business card is a circle of radius 120 cut at 85 above and below its centre:
    // the point (8, 3) lies about 139 from the centre and is outside, while (120, 1) lies 84 away
    // and is inside.
    const Case cases[] = {
        {"ellipse: no hole even with one", disc, labelOf(3, 200, 100, 41, 0, true), 1, 0, {200, 100}, false,
         {{{100, 50}, true}, {{3, 3}, false}, {{100, 2}, true}}},
        {"corner radius: rounded rectangle plus hole, whatever the kind", disc, labelOf(3, 200, 100, 41, 10), 1, 0,
         {200, 100}, false, {{{1, 1}, false}, {{100, 1}, true}, {{100, 50}, false}, {{199, 99}, false}}},
        {"square disc: full circle and a hole of 41", disc, labelOf(3, 120, 120, 41), 1, 0, {120, 120}, false,
         {{{60, 1}, true}, {{3, 3}, false}, {{60 + 19, 60}, false}, {{60 + 22, 60}, true}}},
        {"inner bleed 2 makes the hole 37", disc, labelOf(3, 120, 120, 41), 1, 2, {120, 120}, false,
         {{{60 + 18, 60}, false}, {{60 + 19, 60}, true}}},
        {"hole of 0.002: no hole", disc, labelOf(3, 120, 120, 0.002f), 1, 0, {120, 120}, false, {{{60, 60}, true}}},
        {"business card: disc cut flat at top and bottom", disc, labelOf(18, 240, 170, 41), 1, 0, {240, 170}, false,
         {{{120, 1}, true}, {{120, 169}, true}, {{2, 85}, true}, {{8, 3}, false}, {{120, 85}, false}}},
        {"plain rectangle, the bleed changes nothing", rect, labelOf(4, 200, 100), 1, 5, {200, 100}, false,
         {{{0.5, 0.5}, true}, {{199.5, 99.5}, true}}},
        {"envelope", kEnvelope, labelOf(40, 330, 125), 1, 0, {330, 125}, false,
         {{{5, 5}, false}, {{5, 60}, true}, {{5, 30}, true}, {{200, 1}, false}, {{100, 1}, true}, {{300, 60}, true}}},
        {"the envelope's values on a front insert give the left tab", withKind(kEnvelope, 20), labelOf(20, 330, 125), 1,
         0, {330, 125}, false, {{{5, 60}, true}, {{5, 30}, false}, {{5, 5}, false}}},
        {"front insert with four folds and no indents: none",
         Shape{20, 0, 0, 0, 0, 0, 0, 0, {{10, 0, 10, 100}, {190, 0, 190, 100}, {10, 50, 190, 50}, {10, 60, 190, 60}}},
         labelOf(20, 200, 100), 1, 0, {200, 100}, true, {}},
        {"the same on a spine: plain rectangle",
         Shape{8, 0, 0, 0, 0, 0, 0, 0, {{10, 0, 10, 100}, {190, 0, 190, 100}, {10, 50, 190, 50}, {10, 60, 190, 60}}},
         labelOf(8, 200, 100), 1, 0, {200, 100}, false, {{{0.5, 0.5}, true}}},
        {"slim-case insert: tapered flap",
         Shape{7, 0, 0, 340, 312, 255, 25, 0, {{28, 0, 28, 343}, {53, 0, 53, 343}}}, labelOf(7, 394, 343), 1, 0,
         {394, 343}, false,
         {{{2, 171}, true}, {{2, 10}, false}, {{40, 10}, false}, {{40, 171}, true}, {{200, 1}, true}}},
        {"rear insert: right tab",
         Shape{21, 0, 0, 354, 283, 170, 28, 0, {{11, 0, 11, 340}, {383, 0, 383, 340}, {28, 28, 383, 28}, {28, 312, 383, 312}}},
         labelOf(21, 425, 340), 1, 0, {425, 340}, false,
         {{{2, 170}, true}, {{2, 10}, false}, {{20, 10}, false}, {{200, 1}, true}, {{420, 170}, true}, {{420, 5}, false}}},
    };
    for (const Case &c : cases) {
        const CCDDesignElementFormat format = formatOf(c.shape);
        const std::optional<QPainterPath> path = CCDDesignElementFormat::designSurfacePathForRect(
            QRectF(QPointF(0, 0), c.size), format, c.label, c.k, c.bleed);
        // The outline laid away from the origin is the same outline moved.
        const QPointF offset(37.25, -21.5);
        // The offsets differ in size and sign, so a rule that measured from the origin instead of
        // from the rectangle, or took x for y, would give another outline.
        const std::optional<QPainterPath> moved = CCDDesignElementFormat::designSurfacePathForRect(
            QRectF(offset, c.size), format, c.label, c.k, c.bleed);
        // Both results are dereferenced below, so a wrong presence must end the test here rather
        // than be noted and passed over.
        ASSERT_EQ(path.has_value(), !c.none) << c.name;
        ASSERT_EQ(moved.has_value(), !c.none) << c.name << " (moved)";
        if (c.none)
            continue;
        // Under the odd-even rule an ellipse added inside the outline becomes a hole whichever way
        // it was drawn. With the winding rule the result would depend on the direction of the two
        // subpaths.
        EXPECT_EQ(path->fillRule(), Qt::OddEvenFill);
        EXPECT_TRUE(samePath(path->translated(offset), *moved)) << c.name;
        for (const Probe &p : c.probes)
            EXPECT_EQ(path->contains(p.point), p.inside) << c.name << " at " << p.point.x() << ", " << p.point.y();
    }
}

TEST(Outline, FactorTruncatesLengths)
{
    SettingsScope settings;
    const CCDDesignElementFormat rect = formatOf(Shape{4, 0, 0, 0, 0, 0, 0, 0, {}});
    // The rectangle is passed already scaled: a label of 50 x 30 at factor 2 covers 100 x 60. The
    // calls with factor 1 use the same rectangle, so the corner radius is the one thing that can
    // make the paths differ.
    const QRectF r(0, 0, 100, 60);
    // k = 2: 3.3 becomes 6.6, truncated to 6; k = 1 keeps 3.3.
    const auto twice = CCDDesignElementFormat::designSurfacePathForRect(r, rect, labelOf(4, 50, 30, 0, 3.3f), 2, 0);
    const auto six = CCDDesignElementFormat::designSurfacePathForRect(r, rect, labelOf(4, 50, 30, 0, 6), 1, 0);
    const auto once = CCDDesignElementFormat::designSurfacePathForRect(r, rect, labelOf(4, 50, 30, 0, 3.3f), 1, 0);
    ASSERT_TRUE(twice && six && once);
    EXPECT_TRUE(samePath(*twice, *six));
    // Without this check the equality above would also hold if the radius were ignored altogether.
    EXPECT_FALSE(samePath(*once, *six));
}

TEST(Outline, FormatFromLabel)
{
    SettingsScope settings;
    // With neither a label nor a template the result is empty rather than a default format.
    EXPECT_FALSE(CCDDesignElementFormat::designElementFormatWithLabelFormat(nullptr, nullptr));
    CCDDesignElementFormat templ;
    templ.setWidth(50);
    templ.setHeight(100);
    templ.setUnits(1);
    templ.setLeftIndent(7);
    templ.setHorizontal(false);
    templ.setFoldLines({{10, 0, 10, 100}});
    // The same template serves each round with just its kind replaced, so what the results have in
    // common, such as units of 1 and a left indent of 7, is seen to come from the template, while
    // the corner radius of 2 comes from the label.
    for (int kind : {6, 7, 20, 21, 23, 24, 40}) {
        CCDLabelFormat label = labelOf(kind, 100, 50, 0, 2);
        templ.setDesignType(kind);
        const auto f = CCDDesignElementFormat::designElementFormatWithLabelFormat(&label, &templ);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->getWidth(), 50) << kind;
        EXPECT_EQ(f->getHeight(), 100) << kind;
        EXPECT_EQ(f->getUnits(), 1);
        EXPECT_EQ(f->getLeftIndent(), 7);
        EXPECT_FALSE(f->isHorizontal());
        EXPECT_EQ(f->getCornerRadius(), 2);
        EXPECT_EQ(f->getOuterDiameter(), 0);
        EXPECT_EQ(f->getID(), CCDDesignElementFormat::designElementUserName(kind, label.name()));
        // Of these seven kinds, 6 alone gets the template's fold line with x and y exchanged: the
        // line from (10, 0) to (10, 100) becomes the one from (0, 10) to (100, 10). The others
        // keep it as it was.
        const bool unturned = kind != 6;
        ASSERT_EQ(f->getFoldLines().size(), 1u);
        const _foldLine expected = unturned ? _foldLine{10, 0, 10, 100} : _foldLine{0, 10, 100, 10};
        EXPECT_EQ(f->getFoldLines()[0], expected) << kind;
    }
    CCDLabelFormat disc = labelOf(3, 120, 120, 41);
    disc.setFoldLines({{1, 2, 3, 4}});
    // The template still has kind 40 and its own fold line from the loop above. The disc's
    // diameters of 120 and 41 come from the label, as does the fold line.
    const auto d = CCDDesignElementFormat::designElementFormatWithLabelFormat(&disc, &templ);
    EXPECT_EQ(d->getOuterDiameter(), 120);
    EXPECT_EQ(d->getInnerDiameterLarge(), 41);
    EXPECT_EQ(d->getFoldLines()[0], (_foldLine{1, 2, 3, 4})) << "the label's own lines win";
}

TEST(Outline, PreviewScale)
{
    SettingsScope settings;
    const struct
    {
        double w, h;
        QSize frame;
        // A format with both sides under 335 is drawn as if 335 points filled the frame, so small
        // formats look small; a larger one is fitted by its longer side. Either way 0.9 leaves a
        // margin. The three widths come to about 20.6, 90 and 45 pixels.
        double width; // expected drawn width in pixels
    } cases[] = {
        {120, 120, {64, 64}, 120 * 0.9 * 64 / 335},
        {500, 250, {100, 100}, 500 * 0.9 * 100 / 500},
        {250, 500, {100, 100}, 250 * 0.9 * 100 / 500},
    };
    for (const auto &c : cases) {
        CCDDesignElementFormat f;
        f.setDesignType(4);
        f.setWidth(c.w);
        f.setHeight(c.h);
        const QImage image = CCDDesignElementFormat::createImageForDesignElementFormat(f, c.frame);
        ASSERT_EQ(image.size(), c.frame);
        // If no white pixel is found, these starting values give a width of minus the frame's
        // width, which fails the check below instead of passing by chance.
        int left = image.width(), right = -1;
        const int row = image.height() / 2;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, row);
            // Blended pixels at the edge fall below the threshold and are not counted, which is
            // why the width is allowed to be off by 1.5.
            if (qAlpha(p) > 250 && qRed(p) > 250) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
        EXPECT_NEAR(right - left + 1, c.width, 1.5) << c.w << "x" << c.h;
        // Pixel x covers the span from x to x + 1, hence the 1 in the sum: a drawing from pixel 5
        // to pixel 94 of 100 is centred on (5 + 94 + 1) / 2 = 50.
        EXPECT_NEAR((left + right + 1) / 2.0, c.frame.width() / 2.0, 1.0);
    }
}

TEST(Outline, LabelsOutlinedTurnedWhenTheirKindAsks)
{
    ResourceScope fixture;
    SettingsScope settings;
    ResourceScope again; // the settings scope dropped the caches; read the fixture again
    // The two labels have the same kind and exchanged sides, and neither carries indents, so the
    // tab's shape has to come from the element of that kind in the fixture.
    const CCDLabelFormat wide = labelOf(20, 425, 340);
    const CCDLabelFormat tall = labelOf(20, 340, 425);
    const QRectF wideRect(10, 20, 425, 340), tallRect(10, 20, 340, 425);
    const auto a = CCDLabelFormat::labelSurfacePathForRect(wideRect, wide, 1, 0);
    const auto b = CCDLabelFormat::labelSurfacePathForRect(tallRect, tall, 1, 0);
    ASSERT_TRUE(a && b);
    // The outline must fill its rectangle exactly in both positions. One turned without exchanging
    // its sides would stick out of the tall rectangle one way and fall short the other way.
    for (const auto &[path, rect] : {std::pair{*a, wideRect}, std::pair{*b, tallRect}}) {
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), rect.left(), 1e-3);
        EXPECT_NEAR(bounds.top(), rect.top(), 1e-3);
        EXPECT_NEAR(bounds.right(), rect.right(), 1e-3);
        EXPECT_NEAR(bounds.bottom(), rect.bottom(), 1e-3);
        EXPECT_TRUE(path.contains(rect.center()));
    }
    // The left tab of the wide insert is at its left edge; turned, it lies along an edge of
    // the tall one's width.
    EXPECT_TRUE(a->contains(QPointF(wideRect.left() + 2, wideRect.center().y())));
    EXPECT_FALSE(a->contains(QPointF(wideRect.left() + 2, wideRect.top() + 2)));
    // The pair of probes mirrors the one for the wide label: the middle of the top edge is on the
    // tab, and the corner beside it is cut away.
    EXPECT_TRUE(b->contains(QPointF(tallRect.center().x(), tallRect.top() + 2)));
    EXPECT_FALSE(b->contains(QPointF(tallRect.left() + 2, tallRect.top() + 2)));
}

// Every predefined kind: its outline and its icon, drawn for people to look at, with probes of
// the icon's pixels against the outline: holes empty, corners rounded, flaps and tabs cut.
TEST(Outline, EveryPredefinedKindDrawsItsOutlineAndIcon)
{
    // The application's own database once it is in the build, else the fixture.
    const QString share = QStringLiteral(LUMORA_FORMATS_SHARE);
    const bool real = QFileInfo::exists(share + QStringLiteral("/formats/DesignElements.xml"));
    SettingsScope settings;
    // The resource scope comes after the settings scope, so the caches that the settings scope
    // drops are filled from this folder, and no second resource scope is needed as in the test
    // above.
    ResourceScope scope(real ? share : fixtureResources());

    const int frame = 256;
    std::vector<int> kinds{0};
    for (int k = 3; k <= 43; ++k)
        kinds.push_back(k);
    const int columns = 7, cell = 180;
    // A kind takes two cells side by side, one for its outline and one for its icon. Forty-two
    // kinds in 7 columns need (42 + 6) / 7 = 6 rows, which makes the sheet 2520 x 1080.
    QImage sheet(columns * cell * 2, int((kinds.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    // A new QImage of a given size holds undefined pixels until it is filled.
    sheet.fill(QColor(90, 90, 100));
    QPainter sheetPainter(&sheet);
    int index = 0;
    // These count the kinds that went through the hole, corner and flap checks, so the test can
    // show at its end that those branches were really visited.
    int holes = 0, rounded = 0, cut = 0;
    for (int kind : kinds) {
        const std::optional<CCDDesignElementFormat> f = CCDDesignElementFormat::designElementFormat(kind);
        ASSERT_TRUE(f) << "no format of kind " << kind;
        const QImage icon = CCDDesignElementFormat::createImageForDesignElementFormat(*f, QSize(frame, frame));
        const CCDLabelFormat label = CCDLabelFormat::labelFormatWithDesignElementFormat(*f, false);
        const std::optional<QPainterPath> outline =
            CCDDesignElementFormat::designSurfacePathForRect(QRectF(0, 0, f->getWidth(), f->getHeight()), *f, label, 1, 0);
        ASSERT_TRUE(outline) << "kind " << kind << " has no outline";

        // Where the icon maps the format's points.
        const bool lightScribe = kind >= 25 && kind <= 27;
        const double w = f->getWidth(), h = f->getHeight();
        // This repeats the scale of createImageForDesignElementFormat and has to change along with
        // it, or the probes would read the wrong pixels. For 120 x 120 it gives 256 / 335, about
        // 0.764, and after the margin 0.688, so the disc is about 82.5 pixels wide.
        const double s = (w < 335 && h < 335) ? frame / 335.0 : (w / h > 1 ? frame / w : frame / h);
        const double scale = 0.9 * s;
        QPainterPath shape = *outline;
        // For kinds 25 to 27 the icon shows a ring of fixed diameters in the middle of the format
        // instead of the outline. The two ellipses leave a hole because odd-even is the default
        // rule of a QPainterPath.
        if (lightScribe) {
            const double outer = kind == 25 ? 333 : 207;
            const double hole = kind == 25 ? 134.92914 : kind == 26 ? 142.01575 : 178.01575;
            QPainterPath ring;
            ring.addEllipse(QPointF(w / 2, h / 2), outer / 2, outer / 2);
            ring.addEllipse(QPointF(w / 2, h / 2), hole / 2, hole / 2);
            shape = ring;
        }
        // The icon is centred by what it draws, except for kinds 26 and 27, where the full outline
        // sets the position although just the ring is drawn.
        const QRectF bounds = QTransform::fromScale(scale, scale)
                                  .map(kind == 26 || kind == 27 ? *outline : shape)
                                  .boundingRect();
        const QPointF shift((frame - bounds.width()) / 2, (frame - bounds.height()) / 2);
        auto toIcon = [&](const QPointF &p) { return p * scale + shift; };
        // Grid points within 4 pixels of a fold line are left out, as their colour says nothing
        // about the outline. The distance is measured to the segment, not to the endless line: t
        // is the place of the nearest point along it, held between 0 and 1. A fold line of no
        // length gives t = 0, which avoids a division by zero.
        auto nearFold = [&](const QPointF &p) {
            for (const _foldLine &l : f->getFoldLines()) {
                const QLineF seg(toIcon({l.x1, l.y1}), toIcon({l.x2, l.y2}));
                const QPointF d = seg.p2() - seg.p1();
                const double len2 = d.x() * d.x() + d.y() * d.y();
                double t = len2 > 0 ? QPointF::dotProduct(p - seg.p1(), d) / len2 : 0;
                t = qBound(0.0, t, 1.0);
                if (QLineF(p, seg.p1() + t * d).length() < 4)
                    return true;
            }
            return false;
        };
        // Probe a grid: pixels well inside the outline are white, pixels well outside are not.
        int mismatches = 0, probed = 0;
        for (double x = 0; x <= w; x += w / 24) {
            for (double y = 0; y <= h; y += h / 24) {
                const QPointF p(x, y);
                const QPointF q = toIcon(p);
                // The range check must come before the pixel is read, since QImage::pixel needs a
                // position within the image.
                if (q.x() < 0 || q.y() < 0 || q.x() >= frame || q.y() >= frame || nearFold(q))
                    continue;
                const double d = 3 / scale; // three pixels, in points
                const bool in = shape.contains(p);
                bool clear = true;
                // A point counts when its four neighbours three pixels away lie on the same side
                // of the outline. Nearer to an edge, smoothing mixes the colours and neither
                // answer would be reliable.
                for (const QPointF &o : {QPointF(d, 0), QPointF(-d, 0), QPointF(0, d), QPointF(0, -d)})
                    clear = clear && shape.contains(p + o) == in;
                if (!clear)
                    continue;
                const QRgb px = icon.pixel(int(q.x()), int(q.y()));
                const bool white = qAlpha(px) > 240 && qRed(px) > 240 && qGreen(px) > 240;
                ++probed;
                if (white != in)
                    ++mismatches;
            }
        }
        // So many points are skipped above that a run without mismatches proves little unless
        // enough of them were left.
        EXPECT_GT(probed, 50) << "kind " << kind;
        EXPECT_EQ(mismatches, 0) << "kind " << kind;

        // The features the probes must have met.
        const QPointF centre(w / 2, h / 2);
        const QRgb middle = icon.pixel(toIcon(centre).toPoint());
        if (lightScribe || !f->isRectangular()) {
            EXPECT_FALSE(shape.contains(centre)) << "kind " << kind;
            EXPECT_LT(qAlpha(middle), 16) << "the hole of kind " << kind << " is not empty";
            ++holes;
        }
        // A radius of less than three pixels is too small to show in the corner pixel. At a scale
        // of 0.688 that leaves out radii below about 4.4 points. Ellipses are passed over because
        // their rule comes before that of the corner radius.
        if (f->getCornerRadius() * scale >= 3 && !f->isEllipse()) {
            const QPointF corner = toIcon(QPointF(0, 0)) + QPointF(0.5, 0.5);
            const QRgb px = icon.pixel(int(corner.x()), int(corner.y()));
            EXPECT_FALSE(qAlpha(px) > 240 && qRed(px) > 240) << "the corner of kind " << kind << " is not rounded";
            // The middle of the top edge, two pixels in, has to be white, so an icon that is empty
            // along its top cannot pass as one with rounded corners.
            const QRgb edge = icon.pixel((toIcon(QPointF(w / 2, 0)) + QPointF(0, 2)).toPoint());
            EXPECT_TRUE(qAlpha(edge) > 240 && qRed(edge) > 240) << "kind " << kind;
            ++rounded;
        }
        // A corner radius takes precedence over the rules for flaps and tabs, so cuts are looked
        // for just in formats without one.
        if (f->isRectangular() && f->getCornerRadius() <= 0.001) {
            const bool flaps = f->getSkewHeight() > 0.001 || f->getSkewLength() > 0.001 || f->getLeftIndent() > 0.001
                               || f->getRightIndent() > 0.001;
            // Area of the outline against its bounding rectangle, by sampling.
            int insideCount = 0, total = 0;
            // Samples lie in the middle of the cells of a 40 x 40 grid, starting at w / 80, so
            // none falls on the outer edge, where the answer would hang on rounding. Of the 1600,
            // flaps must leave more than 16 outside; a plain rectangle must leave none.
            for (double x = w / 80; x < w; x += w / 40)
                for (double y = h / 80; y < h; y += h / 40, ++total)
                    insideCount += shape.contains(QPointF(x, y)) ? 1 : 0;
            if (flaps) {
                EXPECT_LT(insideCount, total * 0.99) << "the flaps of kind " << kind << " are not cut";
                ++cut;
            } else {
                EXPECT_EQ(insideCount, total) << "kind " << kind;
            }
        }

        // The sheet: outline (left) and icon (right) of each kind.
        const int cx = (index % columns) * cell * 2, cy = (index / columns) * cell;
        // The scaling applies to the outline alone. The icon and the number below are placed in
        // the sheet's own coordinates, so the state has to be restored before them.
        sheetPainter.save();
        sheetPainter.translate(cx + 10, cy + 10);
        const double fit = (cell - 20) / qMax(w, h);
        sheetPainter.scale(fit, fit);
        // The pen is scaled together with the drawing, so a width of 1 / fit comes out as one
        // pixel for large and small formats alike.
        sheetPainter.setPen(QPen(Qt::black, 1 / fit));
        sheetPainter.setBrush(QColor(250, 240, 200));
        sheetPainter.drawPath(shape);
        sheetPainter.restore();
        sheetPainter.drawImage(QRectF(cx + cell, cy, cell, cell), icon);
        sheetPainter.setPen(Qt::white);
        sheetPainter.drawText(cx + 4, cy + cell - 4, QString::number(kind));
        ++index;
    }
    // Ending the painter makes sure the drawing is finished before the image is saved.
    sheetPainter.end();
    lumora::test::saveArtifact(sheet, QStringLiteral("formats-outlines-and-icons.png"));
    // These minimums must hold for the fixture as well as for the application's database,
    // whichever was read. They fail if a change in the data leaves the branches above without
    // kinds to check.
    EXPECT_GT(holes, 5);
    EXPECT_GT(rounded, 0);
    EXPECT_GT(cut, 3);
}
