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

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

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

// Pixels a byte of the file may stand for. A clip of one black frame, the most a picture
// compresses, holds some 330 pixels a byte in H.264 at 4K, 2,200 in FFV1, 5,000 to 10,000 in
// VP9 and AV1 at 4K and 28,000 in AV1 at 8K (the last two are refused); a clip of a second of
// pictures holds far fewer.
constexpr int64_t kPixelsPerByte = 4096;
// The largest picture read at all: 8K and square 360° video (8192 × 8192); some 100 MB a frame.
constexpr int64_t kMaxPixels = int64_t(8192) * 8192;

int64_t fileBytes(AVFormatContext *format)
{
    return format->pb ? std::max<int64_t>(avio_size(format->pb), 0) : 0;
}

} // namespace

int64_t pixelLimit(AVFormatContext *format)
{
    const int64_t bytes = std::min<int64_t>(fileBytes(format), kMaxPixels);
    return std::clamp<int64_t>(bytes * kPixelsPerByte, 1, kMaxPixels);
}

namespace {

// Why a picture of width × height pixels is refused in the file open in `format`, or nothing
// when it is within pixelLimit.
QString pictureRefusal(AVFormatContext *format, int64_t width, int64_t height)
{
    const int64_t pixels = std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0);
    if (pixels <= pixelLimit(format))
        return QString();
    const QString size = QStringLiteral("%1 × %2").arg(width).arg(height);
    if (pixels > kMaxPixels)
        return QStringLiteral("the video's picture of %1 pixels is larger than the largest read (8192 × 8192)")
            .arg(size);
    return QStringLiteral("the video's picture of %1 pixels is more than a file of %2 bytes can hold")
        .arg(size)
        .arg(fileBytes(format));
}

// The picture size the stream's own header declares in `data` (its extradata or a packet), as
// FFmpeg's parser for its codec reads it; empty where there is none to read.
QSize headerPictureSize(const AVCodecParameters *parameters, const uint8_t *data, int size)
{
    struct ParserCloser
    {
        void operator()(AVCodecParserContext *parser) const { av_parser_close(parser); }
    };
    if (!data || size <= 0)
        return QSize();
    std::unique_ptr<AVCodecParserContext, ParserCloser> parser(av_parser_init(parameters->codec_id));
    std::unique_ptr<AVCodecContext, CodecCloser> context(parser ? avcodec_alloc_context3(nullptr) : nullptr);
    if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0)
        return QSize();
    // Some parsers give the size only to a context that has none yet.
    context->width = context->height = context->coded_width = context->coded_height = 0;
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    uint8_t *frame = nullptr;
    int frameSize = 0;
    av_parser_parse2(parser.get(), context.get(), &frame, &frameSize, data, size, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    return QSize(std::max({parser->width, parser->coded_width, context->width, context->coded_width}),
                 std::max({parser->height, parser->coded_height, context->height, context->coded_height}));
}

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

// Whether every video stream's picture is within pixelLimit, as the container declares it and
// as the stream's own header in its extradata does; else false with `refusal` saying why.
bool picturesFit(AVFormatContext *format, QString *refusal)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *parameters = format->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        *refusal = pictureRefusal(format, parameters->width, parameters->height);
        if (refusal->isEmpty()) {
            const QSize header = headerPictureSize(parameters, parameters->extradata, parameters->extradata_size);
            *refusal = pictureRefusal(format, header.width(), header.height());
        }
        if (!refusal->isEmpty())
            return false;
    }
    return true;
}

// Opens `url` with `demuxer` (null: the one probing finds) and reads the stream information;
// a file whose pictures it cannot hold is refused with the reason in `refusal`.
FormatPtr openWith(const QByteArray &url, const AVInputFormat *demuxer, Deadline *deadline, int *result,
                   QString *refusal)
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
    // The sizes the file declares, then those the streams' parameters have once found; the
    // decoders that look for those parameters (one thread each, FFmpeg's own default for this)
    // refuse larger pictures. (MPEG-4 Part 2's decoder makes its tables for the size its header
    // declares before it checks it: that header is read first.)
    if (!picturesFit(format.get(), refusal))
        return nullptr;
    std::vector<AVDictionary *> streamOptions(format->nb_streams, nullptr);
    for (AVDictionary *&streamOption : streamOptions) {
        av_dict_set(&streamOption, "threads", "1", 0);
        av_dict_set_int(&streamOption, "max_pixels", pixelLimit(format.get()), 0);
    }
    *result = avformat_find_stream_info(format.get(), streamOptions.empty() ? nullptr : streamOptions.data());
    for (AVDictionary *&streamOption : streamOptions)
        av_dict_free(&streamOption);
    if (*result < 0 || !picturesFit(format.get(), refusal))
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
    QString refusal;
    if (const AVInputFormat *demuxer = formatOfExtension(path)) {
        if (FormatPtr format = openWith(url, demuxer, deadline, &result, &refusal))
            return format;
        if (!refusal.isEmpty() || result == AVERROR_EXIT || deadline->clock.elapsed() > deadline->limitMs) {
            *error = refusal.isEmpty() ? errorText(result) : refusal;
            return nullptr;
        }
    }
    FormatPtr format = openWith(url, nullptr, deadline, &result, &refusal);
    if (!format)
        *error = !refusal.isEmpty()          ? refusal
                 : result == AVERROR(ENOMEM) ? QStringLiteral("out of memory")
                                             : errorText(result);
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

// The poster of the video stream `streamIndex`; null with `refusal` set when the stream's first
// picture declares a size beyond pixelLimit.
QImage decodePoster(AVFormatContext *format, int streamIndex, double durationSeconds, const QSize &fit,
                    QString *refusal)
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
    decoder->max_pixels = pixelLimit(format);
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
    bool checked = false;
    while (!found && packets < kMaxPackets) {
        const int read = av_read_frame(format, packet.get());
        if (read < 0) {
            avcodec_send_packet(decoder.get(), nullptr); // drain
            found = takeFrames();
            break;
        }
        ++packets;
        if (packet->stream_index == streamIndex && !checked) {
            // The size the picture's own header declares, said where the decoder would only fail.
            checked = true;
            const QSize header = headerPictureSize(stream->codecpar, packet->data, packet->size);
            *refusal = pictureRefusal(format, header.width(), header.height());
            if (!refusal->isEmpty())
                return QImage();
        }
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
        QString refusal;
        info.poster = decodePoster(format.get(), video, info.durationSeconds, posterSize, &refusal);
        if (!refusal.isEmpty()) {
            // Nothing of such a file is taken for what it says.
            CCDVideoInfo refused;
            refused.error = refusal;
            return refused;
        }
    }
    return info;
}

} // namespace CCDVideoProbe
