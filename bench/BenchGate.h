#pragma once

// Gates: a benchmark whose figure has a goal is registered with LUMORA_GATED_BENCHMARK, naming the
// counters that carry its figures, and reports each figure through benchGate(), which puts the
// figure and its goal beside each other in the counters ("ratio" and "ratio_goal") and fails the
// run above the goal. `lumora_bench --lumora_gates` (scripts/bench.sh) runs only the gated
// benchmarks, repeated, and judges each figure on the median of its repetitions; the program's
// exit status says whether every gate held. A gate of what the user sees on a display is
// registered with LUMORA_DISPLAY_GATED_BENCHMARK: it runs offscreen and, with --lumora_x11, again on
// an X server of the program's own (BenchXServer.h), where only these gates run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

struct BenchGateEntry
{
    std::string benchmark;             // the benchmark function's name
    std::vector<std::string> counters; // the counters it gates, each with a goal "<counter>_goal"
    bool onDisplay = false;            // gated on an X server too
};

// Whether the benchmarks run on the program's own X server (--lumora_x11), not offscreen.
inline bool &benchOnX11()
{
    static bool onX11 = false;
    return onX11;
}

inline std::vector<BenchGateEntry> &benchGates()
{
    static std::vector<BenchGateEntry> gates;
    return gates;
}

inline bool benchRegisterGate(const char *benchmark, std::vector<std::string> counters, bool onDisplay = false)
{
    benchGates().push_back({benchmark, std::move(counters), onDisplay});
    return true;
}

// Registers `fn` as BENCHMARK(fn) does (the options follow as usual) and as gated by the named
// counters: LUMORA_GATED_BENCHMARK(BM_X, "ratio")->Unit(benchmark::kMillisecond);
#define LUMORA_GATED_BENCHMARK(fn, ...)                                                              \
    [[maybe_unused]] static const bool fn##_isGated = benchRegisterGate(#fn, {__VA_ARGS__});         \
    BENCHMARK(fn)

// As LUMORA_GATED_BENCHMARK, for a figure the display changes (a shown window's repaint and
// flush, a key's painted frame, a launch to the first frame): gated offscreen and on X.
#define LUMORA_DISPLAY_GATED_BENCHMARK(fn, ...)                                                      \
    [[maybe_unused]] static const bool fn##_isGated = benchRegisterGate(#fn, {__VA_ARGS__}, true);   \
    BENCHMARK(fn)

// One figure a gate judged: filed by the benchmark program's reporter under the run reported next.
struct BenchGateFigure
{
    std::string counter;
    double value = 0;
    double goal = 0;
    std::string failure; // the run's error message when the figure was above its goal
};

inline std::vector<BenchGateFigure> &benchGateFigures()
{
    static std::vector<BenchGateFigure> figures;
    return figures;
}

inline std::string benchGateNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// Puts `value` under `counter` and `goal` under "<counter>_goal" (and files the figure for the
// program's verdict, as a failed run reports no counters); above the goal the run fails
// with "<what> <value> (goal <goal>)<detail>". Answers whether the goal was met. A run fails only
// once: the first gate that fails names the reason.
inline bool benchGate(benchmark::State &state, const std::string &counter, double value, double goal,
                      const std::string &what, const std::string &detail = std::string())
{
    state.counters[counter] = value;
    state.counters[counter + "_goal"] = goal;
    BenchGateFigure figure{counter, value, goal, std::string()};
    const bool met = value <= goal;
    // SkipWithError keeps the pointer until the run's report is made.
    static std::string message;
    if (!met && !state.error_occurred()) {
        message = what + " " + benchGateNumber(value) + " (goal " + benchGateNumber(goal) + ")" + detail;
        figure.failure = message;
        state.SkipWithError(message.c_str());
    }
    benchGateFigures().push_back(std::move(figure));
    return met;
}
