#pragma once

// Helpers of the drawing tests: render a page to an image or a PDF, read a PDF back through
// Poppler, and a small shape component that draws through the drawer.

#include "foundation/CDDDrawable.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDShadow.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <poppler-qt6.h>

#include <functional>
#include <optional>

namespace drawtest {

using DrawFn = std::function<void(CDDDrawer &)>;

// A page of w × h points drawn at `scale` pixels per point on white.
inline QImage renderImage(double w, double h, double scale, const DrawFn &fn, bool viewDrawer = false)
{
    QImage image(int(std::ceil(w * scale)), int(std::ceil(h * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    CDDDrawer drawer(&p, scale, viewDrawer);
    fn(drawer);
    p.end();
    return image;
}

// The same page as a one-page PDF of w × h points.
inline QByteArray renderPdf(double w, double h, const DrawFn &fn)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.setRenderHint(QPainter::Antialiasing);
        const double scale = 300.0 / 72.0;
        p.scale(scale, scale);
        CDDDrawer drawer(&p, scale, false);
        fn(drawer);
    }
    return data;
}

// A PDF's first page rendered at `scale` pixels per point on white.
inline QImage pdfToImage(const QByteArray &pdf, double scale)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc || doc->numPages() < 1)
        return QImage();
    doc->setRenderHint(Poppler::Document::Antialiasing);
    std::unique_ptr<Poppler::Page> page = doc->page(0);
    QImage image = page->renderToImage(72.0 * scale, 72.0 * scale);
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline bool pdfHasImages(const QByteArray &pdf)
{
    return pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image");
}

// The colour at a point given in points.
inline QColor at(const QImage &image, double x, double y, double scale)
{
    return image.pixelColor(int(x * scale), int(y * scale));
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A filled shape of one kind, optionally with a shadow: enough of a component for the drawing
// layer's drag image, PDF data and shadow.
class TestShape : public CDDDrawable
{
public:
    TestShape(int kind, QRectF frame, CDDColor fill)
        : kind(kind), frame(frame), fill(fill)
    {
        CDDDrawer::defaultsForShapeKind(kind, &curve, &sides);
    }

    int kind;
    QRectF frame;
    CDDColor fill;
    std::optional<CDDColor> stroke;
    CDDPen pen;
    double angle = 0;
    bool flipX = false, flipY = false;
    double curve = 0.5, sides = 5;
    bool hasShadow = false;
    CDDShadow shadow;
    int draws = 0;

    double GetOriginX() const override { return frame.x(); }
    double GetOriginY() const override { return frame.y(); }
    double GetSizeX() const override { return frame.width(); }
    double GetSizeY() const override { return frame.height(); }
    double GetAngle() const override { return angle; }
    void SetAngle(double a) override { angle = a; }
    bool IsFlipX() const override { return flipX; }
    void setFlipX(bool f) override { flipX = f; }
    bool IsFlipY() const override { return flipY; }
    void setFlipY(bool f) override { flipY = f; }
    void GetDrawRect(double *minX, double *minY, double *maxX, double *maxY, bool, bool) const override
    {
        *minX = frame.left();
        *minY = frame.top();
        *maxX = frame.right();
        *maxY = frame.bottom();
    }
    float GetStrokeWidth() const override { return stroke ? float(pen.width) : 0.0f; }
    const CDDColor *GetStrokeColor() const override { return stroke ? &*stroke : nullptr; }
    const CDDColor *GetFillColor() const override { return &fill; }
    int getClassID() const override { return 19; }

    void Draw(const CDDDrawer *drawer, bool, bool, bool) override
    {
        ++draws;
        if (hasShadow && !drawer->shadowPass)
            shadow.draw(this, drawer);
        int orientation = -1;
        const QPainterPath path = drawer->PathForShapeKind(kind, frame.x(), frame.y(), frame.width(), frame.height(),
                                                           curve, sides, &orientation);
        if (orientation >= 0) {
            const CDDColor c = stroke.value_or(fill);
            drawer->DrawSeparator(frame.x(), frame.y(), frame.width(), frame.height(), angle, orientation, &c, &pen,
                                  flipX, flipY);
            return;
        }
        drawer->StrokeAndFillFigure(path, frame.x(), frame.y(), frame.width(), frame.height(), angle,
                                    stroke ? &*stroke : nullptr, &pen, &fill, flipX, flipY);
    }
};

} // namespace drawtest
