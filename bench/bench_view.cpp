// The view engine over a page of 1,000 components: picking, hovering and one drag step with
// snapping (a drag step must stay well under one frame, 16 ms).

#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTLayoutGuideline.h"
#include "model/FTViewOwner.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// A box taken by a press anywhere inside it.
class BenchBox : public CFTComponent
{
public:
    using CFTComponent::CFTComponent;
    CFTComponent *PickMe(double px, double py, bool &flag, double tol, actionType &action, int n) override
    {
        if (CFTComponent *edge = CFTComponent::PickMe(px, py, flag, tol, action, n))
            return edge;
        const double x = GetOriginX(), y = GetOriginY();
        if (px > x && px < x + GetSizeX() && py > y && py < y + GetSizeY()) {
            action = kActionInside;
            return this;
        }
        return nullptr;
    }
};

class Owner : public FTViewOwner
{
public:
    CFTCoreDoc *ftDocument() override { return document; }
    CFTCoreDoc *document = nullptr;
};

// 1,000 small boxes scattered over a 600 by 800 page with 20 guidelines, and one box at the
// bottom of the list under (5, 5).
struct Page
{
    Page()
    {
        doc.SetLabelSizeX(600);
        doc.SetLabelSizeY(800);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(20, 560), y(20, 760), size(5, 40);
        doc.AddObject(new BenchBox(0, 0, 10, 10), 0, false, false);
        for (int i = 1; i < 1000; ++i)
            doc.AddObject(new BenchBox(x(random), y(random), size(random), size(random)), 0, false, false);
        for (int i = 0; i < 20; ++i)
            doc.AddLayoutGuideline(new CFTLayoutGuideline(i % 2, 30.0 * i + 15), 0, false);
        owner.document = &doc;
        view.scale = 1.0;
    }

    CFTCoreDoc doc;
    Owner owner;
    CFTCoreView view{&owner};
};

} // namespace

// A press on the bottom-most component: every component above it is asked.
static void BM_ViewPickObject(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        bool selected = false;
        actionType action = kActionInside;
        benchmark::DoNotOptimize(page.view.PickObject(5, 5, selected, action, 0));
    }
}
BENCHMARK(BM_ViewPickObject);

// What the canvas asks while the pointer moves without a button over empty space: handles,
// guidelines, then components.
static void BM_ViewHover(benchmark::State &state)
{
    Page page;
    page.view.select(page.doc.GetComponents(0, false, false)[500]);
    for (auto _ : state) {
        int dot = 0;
        bool hit = false, selected = false;
        actionType action = kActionInside;
        benchmark::DoNotOptimize(page.view.PickDot(599, 799, &dot));
        benchmark::DoNotOptimize(page.view.PickLayoutGuideline(599, 799, hit, action, 0));
        benchmark::DoNotOptimize(page.view.PickObject(599, 799, selected, action, 0));
    }
}
BENCHMARK(BM_ViewHover);

// One drag step of a selected component: the snap lines of the whole page collected, the
// nearest line found on both axes, the component moved and the hints set.
static void BM_ViewDragStep(benchmark::State &state)
{
    Page page;
    CFTComponent *moving = page.doc.GetComponents(0, false, false)[500];
    const double x = moving->GetOriginX() + moving->GetSizeX() / 2, y = moving->GetOriginY() + moving->GetSizeY() / 2;
    page.view.selectOnly(moving);
    page.view.MouseLDown(x, y, 0);
    double dx = 0;
    for (auto _ : state) {
        dx = dx > 50 ? 0 : dx + 1.5;
        benchmark::DoNotOptimize(page.view.MouseMove(x + dx, y + dx / 2, 0));
    }
    page.view.MouseUp(x + dx, y + dx / 2, 0);
}
BENCHMARK(BM_ViewDragStep)->Unit(benchmark::kMicrosecond);

// One resize step of a corner handle, with snapping.
static void BM_ViewResizeStep(benchmark::State &state)
{
    Page page;
    CFTComponent *box = page.doc.GetComponents(0, false, false)[500];
    page.view.select(box);
    const double x = box->GetOriginX() + box->GetSizeX(), y = box->GetOriginY() + box->GetSizeY();
    page.view.MouseLDown(x, y, 0);
    double d = 0;
    for (auto _ : state) {
        d = d > 30 ? 0 : d + 1;
        benchmark::DoNotOptimize(page.view.MouseMove(x + d, y + d, 0));
    }
    page.view.MouseUp(x + d, y + d, 0);
}
BENCHMARK(BM_ViewResizeStep)->Unit(benchmark::kMicrosecond);

// The first drag step of an operation, which collects the lines of the whole page (later steps
// refresh only the moving component's lines).
static void BM_ViewFirstDragStep(benchmark::State &state)
{
    Page page;
    CFTComponent *moving = page.doc.GetComponents(0, false, false)[500];
    const double x = moving->GetOriginX() + moving->GetSizeX() / 2, y = moving->GetOriginY() + moving->GetSizeY() / 2;
    page.view.selectOnly(moving);
    for (auto _ : state) {
        page.view.MouseLDown(x, y, 0);
        benchmark::DoNotOptimize(page.view.MouseMove(x + 1, y + 1, 0));
        page.view.MouseUp(x + 1, y + 1, 0);
        page.view.MouseLDown(x + 1, y + 1, 0);
        benchmark::DoNotOptimize(page.view.MouseMove(x, y, 0));
        page.view.MouseUp(x, y, 0);
    }
}
BENCHMARK(BM_ViewFirstDragStep)->Unit(benchmark::kMillisecond);
