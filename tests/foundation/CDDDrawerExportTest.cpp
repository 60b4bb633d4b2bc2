/*
 * Checks what CDDDrawer makes besides the page itself: the bitmap of a dragged shape, PDF data for
 * a list of shapes, and the small marks laid over a drawing. Shapes are exported or drawn and then
 * judged by sampled pixels; the PDF is first rendered back into an image. Drawing the marks at two
 * zooms tells sizes fixed in device pixels from scaled ones.
 */
#include "DrawingTestSupport.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

using namespace drawtest;

TEST(CDDDrawerExport, DragImageHasOnePointOfMargin)
{
    TestShape shape(1, QRectF(0, 0, 100, 50), QColor(0, 0, 255));
    EXPECT_TRUE(CDDDrawer::dragComponentImage(&shape, 0).isNull());
    EXPECT_TRUE(CDDDrawer::dragComponentImage(nullptr, 2).isNull());
    const QImage image = CDDDrawer::dragComponentImage(&shape, 2);
    // One point is added on each side before scaling: (100 + 2) · 2 = 204 and (50 + 2) · 2 = 104.
    // The shape therefore fills pixels 2 to 201 across and 2 to 101 down, and the samples sit on
    // either side of those limits.
    ASSERT_EQ(image.size(), QSize(204, 104));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(201, 101), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(202, 102).alpha(), 0);
}

TEST(CDDDrawerExport, PdfDataTakesTheFirstComponentsBoundsAndStaysVector)
{
    EXPECT_TRUE(CDDDrawer::PDFDataForComponents(nullptr).isEmpty());
    std::vector<CDDDrawable *> none;
    EXPECT_TRUE(CDDDrawer::PDFDataForComponents(&none).isEmpty()) << "an empty list gives no data";

    TestShape first(17, QRectF(100, 200, 80, 40), QColor(255, 0, 0));
    // Covers x 170 to 270 while the page ends at 180, so 10 points of it show, at page x 70 to 80.
    // The sample at 75 falls there.
    TestShape second(1, QRectF(170, 200, 100, 40), QColor(0, 0, 255)); // partly outside the bounds
    std::vector<CDDDrawable *> list{&first, &second};
    const QByteArray pdf = CDDDrawer::PDFDataForComponents(&list);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_FALSE(pdfHasImages(pdf));

    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    ASSERT_TRUE(doc);
    const QSizeF page = doc->page(0)->pageSizeF();
    EXPECT_NEAR(page.width(), 80, 0.5);
    EXPECT_NEAR(page.height(), 40, 0.5);
    const QImage back = pdfToImage(pdf, 2);
    EXPECT_TRUE(near(at(back, 40, 20, 2), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(back, 75, 20, 2), QColor(0, 0, 255))) << "the second component within the bounds";
    EXPECT_TRUE(near(at(back, 2, 2, 2), Qt::white));
}

TEST(CDDDrawerExport, AdornmentsKeepTheirScreenSizeAtEveryZoom)
{
    for (double scale : {1.0, 2.0}) {
        const QImage image = renderImage(40, 40, scale, [](CDDDrawer &d) {
            d.DrawSpecialDot(20, 20, 0, 0, 0, 1);
            d.DrawHintBox(2, 2, QString());
        });
        // The port square is 8 device pixels wide at any scale; its corner on a whole pixel.
        const int X = int(std::floor(scale * 20 - 3.5));
        // X is 16 at scale 1 and 36 at scale 2.
        EXPECT_TRUE(near(image.pixelColor(X + 1, X + 6), Qt::white)) << scale;
        EXPECT_TRUE(near(image.pixelColor(X - 2, X + 6), Qt::white)) << scale << " outside the square";
        const QColor plus = image.pixelColor(X + 4, X + 4);
        EXPECT_TRUE(plus.red() > 200 && plus.green() < 200) << scale << " plus sign";
        // An empty tooltip is a pale yellow box of 10 by 6 pixels.
        const int bx = int(2 * scale);
        EXPECT_TRUE(near(image.pixelColor(bx + 5, bx + 3), QColor(255, 255, 224), 10)) << scale;
        // Three pixels past the right edge. Were the box scaled with the zoom, it would be 20
        // pixels wide at scale 2 and cover this one.
        EXPECT_TRUE(near(image.pixelColor(bx + 13, bx + 3), Qt::white, 10)) << scale;
    }
    // The loading band lies along the bottom 20 pixels; the image is left out when too wide.
    const QImage band = renderImage(300, 100, 1, [](CDDDrawer &d) { d.DrawLoadingText(0, 0, 300, 100); });
    EXPECT_TRUE(near(band.pixelColor(5, 90), Qt::white));
    EXPECT_FALSE(CDDDrawer::loadingImage().isNull());
    // Equal cache keys mean that both calls return the same shared pixels rather than a newly
    // loaded image.
    EXPECT_EQ(CDDDrawer::loadingImage().cacheKey(), CDDDrawer::loadingImage().cacheKey());
    // A sheet to look at, with no expectations; the blue ground lets pale marks show.
    lumora::test::saveArtifact(renderImage(300, 60, 2, [](CDDDrawer &d) {
        d.painter()->fillRect(QRectF(0, 0, 300, 60), QColor(120, 160, 220));
        d.DrawLoadingText(0, 0, 300, 60);
        d.DrawDot(10, 10, 6, 6);
        d.DrawCropDot(30, 10, 6, 6);
        d.DrawSpecialDot(60, 14, 0, 0, 0, 1);
        d.DrawSpecialDot(80, 14, 0, 0, 0, 2);
        d.DrawSpecialDot(100, 14, 0, 0, 0, 3);
        d.DrawHintBox(120, 6, QStringLiteral("12.5 mm"));
        d.DrawSelectTextRect(200, 5, 40, 20, 0.2);
        d.DrawSelectionDropBox(250, 5, 40, 20, 0);
    }), QStringLiteral("adornments.png"));
}
