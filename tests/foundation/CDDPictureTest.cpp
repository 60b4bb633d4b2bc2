#include "DrawingTestSupport.h"
#include "common/TestSupport.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTImageRegistry.h"
#include "foundation/CDDPicture.h"

#include <QCoreApplication>
#include <climits>
#include <cmath>
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <future>

using namespace drawtest;

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0), kWhite(255, 255, 255);

// 200 × 100 (or `w` × `h`): red top left, green top right, blue bottom left, yellow bottom right.
CDDImageRef quadrants(int w = 200, int h = 100)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, kRed);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, kGreen);
    p.fillRect(0, h / 2, w / 2, h - h / 2, kBlue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kYellow);
    p.end();
    return CDDImage::fromImage(img);
}

// Opaque on its left half only (100 × 100, or `side` a side).
CDDImageRef leftHalfMask(int side = 100)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(0, 0, side / 2, side, Qt::white);
    p.end();
    return CDDImage::fromImage(img);
}

struct PlacingCase
{
    const char *name;
    std::function<void(CDDPictureDrawArgs &, CDDPicture &)> setup;
    std::vector<std::pair<QPointF, QColor>> expect; // points inside the frame (10, 10, 100, 100)
};

std::vector<PlacingCase> placingCases(const CDDPicture *mask)
{
    return {
        {"stretch", [](CDDPictureDrawArgs &, CDDPicture &) {},
         {{{30, 35}, kRed}, {{90, 35}, kGreen}, {{30, 85}, kBlue}, {{90, 85}, kYellow}}},
        {"fill", [](CDDPictureDrawArgs &a, CDDPicture &) { a.filling = fillingFill; },
         {{{15, 15}, kRed}, {{105, 15}, kGreen}, {{15, 105}, kBlue}, {{105, 105}, kYellow}}},
        {"fit", [](CDDPictureDrawArgs &a, CDDPicture &) { a.filling = fillingFit; },
         {{{60, 20}, kWhite}, {{30, 45}, kRed}, {{90, 75}, kYellow}, {{60, 100}, kWhite}}},
        // Tiles of 40 × 20 points from the frame's lower-left corner.
        {"tiles", [](CDDPictureDrawArgs &a, CDDPicture &) { a.placing = placingTiled; a.tileScale = 800; },
         {{{15, 95}, kRed}, {{35, 95}, kGreen}, {{15, 105}, kBlue}, {{55, 105}, kBlue}, {{75, 105}, kYellow}}},
        // The crop's origin is the image's lower-left corner: this is the top-left quadrant.
        {"crop", [](CDDPictureDrawArgs &, CDDPicture &p) { p.setSrcRect(0, 50, 100, 50); },
         {{{15, 15}, kRed}, {{105, 105}, kRed}}},
        {"mask", [mask](CDDPictureDrawArgs &a, CDDPicture &) { a.masked = true; a.mask = mask; },
         {{{30, 35}, kRed}, {{90, 35}, kWhite}, {{30, 85}, kBlue}, {{90, 85}, kWhite}}},
        {"tint", [](CDDPictureDrawArgs &a, CDDPicture &) { a.tinted = true; a.tint = QColor(255, 0, 255); a.filling = fillingFit; },
         {{{30, 45}, QColor(255, 0, 255)}, {{60, 20}, kWhite}}},
        {"opacity", [](CDDPictureDrawArgs &a, CDDPicture &) { a.opacity = 0.5; },
         {{{30, 35}, QColor(255, 128, 128)}, {{30, 85}, QColor(128, 128, 255)}}},
        {"gradient", [](CDDPictureDrawArgs &a, CDDPicture &) {
             a.gradient = true; a.fillType = 2; a.gradientColor1 = kRed; a.gradientColor2 = kBlue;
             a.filling = fillingFit; },
         {{{30, 37}, QColor::fromRgbF(0.73, 0, 0.27)}, {{30, 83}, QColor::fromRgbF(0.27, 0, 0.73)}, {{60, 20}, kWhite}}},
        {"flip", [](CDDPictureDrawArgs &a, CDDPicture &) { a.flipX = true; },
         {{{30, 35}, kGreen}, {{90, 85}, kBlue}}},
    };
}

