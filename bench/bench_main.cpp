// Entry point of the benchmark program: headless Qt around Google Benchmark.
//
// `--lumora_gates` runs only the gated benchmarks (see BenchGate.h), three times each unless
// --benchmark_repetitions says otherwise, and ends with a table of every gated figure: the median
// of its repetitions, their spread and its goal. The program exits 1 when a gate fails (the median
// is above its goal) or a benchmark could not measure; without the option, when any run failed.
// `--lumora_x11` runs on an X server of the program's own (Xvfb, through xcb) instead of
// offscreen; with --lumora_gates, only the gates of what a display changes run there.
//
// The repetitions (--benchmark_repetitions, or BENCHMARK_REPETITIONS in the environment) are the
// program's own: it runs each benchmark it was asked for that many times in a row, once each
// time, in the order the library would, and judges them from those runs. The library repeats
// nothing itself: its statistics over a benchmark's repetitions use what a failed first
// repetition leaves unset, which ended the program by a fault with no verdict. A repetition that
// failed, or that filed no figure of a gate it runs for, is a row of the table and fails the
// program; a figure above its goal is judged on the median of its repetitions. Benchmarks set
// no Repetitions() of their own.

#include "BenchFixture.h"
#include "BenchGate.h"
#include "BenchXServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// One repetition of one benchmark (with its arguments): its run and the gates' figures filed
// while it ran (a failed run reports no counters).
struct Repetition
{
    std::string name;
    std::string function;
    std::vector<Run> runs;
    std::vector<BenchGateFigure> figures;
};

// The console's report, keeping every repetition for the verdict at the end.
class KeepingReporter : public benchmark::ConsoleReporter
{
public:
    KeepingReporter() : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    // Run one at a time, the benchmarks still make one table: the machine described once, the
    // names' column as wide as the longest of them.
    void widenNames(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            m_widest = std::max(m_widest, name.size());
    }
    bool ReportContext(const Context &context) override
    {
        if (m_described)
            return true;
        m_described = true;
        const bool go = benchmark::ConsoleReporter::ReportContext(context);
        name_field_width_ = std::max(name_field_width_, m_widest);
        return go;
    }
    void ReportRuns(const std::vector<Run> &reports) override
    {
        // The runs of one benchmark: the figures filed since the last report are theirs.
        Repetition repetition;
        for (const Run &run : reports)
            if (run.run_type == Run::RT_Iteration)
                repetition.runs.push_back(run);
        if (!repetition.runs.empty()) {
            repetition.name = repetition.runs.front().benchmark_name();
            repetition.function = repetition.runs.front().run_name.function_name;
            repetition.figures = std::move(benchGateFigures());
            repetitions.push_back(std::move(repetition));
        }
        benchGateFigures().clear();
        benchmark::ConsoleReporter::ReportRuns(reports);
    }
    std::vector<Repetition> repetitions;

private:
    bool m_described = false;
    std::size_t m_widest = 0;
};

const BenchGateEntry *gateOf(const std::string &function)
{
    for (const BenchGateEntry &gate : benchGates())
        if (gate.benchmark == function)
            return &gate;
    return nullptr;
}

std::string tableRow(const std::string &name, const std::string &figure, const std::string &median,
                     const std::string &spread, const std::string &goal, const std::string &verdict)
{
    char line[1024];
    std::snprintf(line, sizeof line, "%-58s %-18s %9s %24s %7s  %s\n", name.c_str(), figure.c_str(), median.c_str(),
                  spread.c_str(), goal.c_str(), verdict.c_str());
    return line;
}

// What keeps one repetition of a benchmark from counting: a run that failed for another reason
// than a figure above its goal, or a gated figure it did not file. A run that failed by a figure
// above its goal counts with the figures it filed (a benchmark may stop at its first failed
// gate). Empty when it measured.
std::string whyNotMeasured(const Repetition &repetition, const BenchGateEntry *gate)
{
    bool failedItsGate = false;
    for (const Run &run : repetition.runs) {
        if (!run.error_occurred)
            continue;
        const bool gateFailure = std::any_of(repetition.figures.begin(), repetition.figures.end(),
                                             [&run](const BenchGateFigure &figure) {
                                                 return !figure.failure.empty() && figure.failure == run.error_message;
                                             });
        if (!gateFailure)
            return run.error_message.empty() ? std::string("the run failed") : run.error_message;
        failedItsGate = true;
    }
    for (const std::string &counter : gate && !failedItsGate ? gate->counters : std::vector<std::string>()) {
        const bool filed = std::any_of(repetition.figures.begin(), repetition.figures.end(),
                                       [&counter](const BenchGateFigure &figure) { return figure.counter == counter; });
        if (!filed)
            return "no " + counter + " measured";
    }
    return {};
}

