#include "import/av/CCDAvVideo_p.h"

#include <QElapsedTimer>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace CCDVideoProbe {

namespace detail {

// The containers a video file of the import may be; nothing that reads a list of other files
// or addresses (playlists, concat, image sequences).
const char *const kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,mpegvideo,ogg,flv,asf,dv,mxf,"
                             "m4v,h264,hevc,rm,nut,ivf,yuv4mpegpipe,wtv";

namespace {

int interrupted(void *opaque)
{
    const auto *deadline = static_cast<Deadline *>(opaque);
    return deadline->clock.elapsed() > deadline->limitMs ? 1 : 0;
}

} // namespace

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}

} // namespace
#endif

void clearUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpper();
#endif
}

namespace {

// The demuxer a file's extension names. Probing asks every demuxer FFmpeg has (hundreds, some
// of them whole libraries) to score the file's first bytes, a fifth of the time a short clip
// takes to read; the extension's demuxer is tried first instead. Only containers whose header
// is checked on opening are named here, so a file with another container behind one of these
// extensions fails there and is then probed like any other.
const AVInputFormat *formatOfExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.size() - dot > 6 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return nullptr;
    const QString extension = path.mid(dot + 1).toLower();
    // Looked up once: finding a demuxer by name compares the name with every demuxer's.
    static const AVInputFormat *const quickTime = av_find_input_format("mov");
    static const AVInputFormat *const matroska = av_find_input_format("matroska");
    static const AVInputFormat *const avi = av_find_input_format("avi");
    static const std::pair<const char *, const AVInputFormat *> kDemuxers[] = {
        {"mov", quickTime}, {"qt", quickTime},  {"mp4", quickTime},  {"m4v", quickTime}, {"3gp", quickTime},
        {"3g2", quickTime}, {"mkv", matroska},  {"webm", matroska},  {"avi", avi},
    };
    for (const auto &[name, demuxer] : kDemuxers)
        if (extension == QLatin1String(name))
            return demuxer;
    return nullptr;
}

// Opens `url` with `demuxer` (null: the one probing finds) and reads the stream information.
FormatPtr openWith(const QByteArray &url, const AVInputFormat *demuxer, Deadline *deadline, int *result)
{
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw) {
        *result = AVERROR(ENOMEM);
        return nullptr;
    }
    raw->interrupt_callback.callback = &interrupted;
    raw->interrupt_callback.opaque = deadline;
    raw->probesize = kProbeSize;
    raw->max_analyze_duration = 5 * AV_TIME_BASE;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    clearUpperVectorState(); // the caller's hashing of file names comes just before
    *result = avformat_open_input(&raw, url.constData(), demuxer, &options);
    av_dict_free(&options);
    if (*result < 0)
        return nullptr; // avformat_open_input frees the context on failure
    FormatPtr format(raw);
    *result = avformat_find_stream_info(format.get(), nullptr);
    if (*result < 0)
        return nullptr;
    return format;
}

} // namespace

FormatPtr openInput(const QString &path, Deadline *deadline, QString *error)
{
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    Q_UNUSED(quiet);
    // Only a regular file: opening a named pipe would wait for a writer, and a device may never
    // end; neither ever holds a movie.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("not a regular file");
        return nullptr;
    }
    // "file:" keeps a name such as "concat:..." or "a|b" a file name.
    const QByteArray url = QByteArray("file:") + QFile::encodeName(path);
    int result = 0;
    if (const AVInputFormat *demuxer = formatOfExtension(path)) {
        if (FormatPtr format = openWith(url, demuxer, deadline, &result))
            return format;
        if (result == AVERROR_EXIT || deadline->clock.elapsed() > deadline->limitMs) {
            *error = errorText(result);
            return nullptr;
        }
    }
    FormatPtr format = openWith(url, nullptr, deadline, &result);
    if (!format)
        *error = result == AVERROR(ENOMEM) ? QStringLiteral("out of memory") : errorText(result);
    return format;
}

QSize shownSize(int width, int height, AVRational sampleAspect)
{
    QSize size(width, height);
    // Non-square pixels: the picture as it is shown.
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        size.setWidth(int(qint64(width) * sampleAspect.num / sampleAspect.den));
    return size;
}

