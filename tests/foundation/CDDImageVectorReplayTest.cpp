// A PDF picture drawn into PDF output lands at its target whatever the output's resolution.
#include "DrawingTestSupport.h"
#include "foundation/CDDImage.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace drawtest;

TEST(CDDImageVectorReplay, PdfPictureKeepsItsPlaceOnHighResolutionOutput)
{
    // A 100 x 100 point page with a red square at (20, 20, 20, 20).
    QByteArray source;
    {
        QBuffer buffer(&source);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(100, 100), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.scale(writer.resolution() / 72.0, writer.resolution() / 72.0);
        p.fillRect(QRectF(20, 20, 20, 20), Qt::red);
    }
    const std::shared_ptr<CDDImage> picture = CDDImage::fromData(source);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->kind(), CDDImage::Pdf);

    // Drawn twice its size at (100, 50) into 300 dpi output: the square is at (140, 90, 40, 40).
    const QByteArray pdf = renderPdf(300, 200, [&](CDDDrawer &d) { picture->draw(d.painter(), QRectF(100, 50, 200, 200)); });
    const QImage image = pdfToImage(pdf, 2);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(near(at(image, 160, 110, 2), Qt::red)) << at(image, 160, 110, 2).name().toStdString();
    EXPECT_TRUE(near(at(image, 135, 110, 2), Qt::white));
    EXPECT_TRUE(near(at(image, 185, 110, 2), Qt::white));
}