// Prints the table: the gates' figures, then each repetition that could not measure. Answers
// whether every gate held and every repetition measured.
bool reportVerdict(const KeepingReporter &reporter, bool gatesOnly, const std::string &where)
{
    // Repetitions by benchmark name (with its arguments), in the order the benchmarks first ran.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Repetition *>> byName;
    for (const Repetition &repetition : reporter.repetitions) {
        if (!byName.count(repetition.name))
            order.push_back(repetition.name);
        byName[repetition.name].push_back(&repetition);
    }
    bool held = true;
    std::string table, failures;
    for (const std::string &name : order) {
        const std::vector<const Repetition *> &repeats = byName[name];
        const BenchGateEntry *gate = gateOf(repeats.front()->function);
        for (std::size_t i = 0; i < repeats.size(); ++i) {
            const std::string why = whyNotMeasured(*repeats[i], gate);
            if (why.empty())
                continue;
            failures += tableRow(name, "repetition " + std::to_string(i + 1), "-", "-", "-", "FAILED: " + why);
            held = false;
        }
        if (!gate)
            continue;
        for (const std::string &counter : gate->counters) {
            std::vector<double> values;
            double goal = 0;
            for (const Repetition *repetition : repeats)
                for (const BenchGateFigure &figure : repetition->figures) {
                    if (figure.counter != counter)
                        continue;
                    values.push_back(figure.value);
                    goal = figure.goal;
                }
            if (values.empty()) {
                table += tableRow(name, counter, "-", "-", "-", "not measured");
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
            table += tableRow(name, counter, benchGateNumber(median), spread, benchGateNumber(goal),
                              met ? "met" : "FAILED");
        }
    }
    table += failures;
    double load[3] = {-1, -1, -1};
    ::getloadavg(load, 3);
    if (!table.empty())
        std::printf("\n%s (load average %.2f %.2f %.2f)\n%s%s", where.c_str(), load[0], load[1], load[2],
                    tableRow("benchmark", "figure", "median", "spread (min-max)", "goal", "verdict").c_str(), table.c_str());
    else if (gatesOnly) {
        std::printf("\nno gated benchmark ran\n");
        held = false;
    }
    std::printf("%s\n", held ? "every gate held" : "a gate failed or a benchmark could not measure");
    return held;
}

// A count of repetitions as the library reads it; 0 when it is no positive number.
int repetitionCount(const char *text)
{
    char *end = nullptr;
    const long count = text ? std::strtol(text, &end, 10) : 0;
    return text && *text && *end == '\0' && count > 0 && count <= 100000 ? int(count) : 0;
}

// Has the library list the benchmarks a run would run rather than run them, or not: its flag is
// set through its own reading of a command line, the one way in. The library keeps the
// program's name as it is given (the program's own argv[0], which lives as long as it runs).
void setListingOnly(char *program, bool on)
{
    std::string flag = std::string("--benchmark_list_tests=") + (on ? "true" : "false");
    char *arguments[] = {program, flag.data(), nullptr};
    int count = 2;
    benchmark::Initialize(&count, arguments);
}

// The full names (with their arguments) of the benchmarks the filter selects, in the order the
// library runs them.
std::vector<std::string> selectedBenchmarks(char *program)
{
    std::ostringstream listing;
    benchmark::ConsoleReporter lister;
    lister.SetOutputStream(&listing);
    setListingOnly(program, true);
    benchmark::RunSpecifiedBenchmarks(&lister);
    setListingOnly(program, false);
    std::vector<std::string> names;
    std::istringstream lines(listing.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::find(names.begin(), names.end(), line) == names.end())
            names.push_back(line);
    return names;
}

// A filter selecting the benchmark of that full name alone.
std::string onlyFilter(const std::string &name)
{
    std::string filter = "^";
    for (const char c : name) {
        if (std::strchr("\\.^$|()[]{}*+?", c))
            filter += '\\';
        filter += c;
    }
    return filter + '$';
}

} // namespace

int main(int argc, char **argv)
{
    // --lumora_gates: the gated benchmarks only, repeated. --lumora_x11: on an X server of our own.
    bool gatesOnly = false, filterGiven = false, fileGiven = false, listing = false;
    const char *repetitionsGiven = std::getenv("BENCHMARK_REPETITIONS");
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
        if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0) {
            repetitionsGiven = argv[i] + 24;
            continue;
        }
        filterGiven = filterGiven || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
        fileGiven = fileGiven || std::strncmp(argv[i], "--benchmark_out=", 16) == 0;
        listing = listing || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0;
        arguments.push_back(argv[i]);
    }
    const int repetitions = repetitionsGiven ? repetitionCount(repetitionsGiven) : gatesOnly ? 3 : 1;
    if (repetitions == 0) {
        std::fprintf(stderr, "lumora_bench: --benchmark_repetitions takes a number of times from 1 on\n");
        return 1;
    }
    // The library writes its file anew each time it runs benchmarks: it would keep the last run
    // only.
    if (fileGiven && repetitions > 1) {
        std::fprintf(stderr, "lumora_bench: --benchmark_out keeps one repetition only: give it with "
                             "--benchmark_repetitions=1\n");
        return 1;
    }
    // Whatever the environment says, the library runs a benchmark once each time it is asked.
    std::string once = "--benchmark_repetitions=1";
    arguments.push_back(once.data());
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
    if (repetitions == 1 || listing) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        const std::vector<std::string> names = selectedBenchmarks(argv[0]);
        reporter.widenNames(names);
        for (const std::string &name : names) {
            benchmark::SetBenchmarkFilter(onlyFilter(name));
            for (int repetition = 0; repetition < repetitions; ++repetition)
                benchmark::RunSpecifiedBenchmarks(&reporter);
        }
    }
    benchDeleteFixtures(); // while the application still exists
    benchmark::Shutdown();
    return reportVerdict(reporter, gatesOnly, where) ? 0 : 1;
}
