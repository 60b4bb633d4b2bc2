// Pictures of design elements: sizes, transparency, the LightScribe ring, master pages, and the
// previews of saved documents with their disk cache.
#include "DocumentTestSupport.h"
#include "common/TestSupport.h"

#include "foundation/FTDocumentType.h"
#include "model/CFTFilledBasicShape.h"

#include <QTemporaryDir>
#include <QThread>

#include <cmath>

#include <utime.h>

using namespace documenttest;

namespace {

// Adds a rectangle of one flat colour. It has no stroke, so a pixel inside it has exactly the fill
// colour and can be compared without a tolerance. "master" puts it on the master page of that
// index instead of the ordinary page.
CFTFilledBasicShape *addFilled(CFTCoreDoc *element, QRectF r, QColor colour, int page = 0, bool master = false)
{
    auto *shape = new CFTFilledBasicShape(r.x(), r.y(), r.width(), r.height(), nullptr);
    CDDColor c(colour);
    shape->SetFillColor(&c);
    shape->SetFilled(true);
    shape->SetStroked(false);
    element->AddObject(shape, page, false, master);
    return shape;
}

// Sets kind and measures directly, so the tests do not depend on the formats of the catalogue.
// Lengths are in points, 72 to the inch; outer and inner are diameters, and 0 is passed for shapes
// without a hole. The corner radius is cleared so that corners are square unless the kind is
// round.
void shape(CFTCoreDoc *element, int kind, double w, double h, double outer, double inner)
{
    element->setDocumentType(kind);
    element->setDocumentSizeX(w, 0, false);
    element->setDocumentSizeY(h, 0, false);
    element->layout().outerDiameter = outer;
    element->layout().innerDiameter = inner;
    element->layout().cornerRadius = 0;
}

class DocumentPreviewTest : public DocumentTest
{
};

} // namespace

TEST_F(DocumentPreviewTest, SizesAtResolutionAndFitted)
{
    CADocument document;
    CFTCoreDoc *element = document.ftDocument();
    // An empty "fit" leaves the size to the resolution; otherwise the page is scaled to lie within
    // "fit" with its proportions kept. "size" is the exact result, "pixels" the whole-numbered
    // size of the image made from it.
    struct Case
    {
        double w, h;
        QSizeF fit;
        int resolution;
        QSizeF size;
        QSize pixels;
    };
    // At 144 dots per inch 120 points become 120 * 144 / 72 = 240. Fitting also enlarges, from 120
    // to 205. For 360 x 180 the longer side sets the scale: 205 / 360 * 180 = 102.5, and the image
    // takes 103 pixels so that the half pixel is not cut off.
    for (const Case &c : {Case{120, 120, QSizeF(), 144, QSizeF(240, 240), QSize(240, 240)},
                          Case{120, 120, QSizeF(205, 205), 72, QSizeF(205, 205), QSize(205, 205)},
                          Case{360, 180, QSizeF(205, 205), 72, QSizeF(205, 102.5), QSize(205, 103)},
                          Case{180, 360, QSizeF(205, 205), 72, QSizeF(102.5, 205), QSize(103, 205)}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        shape(element, kDocTypeLabel, c.w, c.h, 0, 0);
        EXPECT_EQ(CADocument::previewSize(element, 0, false, c.fit, c.resolution), c.size);
        EXPECT_EQ(CADocument::createImageWithftDocument(element, 0, false, c.fit, c.resolution, true, true).size(),
                  c.pixels);
    }
    // A page that does not exist gives no picture.
    EXPECT_TRUE(CADocument::createImageWithftDocument(element, 7, false, QSizeF(), 72, true, true).isNull());
}

TEST_F(DocumentPreviewTest, BackgroundFrameAndTransparency)
{
    CADocument document;
    CFTCoreDoc *element = document.ftDocument();
    // A disc of radius 100 around (100, 100) with a hole of radius 30. The points used below are
    // the middle of the hole, a corner about 139 from the centre and so outside the disc, and
    // (100, 30), which is 70 from the centre and on the disc.
    shape(element, kDocTypeDisc, 200, 200, 200, 60);
    element->setPaperColor(CDDColor(QColor(0, 0, 255)));
    // Without background or frame: nothing is painted, the hole and the corners stay clear.
    QImage bare = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 72, false, false);
    ASSERT_EQ(bare.size(), QSize(200, 200));
    for (QPoint p : {QPoint(100, 100), QPoint(2, 2), QPoint(100, 30)})
        EXPECT_EQ(qAlpha(bare.pixel(p)), 0);
    // With background: the paper colour on the disc, the hole and corners still clear.
    QImage painted = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 72, true, false);
    // qRgb gives full alpha, so this also says that the paper is opaque.
    EXPECT_EQ(painted.pixel(100, 30), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(painted.pixel(100, 100)), 0);
    EXPECT_EQ(qAlpha(painted.pixel(2, 2)), 0);
    // The frame is a grey line just inside the outline (only with the frame flag).
    QImage framed = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 144, false, true);
    // At 144 dots per inch the image is 400 pixels wide, so (200, 0) is the top of the outline.
    // The line may be softened by antialiasing, hence a lower bound for alpha; equal red and blue,
    // within 2, make it grey rather than the blue of the paper.
    const QRgb edge = framed.pixel(200, 0);
    EXPECT_GT(qAlpha(edge), 100);
    EXPECT_NEAR(qRed(edge), qBlue(edge), 2);
    // Three pixels further in the picture is clear again, so the line is thin and the frame flag
    // does not paint the disc.
    EXPECT_EQ(qAlpha(framed.pixel(200, 3)), 0);
    EXPECT_EQ(qAlpha(bare.pixel(100, 0)), 0);
    lumora::test::saveArtifact(painted, QStringLiteral("preview-disc.png"));
}

