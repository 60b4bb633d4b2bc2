#ifdef LUMORA_PROGRAM_PATH
// Lumora's launch, from process start to an untitled document window with its menu bar (the
// program quits as soon as the window is up, when LUMORA_QUIT_AFTER_LAUNCH is set), next to a
// bare offscreen Qt Widgets program that shows an empty main window. Both run alternately in
// the same benchmark; the launch should take at most twice the bare start.
#include "BenchGate.h"

#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// The environment of the children: offscreen, private folders, no session bus.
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
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + h + "/no-bus", "QT_QPA_PLATFORM=offscreen",
                           "LUMORA_QUIT_AFTER_LAUNCH=1"});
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
    std::vector<double> launchWall, bareWall;
    for (auto _ : state) {
        const lumora::bench::Timing l = runOnce(lumora, envp.data()), b = runOnce(bare, envp.data());
        if (l.wall < 0 || b.wall < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        launchWall.push_back(l.wall);
        bareWall.push_back(b.wall);
    }
    const double ratio = lumora::bench::median(launchWall) / lumora::bench::median(bareWall);
    state.counters["launch_ms"] = lumora::bench::median(launchWall) * 1000;
    state.counters["bare_ms"] = lumora::bench::median(bareWall) * 1000;
    benchGate(state, "ratio", ratio, 2, "the launch takes, in times a bare start,",
              " (" + std::to_string(lumora::bench::median(launchWall) * 1000) + " ms against "
                  + std::to_string(lumora::bench::median(bareWall) * 1000) + " ms)");
}
// Thirty pairs: on a shared machine a few slow starts on either side moved the median of fifteen
// by a tenth from one run to the next.
LUMORA_GATED_BENCHMARK(BM_LumoraLaunchVersusBareStart, "ratio")->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
#endif
