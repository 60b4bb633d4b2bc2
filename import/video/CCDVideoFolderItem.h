#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QFileInfo;
struct CCDVideoInfo;

// One scan of the video files import, owned by its dialog: every video file of the tree in scan
// order with its poster, the folders listed so far (each folder, reached directly or through
// links, is listed once, so a link loop ends and no video comes twice), the cancel test and the
// progress report.
struct CCDVideoScan
{
    QList<QVariantMap> files;
    QHash<QString, QImage> posters; // by "Path"
    QHash<QString, qint64> bytes;   // file sizes by "Path", for sorting
    QSet<QString> visitedFolders;   // canonical paths
    QSet<QString> visitedFiles;     // canonical paths
    bool wantPosters = true;
    std::function<bool()> cancelled;
    std::function<void(int found)> progress;
    bool wasCancelled = false;
};

// One folder of the video files import. Building the root lists the whole tree in one walk:
// sub-folders become child items (links to folders followed), video files become records of
// the scan, read with FFmpeg's libraries (duration, tags, picture size, poster).
class CCDVideoFolderItem
{
public:
    CCDVideoFolderItem(const QString &name, const QString &path, CCDVideoScan &scan);

    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    int childCount() const { return int(m_subFolders.size()); }
    CCDVideoFolderItem *childAtIndex(int index) const;

    // The accepted extensions (lower case), and whether a file name has one of them.
    static const QStringList &movieTypes();
    static bool isVideoFile(const QString &fileName);
    // The record of a video file (without "Track ID"): "Name" (its title, else the file name
    // without extension), "File Name", "Path", "File Size", "File Kind", "Total Time", "Total
    // Time Seconds", "Size" and the tags the file has.
    static QVariantMap videoRecord(const QFileInfo &file, const CCDVideoInfo &info);
    // Whether `path` is `folder` or lies inside it (whole path components).
    static bool isInside(const QString &path, const QString &folder);

private:
    void list(CCDVideoScan &scan);

    QString m_name;
    QString m_path;
    std::vector<std::unique_ptr<CCDVideoFolderItem>> m_subFolders;
};