void drawCase(CDDDrawer &d, const PlacingCase &c, CDDPicture &picture, double dx)
{
    CDDPictureDrawArgs a;
    a.frame = QRectF(10 + dx, 10, 100, 100);
    a.drawer = &d;
    a.outline.addRect(a.frame);
    c.setup(a, picture);
    picture.draw(a);
}

} // namespace

TEST(CDDPicture, EveryPlacingModeOnScreenAndInPrint)
{
    CDDPicture mask(leftHalfMask());
    const auto cases = placingCases(&mask);
    const double pageW = 120.0 * cases.size();

    // One picture per case, so each keeps its own screen cache.
    std::vector<std::unique_ptr<CDDPicture>> screenPictures, printPictures;
    for (size_t i = 0; i < cases.size(); ++i) {
        screenPictures.push_back(std::make_unique<CDDPicture>(quadrants()));
        printPictures.push_back(std::make_unique<CDDPicture>(quadrants()));
    }
    const QImage screen = renderImage(pageW, 120, 2, [&](CDDDrawer &d) {
        for (size_t i = 0; i < cases.size(); ++i)
            drawCase(d, cases[i], *screenPictures[i], 120.0 * i);
    }, true);
    lumora::test::saveArtifact(screen, QStringLiteral("pictures-screen.png"));

    const QByteArray pdf = renderPdf(pageW, 120, [&](CDDDrawer &d) {
        for (size_t i = 0; i < cases.size(); ++i)
            drawCase(d, cases[i], *printPictures[i], 120.0 * i);
    });
    const QImage print = pdfToImage(pdf, 2);
    ASSERT_FALSE(print.isNull());
    lumora::test::saveArtifact(print, QStringLiteral("pictures-print.png"));

    for (size_t i = 0; i < cases.size(); ++i) {
        for (const auto &[pt, colour] : cases[i].expect) {
            const double x = pt.x() + 120.0 * i, y = pt.y();
            EXPECT_TRUE(near(at(screen, x, y, 2), colour, 30))
                << "screen " << cases[i].name << " at " << pt.x() << "," << pt.y() << " got "
                << at(screen, x, y, 2).name().toStdString();
            EXPECT_TRUE(near(at(print, x, y, 2), colour, 30))
                << "print " << cases[i].name << " at " << pt.x() << "," << pt.y() << " got "
                << at(print, x, y, 2).name().toStdString();
        }
    }
}

TEST(CDDPicture, ScreenCacheIsReusedUntilALookValueChanges)
{
    CDDPicture picture(quadrants());
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    CDDDrawer d(&p, 1, true);
    CDDPictureDrawArgs a;
    a.frame = QRectF(0, 0, 100, 100);
    a.drawer = &d;
    a.outline.addRect(a.frame);

    auto rendersFor = [&](const std::function<void()> &change) {
        const int before = CDDPicture::screenRenderCount();
        change();
        picture.draw(a);
        return CDDPicture::screenRenderCount() - before;
    };
    EXPECT_EQ(rendersFor([] {}), 1);
    EXPECT_EQ(rendersFor([] {}), 0);
    EXPECT_EQ(rendersFor([&] { a.frame.moveTo(30, 30); a.outline = QPainterPath(); a.outline.addRect(a.frame); }), 0);
    EXPECT_EQ(rendersFor([&] { a.opacity = 0.5; }), 1);
    EXPECT_EQ(rendersFor([&] { a.tinted = true; a.tint = kBlue; }), 1);
    EXPECT_EQ(rendersFor([&] { a.tint = kGreen; }), 1);
    EXPECT_EQ(rendersFor([&] { a.filling = fillingFit; }), 1);
    EXPECT_EQ(rendersFor([&] { d.keepPictureCache = true; d.scale = 3; }), 0) << "a kept cache serves any size";
    d.keepPictureCache = false;
    EXPECT_EQ(rendersFor([&] { d.scale = 2; }), 1);
    EXPECT_EQ(rendersFor([&] { picture.updateCash(); }), 1);
    EXPECT_EQ(rendersFor([&] { picture.setSrcRect(0, 0, 50, 50); }), 1);
    EXPECT_EQ(rendersFor([] {}), 0);
    p.end();
}

