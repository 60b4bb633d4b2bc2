#pragma once

#include <QIcon>
#include <QString>
#include <QVariantMap>

// The icons of the music-library dialog's playlist outline. A playlist's icon goes by the first
// of its keys present: "Master" the library, "Folder", "Podcasts", "Party Shuffle", "Videos",
// "TV Shows" (the videos' icon), "Music", "Movies", "Genius Track ID", "Smart Criteria"; any
// other playlist has the plain playlist icon.
namespace CCDPlaylistIcons {

// The icon's name: "libraryTunes", "folder", "podcasts", "party", "videos", "music", "movies",
// "genius", "smart" or "playlist".
QString iconName(const QVariantMap &playlist);
// The desktop theme's icon for that name, else one drawn here; made once per name (main
// thread). An unknown name gives the playlist icon.
QIcon icon(const QString &name);
inline QIcon iconFor(const QVariantMap &playlist) { return icon(iconName(playlist)); }

} // namespace CCDPlaylistIcons
