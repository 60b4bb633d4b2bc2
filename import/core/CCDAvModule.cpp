// Audio tags and video files through the audio and video module (lumora-av.so, see
// av/CCDAvModuleApi.h), loaded the first time one is read: the functions of CCDAudioTags.h,
// CCDVideoProbe.h and CCDVideoDecoder.h that need TagLib or FFmpeg.

#include "foundation/FTModule.h"
#include "import/music/CCDAudioTags.h"
#include "import/music/CCDTrackValues.h"
#include "import/video/CCDVideoDecoder.h"
#include "import/video/CCDVideoProbe.h"
#include "import/av/CCDAvModuleApi.h"

#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcAvModule, "lumora.import.av", QtWarningMsg)

namespace {

// Null when the module is missing or of another version (said once in the log).
const CCDAvModuleApi *module()
{
    static const CCDAvModuleApi *api = nullptr;
    static std::once_flag once;
    // Loading is tried once per run. Callers on other threads wait for it to finish, and a failure
    // stays: the pointer remains null until the program ends.
    std::call_once(once, [] {
        QStringList problems;
        api = FTLoadModuleOf<CCDAvModuleApi>(
            FTModuleCandidates(QStringLiteral(LUMORA_AV_MODULE_INSTALLED), QStringLiteral(LUMORA_AV_MODULE_BUILT)),
            "lumoraAvModule", [](const CCDAvModuleApi *found) { return found->version == kCCDAvModuleVersion; },
            &problems);
        // Problems are logged whether or not a usable module was found in the end.
        for (const QString &problem : problems)
            qCWarning(lcAvModule) << "The audio and video module cannot be used:" << problem;
        if (!api)
            qCWarning(lcAvModule) << "No audio and video module: audio tags and video files cannot be read.";
    });
    return api;
}

// The one text for a missing module, given as the error both by probing and by opening a video.
QString missingModule()
{
    return QStringLiteral("the audio and video reader (lumora-av.so) is missing from this installation");
}

} // namespace

QVariantMap getDictFromID3Tag(const QString &path, bool pictures)
{
    const CCDAvModuleApi *api = module();
    if (!api)
        return QVariantMap();
    QVariantMap record = api->audioTags(path, pictures);
    const auto seconds = record.constFind(QStringLiteral("Total Time Seconds"));
    // The readable time is made here from the module's seconds and replaces a "Total Time" already
    // in the record. A record without seconds is left as it came.
    if (seconds != record.cend())
        record.insert(QStringLiteral("Total Time"), getSecondsString(seconds->toLongLong()));
    return record;
}

QString lyricsOfFile(const QString &path)
{
    const CCDAvModuleApi *api = module();
    return api ? api->lyrics(path) : QString();
}

CCDVideoInfo CCDVideoProbe::probe(const QString &path, bool wantPoster, const QSize &posterSize)
{
    if (const CCDAvModuleApi *api = module())
        return api->probeVideo(path, wantPoster, posterSize);
    // Without the module only the error is set; the other fields keep their defaults.
    CCDVideoInfo info;
    info.error = missingModule();
    return info;
}

struct CCDVideoDecoder::Private
{
    // Null when the module could not be loaded, so each method tests it before use.
    std::unique_ptr<CCDAvVideoDecoding> decoder;
};

CCDVideoDecoder::CCDVideoDecoder() : d(new Private)
{
    // The decoder made by the module belongs to this object from here on and is destroyed with it.
    if (const CCDAvModuleApi *api = module())
        d->decoder.reset(api->newVideoDecoder());
}

// Defaulted below the definition of Private, so that the type is complete where it is destroyed.
CCDVideoDecoder::~CCDVideoDecoder() = default;

bool CCDVideoDecoder::open(const QString &path, QString *error)
{
    if (d->decoder)
        return d->decoder->open(path, error);
    // A caller that doesn't want the reason may pass null.
    if (error)
        *error = missingModule();
    return false;
}

void CCDVideoDecoder::close()
{
    if (d->decoder)
        d->decoder->close();
}

bool CCDVideoDecoder::isOpen() const
{
    return d->decoder && d->decoder->isOpen();
}

QSize CCDVideoDecoder::naturalSize() const
{
    return d->decoder ? d->decoder->naturalSize() : QSize();
}

double CCDVideoDecoder::durationSeconds() const
{
    return d->decoder ? d->decoder->durationSeconds() : 0;
}

double CCDVideoDecoder::frameSeconds() const
{
    // Without a decoder the frame length is 0.04 s and not 0, unlike the duration.
    return d->decoder ? d->decoder->frameSeconds() : 1.0 / 25;
}

bool CCDVideoDecoder::nextFrame(QImage *image, double *seconds)
{
    // Without a decoder this returns false and leaves the image and the time untouched, as seek
    // does.
    return d->decoder && d->decoder->nextFrame(image, seconds);
}

bool CCDVideoDecoder::seek(double seconds, QImage *image, double *at)
{
    return d->decoder && d->decoder->seek(seconds, image, at);
}
