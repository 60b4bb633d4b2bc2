// Benchmarks for the test of the benchmark program, each failing some of its repetitions as a
// real one may on a busy machine; their figures are made up. The program's own entry point runs
// them (bench/bench_main.cpp).
#include "BenchGate.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FailsItsFirstRepetition(benchmark::State &state)
{
    static int runs = 0; // which time it runs, from 1
    const int run = ++runs;
    for (auto _ : state) {
    }
    if (run == 1) {
        state.SkipWithError("the first repetition could not measure");
        return;
    }
    benchGate(state, "ratio", 1.0, 1.5, "the ratio is");
}
LUMORA_GATED_BENCHMARK(BM_FailsItsFirstRepetition, "ratio")->Iterations(1);

void BM_IsAboveItsGoalInItsFirstRepetition(benchmark::State &state)
{
    static int runs = 0; // which time it runs, from 1
    const int run = ++runs;
    for (auto _ : state) {
    }
    benchGate(state, "ratio", run == 1 ? 2.0 : 1.0, 1.5, "the ratio is");
}
LUMORA_GATED_BENCHMARK(BM_IsAboveItsGoalInItsFirstRepetition, "ratio")->Iterations(1);

void BM_StopsAtItsFailedGateInItsFirstRepetition(benchmark::State &state)
{
    static int runs = 0; // which time it runs, from 1
    const int run = ++runs;
    for (auto _ : state) {
    }
    if (!benchGate(state, "ratio", run == 1 ? 2.0 : 1.0, 1.5, "the ratio is"))
        return;
    benchGate(state, "stall_ms", 10, 50, "the stall takes");
}
LUMORA_GATED_BENCHMARK(BM_StopsAtItsFailedGateInItsFirstRepetition, "ratio", "stall_ms")->Iterations(1);

void BM_LeavesItsFigureOutInItsSecondRepetition(benchmark::State &state)
{
    static int runs = 0; // which time it runs, from 1
    const int run = ++runs;
    for (auto _ : state) {
    }
    if (run != 2)
        benchGate(state, "ratio", 1.0, 1.5, "the ratio is");
}
LUMORA_GATED_BENCHMARK(BM_LeavesItsFigureOutInItsSecondRepetition, "ratio")->Iterations(1);

void BM_FailsBeforeMeasuringInItsLastRepetition(benchmark::State &state)
{
    static int runs = 0;
    if (++runs == 3) {
        state.SkipWithError("the last repetition could not start");
        return;
    }
    for (auto _ : state) {
    }
}
BENCHMARK(BM_FailsBeforeMeasuringInItsLastRepetition)->Iterations(1);

void BM_Measures(benchmark::State &state)
{
    for (auto _ : state) {
    }
    benchGate(state, "ratio", 1.0, 1.5, "the ratio is");
}
LUMORA_GATED_BENCHMARK(BM_Measures, "ratio")->Iterations(1);

} // namespace
