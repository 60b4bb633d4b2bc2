#include "foundation/FTGeometry.h"
#include "foundation/FTLine.h"
#include "foundation/FTObjectsGeometry.h"
#include "foundation/Geometry2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// Convex hull of the corners of a selection of n components (4n points), as the centre of
// gravity of a selection computes it.
static void BM_ConvexHull(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 600);
    std::vector<Vector2d> source(static_cast<std::size_t>(state.range(0)));
    for (Vector2d &v : source)
        v = {coordinate(random), coordinate(random)};
    std::vector<Vector2d> points;
    for (auto _ : state) {
        points = source;
        benchmark::DoNotOptimize(convexMN(static_cast<std::uint32_t>(points.size()), points.data()));
    }
}
BENCHMARK(BM_ConvexHull)->Arg(16)->Arg(256)->Arg(4096);

// Worst case for gift wrapping: every point is a hull vertex.
static void BM_ConvexHullAllOnCircle(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Vector2d> source;
    for (int i = 0; i < n; ++i)
        source.push_back({std::cos(i * 2 * M_PI / n) * 100, std::sin(i * 2 * M_PI / n) * 100});
    std::vector<Vector2d> points;
    for (auto _ : state) {
        points = source;
        benchmark::DoNotOptimize(convexMN(static_cast<std::uint32_t>(points.size()), points.data()));
    }
}
BENCHMARK(BM_ConvexHullAllOnCircle)->Arg(64)->Arg(512);

// Segment tests of picking.
static void BM_SegmentsIntersect(benchmark::State &state)
{
    double offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsLinesIntersected(0, 0, 10, 10, offset, 10, 10, 0));
        offset = offset > 5 ? 0 : offset + 0.1;
    }
}
BENCHMARK(BM_SegmentsIntersect);

static void BM_LinesIntersectionPoint(benchmark::State &state)
{
    const FTLine a({0, 0}, {10, 7});
    const FTLine b({0, 10}, {10, -3});
    for (auto _ : state)
        benchmark::DoNotOptimize(FTPointOfSuppressionLines(a, b));
}
BENCHMARK(BM_LinesIntersectionPoint);

// Stretching a turned component along the page's axes (schema and circle intersections).
static void BM_StretchTurnedComponent(benchmark::State &state)
{
    const FTOldObjectsGeometry frame{{0, 0, 40, 20}, M_PI / 6};
    FTOldObjectsGeometry result;
    for (auto _ : state)
        benchmark::DoNotOptimize(FTGetNewObjectGeometry(frame, 1.5, 1, FTPoint{20, 10}, result));
}
BENCHMARK(BM_StretchTurnedComponent);
