/*
 * Decodes the video stream of one file into pictures, forwards or from a chosen time. open()
 * builds the demuxer, codec, packet and frame held in Private, and the other calls work on that
 * state until close() drops it. nextFrame() pulls a frame through decodeNext() and converts it to
 * a QImage of the natural size. seek() moves the demuxer back to a point before the time, then
 * runs nextFrame() forward to the picture wanted; one read too far waits in `pending` for the next
 * call.
 */
#include "import/av/CCDAvVideo_p.h"

#include <algorithm>

using namespace CCDVideoProbe;

namespace {

constexpr int kOperationMs = 10000; // one step or seek
// Packets of all streams count, so a long run of audio without a picture also ends the step.
constexpr int kMaxPacketsPerFrame = 2000;
constexpr int kMaxSide = 16384;

} // namespace

// `format` keeps a pointer to `deadline` for its interrupt callback, so `deadline` is declared
// first and destroyed last.
struct CCDAvVideoDecoder::Private
{
    Deadline deadline;
    detail::FormatPtr format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<AVPacket, PacketCloser> packet;
    std::unique_ptr<AVFrame, FrameCloser> frame;
    int stream = -1;
    QSize size;
    double duration = 0;
    double frameSeconds = 1.0 / 25;
    bool drained = false; // the end of the file was sent to the decoder
    // A picture decoded past a seek's time, given by the next nextFrame.
    QImage pending;
    double pendingAt = 0;

    // Counts from the stream's start: with a time base of 1/90000 and a start of 9000, pts 99000
    // is 1.0 s. A frame without a timestamp gives -1.
    double secondsOf(int64_t pts) const
    {
        const AVStream *s = format->streams[stream];
        int64_t from = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        return pts == AV_NOPTS_VALUE ? -1 : double(pts - from) * av_q2d(s->time_base);
    }

    // The next decoded frame into `frame`; false at the end or when nothing decodes in time.
    bool decodeNext()
    {
        // Restarted for each frame, so time the caller spends between calls does not count.
        deadline.clock.restart();
        for (int packets = 0; packets < kMaxPacketsPerFrame;) {
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == 0)
                return true;
            // EAGAIN asks for more input; once the decoder is draining, nothing more can be sent
            // and the step ends.
            if (got != AVERROR(EAGAIN) || drained)
                return false;
            const int read = av_read_frame(format.get(), packet.get());
            // A read stopped by the deadline or an error is handled like the end of the file: the
            // null packet makes the decoder give up the frames it still holds.
            if (read < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                drained = true;
                continue;
            }
            ++packets;
            if (packet->stream_index == stream)
                avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
        return false;
    }
};

CCDAvVideoDecoder::CCDAvVideoDecoder()
    : d(new Private)
{
    d->deadline.limitMs = kOperationMs;
}

CCDAvVideoDecoder::~CCDAvVideoDecoder() = default;

