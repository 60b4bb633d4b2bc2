// The video files import over a folder of 200 short clips (MP4, 2 seconds, 160x120): the walk
// with each file's duration and poster, as the video dialog does it, against FFmpeg's own
// open + find_stream_info + one decoded frame per file in the same run. Both sides run on this
// thread and decode with one thread (as the walk's probe does), and both are timed by the wall
// clock, taken in turns so that a busy moment of the machine falls on both. The counter "ratio"
// is the walk over that baseline; above the goal of 1.3 the benchmark fails. The baseline opens
// each file as FFmpeg does by default, probing every demuxer; the walk tries the demuxer the
// extension names first, so it may well come in under the baseline.

#include "BenchGate.h"

#include "import/video/CCDVideoFolderItem.h"
#include "import/video/CCDVideoProbe.h"
#include "tests/common/VideoClips.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr double kGoal = 1.3;

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct VideoFolder
{
    QTemporaryDir dir;
    QStringList files;
    VideoFolder()
    {
        const QString first = dir.filePath(QStringLiteral("clip000.mp4"));
        lumora::test::writeVideoClip(first, "mpeg4", 50, 25, 160, 120);
        files << first;
        for (int i = 1; i < 200; ++i) {
            const QString path = dir.filePath(QStringLiteral("clip%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
            QFile::copy(first, path);
            files << path;
        }
    }
};

VideoFolder &folder()
{
    static VideoFolder shared;
    return shared;
}

// FFmpeg alone: open, find the streams, decode the first frame of the video.
int baseline(const QStringList &files)
{
    int frames = 0;
    for (const QString &path : files) {
        AVFormatContext *format = nullptr;
        const QByteArray name = QFile::encodeName(path);
        if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
            continue;
        if (avformat_find_stream_info(format, nullptr) >= 0) {
            const AVCodec *codec = nullptr;
            const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
            AVCodecContext *decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
            if (decoder)
                decoder->thread_count = 1; // as the walk decodes
            if (decoder && avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0
                && avcodec_open2(decoder, codec, nullptr) >= 0) {
                AVPacket *packet = av_packet_alloc();
                AVFrame *frame = av_frame_alloc();
                bool done = false;
                while (!done && av_read_frame(format, packet) >= 0) {
                    if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0
                        && avcodec_receive_frame(decoder, frame) == 0) {
                        ++frames;
                        done = true;
                    }
                    av_packet_unref(packet);
                }
                av_frame_free(&frame);
                av_packet_free(&packet);
            }
            avcodec_free_context(&decoder);
        }
        avformat_close_input(&format);
    }
    return frames;
}

void BM_VideoFolderWalk(benchmark::State &state)
{
    VideoFolder &videos = folder();
    // Without the audio and video module (a program copied away from the lib/lumora folder it was
    // built beside) no clip can be read: nothing to measure.
    const CCDVideoInfo probed = CCDVideoProbe::probe(videos.files.first());
    if (!probed.ok) {
        static std::string message; // outlives the run's report
        message = "the first clip cannot be read: " + probed.error.toStdString();
        state.SkipWithError(message.c_str());
        return;
    }
    // Once before measuring: the MIME database and the codecs are loaded on first use.
    {
        CCDVideoScan warm;
        CCDVideoFolderItem root(QStringLiteral("videos"), videos.dir.path(), warm);
        baseline(videos.files);
    }
    double walkSeconds = 0, baselineSeconds = 0;
    bool odd = false;
    for (auto _ : state) {
        // The two sides take turns at going first.
        odd = !odd;
        auto runBaseline = [&] {
            state.PauseTiming();
            const double start = wallSeconds();
            benchmark::DoNotOptimize(baseline(videos.files));
            baselineSeconds += wallSeconds() - start;
            state.ResumeTiming();
        };
        if (odd)
            runBaseline();
        const double start = wallSeconds();
        CCDVideoScan scan;
        CCDVideoFolderItem root(QStringLiteral("videos"), videos.dir.path(), scan);
        benchmark::DoNotOptimize(scan.files.size());
        walkSeconds += wallSeconds() - start;
        if (scan.files.size() != 200 || scan.posters.size() != 200) {
            // No more timing calls after the error: the library forbids them.
            state.SkipWithError("not every clip was read");
            break;
        }
        if (!odd)
            runBaseline();
    }
    const double ratio = baselineSeconds > 0 ? walkSeconds / baselineSeconds : 0;
    state.counters["baseline_ms"] = benchmark::Counter(baselineSeconds * 1000 / double(state.iterations()));
    state.counters["ratio"] = ratio;
    // The probe alone over the same files, once: how much of the walk is the folder and the records.
    double probeSeconds = wallSeconds();
    for (const QString &path : videos.files)
        benchmark::DoNotOptimize(CCDVideoProbe::probe(path).ok);
    probeSeconds = wallSeconds() - probeSeconds;
    state.counters["probe_ms"] = probeSeconds * 1000;
    if (state.error_occurred())
        return;
    benchGate(state, "ratio", ratio, kGoal, "the walk takes, in times FFmpeg's own reading,",
              QStringLiteral(": %1 ms against %2 ms, the probe alone %3 ms")
                  .arg(walkSeconds * 1000 / double(state.iterations()), 0, 'f', 1)
                  .arg(baselineSeconds * 1000 / double(state.iterations()), 0, 'f', 1)
                  .arg(probeSeconds * 1000, 0, 'f', 1)
                  .toStdString());
}
LUMORA_GATED_BENCHMARK(BM_VideoFolderWalk, "ratio")->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
