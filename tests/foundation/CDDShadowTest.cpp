/*
 * Checks shape shadows from three sides: offset arithmetic, drawn pixels and the number of times a
 * shadow is rendered. The pixel tests draw a shape through a drawer into an image or PDF, then
 * sample points chosen so that a wrong offset, rotation or blur changes the colour found. The
 * caching tests compare running totals from static counters before and after drawing, so only
 * differences matter and other tests' renders do no harm. A shape keeps its shadow's cache, so it
 * has to survive from one draw to the next for reuse to show.
 */
#include "DrawingTestSupport.h"
#include "common/TestSupport.h"

#include "foundation/CDDPicture.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace {

// Every channel must be below 200, so the red fill used below (220, 0, 0) does not pass as shadow.
bool darkerThanWhite(const QColor &c)
{
    return c.red() < 200 && c.green() < 200 && c.blue() < 200;
}

} // namespace

TEST(CDDShadow, DefaultsAndPolarOffset)
{
    CDDShadow shadow;
    // The default offset (10, -10) gives atan2(-10, 10) = -pi/4 and a length of sqrt(200), about
    // 14.142.
    EXPECT_DOUBLE_EQ(shadow.getAngle(), -M_PI / 4);
    EXPECT_NEAR(shadow.getDistance(), 14.1421356, 1e-6);
    EXPECT_DOUBLE_EQ(shadow.getShadowOffsetX(), 10);
    EXPECT_DOUBLE_EQ(shadow.getShadowOffsetY(), -10);
    EXPECT_DOUBLE_EQ(shadow.getShadowBlurRadius(), 10);

    shadow.setShadowOffset(3, 4);
    EXPECT_DOUBLE_EQ(shadow.getDistance(), 5);
    EXPECT_DOUBLE_EQ(shadow.getAngle(), std::atan2(4.0, 3.0));
    shadow.setDistance(0);
    EXPECT_DOUBLE_EQ(shadow.getAngle(), std::atan2(4.0, 3.0)) << "distance 0 keeps the direction";
    // The direction kept from (3, 4) is scaled from length 5 to 10, giving (6, 8). Had distance 0
    // reset the angle, this step could not restore it.
    shadow.setDistance(10);
    EXPECT_NEAR(shadow.getShadowOffsetX(), 6, 1e-5);
    EXPECT_NEAR(shadow.getShadowOffsetY(), 8, 1e-5);

    CDDShadow copy;
    copy.copy(&shadow);
    EXPECT_EQ(copy.getAngle(), shadow.getAngle());
    EXPECT_EQ(copy.getDistance(), shadow.getDistance());
    EXPECT_FALSE(copy.isCacheValid());

    // A wider blur lowers the render scale: at device scale 4, blur 10 gives 3 and blur 25 gives
    // 2. At 1.5 with blur 20 the device scale is kept.
    struct Scale { double device, blur, k; } scales[] = {{1, 0, 1}, {4, 10, 3}, {4, 25, 2}, {1.5, 20, 1.5}};
    for (const Scale &s : scales)
        EXPECT_DOUBLE_EQ(CDDShadow::renderScale(s.device, s.blur), s.k) << s.device << " " << s.blur;
}

TEST(CDDShadow, ShadowedShapeOnImageAndPdf)
{
    TestShape shape(1, QRectF(20, 20, 60, 60), CDDColor(QColor(220, 0, 0)));
    shape.hasShadow = true;
    const CDDColor black(QColor(0, 0, 0));
    shape.shadow.setShadowColor(&black);
    shape.shadow.setShadowBlurRadius(4);
    // Positive y points up in the offset, so the shape spanning 20 to 80 casts a shadow spanning
    // 30 to 90 on both page axes.
    shape.shadow.setShadowOffset(10, -10); // right and down the page

    const auto draw = [&](CDDDrawer &d) { shape.Draw(&d, false, false, false); };
    const QImage image = renderImage(120, 120, 2, draw);
    lumora::test::saveArtifact(image, QStringLiteral("shadow.png"));
    // Draws accumulate on the shape, so this count has to be checked before the PDF pass reuses
    // the same lambda.
    EXPECT_EQ(shape.draws, 2) << "the silhouette pass draws the shape once more, without its own shadow";
    EXPECT_TRUE(near(at(image, 50, 50, 2), QColor(220, 0, 0)));
    EXPECT_TRUE(darkerThanWhite(at(image, 86, 50, 2))) << "in the shadow right of the shape";
    EXPECT_TRUE(darkerThanWhite(at(image, 50, 86, 2))) << "in the shadow below the shape";
    // With the x offset reversed, the shadow would span 10 to 70 and darken this point; the next
    // check does the same for y.
    EXPECT_TRUE(near(at(image, 15, 50, 2), Qt::white)) << "no shadow on the far side";
    EXPECT_TRUE(near(at(image, 50, 15, 2), Qt::white));
    // The blur softens the edge: half way across it the shadow is lighter than inside.
    EXPECT_GT(at(image, 92, 50, 2).red(), at(image, 84, 50, 2).red());

    const QImage pdf = pdfToImage(renderPdf(120, 120, draw), 2);
    lumora::test::saveArtifact(pdf, QStringLiteral("shadow-pdf.png"));
    EXPECT_TRUE(darkerThanWhite(at(pdf, 86, 50, 2)));
    EXPECT_TRUE(near(at(pdf, 15, 50, 2), Qt::white));
    EXPECT_TRUE(near(at(pdf, 50, 50, 2), QColor(220, 0, 0)));
}

