#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// Decodes the pictures of one video file in order and from any time, for a player: the file is
// opened as the probe opens it (plain files of the common containers only, reads bounded in
// time) and each call is bounded in the packets it reads, so a damaged file ends with an error
// instead of a hang. Used from one thread at a time (a player's worker).
class CCDVideoDecoder
{
public:
    CCDVideoDecoder();
    ~CCDVideoDecoder();
    CCDVideoDecoder(const CCDVideoDecoder &) = delete;
    CCDVideoDecoder &operator=(const CCDVideoDecoder &) = delete;

    // Opens the file's best video stream; false with `error` set when there is none to decode.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const;

    // The picture size as shown (non-square pixels widened), the length (0 when unknown) and
    // the time one frame stays (1/25 s when the file does not say).
    QSize naturalSize() const;
    double durationSeconds() const;
    double frameSeconds() const;

    // The next picture, at its natural size, and its time from the start; false at the end.
    bool nextFrame(QImage *image, double *seconds);
    // The picture shown at `seconds` (clamped to the movie): from the key frame before it,
    // decoded up to it; false when none decodes.
    bool seek(double seconds, QImage *image, double *at);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