QImage toImage(const AVFrame *frame, const QSize &fit)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->width > 16384 || frame->height > 16384)
        return QImage();
    QSize target = shownSize(frame->width, frame->height, frame->sample_aspect_ratio);
    if (target.width() > fit.width() || target.height() > fit.height())
        target.scale(fit, Qt::KeepAspectRatio);
    if (target.isEmpty())
        return QImage();
    // One scaler per thread, made again only when the sizes or the pixel format change.
    thread_local struct Scaler
    {
        SwsContext *context = nullptr;
        ~Scaler() { sws_freeContext(context); }
    } scaler;
    scaler.context = sws_getCachedContext(scaler.context, frame->width, frame->height, AVPixelFormat(frame->format),
                                          target.width(), target.height(), AV_PIX_FMT_RGB24,
                                          target == QSize(frame->width, frame->height) ? SWS_POINT : SWS_FAST_BILINEAR, nullptr,
                                          nullptr, nullptr);
    if (!scaler.context)
        return QImage();
    // The converters work in blocks of pixels and may write a little past the end of a row:
    // the rows are padded and two rows more than the picture take that. The picture is made
    // over that buffer as it is, not copied out of it.
    const qsizetype stride = (qsizetype(target.width()) * 3 + 63) & ~qsizetype(63);
    auto *pixels = static_cast<uchar *>(std::malloc(size_t(stride) * size_t(target.height() + 2)));
    if (!pixels)
        return QImage();
    QImage image(pixels, target.width(), target.height(), stride, QImage::Format_RGB888, &std::free, pixels);
    if (image.isNull()) {
        std::free(pixels);
        return QImage();
    }
    uint8_t *planes[4] = {pixels, nullptr, nullptr, nullptr};
    int strides[4] = {int(stride), 0, 0, 0};
    const int rows = sws_scale(scaler.context, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return rows > 0 ? image : QImage();
}

} // namespace detail

namespace {

using namespace detail;

QImage decodePoster(AVFormatContext *format, int streamIndex, double durationSeconds, const QSize &fit)
{
    // A cover picture stored in the file.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *candidate = format->streams[i];
        if (!(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC) || candidate->attached_pic.size <= 0)
            continue;
        const QImage image = QImage::fromData(candidate->attached_pic.data, candidate->attached_pic.size);
        if (!image.isNull())
            return image.width() > fit.width() || image.height() > fit.height()
                ? image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : image;
    }
    AVStream *stream = format->streams[streamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return QImage();
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return QImage();
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return QImage();

    // The frame at 1 % of the duration; short clips are decoded from their start up to it.
    const double targetSeconds = durationSeconds * 0.01;
    int64_t target = AV_NOPTS_VALUE;
    if (targetSeconds > 0 && stream->time_base.num > 0 && stream->time_base.den > 0) {
        target = int64_t(targetSeconds * stream->time_base.den / stream->time_base.num);
        if (stream->start_time != AV_NOPTS_VALUE)
            target += stream->start_time;
        if (targetSeconds > 2.0)
            av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD);
    }
    // The length of one frame in the stream's time base, to take the frame shown at the target.
    int64_t frameTicks = 0;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        frameTicks = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameCloser> last(av_frame_alloc());
    if (!packet || !frame || !last)
        return QImage();
    bool haveLast = false;
    // Takes decoded frames; true once the frame at the target is in `last`.
    auto takeFrames = [&]() -> bool {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            av_frame_unref(last.get());
            av_frame_move_ref(last.get(), frame.get());
            haveLast = true;
            const int64_t pts = last->best_effort_timestamp;
            if (target == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts + frameTicks > target)
                return true;
        }
        return false;
    };
    int packets = 0;
    bool found = false;
    while (!found && packets < kMaxPackets) {
        const int read = av_read_frame(format, packet.get());
        if (read < 0) {
            avcodec_send_packet(decoder.get(), nullptr); // drain
            found = takeFrames();
            break;
        }
        ++packets;
        if (packet->stream_index == streamIndex && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            found = takeFrames();
        av_packet_unref(packet.get());
    }
    // The frame at the target, else the last one decoded before it.
    return haveLast ? toImage(last.get(), fit) : QImage();
}

QString tag(const AVDictionary *dictionary, const char *key)
{
    const AVDictionaryEntry *entry = av_dict_get(dictionary, key, nullptr, 0);
    return entry && entry->value ? QString::fromUtf8(entry->value).trimmed() : QString();
}

} // namespace

CCDVideoInfo probeFile(const QString &path, bool wantPoster, const QSize &posterSize)
{
    CCDVideoInfo info;
    Deadline deadline;
    deadline.clock.start();
    const detail::FormatPtr format = detail::openInput(path, &deadline, &info.error);
    if (!format)
        return info;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info.durationSeconds = double(format->duration) / AV_TIME_BASE;
    for (const char *key : {"title", "artist", "album", "comment", "genre", "date", "track"}) {
        QString value = tag(format->metadata, key);
        if (value.isEmpty() && qstrcmp(key, "date") == 0)
            value = tag(format->metadata, "year");
        if (!value.isEmpty())
            info.tags.insert(QString::fromLatin1(key), value);
    }
    const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        info.error = QStringLiteral("no video stream");
        return info;
    }
    const AVCodecParameters *parameters = format->streams[video]->codecpar;
    info.size = QSize(parameters->width, parameters->height);
    info.ok = true;
    if (wantPoster) {
        detail::clearUpperVectorState(); // after the tags' texts
        info.poster = decodePoster(format.get(), video, info.durationSeconds, posterSize);
    }
    return info;
}

} // namespace CCDVideoProbe
