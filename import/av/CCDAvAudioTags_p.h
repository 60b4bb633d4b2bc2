#pragma once

#include <QString>
#include <QVariantMap>

// The module's reading of audio tags through TagLib (see CCDAudioTags.h for the record).
namespace CCDAvAudioTags {

// getDictFromID3Tag's record without "Total Time".
QVariantMap read(const QString &path, bool pictures);
QString lyrics(const QString &path);

} // namespace CCDAvAudioTags
