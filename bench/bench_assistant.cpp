/*
 * Fills a temporary folder with 30 copies of one shipped template and has each preview made once
 * before any timing starts. Each iteration then times two passes back to back, the grid taking the
 * category and handing out its previews, and a bare decode of the same PNGs. Both times are summed
 * over all iterations, and only their quotient is reported as the counter.
 */
#include "document/CCFormatsCatalogs.h"
#include "foundation/CAEnvironment.h"
#include "model/FTComponentClasses.h"
#include "shell/CCDTemplatePreview.h"
#include "shell/CCDTemplateView.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

// Opening a category of 30 templates whose previews are cached (the grid refilled and every
// first preview read) against reading those 30 PNG files alone, in the same run: the counter
// "ratio" is the assistant's share.

namespace {

void BM_AssistantCategoryWithCachedPreviews(benchmark::State &state)
{
    FTRegisterComponentClasses();
    CCInstallFormatsCatalogs();
    QTemporaryDir folder;
    const QString source = CCEnvironment::templatePath() + QStringLiteral("/Music_Night_Drive.voskdoc");
    if (!QFileInfo::exists(source)) {
        state.SkipWithError("the shipped templates are not in the resource folder");
        return;
    }
    QList<QVariantMap> entries;
    QStringList pngs;
    for (int i = 0; i < 30; ++i) {
        const QString path = folder.filePath(QStringLiteral("T%1.voskdoc").arg(i));
        QDir().mkpath(path);
        // A template is a folder, and only its top-level files are copied; subfolders are left
        // out.
        for (const QFileInfo &file : QDir(source).entryInfoList(QDir::Files))
            QFile::copy(file.filePath(), path + QLatin1Char('/') + file.fileName());
        entries << QVariantMap{{QStringLiteral("Path"), path}, {QStringLiteral("Name"), QStringLiteral("T%1").arg(i)}};
        int count = 0;
        CCDTemplatePreview::documentPreview(path, 0, &count); // primes the cache
        pngs << CCDTemplatePreview::cacheFilePath(path, 0);
    }
    // Built once outside the loop, so its construction is not timed and each iteration refills the
    // same grid.
    CCDTemplateView grid;
    double assistantNs = 0, pngNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        grid.changeTemplateCategory(entries, QString());
        for (int i = 0; i < grid.numberOfTemplates(); ++i)
            benchmark::DoNotOptimize(grid.previewOf(i));
        assistantNs += timer.nsecsElapsed();
        timer.restart();
        for (const QString &png : pngs)
            benchmark::DoNotOptimize(QImage(png, "PNG"));
        pngNs += timer.nsecsElapsed();
    }
    // Total over total, not a mean of ratios: 60 ms against 40 ms gives 1.5.
    state.counters["ratio"] = pngNs > 0 ? assistantNs / pngNs : 0;
}
BENCHMARK(BM_AssistantCategoryWithCachedPreviews)->Unit(benchmark::kMillisecond);

} // namespace
