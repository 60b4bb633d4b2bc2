/*
 * One function encodes and muxes a whole clip: it opens the container and the encoder, writes the
 * header, paints every picture into a single reused YUV 4:2:0 frame, and muxes whatever packets
 * the encoder hands back. The flag `ok` carries the result through the stages, so a failure skips
 * the later ones but still reaches the cleanup at the end. Only a failure to create the container
 * returns early.
 */
#pragma once

// Writes small video files with FFmpeg's own encoders, for tests and benchmarks that read
// video: a moving gradient of the given length, picture size and frame rate.
#include <QByteArray>
#include <QFile>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace lumora::test {

// `encoder`: an encoder's name ("mpeg4", "libvpx"); the container follows the file's extension.
inline bool writeVideoClip(const QString &path, const char *encoder, int frames, int fps = 10, int width = 64,
                           int height = 48)
{
    av_log_set_level(AV_LOG_ERROR);
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext *output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, nullptr, file.constData()) < 0 || !output)
        return false;
    const AVCodec *codec = avcodec_find_encoder_by_name(encoder);
    AVStream *stream = codec ? avformat_new_stream(output, nullptr) : nullptr;
    AVCodecContext *context = stream ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    bool ok = context && frame && packet;
    if (ok) {
        context->width = width;
        context->height = height;
        context->time_base = AVRational{1, fps};
        context->framerate = AVRational{fps, 1};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->gop_size = fps;
        context->bit_rate = 100000;
        // Some containers keep the codec's headers once, outside the packets. The encoder must
        // know this before it is opened, because opening it produces those headers, which are then
        // copied to the stream.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(context, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, context) >= 0;
    }
    if (ok) {
        // Only a wish: writing the header may replace the stream's time base, so `drain` rescales
        // each packet to the value in force by then.
        stream->time_base = context->time_base;
        ok = avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    }
    if (ok) {
        frame->format = context->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    auto drain = [&](AVFrame *input) {
        if (avcodec_send_frame(context, input) < 0)
            return false;
        // A frame may yield no packet yet, or several, as encoders can hold pictures back.
        while (avcodec_receive_packet(context, packet) == 0) {
            if (packet->duration <= 0)
                packet->duration = 1; // one frame, in the encoder's time base
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(output, packet) < 0)
                return false;
        }
        return true;
    };
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still refer to the previous picture's buffer; this gives the frame a
        // buffer of its own before it is painted over.
        ok = av_frame_make_writable(frame) >= 0;
        // The brightness wraps at 256: x = 63, y = 47, i = 10 gives 189 + 47 + 50 = 286, stored as
        // 30. The colour planes below do not depend on `i`, so only the brightness moves.
        for (int y = 0; ok && y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = uint8_t(x * 3 + y + i * 5);
        for (int y = 0; ok && y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = uint8_t(128 + y);
                frame->data[2][y * frame->linesize[2] + x] = uint8_t(64 + x);
            }
        frame->pts = i;
        ok = ok && drain(frame);
    }
    // A null frame tells the encoder that the input has ended and brings out the pictures it still
    // holds.
    ok = ok && drain(nullptr);
    if (ok)
        ok = av_write_trailer(output) >= 0;
    if (output->pb)
        avio_closep(&output->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    avformat_free_context(output);
    return ok;
}

} // namespace lumora::test
