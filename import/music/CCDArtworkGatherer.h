#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <mutex>
#include <optional>

class CCDTrackListDialog;

// The pictures that go with the tracks a music dialog hands over: artwork entries
// {"name", "hint", "image"} (a movie is {"name": "QT_MOVIE_FILE" + path, "hint"}).
//
// Per track: the pictures in the file's tags, named by the track's "Name", its place in the
// shown list and the picture's number ("Song" at place 4: "Song40", "Song41"); without any,
// a cover file beside the track ("cover.jpg", "folder.jpg", any case; each file once per
// gathering); else the file manager's thumbnail of the track when one exists. Library tracks
// of the kinds "iTunes LP" and "iTunes Extras" give the pictures of their bundle instead; a
// library video gives a movie entry after its pictures (in video mode only that).
//
// Gathering may run on the long-work runner's worker (with its progress and Cancel); the
// entries are kept until the dialog's shown list or selection changes, so asking again
// costs nothing. At most kMaxImages pictures are kept (each at most 8192 pixels a side, and
// scaled to fit kMaxSide); pictures are decoded with QImageReader after their size is read.
class CCDArtworkGatherer
{
public:
    enum class Mode { AudioFiles, LibraryAudio, LibraryVideo };
    static constexpr int kMaxImages = 200;
    static constexpr int kMaxEntries = 10000;
    static constexpr int kMaxSide = 2000;

    void clear();
    // The dialog's artwork (the kept entries when there are any); nothing when the dialog has
    // no tracks to import.
    std::optional<QList<QVariantMap>> gather(const CCDTrackListDialog &dialog, Mode mode);
    // The entries of one track at place `position` (`covers`: the cover files already given).
    static QList<QVariantMap> artworkOfTrack(const QVariantMap &record, int position, Mode mode, QStringList *covers);

    // A picture file decoded within the limits (null when it is not one or too large).
    static QImage readPicture(const QString &path);
    // The file manager's thumbnail of a file (freedesktop thumbnail cache), or a null image.
    static QImage thumbnailOf(const QString &path);
    // The file-system path of a track's "Location" (a file URL) or "Path".
    static QString pathOfTrack(const QVariantMap &record);

private:
    std::mutex m_mutex;
    QList<QVariantMap> m_cache;
};
