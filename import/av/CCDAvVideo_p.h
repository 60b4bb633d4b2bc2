#pragma once

// What the module's video probe and video decoder share: the guarded opening of a video file and
// the conversion of a decoded frame into a picture. Internal to the audio and video module.

#include "import/video/CCDVideoProbe.h"
#include "import/av/CCDAvModuleApi.h"

#include <QElapsedTimer>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace CCDVideoProbe {

// How long the reads of one file may take, checked by FFmpeg while it reads.
struct Deadline
{
    QElapsedTimer clock;
    int limitMs = kTimeLimitMs;
};

struct FormatCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecCloser
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameCloser
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketCloser
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

namespace detail {

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

// Opens a plain file of the common video containers (no other protocol, no playlist), probed
// within kProbeSize bytes, reads interrupted once `deadline` has run out, pictures within
// pixelLimit; null with `error` set.
FormatPtr openInput(const QString &path, Deadline *deadline, QString *error);
QString errorText(int code);
// The most pixels a picture of the file open in `format` may have: as many as the file's bytes
// could hold at a generous compression, never more than 8192 × 8192. openInput refuses a file
// whose video declares a larger picture, saying so, and FFmpeg's decoders are told to refuse one
// (their "max_pixels"): a damaged file of a kilobyte declaring huge frames had FFmpeg make and
// zero-fill them while it looked for the streams' parameters and decoded the poster, for
// seconds and hundreds of MB.
int64_t pixelLimit(AVFormatContext *format);
// The size a picture of width x height pixels of that sample aspect is shown at.
QSize shownSize(int width, int height, AVRational sampleAspect);
// The frame as an RGB picture at its shown size, scaled down to fit `fit`.
QImage toImage(const AVFrame *frame, const QSize &fit);
// Clears the upper halves of the vector registers (where the processor has them) before
// FFmpeg's work. Qt's string hashing (every QHash or QSet of file names) runs 256-bit code that
// leaves them in use; FFmpeg's SSE code (the demuxers' stream analysis, the decoders) then runs
// with a false dependency on them on every instruction, a third slower or worse.
void clearUpperVectorState();

} // namespace detail

// The file read: what CCDVideoProbe::probe answers in the program.
CCDVideoInfo probeFile(const QString &path, bool wantPoster, const QSize &posterSize);

} // namespace CCDVideoProbe

// CCDVideoDecoder's work in the module.
class CCDAvVideoDecoder final : public CCDAvVideoDecoding
{
public:
    CCDAvVideoDecoder();
    ~CCDAvVideoDecoder() override;
    CCDAvVideoDecoder(const CCDAvVideoDecoder &) = delete;
    CCDAvVideoDecoder &operator=(const CCDAvVideoDecoder &) = delete;

    bool open(const QString &path, QString *error) override;
    void close() override;
    bool isOpen() const override;
    QSize naturalSize() const override;
    double durationSeconds() const override;
    double frameSeconds() const override;
    bool nextFrame(QImage *image, double *seconds) override;
    bool seek(double seconds, QImage *image, double *at) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