TEST_F(DocumentPreviewTest, LightScribeTitleShowsOnlyItsRingOverAGreyDisc)
{
    CADocument document;
    CFTCoreDoc *element = document.ftDocument();
    // Points per millimetre, about 2.835, so the sizes below can be given in millimetres.
    const double mm = 72 / 25.4;
    shape(element, kDocTypeLightScribeTitle, 120 * mm, 120 * mm, 120 * mm, 15 * mm);
    element->setPaperColor(CDDColor(QColor(255, 0, 0)));
    const QImage image = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 72, true, false);
    const double c = 60 * mm;
    // Pixel at a given distance to the right of the centre. For 34 mm that is x = int(94 * 2.835)
    // = 266 on the row y = 170.
    auto at = [&](double radiusMm) { return image.pixel(int(c + radiusMm * mm), int(c)); };
    EXPECT_EQ(at(34), qRgb(255, 0, 0));    // inside the ring: 31.4 to 36.5 mm
    EXPECT_EQ(at(25), qRgb(229, 229, 229)); // the disc under it
    // 45 mm lies outside the ring but within the disc's radius of 60 mm, as 25 mm lies inside the
    // ring but beyond the hole's 7.5 mm. The red paper colour must show at neither.
    EXPECT_EQ(at(45), qRgb(229, 229, 229));
    EXPECT_EQ(qAlpha(at(0)), 0);           // the centre hole
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    lumora::test::saveArtifact(image, QStringLiteral("preview-lightscribe-title.png"));
}

TEST_F(DocumentPreviewTest, MasterPageDrawsUnderThePageOnceOnly)
{
    CADocument document;
    CFTCoreDoc *element = document.ftDocument();
    shape(element, kDocTypeLabel, 100, 100, 0, 0);
    ASSERT_GE(element->addMasterPageAt(0), 0);
    element->setMasterPageForPage(0, 0);
    // The master's green fills the page and the red square covers its upper left quarter. If the
    // master were drawn last, (25, 25) would be green. Background and frame are off, so the
    // colours come from the shapes alone.
    addFilled(element, QRectF(0, 0, 100, 100), Qt::green, 0, true);
    addFilled(element, QRectF(0, 0, 50, 50), Qt::red);
    const QImage page = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 72, false, false);
    EXPECT_EQ(page.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(75, 75), qRgb(0, 255, 0));
    // Previewing the master page itself: its own content, once.
    const QImage master = CADocument::createImageWithftDocument(element, 0, true, QSizeF(), 72, false, false);
    // The same point that is red on the page is green here, because the red square belongs to the
    // page and must not appear on its master.
    EXPECT_EQ(master.pixel(25, 25), qRgb(0, 255, 0));
}

