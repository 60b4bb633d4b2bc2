// Drawing a page of 200 shapes (every fifth with a shadow) and 20 pictures on screen: the
// first draw renders every picture cache and shadow; a redraw with nothing changed renders
// neither and is a matter of image draws.

#include "foundation/CDDDrawable.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDPicture.h"
#include "foundation/CDDShadow.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <memory>
#include <vector>

namespace {

// The least a drawable needs here: fixed geometry and colours held in plain members, with flips
// reported as false and attempts to set them ignored. Page sets the angle and the shadow flag
// after construction, and Draw reads them afresh each time.
class BenchShape : public CDDDrawable
{
public:
    BenchShape(int kind, QRectF frame, QColor fill)
        : kind(kind), frame(frame), fill(fill)
    {
        // The member initialisers have already run, so 0.5 and 5 stand for whatever this call
        // leaves unset for the kind.
        CDDDrawer::defaultsForShapeKind(kind, &curve, &sides);
    }
    int kind;
    QRectF frame;
    CDDColor fill;
    CDDColor stroke{QColor(20, 20, 20)};
    CDDPen pen{1.5, 0};
    double curve = 0.5, sides = 5, angle = 0;
    bool hasShadow = false;
    // Held by the shape itself, so what the shadow keeps from its first draw lasts until the page
    // is thrown away.
    CDDShadow shadow;

    double GetOriginX() const override { return frame.x(); }
    double GetOriginY() const override { return frame.y(); }
    double GetSizeX() const override { return frame.width(); }
    double GetSizeY() const override { return frame.height(); }
    double GetAngle() const override { return angle; }
    void SetAngle(double a) override { angle = a; }
    bool IsFlipX() const override { return false; }
    void setFlipX(bool) override {}
    bool IsFlipY() const override { return false; }
    void setFlipY(bool) override {}
    // Gives left, top, right and bottom of the plain frame; the angle and both flags are left out
    // of account.
    void GetDrawRect(double *a, double *b, double *c, double *d, bool, bool) const override
    {
        *a = frame.left(), *b = frame.top(), *c = frame.right(), *d = frame.bottom();
    }
    float GetStrokeWidth() const override { return float(pen.width); }
    const CDDColor *GetStrokeColor() const override { return &stroke; }
    const CDDColor *GetFillColor() const override { return &fill; }
    void Draw(const CDDDrawer *drawer, bool, bool, bool) override
    {
        // The shadow goes first so that the figure covers it. It is handed this shape, and a Draw
        // call made with shadowPass set must not start another shadow.
        if (hasShadow && !drawer->shadowPass)
            shadow.draw(this, drawer);
        // The path is made from the unrotated frame; the angle is only passed on to
        // StrokeAndFillFigure.
        const QPainterPath path = drawer->PathForShapeKind(kind, frame.x(), frame.y(), frame.width(),
                                                           frame.height(), curve, sides);
        drawer->StrokeAndFillFigure(path, frame.x(), frame.y(), frame.width(), frame.height(), angle, &stroke, &pen,
                                    &fill, false, false);
    }
};

// Holds the content of one page. The vectors pictures and placements run in parallel: entry i of
// one belongs to entry i of the other, so they must grow together.
struct Page
{
    std::vector<std::unique_ptr<BenchShape>> shapes;
    std::vector<std::unique_ptr<CDDPicture>> pictures;
    std::vector<CDDPictureDrawArgs> placements;