TEST(CDDPicture, VectorPicturesStayVectorsInPdf)
{
    // A PDF picture made here, an SVG picture and an EPS picture converted once.
    QByteArray pdfPicture;
    {
        QBuffer buffer(&pdfPicture);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter p(&writer);
        p.fillRect(QRectF(0, 0, 100, 50), kBlue);
    }
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
                           "<rect width='100' height='50' fill='#ff0000'/></svg>";
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n"
                           "0 1 0 setrgbcolor 0 0 100 50 rectfill\nshowpage\n";

    QString error;
    const CDDImageRef pdfImage = CDDImage::fromData(pdfPicture, &error);
    ASSERT_TRUE(pdfImage) << error.toStdString();
    const CDDImageRef svgImage = CDDImage::fromData(svg, &error);
    ASSERT_TRUE(svgImage) << error.toStdString();
    const int conversions = CDDImage::epsConversionCount();
    const CDDImageRef epsImage = CDDImage::fromData(eps, &error);
    ASSERT_TRUE(epsImage) << error.toStdString();
    ASSERT_TRUE(CDDImage::fromData(eps));
    EXPECT_EQ(CDDImage::epsConversionCount() - conversions, 1);
    EXPECT_EQ(pdfImage->kind(), CDDImage::Pdf);
    EXPECT_EQ(svgImage->kind(), CDDImage::Svg);
    EXPECT_EQ(epsImage->kind(), CDDImage::Pdf);
    EXPECT_EQ(epsImage->fileFormat(), QStringLiteral("eps"));
    EXPECT_EQ(epsImage->fileData(), eps);
    EXPECT_NEAR(pdfImage->width(), 100, 0.5);
    EXPECT_NEAR(epsImage->height(), 50, 0.5);

    CDDPicture pictures[3] = {CDDPicture(pdfImage), CDDPicture(svgImage), CDDPicture(epsImage)};
    const QByteArray out = renderPdf(360, 80, [&](CDDDrawer &d) {
        for (int i = 0; i < 3; ++i) {
            CDDPictureDrawArgs a;
            a.frame = QRectF(10 + 120 * i, 10, 100, 50);
            a.drawer = &d;
            a.outline.addRect(a.frame);
            pictures[i].draw(a);
        }
    });
    EXPECT_FALSE(pdfHasImages(out));
    const QImage back = pdfToImage(out, 1);
    lumora::test::saveArtifact(back, QStringLiteral("vector-pictures.png"));
    EXPECT_TRUE(near(back.pixelColor(60, 35), kBlue));
    EXPECT_TRUE(near(back.pixelColor(180, 35), kRed));
    EXPECT_TRUE(near(back.pixelColor(300, 35), kGreen));
    EXPECT_TRUE(near(back.pixelColor(60, 70), kWhite));

    EXPECT_FALSE(CDDImage::fromData(QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnosuchop\n")));
    EXPECT_FALSE(CDDImage::fromData(QByteArray("not a picture"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CDDPicture, RegistrySharesNamedImagesAndForgetsThemWithTheLastHolder)
{
    const QString name = QStringLiteral("PREFIX_FILE/tmp/registry-test.png");
    {
        CDDImageRef img = quadrants();
        ASSERT_TRUE(CDDImageRegistry::setName(img, name));
        EXPECT_FALSE(CDDImageRegistry::setName(quadrants(), name)) << "a live image keeps its name";
        EXPECT_EQ(CDDImageRegistry::imageNamed(name), img);
        CDDPicture a(img), b;
        b = a;
        EXPECT_EQ(b.getData(), img);
    }
    EXPECT_EQ(CDDImageRegistry::imageNamed(name), nullptr);

    // A placeholder whose full picture was downloaded before takes it at once.
    CDDImageRef loaded = quadrants();
    ASSERT_TRUE(CDDImageRegistry::setName(loaded, QStringLiteral("PREFIX_URL_LOADED http://u.test/p.png http://s.test")));
    CDDImageRef placeholder = leftHalfMask();
    CDDImageRegistry::setName(placeholder, QStringLiteral("PREFIX_URL_NEED_LOAD http://u.test/p.png http://s.test"));
    CDDPicture picture;
    picture.setData(placeholder);
    EXPECT_EQ(picture.getData(), loaded);
    EXPECT_FALSE(picture.isLoading());
    EXPECT_EQ(picture.getURL(), QStringLiteral("http://u.test/p.png"));
    EXPECT_EQ(picture.getWebSiteURL(), QStringLiteral("http://s.test"));

    // A placeholder without a usable address stays, with no download.
    CDDImageRef bad = leftHalfMask();
    CDDImageRegistry::setName(bad, QStringLiteral("PREFIX_URL_NEED_LOAD file:///etc/passwd"));
    CDDPicture other;
    other.setData(bad);
    EXPECT_EQ(other.getData(), bad);
    EXPECT_FALSE(other.isLoading());
    EXPECT_EQ(other.getWebSiteURL(), QString());

    CDDPicture empty;
    EXPECT_EQ(empty.getImageSizeX(), 0);
    EXPECT_TRUE(empty.getDataRef().isEmpty());
}

TEST(CDDPicture, DataReferenceFallsBackToTheRenamedPackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("Doc~.pkg"));
    quadrants()->image().save(dir.filePath(QStringLiteral("Doc~.pkg/p.png")));
    const CDDImageRef found = CDDPicture::getDataFromRef(dir.filePath(QStringLiteral("Doc.pkg/p.png")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSizeF(200, 100));
    EXPECT_FALSE(CDDPicture::getDataFromRef(dir.filePath(QStringLiteral("Other.pkg/p.png"))));

    // A picture with only a reference loads it when first drawn.
    CDDPicture picture;
    picture.setDataRef(dir.filePath(QStringLiteral("Doc~.pkg/p.png")));
    const QImage img = renderImage(120, 120, 1, [&](CDDDrawer &d) {
        CDDPictureDrawArgs a;
        a.frame = QRectF(10, 10, 100, 100);
        a.drawer = &d;
        a.outline.addRect(a.frame);
        picture.draw(a);
    }, true);
    EXPECT_TRUE(near(img.pixelColor(30, 30), kRed));
}

TEST(CDDPicture, NegativeSizeDrawsNothingAndFrameLineComesAfterThePicture)
{
    CDDPicture picture(quadrants());
    auto draw = [&](QRectF frame) {
        return renderImage(120, 120, 1, [&](CDDDrawer &d) {
            CDDPictureDrawArgs a;
            a.frame = frame;
            a.drawer = &d;
            a.outline.addRect(frame);
            a.framePen = CDDPen(6, 0);
            a.frameColor = QColor(Qt::black);
            picture.draw(a);
        }, true);
    };
    const QImage none = draw(QRectF(10, 10, -1, 100));
    EXPECT_TRUE(near(none.pixelColor(10, 50), kWhite));
    const QImage framed = draw(QRectF(10, 10, 100, 100));
    EXPECT_TRUE(near(framed.pixelColor(11, 50), Qt::black));
    EXPECT_TRUE(near(framed.pixelColor(50, 30), kRed));
}

TEST(CDDPicture, FitAndFillRectangles)
{
    const QRectF square(0, 0, 100, 100);
    EXPECT_EQ(CDDPicture::imageRectForImage(QSizeF(200, 100), square), QRectF(0, 25, 100, 50));
    EXPECT_EQ(CDDPicture::imageRectForImageOut(QSizeF(200, 100), square), QRectF(-50, 0, 200, 100));
    EXPECT_EQ(CDDPicture::imageRectForImage(QSizeF(100, 200), square), QRectF(25, 0, 50, 100));
    EXPECT_EQ(CDDPicture::imageRectForImageOut(QSizeF(100, 200), square), QRectF(0, -50, 100, 200));
}

TEST(CDDPicture, PrefetchKeepsACopyInTheRunsTemporaryFolder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefetch-%1.png").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(quadrants()->image().save(file));
    CDDPicture picture;
    picture.setDataRef(file);
    EXPECT_TRUE(picture.prefetchData());
    EXPECT_TRUE(QFileInfo::exists(QDir(CCEnvironment::tempPath()).filePath(QFileInfo(file).fileName())));
    CDDPicture missing;
    missing.setDataRef(dir.filePath(QStringLiteral("gone.png")));
    EXPECT_FALSE(missing.prefetchData());
    CDDPicture none;
    EXPECT_FALSE(none.prefetchData());
}

TEST(CDDPicture, QImageFaceOfTheRegistrySharesTheSameNames)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    FTSetImageNamed(QStringLiteral("FULLSIZE_face.png"), img);
    const CDDImageRef shared = CDDImageRegistry::imageNamed(QStringLiteral("FULLSIZE_face.png"));
    ASSERT_TRUE(shared) << "kept by the table";
    EXPECT_EQ(FTImageNamed(QStringLiteral("FULLSIZE_face.png")).cacheKey(), shared->image().cacheKey());
    FTSetImageNamed(QStringLiteral("FULLSIZE_face.png"), QImage());
    EXPECT_FALSE(CDDImageRegistry::imageNamed(QStringLiteral("FULLSIZE_face.png")));
}

TEST(CDDPicture, PrintingLeavesTheScreenCacheStateAlone)
{
    CDDPicture picture(quadrants());
    CDDPicture mask(leftHalfMask());
    CDDPictureDrawArgs a;
    a.frame = QRectF(10, 10, 100, 100);
    a.outline.addRect(a.frame);
    a.tinted = true;
    a.tint = kBlue;
    auto screen = [&] {
        return renderImage(120, 120, 1, [&](CDDDrawer &d) {
            a.drawer = &d;
            picture.draw(a);
        }, true);
    };
    EXPECT_TRUE(near(screen().pixelColor(30, 30), kBlue));
    // A print with another tint and a mask, then the screen with them: the screen follows.
    a.tint = kGreen;
    a.masked = true;
    a.mask = &mask;
    renderPdf(120, 120, [&](CDDDrawer &d) {
        a.drawer = &d;
        picture.draw(a);
    });
    const QImage after = screen();
    EXPECT_TRUE(near(after.pixelColor(30, 30), kGreen));
    EXPECT_TRUE(near(after.pixelColor(90, 30), kWhite));
}

TEST(CDDImageFormat, RasterPicturesKnowTheirFileFormat)
{
    for (const char *format : {"png", "jpeg", "tiff"}) {
        QImage pixels(4, 3, QImage::Format_RGB32);
        pixels.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(pixels.save(&buffer, format));
        const auto image = CDDImage::fromData(bytes);
        ASSERT_TRUE(image) << format;
        EXPECT_EQ(image->fileFormat(), QLatin1String(format));
    }
}

// With a decoded side limit (the thumbnailer's), a JPEG picture is decoded smaller but keeps
// its size in points, turned as its orientation says, and draws the same picture; other
// formats and small pictures are decoded whole.
TEST(CDDImageFormat, DecodedSideLimitKeepsThePicturesSizeAndLook)
{
    QImage pixels(640, 480, QImage::Format_RGB32);
    pixels.fill(kBlue);
    QPainter(&pixels).fillRect(0, 0, 320, 240, kRed);
    const auto encode = [&](const char *format, QImageIOHandler::Transformations turn) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setTransformation(turn);
        writer.setQuality(95);
        EXPECT_TRUE(writer.write(pixels)) << format;
        return bytes;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int limit;
        QSize raster;
    };
    const QByteArray upright = encode("jpeg", QImageIOHandler::TransformationNone);
    const QByteArray turnedJpeg = encode("jpeg", QImageIOHandler::TransformationRotate90);
    const std::vector<Case> cases{
        {"jpeg, no limit", upright, 0, {640, 480}},
        {"jpeg, limit 256", upright, 256, {320, 240}},
        {"jpeg, limit 100", upright, 100, {160, 120}},
        {"jpeg, limit 16", upright, 16, {80, 60}},
        {"jpeg, limit 400", upright, 400, {640, 480}},
        {"turned jpeg, limit 256", turnedJpeg, 256, {240, 320}},
        {"png, limit 256", encode("png", QImageIOHandler::TransformationNone), 256, {640, 480}},
    };
    for (const Case &c : cases) {
        // The size in points the whole decoding gives (it follows the file's resolution).
        const auto whole = CDDImage::fromData(c.bytes);
        ASSERT_TRUE(whole) << c.name;
        CDDImage::setDecodedSideLimit(c.limit);
        const auto image = CDDImage::fromData(c.bytes);
        CDDImage::setDecodedSideLimit(0);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->image().size(), c.raster) << c.name;
        EXPECT_NEAR(image->width(), whole->width(), 1e-9) << c.name;
        EXPECT_NEAR(image->height(), whole->height(), 1e-9) << c.name;
        // Drawn into a 64-point square, the red quarter lands where the whole picture puts it.
        QImage drawn(64, 64, QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            image->draw(&painter, QRectF(0, 0, 64, 64));
        }
        const bool turned = image->width() < image->height();
        // Turned a quarter clockwise, the top-left quarter comes to the top right.
        const QPoint red = turned ? QPoint(48, 16) : QPoint(16, 16), blue = turned ? QPoint(16, 48) : QPoint(48, 48);
        EXPECT_TRUE(near(drawn.pixelColor(red), kRed, 40)) << c.name;
        EXPECT_TRUE(near(drawn.pixelColor(blue), kBlue, 40)) << c.name;
    }
}

TEST(CDDImageFormat, AVectorPictureDeclaringAHugeSizeRendersWithinTheLimit)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1e9' height='5e8' viewBox='0 0 2 1'>"
                           "<rect width='2' height='1' fill='red'/></svg>";
    const auto image = CDDImage::fromData(svg);
    ASSERT_TRUE(image);
    const QImage pixels = image->image();
    ASSERT_FALSE(pixels.isNull());
    EXPECT_LE(qint64(pixels.width()) * pixels.height(), qint64(32) * 1024 * 1024);
    EXPECT_NEAR(double(pixels.width()) / pixels.height(), 2.0, 0.01) << "the proportions stay";
    const QImage huge = image->rendered(QSize(INT_MAX, INT_MAX));
    EXPECT_LE(qint64(huge.width()) * huge.height(), qint64(32) * 1024 * 1024);
}

// Values from a damaged document: a tile scale that asks for microscopic or gigantic tiles and
// an absurd side count still draw, and in bounded time.
TEST(CDDPicture, DamagedTileScalesAndSideCountsStayBounded)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                           "<rect width='20' height='10' fill='red'/></svg>";
    for (double scale : {1e-12, 1e300}) {
        CDDPicture picture(CDDImage::fromData(svg)); // vectors print tile by tile
        const QByteArray pdf = renderPdf(120, 120, [&](CDDDrawer &d) {
            const PlacingCase tiles{"tiles", [scale](CDDPictureDrawArgs &a, CDDPicture &) {
                                        a.placing = placingTiled;
                                        a.tileScale = scale;
                                    }, {}};
            drawCase(d, tiles, picture, 0);
        });
        EXPECT_FALSE(pdf.isEmpty()) << scale;
        CDDPicture onScreen(quadrants());
        const QImage screen = renderImage(120, 120, 1, [&](CDDDrawer &d) {
            const PlacingCase tiles{"tiles", [scale](CDDPictureDrawArgs &a, CDDPicture &) {
                                        a.placing = placingTiled;
                                        a.tileScale = scale;
                                    }, {}};
            drawCase(d, tiles, onScreen, 0);
        }, true);
        EXPECT_FALSE(screen.isNull()) << scale;
    }

    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter painter(&img);
    CDDDrawer drawer(&painter, 1.0, false);
    for (double sides : {1e300, -1e300, std::nan("")}) {
        const QPainterPath path = drawer.PathForShapeKind(31, 0, 0, 100, 100, 0, sides, nullptr);
        EXPECT_LT(path.elementCount(), 10000) << sides;
    }
}

