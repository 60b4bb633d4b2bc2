// How one design element is painted: surfaces, rings, placement, what is drawn and what not.
#include "PeekFixtures.h"
#include "common/TestSupport.h"

#include "QuickLookGenerator/CCDDocumentGenerator.h"
#include "QuickLookGenerator/CCDPngEncoding.h"
#include "barcode/CFTBarCode.h"
#include "common/PackagePictures.h"
#include "foundation/CDDImage.h"
#include "model/CFTADocument.h"
#include "model/CFTPicture.h"
#include "model/FTComponentClasses.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

const QColor kPaper(255, 240, 200);
// Also what an untouched pixel reads as: near ignores alpha, and transparent premultiplied pixels
// have zero in each colour channel.
const QColor kBlack(0, 0, 0);
// 255 × 0.2 is 51, and 51 × 0.7 gives 35.7, rounded to 36.
const QColor kDarkSurface(36, 36, 36); // white 0.2 at 0.7 over black

// Each test gets its own temporary directory and counter, so package names start again at e0 and
// the files go away with the fixture.
class PreviewDrawing : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FTRegisterComponentClasses();
        FTRegisterBarcodeComponent();
    }

    // The element drawn the way a request draws it: 400 × 400 points at one pixel per point.
    QImage draw(const peek::ElementSetup &setup)
    {
        // The counter moves on here, so after a draw the package just written is number m_count -
        // 1, while the artifact saved below carries m_count.
        const QString package = m_dir.filePath(QStringLiteral("e%1.voskdoc").arg(m_count++));
        if (!peek::writeProject(package, {setup}))
            return QImage();
        // The package is read back from disk, so the drawing covers saving and loading too, not
        // just the element in memory.
        const CCDDocumentGenerator generator(package);
        EXPECT_TRUE(generator.hasModel()) << generator.errorString().toStdString();
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        generator.drawInContext(&painter, 0, QRectF(0, 0, 400, 400));
        painter.end();
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        lumora::test::saveArtifact(image, QStringLiteral("peek-%1-%2.png").arg(QLatin1String(test->name())).arg(m_count));
        return image;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

// The pixel level with the centre, to its right, or to its left when radius is negative.
// Coordinates round to the nearest pixel: from (200, 227.92) a radius of 90.5 reads (291, 228).
QColor along(const QImage &image, QPointF centre, double radius)
{
    return image.pixelColor(QPointF(centre.x() + radius, centre.y()).toPoint());
}

} // namespace

TEST_F(PreviewDrawing, LightScribeRingsOverTheirSurfaces)
{
    // Title: a paper ring 178.0157 to 207 points across over the dark translucent disc, which is
    // placed like the disc itself (centre 29.92 + 170.08 across, 57.84 + 170.08 down).
    const QImage title = draw([](CFTADocument &e) {
        peek::makeDisc(e, kPaper);
        e.setDocumentType(27);
    });
    const QPointF titleCentre(200, 227.92);
    struct Probe
    {
        double radius;
        QColor colour;
    };
    // As radii the ring runs from 89.01 to 103.5, so 87.5 and 105 sit just outside its edges, 90.5
    // and 102 just inside. 12 lies in the disc's hole of radius 21.26, 172 beyond its rim at
    // 170.08.
    for (const Probe &p : {Probe{12, kBlack}, Probe{60, kDarkSurface}, Probe{87.5, kDarkSurface}, Probe{90.5, kPaper},
                           Probe{102, kPaper}, Probe{105, kDarkSurface}, Probe{160, kDarkSurface}, Probe{172, kBlack}})
        for (double sign : {1.0, -1.0})
            EXPECT_TRUE(peek::near(along(title, titleCentre, sign * p.radius), p.colour, 12))
                << "title ring at " << sign * p.radius;

    // Full: the ring alone, 134.9291 to 333 points, centred across and 2 points above the bottom.
    const QImage full = draw([](CFTADocument &e) {
        peek::makeDisc(e, kPaper);
        e.setDocumentType(25);
    });
    const QPointF fullCentre(200, 398 - 166.5);
    // The radii of this ring are 67.46 and 166.5. No disc surrounds it, so 66 and 168 are black
    // where the title has its dark surface.
    for (const Probe &p : {Probe{20, kBlack}, Probe{66, kBlack}, Probe{69, kPaper}, Probe{120, kPaper},
                           Probe{165, kPaper}, Probe{168, kBlack}})
        for (double sign : {1.0, -1.0})
            EXPECT_TRUE(peek::near(along(full, fullCentre, sign * p.radius), p.colour, 12))
                << "full ring at " << sign * p.radius;
    EXPECT_TRUE(peek::near(full.pixelColor(200, 396), kPaper));
    EXPECT_TRUE(peek::near(full.pixelColor(200, 399), kBlack));
}

