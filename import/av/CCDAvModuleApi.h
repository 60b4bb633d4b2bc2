#pragma once

#include "import/video/CCDVideoProbe.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

// What the audio and video module (lumora-av.so, built from this folder) offers the import:
// TagLib's reading of audio tags and FFmpeg's reading of video files behind plain functions, so
// that only the module links them and a launch does not load and relocate FFmpeg with its
// codecs, TagLib and the security libraries they bring. The import library loads the module the
// first time a file is read (import/core/CCDAvModule.cpp) and answers the functions of
// CCDAudioTags.h, CCDVideoProbe.h and CCDVideoDecoder.h through it.

// One video file decoded picture by picture (CCDVideoDecoder's work; see CCDVideoDecoder.h).
class CCDAvVideoDecoding
{
public:
    virtual ~CCDAvVideoDecoding() = default;
    virtual bool open(const QString &path, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QSize naturalSize() const = 0;
    virtual double durationSeconds() const = 0;
    virtual double frameSeconds() const = 0;
    virtual bool nextFrame(QImage *image, double *seconds) = 0;
    virtual bool seek(double seconds, QImage *image, double *at) = 0;
};

struct CCDAvModuleApi
{
    int version;
    // getDictFromID3Tag's record but for "Total Time" (the display text of "Total Time
    // Seconds", which the import library adds).
    QVariantMap (*audioTags)(const QString &path, bool pictures);
    QString (*lyrics)(const QString &path);
    CCDVideoInfo (*probeVideo)(const QString &path, bool wantPoster, const QSize &posterSize);
    // A new decoder, deleted by the caller.
    CCDAvVideoDecoding *(*newVideoDecoder)();
};

constexpr int kCCDAvModuleVersion = 1;

extern "C" const CCDAvModuleApi *lumoraAvModule();
