#include "DrawingTestSupport.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255);
const CDDColor cRed(kRed), cBlue(kBlue);

struct GradientCase
{
    const char *name;
    bool radial;
    double a, o, third;
    // Expected colours at fractions of a 100 × 100 box.
    std::vector<std::pair<QPointF, QColor>> expect;
};

QColor mix(double t)
{
    return QColor::fromRgbF(1 - t, 0, t);
}

const std::vector<GradientCase> &cases()
{
    static const std::vector<GradientCase> list = {
        // A plain ramp along +y: first colour at the top edge, second at the bottom.
        {"linear a=0", false, 0, 0, 0, {{{0.5, 0.02}, mix(0.02)}, {{0.5, 0.5}, mix(0.5)}, {{0.5, 0.98}, mix(0.98)}}},
        // A quarter turn runs the axis along -x: first colour on the right.
        {"linear a=0.25", false, 0.25, 0, 0, {{{0.98, 0.5}, mix(0.02)}, {{0.02, 0.5}, mix(0.98)}}},
        // The split point at the start: a ramp from the second colour to the first.
        {"linear o=100", false, 0, 100, 0, {{{0.5, 0.02}, mix(0.98)}, {{0.5, 0.98}, mix(0.02)}}},
        // The whole axis is the solid second-colour band, or the first colour.
        {"linear g=110", false, 0, 50, 110, {{{0.5, 0.02}, kBlue}, {{0.5, 0.98}, kBlue}}},
        {"linear g=-110", false, 0, 50, -110, {{{0.5, 0.02}, kRed}, {{0.5, 0.5}, kRed}, {{0.5, 0.98}, kRed}}},
        // The second colour peaks at the split point and falls to the first at both ends.
        {"linear g=-20 o=50", false, 0, 50, -20, {{{0.5, 0.5}, kBlue}, {{0.5, 0.02}, kRed}, {{0.5, 0.98}, kRed}}},
        // A solid band of the second colour around the middle.
        {"linear g=55 o=50", false, 0, 50, 55, {{{0.5, 0.45}, kBlue}, {{0.5, 0.55}, kBlue}, {{0.5, 0.02}, mix(0.04)}}},
        // Radial from the box centre: second colour at radius max(w, h) with r = 0.7.
        {"radial centred", true, 0, 0, 0.7, {{{0.5, 0.5}, kRed}, {{0.5, 0.0}, mix(0.5)}}},
        // An offset moves the centre up (angle 0) by d/2 = M·o/140.
        {"radial offset", true, 0, 70, 0.35, {{{0.5, 0.0}, kRed}, {{0.5, 0.5}, mix(1.0)}}},
    };
    return list;
}

void drawGradients(CDDDrawer &d)
{
    int i = 0;
    for (const GradientCase &c : cases()) {
        const double x = 10 + (i % 3) * 120, y = 10 + (i / 3) * 120;
        const QPainterPath path = d.PathRect(x, y, 100, 100);
        if (c.radial)
            d.StrokeAndFillGradientRadialFigure(path, x, y, 100, 100, 0, nullptr, nullptr, false, false, c.a, c.o,
                                                c.third, &cRed, &cBlue);
        else
            d.StrokeAndFillGradientLinearFigure(path, x, y, 100, 100, 0, nullptr, nullptr, false, false, c.a, c.o,
                                                c.third, &cRed, &cBlue);
        ++i;
    }
}

void expectGradients(const QImage &image, const char *what)
{
    int i = 0;
    for (const GradientCase &c : cases()) {
        const double x = 10 + (i % 3) * 120, y = 10 + (i / 3) * 120;
        for (const auto &[f, colour] : c.expect) {
            const QColor got = at(image, x + f.x() * 100, y + f.y() * 100, 2);
            EXPECT_TRUE(near(got, colour, 20)) << what << " " << c.name << " at " << f.x() << "," << f.y() << " got "
                                               << got.name().toStdString() << " want " << colour.name().toStdString();
        }
        ++i;
    }
}

} // namespace

TEST(CDDDrawerGradient, LinearAndRadialCasesOnImageAndInVectorPdf)
{
    const QImage image = renderImage(370, 370, 2, drawGradients);
    lumora::test::saveArtifact(image, QStringLiteral("gradients.png"));
    expectGradients(image, "png");

    const QByteArray pdf = renderPdf(370, 370, drawGradients);
    EXPECT_FALSE(pdfHasImages(pdf)) << "gradients must stay shadings in PDF";
    EXPECT_TRUE(pdf.contains("/ShadingType")) << "the gradients are PDF shadings";
    const QImage back = pdfToImage(pdf, 2);
    lumora::test::saveArtifact(back, QStringLiteral("gradients-pdf.png"));
    expectGradients(back, "pdf");
}

TEST(CDDDrawerGradient, MissingColourStrokesOnlyAndFigureIsClippedAndTransformed)
{
    const QImage image = renderImage(120, 120, 1, [](CDDDrawer &d) {
        CDDPen pen(4, 0);
        const CDDColor black{QColor(Qt::black)};
        d.StrokeAndFillGradientLinearFigure(d.PathRect(10, 10, 100, 100), 10, 10, 100, 100, 0, &black, &pen, false,
                                            false, 0, 0, 0, &cRed, nullptr);
    });
    EXPECT_TRUE(near(image.pixelColor(60, 60), Qt::white));
    EXPECT_TRUE(near(image.pixelColor(10, 60), Qt::black));

    // A flipped-vertically figure mirrors its gradient; an ellipse clips it.
    const QImage flipped = renderImage(120, 120, 1, [](CDDDrawer &d) {
        d.StrokeAndFillGradientLinearFigure(d.PathCircle(10, 10, 100, 100, 0), 10, 10, 100, 100, 0, nullptr, nullptr,
                                            false, true, 0, 0, 0, &cRed, &cBlue);
    });
    EXPECT_TRUE(near(flipped.pixelColor(60, 105), mix(0.05), 30));
    EXPECT_TRUE(near(flipped.pixelColor(12, 12), Qt::white));
}

TEST(CDDDrawerGradient, AlphaInterpolatesAndImageVariantOnlyTintsOpaqueParts)
{
    const CDDColor clear(QColor(255, 0, 0, 0));
    const QImage image = renderImage(100, 100, 1, [&](CDDDrawer &d) {
        d.StrokeAndFillGradientLinearFigure(d.PathRect(0, 0, 100, 100), 0, 0, 100, 100, 0, nullptr, nullptr, false,
                                            false, 0, 0, 0, &clear, &cBlue);
    });
    // Half way the blue is half transparent over white.
    EXPECT_TRUE(near(image.pixelColor(50, 50), QColor(128, 128, 255), 25));

    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.fillRect(QRectF(0, 0, 50, 100), Qt::black);
    CDDDrawer d(&p, 1);
    QPainterPath box;
    box.addRect(0, 0, 100, 100);
    d.FillGradientLinearFigureInImage(box, 0, 0, 100, 100, 0, false, false, 0, 0, 0, &cRed, &cBlue, 0);
    p.end();
    EXPECT_EQ(canvas.pixelColor(75, 50).alpha(), 0);
    EXPECT_TRUE(near(canvas.pixelColor(25, 2), kRed, 20));
    EXPECT_TRUE(near(canvas.pixelColor(25, 97), kBlue, 20));
}