TEST_F(PreviewDrawing, PlacementFitsAndCentres)
{
    // An ellipse keeps no hole, even with a hole diameter stored.
    const QImage ellipse = draw([](CFTADocument &e) {
        peek::makeRectangle(e, 300, 200, kPaper);
        e.layout().ellipse = true;
        e.layout().innerDiameter = 40;
    });
    // 300 × 200 fits at scale 1: the box starts 50 across and 400 - 2 - 200 = 198 down, so its
    // centre is (200, 298), and (53, 201) is 3 points in from its corner.
    EXPECT_TRUE(peek::near(ellipse.pixelColor(200, 298), kPaper)); // the centre
    EXPECT_TRUE(peek::near(ellipse.pixelColor(53, 201), kBlack));  // outside the oval
    EXPECT_TRUE(peek::near(ellipse.pixelColor(200, 397), kPaper)); // bottom 2 points up
    EXPECT_TRUE(peek::near(ellipse.pixelColor(200, 399), kBlack));

    // A landscape cover wider than the page is scaled to the full width.
    const QImage cover = draw([](CFTADocument &e) { peek::makeRectangle(e, 800, 400, kPaper); });
    // Scale 400 / 800 = 0.5 makes the cover 400 × 200, from 198 to 398 down. Rows 196 and 200 lie
    // on either side of its top edge.
    EXPECT_TRUE(peek::near(cover.pixelColor(1, 300), kPaper));
    EXPECT_TRUE(peek::near(cover.pixelColor(398, 300), kPaper));
    EXPECT_TRUE(peek::near(cover.pixelColor(200, 196), kBlack));
    EXPECT_TRUE(peek::near(cover.pixelColor(200, 200), kPaper));
}

TEST_F(PreviewDrawing, OnlyPageZeroIsDrawnNotItsMasterPage)
{
    const QImage image = draw([](CFTADocument &e) {
        peek::makeRectangle(e, 300, 200, Qt::white);
        // Covers the whole page, so if it were drawn, red would show around the blue box.
        e.AddObject(peek::filledBox(0, 0, 300, 200, Qt::red), 0, false, true);
        e.setMasterPageForPage(0, 0);
        e.AddObject(peek::filledBox(100, 50, 100, 100, Qt::blue), 0, false, false);
    });
    EXPECT_TRUE(peek::near(image.pixelColor(200, 298), Qt::blue));
    EXPECT_TRUE(peek::near(image.pixelColor(60, 210), Qt::white));
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_FALSE(peek::near(image.pixelColor(x, y), Qt::red, 60)) << x << "," << y;
}

// A document read for a preview draws its pictures from the package's own files: nothing is
// copied aside for a save that never comes.
TEST_F(PreviewDrawing, PicturesAreDrawnFromThePackageWithoutCopies)
{
    const QByteArray jpeg = lumora::test::jpegOf(Qt::blue);
    const QImage image = draw([&](CFTADocument &e) {
        peek::makeRectangle(e, 300, 200, Qt::white);
        auto *picture = new CFTPicture;
        picture->setObjectImage(CDDImage::fromData(jpeg));
        picture->SetOrigin(100, 50);
        picture->SetSize(100, 100);
        e.AddObject(picture, 0, false, false);
    });
    // Tolerance 30 leaves room for what JPEG compression does to the blue. The picture spans 100
    // to 200 across and 50 to 150 down the page, so its centre lands here.
    EXPECT_TRUE(peek::near(image.pixelColor(200, 298), Qt::blue, 30));

    int pictures = 0;
    const QStringList copies = lumora::test::copiesOfPackagePictures(m_dir.filePath(QStringLiteral("e%1.voskdoc").arg(m_count - 1)), &pictures);
    // Without this count, an empty list of copies would also pass if no picture had been found in
    // the package.
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(copies.isEmpty()) << copies.join(u' ').toStdString();
}

TEST_F(PreviewDrawing, FoldLinesAreDashedAndClippedToTheOutline)
{
    // 380 × 300 at scale 1: the page starts 10 points across and 98 down.
    const QImage image = draw([](CFTADocument &e) {
        peek::makeRectangle(e, 380, 300, Qt::white);
        e.setFoldLines({_foldLine{0, 150.5, 380, 150.5}});
    });
    // The fold at 150.5 falls on the middle of pixel row 98 + 150 = 248. The pattern repeats every
    // 10 points from the page's left edge: 3 points in is on a dash, 8 in a gap.
    for (int k = 1; k < 36; ++k) {
        EXPECT_LT(image.pixelColor(10 + 10 * k + 3, 248).red(), 225) << "dash " << k;
        EXPECT_GT(image.pixelColor(10 + 10 * k + 8, 248).red(), 245) << "gap " << k;
    }
    // Outside a disc the fold line is not drawn.
    const QImage disc = draw([](CFTADocument &e) {
        peek::makeDisc(e, Qt::white);
        e.setFoldLines({_foldLine{0, 20.5, 340, 20.5}});
    });
    // Row 78 is about 20.5 points below the disc's top, where half the chord is √(170.08² -
    // 149.58²), about 81. The disc spans 119 to 281 there, which leaves these columns outside and
    // 203 inside, on a dash.
    for (int x : {30, 33, 37, 60})
        EXPECT_TRUE(peek::near(disc.pixelColor(x, 78), kBlack)) << x;
    EXPECT_LT(disc.pixelColor(200 + 3, 78).red(), 225);
}

