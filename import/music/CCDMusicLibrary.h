#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QIODevice;

// The music library's XML file as the music dialog needs it: its playlists in library order
// and its tracks by id, read element by element with QXmlStreamReader (libraries of 100 MB
// are read without holding their document). A value of the wrong type is left out, never
// converted; an entry that cannot be read is skipped. A playlist's "Playlist Items" hold the
// track ids of its items in order (QList<qint64>, see playlistTrackIds); an item without an
// integer "Track ID" is left out.
struct CCDMusicLibrary
{
    QString applicationVersion;
    QList<QVariantMap> playlists;
    // Track records by their id in decimal.
    QHash<QString, QVariantMap> tracks;
};

// The library file: the preference "FTMusicLibraryPath" when it names a file; else, of
// "Music/iTunes/iTunes Library.xml" and "Music/iTunes/iTunes Music Library.xml" in the home
// folder, the one that exists (the second only when it is strictly newer when both do).
QString musicLibraryPath();
// Nothing when the file is not a library (not XML, no top-level dictionary) or the read was
// cancelled before its end is known; a damaged part leaves out what it holds.
std::optional<CCDMusicLibrary> readMusicLibrary(QIODevice *device, const std::function<bool()> &cancelled = {});
std::optional<CCDMusicLibrary> readMusicLibraryFile(const QString &path, const std::function<bool()> &cancelled = {});
// Whether a version text names a library of version 4 or older ("4.9"); "10.1" is new.
bool isOldLibraryVersion(const QString &version);

// One node of the playlist tree: a playlist (its index in the mode's playlist list) and the
// playlists inside it.
struct CCDPlaylistNode
{
    int index = -1;
    QList<CCDPlaylistNode> children;
};

// The track ids of a playlist's items, in order.
QList<qint64> playlistTrackIds(const QVariantMap &playlist);

// The library split for the dialog: the playlists with audio tracks and their tracks (each in
// playlist order, read once per playlist), the same for video, and the trees in which they
// are shown. Track records get "Year" as text, "Total Time" as display text and "Total Time
// Seconds" (milliseconds, as the library counts). The rows of one track, in whatever
// playlists and lists, share one record; the playlist's name is added where a row leaves the
// model (playlistRecord). Only file tracks are taken; a music video is in both lists.
struct CCDMusicLibraryModel
{
    QList<QVariantMap> audioPlayList;
    QList<QList<QVariantMap>> audioList;
    QList<QVariantMap> videoPlayList;
    QList<QList<QVariantMap>> videoList;
    QList<CCDPlaylistNode> audioTree;
    QList<CCDPlaylistNode> videoTree;
    bool imported = false;
};

CCDMusicLibraryModel buildMusicLibraryModel(const CCDMusicLibrary &library, const std::function<bool()> &cancelled = {});
// The same, using up the library: a track record is moved into its last row instead of copied.
CCDMusicLibraryModel buildMusicLibraryModel(CCDMusicLibrary &&library, const std::function<bool()> &cancelled = {});
// A row of a playlist's track list as the dialog shows and hands it over: the track's record
// with "PlayList Name", the playlist's name.
QVariantMap playlistRecord(QVariantMap row, const QVariantMap &playlist);
// The library first, then the podcasts, videos and party shuffle, then folders, smart
// playlists and plain ones, each group by name.
void orderPlaylists(QList<QVariantMap> &playlists);
// The tree of a playlist list by "Parent Persistent ID"; a playlist whose parent is not in the
// list is in no tree.
QList<CCDPlaylistNode> playlistsTree(const QList<QVariantMap> &playlists);