TEST(CDDShadow, CacheIsRenderedAgainOnlyWhenSizeStrokeOrScaleChange)
{
    TestShape shape(1, QRectF(20, 20, 60, 40), QColor(0, 0, 200));
    shape.hasShadow = true;
    QImage target(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    CDDDrawer d(&p, 1, true);
    // Returns how many shadow renders one draw causes after a change. Changes stay in place for
    // later calls, so the order of the expectations matters.
    auto rendersFor = [&](const std::function<void()> &change) {
        const int before = CDDShadow::renderCount();
        change();
        shape.Draw(&d, false, false, false);
        return CDDShadow::renderCount() - before;
    };
    EXPECT_EQ(rendersFor([] {}), 1);
    EXPECT_EQ(rendersFor([] {}), 0);
    // Position, offset, angle and flip leave the cached image usable, whereas fill and blur
    // radius, tested further down, force a new one just as size does.
    EXPECT_EQ(rendersFor([&] { shape.frame.moveTo(40, 50); }), 0);
    EXPECT_EQ(rendersFor([&] { shape.shadow.setShadowOffset(3, 3); }), 0);
    EXPECT_EQ(rendersFor([&] { shape.angle = 0.3; shape.flipX = true; }), 0);
    EXPECT_EQ(rendersFor([&] { shape.frame.setWidth(70); }), 1);
    EXPECT_EQ(rendersFor([&] { shape.stroke = CDDColor(QColor(Qt::black)); shape.pen.width = 3; }), 1);
    EXPECT_EQ(rendersFor([&] { shape.fill = CDDColor(QColor(Qt::green)); }), 1);
    EXPECT_EQ(rendersFor([&] { d.scale = 3; }), 1);
    EXPECT_EQ(rendersFor([&] { shape.shadow.setShadowBlurRadius(2); }), 1);
    // Drawers of page previews draw what is cached without checking it.
    d.directShadow = true;
    EXPECT_EQ(rendersFor([&] { shape.frame.setWidth(20); }), 0);
    p.end();
}

TEST(CDDShadow, RotationAndPictureOpacityApply)
{
    TestShape bar(1, QRectF(40, 45, 60, 10), QColor(0, 0, 200));
    bar.hasShadow = true;
    bar.angle = M_PI / 2;
    const CDDColor black(QColor(0, 0, 0));
    bar.shadow.setShadowColor(&black);
    bar.shadow.setShadowBlurRadius(0);
    bar.shadow.setShadowOffset(20, 0);
    const QImage image = renderImage(140, 120, 2, [&](CDDDrawer &d) { bar.Draw(&d, false, false, false); });
    lumora::test::saveArtifact(image, QStringLiteral("shadow-rotated.png"));
    // The bar stands upright about (70, 50); its shadow stands 20 points to its right.
    EXPECT_TRUE(near(at(image, 90, 30, 2), Qt::black));
    EXPECT_TRUE(near(at(image, 110, 50, 2), Qt::white));

    struct Picture : TestShape
    {
        using TestShape::TestShape;
        bool isPictureComponent() const override { return true; }
        double GetImageOpacity() const override { return 0.5; }
    } picture(1, QRectF(10, 10, 40, 40), QColor(0, 0, 0));
    picture.hasShadow = true;
    picture.shadow.setShadowColor(&black);
    picture.shadow.setShadowBlurRadius(0);
    renderImage(80, 80, 1, [&](CDDDrawer &d) { picture.Draw(&d, false, false, false); });
    const QImage &cache = picture.shadow.cachedImage();
    ASSERT_FALSE(cache.isNull());
    const QColor middle = cache.pixelColor(cache.width() / 2, cache.height() / 2);
    // Opacity is already in the cached image: 0.5 of 255 is about 128. Zero blur keeps the middle
    // pixel free of edge softening.
    EXPECT_NEAR(middle.alpha(), 128, 3);
}

TEST(CDDShadow, RedrawOfAnUnchangedPageRendersNoShadowAndNoPicture)
{
    std::vector<std::unique_ptr<TestShape>> shapes;
    for (int i = 0; i < 10; ++i) {
        shapes.push_back(std::make_unique<TestShape>(i % 2 ? 17 : 30, QRectF(10 + i * 30, 10, 25, 25),
                                                     CDDColor(QColor(Qt::darkCyan))));
        shapes.back()->hasShadow = true;
    }
    QImage photo(40, 30, QImage::Format_ARGB32);
    photo.fill(Qt::magenta);
    std::vector<std::unique_ptr<CDDPicture>> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(std::make_unique<CDDPicture>(CDDImage::fromImage(photo)));
    auto drawPage = [&](CDDDrawer &d) {
        for (auto &s : shapes)
            s->Draw(&d, false, false, false);
        for (int i = 0; i < 3; ++i) {
            CDDPictureDrawArgs a;
            a.frame = QRectF(10 + i * 60, 60, 50, 40);
            a.outline.addRect(a.frame);
            a.opacity = 0.8;
            a.drawer = &d;
            pictures[i]->draw(a);
        }
    };
    // The first pass fills the caches and the totals are read after it. The second pass uses the
    // same size and scale, since a new scale would itself cause renders.
    renderImage(320, 120, 2, drawPage, true);
    const int shadows = CDDShadow::renderCount(), pictureRenders = CDDPicture::screenRenderCount();
    const QImage again = renderImage(320, 120, 2, drawPage, true);
    EXPECT_EQ(CDDShadow::renderCount(), shadows);
    EXPECT_EQ(CDDPicture::screenRenderCount(), pictureRenders);
    lumora::test::saveArtifact(again, QStringLiteral("page-redraw.png"));
}