TEST(PreviewSurface, OutlineRules)
{
    struct Case
    {
        const char *name;
        QSizeF page;
        std::function<void(CFTADocument &)> setup;
        std::vector<QPointF> inside, outside;
    };
    // The values are captured by copy, since the returned setup runs after this call has ended.
    const auto layout = [](double corner, double outer, double inner, bool ellipse) {
        return [=](CFTADocument &e) {
            e.setDocumentType(0);
            e.layout().cornerRadius = corner;
            e.layout().outerDiameter = outer;
            e.layout().innerDiameter = inner;
            e.layout().ellipse = ellipse;
        };
    };
    const auto superJewelInsert = [](double rightIndent) {
        return [=](CFTADocument &e) {
            e.setDocumentType(20);
            e.layout().outerDiameter = 0;
            e.layout().innerDiameter = 0;
            e.setFoldLines({{50, 0, 50, 200}, {250, 0, 250, 200}, {0, 40, 300, 40}, {0, 160, 300, 160}});
            e.SetRightIndent(rightIndent);
            e.SetRightHeightIndent(100);
        };
    };
    // In the rounded rectangle, (1, 1) is 26.9 from the corner's centre (20, 20), beyond the
    // radius of 20. In the disc cut by chords, with centre (170, 85) and radius 170, (3, 85) is
    // 167 away and inside, while (3, 3) is 186 away and outside.
    const std::vector<Case> cases{
        {"ellipse ignores the hole", {300, 200}, layout(0, 0, 40, true), {{150, 100}, {4, 100}}, {{2, 2}}},
        {"rounded rectangle", {300, 200}, layout(20, 0, 0, false), {{10, 100}, {150, 2}, {150, 100}}, {{1, 1}, {299, 199}}},
        {"corner radius 0.001 falls through to the disc", {340.16, 340.16}, layout(0.001, 340.16, 42.52, false),
         {{170, 10}, {30, 170}}, {{5, 5}, {170, 170}}},
        {"corner radius 0.001 falls through to the rectangle", {300, 200}, layout(0.001, 0, 0, false),
         {{1, 1}, {299, 199}}, {}},
        {"business-card disc cut by chords", {340, 170}, layout(0, 340, 0, false), {{170, 3}, {3, 85}}, {{3, 3}, {337, 167}}},
        {"polygon of folds and indents", {300, 200}, superJewelInsert(30), {{15, 20}, {200, 100}}, {{200, 20}}},
    };
    for (const Case &c : cases) {
        CFTADocument element;
        c.setup(element);
        const auto path = CCDDocumentGenerator::documentSurfacePathForRect(QRectF(QPointF(), c.page), element, 0);
        ASSERT_TRUE(path) << c.name;
        QPainterPath filled = *path;
        // With odd-even filling, a point within both the outer circle and the hole counts as
        // outside, as (170, 170) in the disc case must.
        filled.setFillRule(Qt::OddEvenFill);
        for (const QPointF &p : c.inside)
            EXPECT_TRUE(filled.contains(p)) << c.name << " at " << p.x() << "," << p.y();
        for (const QPointF &p : c.outside)
            EXPECT_FALSE(filled.contains(p)) << c.name << " at " << p.x() << "," << p.y();
    }
    // Folds with no indent to shape them give no outline.
    CFTADocument bare;
    superJewelInsert(0)(bare);
    EXPECT_FALSE(CCDDocumentGenerator::documentSurfacePathForRect(QRectF(0, 0, 300, 200), bare, 0));
}

// The thumbnail's encoder is lossless: translucent and opaque pictures, flat areas, gradients and
// noise read back pixel for pixel (each row is stored as differences from its left neighbour).
TEST(ThumbnailEncoding, ReadsBackPixelForPixel)
{
    for (const bool translucent : {true, false}) {
        QImage image(97, 61, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // A fixed seed and unsigned wraparound give the same pixels on each run.
        quint32 noise = 12345;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                noise = noise * 1103515245u + 12345u;
                // In the translucent picture the left 20 columns are fully transparent yet keep a
                // colour. ARGB32 stores it unpremultiplied, so the comparison below also covers
                // colour that cannot be seen.
                const int alpha = translucent ? (x < 20 ? 0 : int(noise >> 24)) : 255;
                // x * 2 ends at 192 and y * 4 at 240, so both gradients stay within a byte.
                image.setPixel(x, y, y < 20 ? qRgba(200, 30, 90, alpha) : qRgba(x * 2, y * 4, int(noise >> 16) & 255, alpha));
            }
        QByteArray png;
        QString error;
        ASSERT_TRUE(CCDEncodePng(image, &png, &error)) << error.toStdString();
        const QImage back = QImage::fromData(png, "PNG");
        ASSERT_EQ(back.size(), image.size());
        EXPECT_EQ(back.hasAlphaChannel(), translucent);
        // Images of different formats do not compare equal, and the PNG reader chooses its own, so
        // the result is first brought to the format of the source.
        const QImage::Format format = translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        EXPECT_EQ(back.convertToFormat(format), image) << (translucent ? "translucent" : "opaque");
    }
}
