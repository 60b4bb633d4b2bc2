// The benchmark program's verdict when some repetitions fail: the program ends on its own with
// its table, each failed repetition named there, and exits 1; figures above their goal in one
// repetition are judged on the median.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Runs a probe program as a child process and judges it by its exit code and the text of its
// verdict table. runProbe() collects the outcome, failed() builds the columns of a failed
// repetition, and hasRow() looks for a row by pattern. The probe's benchmarks misbehave by
// counting their own runs in static variables, so each run of the probe needs a new process to
// start counting from 1. Tests must check that the program ended and did not crash before relying
// on its exit code.
struct Outcome
{
    bool ended = false;
    // Starts out pessimistic, so that an outcome not filled in cannot pass for a good one.
    bool crashed = true;
    int exitCode = -1;
    QString output;
};

Outcome runProbe(const QStringList &arguments, const QStringList &environment = {})
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first "=" alone, so a value may contain more of them. An entry replaces an
    // inherited variable of the same name.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    probe.setProcessEnvironment(env);
    // One stream for everything, so the tests need not know which messages go to standard error.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(LUMORA_BENCH_PROBE_PATH), arguments);
    Outcome outcome;
    outcome.ended = probe.waitForFinished(60000);
    if (!outcome.ended) {
        // Waiting after the kill lets the process be gone before its status is read and the
        // QProcess destroyed.
        probe.kill();
        probe.waitForFinished();
    }
    outcome.crashed = probe.exitStatus() != QProcess::NormalExit;
    outcome.exitCode = probe.exitCode();
    outcome.output = QString::fromLocal8Bit(probe.readAll());
    return outcome;
}

// A row of the verdict's table: the probe benchmark's name (each runs one iteration), then the
// given columns, blanks between.
bool hasRow(const QString &output, const char *benchmark, const QStringList &columns)
{
    // Escaped because columns such as "1-1 (2 runs)" and "1.5" contain characters with a meaning
    // in patterns.
    QStringList escaped{QRegularExpression::escape(QLatin1String(benchmark) + QLatin1String("/iterations:1"))};
    for (const QString &column : columns)
        escaped.append(QRegularExpression::escape(column));
    // Bound to line start and end, so a row with an extra column does not match.
    const QString row = QStringLiteral("(^|\\n)") + escaped.join(QStringLiteral(" +")) + QStringLiteral(" *(\\n|$)");
    return QRegularExpression(row).match(output).hasMatch();
}

// A repetition that failed, in the table.
QStringList failed(const char *repetition, const char *why)
{
    // The repetition stands where a measured row names its figure, and dashes fill the median,
    // range and goal.
    return {QLatin1String(repetition), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
            QStringLiteral("FAILED: ") + QLatin1String(why)};
}

} // namespace

TEST(BenchProgram, FailedRepetitionsAreNamedInTheTableAndFailTheRun)
{
    struct Case
    {
        const char *name;
        QStringList arguments, environment;
    };
    // Three ways to reach three repetitions; the first relies on the gates option repeating by
    // itself.
    const std::vector<Case> cases{
        {"the gates, three times", {QStringLiteral("--lumora_gates")}, {}},
        {"every benchmark, three times", {QStringLiteral("--benchmark_repetitions=3")}, {}},
        {"three times as the environment says", {}, {QStringLiteral("BENCHMARK_REPETITIONS=3")}},
    };
    for (const Case &c : cases) {
        const Outcome run = runProbe(c.arguments, c.environment);
        const QString &out = run.output;
        ASSERT_TRUE(run.ended) << c.name << ":\n" << out.toStdString();
        ASSERT_FALSE(run.crashed) << c.name << ":\n" << out.toStdString();
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(out.contains(QLatin1String("a gate failed or a benchmark could not measure"))) << c.name;
        EXPECT_TRUE(hasRow(out, "BM_FailsItsFirstRepetition", failed("repetition 1", "the first repetition could not measure")))
            << c.name << ":\n" << out.toStdString();
        // The failed repetition adds no figure, so the median and range come from the other two.
        EXPECT_TRUE(hasRow(out, "BM_FailsItsFirstRepetition", {"ratio", "1", "1-1 (2 runs)", "1.5", "met"})) << c.name;
        // The figures are 2, 1, 1: the range shows the 2, but the median 1 is within the goal of
        // 1.5.
        EXPECT_TRUE(hasRow(out, "BM_IsAboveItsGoalInItsFirstRepetition", {"ratio", "1", "1-2 (3 runs)", "1.5", "met"})) << c.name;
        // Above its goal once, it stopped there: its figures count as they were filed.
        EXPECT_TRUE(hasRow(out, "BM_StopsAtItsFailedGateInItsFirstRepetition", {"ratio", "1", "1-2 (3 runs)", "1.5", "met"}))
            << c.name;
        // The first repetition returned before filing this figure, hence two runs.
        EXPECT_TRUE(hasRow(out, "BM_StopsAtItsFailedGateInItsFirstRepetition", {"stall_ms", "10", "10-10 (2 runs)", "50", "met"}))
            << c.name;
        // Stopping at a failed gate is not a failed repetition, even though stall_ms is missing
        // from it.
        EXPECT_FALSE(out.contains(QRegularExpression(QStringLiteral("BM_StopsAtItsFailedGateInItsFirstRepetition\\S* +repetition"))))
            << c.name;
        // This repetition reported no error; leaving out the promised figure is enough to fail it.
        EXPECT_TRUE(hasRow(out, "BM_LeavesItsFigureOutInItsSecondRepetition", failed("repetition 2", "no ratio measured")))
            << c.name;
        EXPECT_TRUE(hasRow(out, "BM_Measures", {"ratio", "1", "1-1 (3 runs)", "1.5", "met"})) << c.name;
        // Not gated: run by the program alone, failed in its last repetition.
        const bool gatesOnly = c.arguments.contains(QStringLiteral("--lumora_gates"));
        // Compared with !gatesOnly so that both are tested: the row is there in a full run and
        // absent when just the gates run.
        EXPECT_EQ(hasRow(out, "BM_FailsBeforeMeasuringInItsLastRepetition",
                         failed("repetition 3", "the last repetition could not start")),
                  !gatesOnly)
            << c.name;
    }
}

TEST(BenchProgram, RepetitionsThatAllMeasureHoldTheGate)
{
    // The slash in the filter ends the name before its "/iterations:1" suffix. The explicit count
    // takes the place of the three repetitions.
    const Outcome run = runProbe({QStringLiteral("--lumora_gates"), QStringLiteral("--benchmark_repetitions=5"),
                                  QStringLiteral("--benchmark_filter=^BM_(Measures|IsAboveItsGoalInItsFirstRepetition)/")});
    const QString &out = run.output;
    ASSERT_TRUE(run.ended) << out.toStdString();
    ASSERT_FALSE(run.crashed) << out.toStdString();
    // One figure of 2 among five leaves the median at 1, so the run succeeds.
    EXPECT_EQ(run.exitCode, 0) << out.toStdString();
    EXPECT_TRUE(hasRow(out, "BM_IsAboveItsGoalInItsFirstRepetition", {"ratio", "1", "1-2 (5 runs)", "1.5", "met"}));
    EXPECT_TRUE(hasRow(out, "BM_Measures", {"ratio", "1", "1-1 (5 runs)", "1.5", "met"}));
    EXPECT_FALSE(out.contains(QLatin1String("FAILED")));
    EXPECT_TRUE(out.contains(QLatin1String("every gate held")));
}