// A translucent picture whose frame a damaged document declares near 1e30 points: its
// composite is made at a bounded size on screen, in print and in PDF (converting the frame's
// pixels to int unbounded is undefined), and the part in view is still the picture.
TEST(CDDPicture, TranslucentPictureOfHugeDeclaredSizeDrawsWithinBounds)
{
    struct Case
    {
        QSizeF wanted;
        QSize bounded;
    } sizes[] = {
        {{0.2, 0.2}, {1, 1}},
        {{300.5, 20}, {301, 20}},
        {{1e30, 1e30}, {5792, 5792}},
        {{1e30, 1}, {CDDImage::kMaxRenderedSide, 1}},
        {{std::nan(""), 5}, {}},
        {{INFINITY, 5}, {}},
        {{-4, 5}, {}},
    };
    for (const Case &c : sizes)
        EXPECT_EQ(CDDImage::boundedPixels(c.wanted), c.bounded) << c.wanted.width() << " x " << c.wanted.height();

    for (const QSizeF frame : {QSizeF(1e30, 1e30), QSizeF(1e30, 50), QSizeF(50, 1e30)}) {
        const auto draw = [&](CDDDrawer &d, CDDPicture &picture) {
            CDDPictureDrawArgs a;
            a.frame = QRectF(QPointF(0, 0), frame);
            a.drawer = &d;
            a.opacity = 0.5;
            picture.draw(a);
        };
        for (const bool screen : {true, false}) {
            CDDPicture picture(quadrants());
            const QImage image = renderImage(40, 40, 1, [&](CDDDrawer &d) { draw(d, picture); }, screen);
            // The top-left corner of the huge square picture is its red quadrant, half
            // transparent. (Frames of extreme proportions only have to draw without overflowing:
            // what the painter makes of a one-pixel row stretched over 1e30 points is its own.)
            if (frame.width() == frame.height()) {
                const QColor corner = image.pixelColor(2, 2);
                EXPECT_EQ(corner.red(), 255) << screen;
                EXPECT_NEAR(corner.green(), 128, 2) << screen;
            }
        }
        CDDPicture printed(quadrants());
        EXPECT_FALSE(renderPdf(40, 40, [&](CDDDrawer &d) { draw(d, printed); }).isEmpty());
    }
}

