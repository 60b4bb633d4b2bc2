// Entry point of the benchmark program: headless Qt around Google Benchmark.
//
// `--lumora_gates` runs only the gated benchmarks (see BenchGate.h), three times each unless
// --benchmark_repetitions says otherwise, and ends with a table of every gated figure: the median
// of its repetitions, their spread and its goal. The program exits 1 when a gate fails (the median
// is above its goal) or a benchmark could not measure; without the option, when any run failed.
// `--lumora_x11` runs on an X server of the program's own (Xvfb, through xcb) instead of
// offscreen; with --lumora_gates, only the gates of what a display changes run there.

#include "BenchFixture.h"
#include "BenchGate.h"
#include "BenchXServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// The console's report, keeping every run and the gates' figures filed while it ran (a failed
// run reports no counters) for the verdict at the end.
class KeepingReporter : public benchmark::ConsoleReporter
{
public:
    KeepingReporter() : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run> &reports) override
    {
        // The runs of one benchmark, all its repetitions at once: the figures filed since the
        // last report are theirs.
        if (!reports.empty()) {
            std::vector<BenchGateFigure> &filed = figures[reports.front().benchmark_name()];
            for (BenchGateFigure &figure : benchGateFigures())
                filed.push_back(std::move(figure));
        }
        benchGateFigures().clear();
        for (const Run &run : reports)
            if (run.run_type == Run::RT_Iteration)
                runs.push_back(run);
        benchmark::ConsoleReporter::ReportRuns(reports);
    }
    std::vector<Run> runs;
    std::map<std::string, std::vector<BenchGateFigure>> figures;
};

const BenchGateEntry *gateOf(const std::string &function)
{
    for (const BenchGateEntry &gate : benchGates())
        if (gate.benchmark == function)
            return &gate;
    return nullptr;
}

// Prints the gates' table; answers whether every gate held and every run measured.
bool reportVerdict(const KeepingReporter &reporter, bool gatesOnly, const std::string &where)
{
    // Runs by benchmark name (with its arguments), in the order they ran.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Run *>> byName;
    for (const Run &run : reporter.runs) {
        const std::string name = run.benchmark_name();
        if (!byName.count(name))
            order.push_back(name);
        byName[name].push_back(&run);
    }
    bool held = true;
    std::vector<std::string> failures;
    std::string table;
    for (const std::string &name : order) {
        const std::vector<const Run *> &repeats = byName[name];
        const auto filedIt = reporter.figures.find(name);
        const std::vector<BenchGateFigure> none;
        const std::vector<BenchGateFigure> &filed = filedIt == reporter.figures.end() ? none : filedIt->second;
        // A run that failed for another reason than a figure above its goal could not measure.
        for (const Run *run : repeats) {
            const bool gateFailure = std::any_of(filed.begin(), filed.end(), [run](const BenchGateFigure &figure) {
                return !figure.failure.empty() && figure.failure == run->error_message;
            });
            if (run->error_occurred && !gateFailure) {
                failures.push_back("FAILED  " + name + ": " + run->error_message);
                held = false;
            }
        }
        const BenchGateEntry *gate = gateOf(repeats.front()->run_name.function_name);
        if (!gate)
            continue;
        for (const std::string &counter : gate->counters) {
            std::vector<double> values;
            double goal = 0;
            for (const BenchGateFigure &figure : filed) {
                if (figure.counter != counter)
                    continue;
                values.push_back(figure.value);
                goal = figure.goal;
            }
            char line[512];
            if (values.empty()) {
                std::snprintf(line, sizeof line, "%-58s %-18s %9s %24s %7s  %s\n", name.c_str(), counter.c_str(), "-", "-",
                              "-", "not measured");
                table += line;
                held = false;
                continue;
            }
            std::sort(values.begin(), values.end());
            // The lower middle of an even count, as lumora::bench::median.
            const double median = values[values.size() / 2];
            const bool met = median <= goal;
            held = held && met;
            char spread[64];
            std::snprintf(spread, sizeof spread, "%.3g-%.3g (%zu runs)", values.front(), values.back(), values.size());
            std::snprintf(line, sizeof line, "%-58s %-18s %9.3g %24s %7.3g  %s\n", name.c_str(), counter.c_str(), median,
                          spread, goal, met ? "met" : "FAILED");
            table += line;
        }
    }
    if (!table.empty())
        std::printf("\n%s\n%-58s %-18s %9s %24s %7s  %s\n%s", where.c_str(), "gate", "figure", "median",
                    "spread (min-max)", "goal", "verdict", table.c_str());
    else if (gatesOnly) {
        std::printf("\nno gated benchmark ran\n");
        held = false;
    }
    for (const std::string &failure : failures)
        std::printf("%s\n", failure.c_str());
    std::printf("%s\n", held ? "every gate held" : "a gate failed or a benchmark could not measure");
    return held;
}

} // namespace

int main(int argc, char **argv)
{
    // --lumora_gates: the gated benchmarks only, repeated. --lumora_x11: on an X server of our own.
    bool gatesOnly = false, repetitionsGiven = false, filterGiven = false;
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lumora_gates") == 0) {
            gatesOnly = true;
            continue;
        }
        if (std::strcmp(argv[i], "--lumora_x11") == 0) {
            benchOnX11() = true;
            continue;
        }
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        filterGiven = filterGiven || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
        arguments.push_back(argv[i]);
    }
    std::string repetitions = "--benchmark_repetitions=3";
    if (gatesOnly && !repetitionsGiven)
        arguments.push_back(repetitions.data());
    BenchXServer server;
    std::string where = "offscreen";
    if (benchOnX11()) {
        const std::string display = server.start();
        if (display.empty())
            return 1;
        qputenv("DISPLAY", display.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        where = "on an X server (Xvfb " + display + ")";
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    QApplication app(count, arguments.data());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    std::string filter;
    if (gatesOnly && !filterGiven) {
        for (const BenchGateEntry &gate : benchGates())
            if (gate.onDisplay || !benchOnX11())
                filter += (filter.empty() ? "^(" : "|") + gate.benchmark;
        if (filter.empty()) {
            std::printf("no gate of what a display changes is registered\n");
            return 0;
        }
        filter += ")(/|$)";
        benchmark::SetBenchmarkFilter(filter);
    }
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchDeleteFixtures(); // while the application still exists
    benchmark::Shutdown();
    return reportVerdict(reporter, gatesOnly, where) ? 0 : 1;
}