bool CCDAvVideoDecoder::open(const QString &path, QString *error)
{
    close();
    QString why;
    d->deadline.limitMs = kTimeLimitMs;
    d->deadline.clock.start();
    d->format = detail::openInput(path, &d->deadline, &why);
    d->deadline.limitMs = kOperationMs;
    // Closing here leaves no half-open state behind a failed open.
    auto fail = [&](const QString &text) {
        close();
        if (error)
            *error = text;
        return false;
    };
    if (!d->format)
        return fail(why);
    const int video = av_find_best_stream(d->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return fail(QStringLiteral("no video stream"));
    AVStream *stream = d->format->streams[video];
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return fail(QStringLiteral("no decoder for the video"));
    d->codec.reset(avcodec_alloc_context3(decoder));
    if (!d->codec || avcodec_parameters_to_context(d->codec.get(), stream->codecpar) < 0)
        return fail(QStringLiteral("out of memory"));
    d->codec->thread_count = 2;
    // The limit grows with the file: 1,000 bytes allow 4,096,000 pixels, enough for 1920 × 1080
    // but not for 3840 × 2160.
    d->codec->max_pixels = detail::pixelLimit(d->format.get());
    if (avcodec_open2(d->codec.get(), decoder, nullptr) < 0)
        return fail(QStringLiteral("the video does not decode"));
    d->packet.reset(av_packet_alloc());
    d->frame.reset(av_frame_alloc());
    if (!d->packet || !d->frame)
        return fail(QStringLiteral("out of memory"));
    const AVCodecParameters *p = stream->codecpar;
    AVRational aspect = av_guess_sample_aspect_ratio(d->format.get(), stream, nullptr);
    // Non-square pixels change the width: 720 × 576 at 16:15 is shown as 768 × 576.
    d->size = detail::shownSize(p->width, p->height, aspect);
    if (d->size.isEmpty() || d->size.width() > kMaxSide || d->size.height() > kMaxSide)
        return fail(QStringLiteral("the video's picture size is out of range"));
    // isOpen() goes by this index, so it is set only after the last check that can fail.
    d->stream = video;
    if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
        d->duration = double(d->format->duration) / AV_TIME_BASE;
    // A rate outside 0.5 to 500 is not believed, and the default of 1/25 s stays.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) > 0.5 && av_q2d(rate) < 500)
        d->frameSeconds = 1.0 / av_q2d(rate);
    return true;
}

void CCDAvVideoDecoder::close()
{
    d->codec.reset();
    d->format.reset();
    d->packet.reset();
    d->frame.reset();
    d->stream = -1;
    d->size = QSize();
    d->duration = 0;
    d->frameSeconds = 1.0 / 25;
    d->drained = false;
    d->pending = QImage();
}

bool CCDAvVideoDecoder::isOpen() const
{
    return d->stream >= 0;
}

QSize CCDAvVideoDecoder::naturalSize() const
{
    return d->size;
}

double CCDAvVideoDecoder::durationSeconds() const
{
    return d->duration;
}

double CCDAvVideoDecoder::frameSeconds() const
{
    return d->frameSeconds;
}

// False means the end, a timeout or a picture that could not be converted; `image` and `seconds`
// may be null.
bool CCDAvVideoDecoder::nextFrame(QImage *image, double *seconds)
{
    if (isOpen() && !d->pending.isNull()) {
        if (image)
            *image = d->pending;
        if (seconds)
            *seconds = d->pendingAt;
        d->pending = QImage();
        return true;
    }
    if (!isOpen() || !d->decodeNext())
        return false;
    const QImage picture = detail::toImage(d->frame.get(), d->size);
    const double at = std::max(0.0, d->secondsOf(d->frame->best_effort_timestamp));
    av_frame_unref(d->frame.get());
    if (picture.isNull())
        return false;
    // toImage only shrinks and keeps proportions, so a frame whose size differs from the one found
    // on opening is stretched to it here.
    if (image)
        *image = picture.size() == d->size ? picture : picture.scaled(d->size);
    if (seconds)
        *seconds = at;
    return true;
}

bool CCDAvVideoDecoder::seek(double seconds, QImage *image, double *at)
{
    if (!isOpen())
        return false;
    // The end itself shows no picture: at 25 frames a second, 10 s of a 10 s video becomes 9.98,
    // within the last frame at 9.96.
    if (d->duration > 0)
        seconds = std::min(seconds, std::max(0.0, d->duration - d->frameSeconds / 2));
    seconds = std::max(0.0, seconds);
    const AVStream *s = d->format->streams[d->stream];
    int64_t target = int64_t(seconds / av_q2d(s->time_base));
    if (s->start_time != AV_NOPTS_VALUE)
        target += s->start_time;
    d->deadline.clock.restart();
    // Decoding has to begin at a keyframe, hence backward; if that fails, the stream's start is
    // tried.
    if (av_seek_frame(d->format.get(), d->stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(d->format.get(), d->stream, s->start_time != AV_NOPTS_VALUE ? s->start_time : 0,
                      AVSEEK_FLAG_BACKWARD);
    // Drops frames of the old position and ends draining, so `drained` is cleared along with it.
    avcodec_flush_buffers(d->codec.get());
    d->drained = false;
    d->pending = QImage();
    // Decoded up to the frame that is on screen at the time: the last one starting at or
    // before it.
    QImage last;
    double lastAt = -1;
    QImage picture;
    double pictureAt = 0;
    // With frames at 0.5 and 1.5 s and a frame length of 0.04, a seek to 1.0 takes 0.5, finds 1.5
    // beyond 1.02, keeps it as pending and returns 0.5. The first picture is accepted even when it
    // starts after the time.
    while (nextFrame(&picture, &pictureAt)) {
        if (!last.isNull() && pictureAt > seconds + d->frameSeconds / 2) {
            d->pending = picture;
            d->pendingAt = pictureAt;
            break;
        }
        last = picture;
        lastAt = pictureAt;
        if (pictureAt + d->frameSeconds / 2 >= seconds)
            break;
    }
    if (last.isNull())
        return false;
    if (image)
        *image = last;
    if (at)
        *at = lastAt;
    return true;
}