// A translucent, masked or tinted picture whose frame is far larger than the page is made only
// where the page shows it, at the page's resolution, and looks as it would made whole: the
// middle of a 4,000-point frame on a 40-point page (pictures of 2,000 pixels a side, so that
// their quadrants meet within a few points of the page's middle).
TEST(CDDPicture, AHugeFrameIsMadeOnlyWhereItIsSeen)
{
    CDDPicture mask(leftHalfMask(2000));
    const QColor magenta(255, 0, 255);
    const auto half = [](const QColor &c) {
        return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
    };
    const std::vector<PlacingCase> cases = {
        {"opacity", [](CDDPictureDrawArgs &a, CDDPicture &) { a.opacity = 0.5; },
         {{{10, 10}, half(kRed)}, {{30, 10}, half(kGreen)}, {{10, 30}, half(kBlue)}, {{30, 30}, half(kYellow)}}},
        {"mask", [&mask](CDDPictureDrawArgs &a, CDDPicture &) { a.masked = true; a.mask = &mask; },
         {{{10, 10}, kRed}, {{30, 10}, kWhite}, {{10, 30}, kBlue}, {{30, 30}, kWhite}}},
        {"tint", [](CDDPictureDrawArgs &a, CDDPicture &) { a.tinted = true; a.tint = QColor(255, 0, 255); a.filling = fillingFit; },
         {{{10, 10}, magenta}, {{30, 30}, magenta}}},
        // Tiles of 40 × 20 points from the frame's lower-left corner (2,020 points down): one
        // row of them from the page's top, columns from -20 points.
        {"tiles", [](CDDPictureDrawArgs &a, CDDPicture &) { a.placing = placingTiled; a.tileScale = 800; a.opacity = 0.5; },
         {{{10, 5}, half(kGreen)}, {{30, 5}, half(kRed)}, {{30, 15}, half(kBlue)}, {{10, 15}, half(kYellow)}}},
    };
    for (const PlacingCase &c : cases) {
        for (const bool screen : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (screen ? " on screen" : " in print"));
            CDDPicture picture(c.name == std::string("tiles") ? quadrants() : quadrants(2000, 2000));
            CDDPicture::takeLargestComposite();
            const QImage image = renderImage(40, 40, 1, [&](CDDDrawer &d) {
                CDDPictureDrawArgs a;
                a.frame = QRectF(-1980, -1980, 4000, 4000);
                a.drawer = &d;
                a.outline.addRect(a.frame);
                c.setup(a, picture);
                picture.draw(a);
            }, screen);
            // No more than the page's pixels (and the whole pixels around them) were made.
            EXPECT_LE(CDDPicture::takeLargestComposite(), 41 * 41);
            for (const auto &[pt, colour] : c.expect)
                EXPECT_TRUE(near(at(image, pt.x(), pt.y(), 1), colour, 30))
                    << "at " << pt.x() << "," << pt.y() << " got " << at(image, pt.x(), pt.y(), 1).name().toStdString();
        }
    }
}