TEST_F(DocumentPreviewTest, SavedDocumentsRenderOnceAgainAfterAChangeAndKeepTheirOwnCache)
{
    QTemporaryDir dir;
    // Two documents of the same name in folders of the same name.
    const QString first = dir.filePath(QStringLiteral("a/Covers/disc.voskdoc"));
    const QString second = dir.filePath(QStringLiteral("b/Covers/disc.voskdoc"));
    for (const auto &[path, colour] : {std::pair{first, QColor(Qt::red)}, std::pair{second, QColor(Qt::blue)}}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        CADocument document;
        shape(document.ftDocument(), kDocTypeLabel, 100, 100, 0, 0);
        addFilled(document.ftDocument(), QRectF(0, 0, 100, 100), colour);
        ASSERT_TRUE(document.writeToPath(path, CCDocument::SaveOperation::SaveAs));
    }
    // Starts at -1 so that the 0 expected below must have been written by the call. The second
    // call passes null, which leaves the index out.
    int index = -1;
    const QVariantList a = CADocument::documentPreviewWithPath(first, &index, true, false);
    const QVariantList b = CADocument::documentPreviewWithPath(second, nullptr, true, false);
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(index, 0);
    const QImage imageA = a[0].toMap().value(QStringLiteral("Document Preview")).value<QImage>();
    const QImage imageB = b[0].toMap().value(QStringLiteral("Document Preview")).value<QImage>();
    // The label is 100 x 100 points and the preview 205 x 205, so previews are fitted to a square
    // of 205 and enlarged if need be.
    EXPECT_EQ(imageA.size(), QSize(205, 205));
    EXPECT_EQ(imageA.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(imageB.pixel(100, 100), qRgb(0, 0, 255));
    // The cache folder depends on the whole path. Named after "Covers" alone, both documents would
    // share "disc.voskdoc Preview 0.png" and one would show the other's picture.
    EXPECT_NE(CADocument::previewCacheFolder(QFileInfo(first).absolutePath()),
              CADocument::previewCacheFolder(QFileInfo(second).absolutePath()));

    // A second call reads the cache: the PNG is not written again.
    const QString png = CADocument::previewCacheFolder(QFileInfo(first).absolutePath())
        + QStringLiteral("/disc.voskdoc Preview 0.png");
    ASSERT_TRUE(QFileInfo::exists(png));
    const QDateTime written = QFileInfo(png).lastModified();
    // Lets time pass, so that a PNG written again would carry a later time and the comparison
    // would notice it.
    QThread::msleep(20);
    CADocument::documentPreviewWithPath(first, nullptr, true, false);
    EXPECT_EQ(QFileInfo(png).lastModified(), written);

    // The document changed (newer than the cache): rendered and written again.
    {
        CADocument document;
        ASSERT_TRUE(document.readFromPath(first));
        // Covers the red rectangle completely, so a stale picture and a new one differ at the
        // pixel tested.
        addFilled(document.ftDocument(), QRectF(0, 0, 100, 100), Qt::green);
        ASSERT_TRUE(document.writeToPath(first, CCDocument::SaveOperation::Save));
    }
    // Make sure the package reads as newer than the cache, whatever the clock's resolution.
    struct utimbuf times;
    // The package is a folder, and this sets the time of the folder itself. Five seconds is well
    // above the whole seconds that utimbuf can hold, so dropping the fraction cannot bring the
    // time back to that of the cache.
    times.actime = times.modtime = written.addSecs(5).toSecsSinceEpoch();
    ASSERT_EQ(::utime(QFile::encodeName(first).constData(), &times), 0);
    const QVariantList again = CADocument::documentPreviewWithPath(first, nullptr, true, false);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].toMap().value(QStringLiteral("Document Preview")).value<QImage>().pixel(100, 100),
              qRgb(0, 255, 0));
    // The new picture has also replaced the old one on disk and was not just returned.
    EXPECT_GT(QFileInfo(png).lastModified(), written);

    // Nothing there, or not a document: an empty list.
    EXPECT_TRUE(CADocument::documentPreviewWithPath(dir.filePath(QStringLiteral("none.voskdoc")), nullptr, true, true)
                    .isEmpty());
}
