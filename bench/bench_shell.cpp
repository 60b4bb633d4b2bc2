#ifdef LUMORA_PROGRAM_PATH
// Lumora's launch, from process start to an untitled document window with its menu bar whose
// first frame is on the screen (the program quits then, when LUMORA_QUIT_AFTER_LAUNCH is set),
// next to a bare Qt Widgets program that shows an empty main window and quits at its first
// frame likewise. Both run offscreen, and with --lumora_x11 on the benchmark's X server (Xvfb,
// through xcb), where the frame is drawn and flushed to the server as on a user's desktop. Each
// pair runs back to back and gives its own ratio: the launch should take at most twice the bare
// start, in the median of the pairs' ratios.
#include "BenchGate.h"

#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// The environment of the children: private folders, no session bus, offscreen or on the
// benchmark's X server.
std::vector<std::string> childEnvironment(const QString &home)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        for (const char *drop : {"HOME=", "XDG_", "DBUS_SESSION_BUS_ADDRESS=", "QT_QPA_PLATFORM=", "DISPLAY="})
            if (entry.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(entry);
    skip:;
    }
    for (const char *folder : {"runtime", "config", "data", "cache"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    // Straight to the untitled window: neither the new-project assistant nor the welcome window.
    QDir().mkpath(home + QStringLiteral("/config/Lumora"));
    QFile settings(home + QStringLiteral("/config/Lumora/Lumora.conf"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[General]\nFTAssistantStart=false\nFTNeedShowWellcomeWindow=false\n");
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::string h = home.toStdString();
    env.insert(env.end(), {"HOME=" + h, "XDG_RUNTIME_DIR=" + h + "/runtime", "XDG_CONFIG_HOME=" + h + "/config",
                           "XDG_DATA_HOME=" + h + "/data", "XDG_CACHE_HOME=" + h + "/cache",
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + h + "/no-bus", "LUMORA_QUIT_AFTER_LAUNCH=1"});
    if (benchOnX11())
        env.insert(env.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + qEnvironmentVariable("DISPLAY").toStdString()});
    else
        env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

void BM_LumoraLaunchVersusBareStart(benchmark::State &state)
{
    QTemporaryDir home;
    std::vector<std::string> env = childEnvironment(home.path());
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::vector<std::string> lumora{LUMORA_PROGRAM_PATH};
    const std::vector<std::string> bare{LUMORA_BARE_WIDGETS_APP_PATH};
    using lumora::bench::runOnce;
    runOnce(lumora, envp.data()); // the first launch writes the settings; warm the caches of both
    runOnce(bare, envp.data());
    std::vector<double> launchWall, bareWall, ratios;
    for (auto _ : state) {
        const lumora::bench::Timing l = runOnce(lumora, envp.data()), b = runOnce(bare, envp.data());
        if (l.wall < 0 || b.wall < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        launchWall.push_back(l.wall);
        bareWall.push_back(b.wall);
        ratios.push_back(l.wall / b.wall);
    }
    if (ratios.empty()) {
        state.SkipWithError("no pair ran");
        return;
    }
    // The pairs' own ratios: a slow moment of a busy machine slows both of a pair, where the ratio
    // of the two sides' medians set one pair's launch against another's bare start. Their
    // quartiles show the spread.
    std::sort(ratios.begin(), ratios.end());
    const double launchMs = lumora::bench::median(launchWall) * 1000, bareMs = lumora::bench::median(bareWall) * 1000;
    state.counters["launch_ms"] = launchMs;
    state.counters["bare_ms"] = bareMs;
    state.counters["ratio_q1"] = ratios[ratios.size() / 4];
    state.counters["ratio_q3"] = ratios[ratios.size() * 3 / 4];
    const std::string where = benchOnX11() ? "on X" : "offscreen";
    benchGate(state, "ratio", lumora::bench::median(ratios), 2, "the launch takes, " + where + ", in times a bare start,",
              " (" + std::to_string(launchMs) + " ms against " + std::to_string(bareMs) + " ms)");
}
// Thirty pairs: on a shared machine a few slow starts on either side moved the median of fifteen
// by a tenth from one run to the next.
LUMORA_DISPLAY_GATED_BENCHMARK(BM_LumoraLaunchVersusBareStart, "ratio")->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
#endif