// Pictures read ahead are what the next read of their file gives, once (the file is read again
// afterwards), however late it comes; files that hold no picture are left out, and reading them
// reports why.
TEST(CDDImageFormat, PicturesReadAheadAreTakenOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString red = dir.filePath(QStringLiteral("picture.png")), broken = dir.filePath(QStringLiteral("broken.png"));
    QImage pixels(8, 4, QImage::Format_RGB32);
    pixels.fill(kRed);
    ASSERT_TRUE(pixels.save(red));
    QFile damaged(broken);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\x89PNG\r\n\x1a\nnot a picture");
    damaged.close();

    const std::function<void()> reading = CDDImage::readingAhead({red, broken, dir.filePath(QStringLiteral("missing.jpg"))});
    ASSERT_TRUE(reading);
    // Read on a thread of its own, as a thumbnailer's font thread reads them (waited for at the end).
    std::future<void> reader = std::async(std::launch::async, reading);
    // The damaged file, read ahead after the picture, is waited for; it is read again for the error.
    QString error;
    EXPECT_FALSE(CDDImage::fromFile(broken, &error));
    EXPECT_FALSE(error.isEmpty());
    // The file changes after it was read ahead: the first read still gives what was read.
    pixels = QImage(6, 6, QImage::Format_RGB32);
    pixels.fill(kBlue);
    ASSERT_TRUE(pixels.save(red));
    const auto first = CDDImage::fromFile(dir.path() + QStringLiteral("/./picture.png"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image().size(), QSize(8, 4));
    const auto second = CDDImage::fromFile(red);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->image().size(), QSize(6, 6));
    EXPECT_EQ(second->image().pixelColor(0, 0), kBlue);
    reader.wait();
}

// Raster suffixes: the formats read without plugins answer in any case, others as Qt's plugins
// say, and names of no raster format are not rasters.
TEST(CDDImageFormat, RasterSuffixes)
{
    for (const char *suffix : {"png", "PNG", "jpg", "Jpeg", "bmp", "xpm"})
        EXPECT_TRUE(CDDImage::isRasterSuffix(QString::fromLatin1(suffix))) << suffix;
    for (const char *suffix : {"", "txt", "hpi"})
        EXPECT_FALSE(CDDImage::isRasterSuffix(QString::fromLatin1(suffix))) << suffix;
    // A format of the plugins: what they read.
    EXPECT_EQ(CDDImage::isRasterSuffix(QStringLiteral("gif")), QImageReader::supportedImageFormats().contains("gif"));
}