    Page()
    {
        // The 17 kinds are dealt out in turn over 200 shapes, so the first 13 occur 12 times and
        // the last four 11 times.
        static const int kinds[] = {1, 8, 14, 16, 17, 20, 22, 24, 25, 27, 29, 30, 32, 33, 34, 35, 45};
        for (int i = 0; i < 200; ++i) {
            // Fourteen columns at a step of 40. Shape 199 falls in column 3 of row 14, at x 135
            // and y 575, and ends at y 605, above the pictures that start at 620.
            const QRectF frame(15 + (i % 14) * 40, 15 + (i / 14) * 40, 34, 30);
            auto shape = std::make_unique<BenchShape>(kinds[i % std::size(kinds)], frame,
                                                      QColor::fromHsv((i * 37) % 360, 160, 220));
            shape->hasShadow = i % 5 == 0;
            shape->angle = (i % 7) * 0.1;
            shapes.push_back(std::move(shape));
        }
        QImage photo(640, 480, QImage::Format_ARGB32);
        QPainter p(&photo);
        QLinearGradient g(0, 0, 640, 480);
        g.setColorAt(0, Qt::darkBlue);
        g.setColorAt(1, Qt::yellow);
        p.fillRect(photo.rect(), g);
        // Painting is ended before the pixels are handed on, so no painter is still active on the
        // image.
        p.end();
        const CDDImageRef image = CDDImage::fromImage(photo);
        for (int i = 0; i < 20; ++i) {
            // All 20 pictures are made from one image, but each is a CDDPicture of its own with
            // its own placement.
            pictures.push_back(std::make_unique<CDDPicture>(image));
            CDDPictureDrawArgs a;
            // Five columns and four rows; the last picture spans y 770 to 815 and so stays within
            // the page height of 842.
            a.frame = QRectF(20 + (i % 5) * 110, 620 + (i / 5) * 50, 100, 45);
            a.outline.addRect(a.frame);
            // The remainders differ on purpose of variety: filling runs through 0, 1 and 2, every
            // fourth picture is at 0.7 opacity, every sixth is tinted, and the last column is
            // tiled. Pictures 0 and 12 are both tinted and at 0.7.
            a.filling = i % 3;
            a.opacity = i % 4 == 0 ? 0.7 : 1.0;
            a.tinted = i % 6 == 0;
            a.tint = QColor(200, 30, 30, 120);
            a.placing = i % 5 == 4 ? placingTiled : placingPlaced;
            a.tileScale = 400;
            placements.push_back(a);
        }
    }

    void draw(QPainter &painter, double scale)
    {
        CDDDrawer drawer(&painter, scale, true);
        for (auto &shape : shapes)
            shape->Draw(&drawer, false, false, false);
        for (size_t i = 0; i < pictures.size(); ++i) {
            // A copy is used because the drawer lives only for this call; its address must not
            // stay behind in placements.
            CDDPictureDrawArgs a = placements[i];
            a.drawer = &drawer;
            pictures[i]->draw(a);
        }
    }
};

// Runs both benchmarks. With cached set, one page is drawn once before the loop and then redrawn;
// otherwise each iteration gets a new page.
void drawPage(benchmark::State &state, bool cached)
{
    const double scale = 2.0;
    QImage target(int(595 * scale), int(842 * scale), QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<Page> page = std::make_unique<Page>();
    if (cached) {
        QPainter warm(&target);
        warm.scale(scale, scale);
        page->draw(warm, scale);
    }
    // The render counts are running totals shared by all pictures and shadows, so the start values
    // are taken after the warming draw and subtracted at the end.
    const int pictureRenders = CDDPicture::screenRenderCount();
    const int shadowRenders = CDDShadow::renderCount();
    for (auto _ : state) {
        if (!cached) {
            // A new page brings pictures and shadows that have rendered nothing yet. Building it,
            // and destroying the old one, happens with the clock paused.
            state.PauseTiming();
            page = std::make_unique<Page>();
            state.ResumeTiming();
        }
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        page->draw(painter, scale);
    }
    // The renders made in the loop are spread over its iterations: 60 renders in 3 iterations show
    // as 20.
    state.counters["picture renders/draw"] = benchmark::Counter(
        double(CDDPicture::screenRenderCount() - pictureRenders) / double(state.iterations()));
    state.counters["shadow renders/draw"] = benchmark::Counter(
        double(CDDShadow::renderCount() - shadowRenders) / double(state.iterations()));
}

void BM_DrawPageFirstDraw(benchmark::State &state)
{
    drawPage(state, false);
}

void BM_DrawPageCachedRedraw(benchmark::State &state)
{
    drawPage(state, true);
}

} // namespace

BENCHMARK(BM_DrawPageFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPageCachedRedraw)->Unit(benchmark::kMillisecond);
