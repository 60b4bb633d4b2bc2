#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

// The Photos library reader: Photoquill lists the desktop's photo library into a property list
// that this reader reads. Its tree is Photoquill's, unchanged: the root group dictionary
// ("AlbumName", "AlbumId", "iconName", "KeyList" of item dictionaries, "Folders").
//
// A load runs Photoquill (an argument list, no shell) into a private folder of the cache
// (mode 0700), after deleting what an earlier run left there, and reads the file only when the
// run succeeded: a stale list is never taken for the library. The wait is bounded and ends when
// the cancel test says so. `load` touches no reader, so a worker can run it while the interface
// uses the shared reader; `adopt` puts the result in place on the reader's thread.
class CCPhotos
{
public:
    // Time limit of one run of Photoquill (it stops reading after 300 seconds itself).
    static constexpr int kTimeLimitMs = 330 * 1000;

    struct LoadResult
    {
        bool ok = false;
        bool cancelled = false;
        QVariantMap root;
        QString error; // what went wrong, for the user
    };

    static std::shared_ptr<CCPhotos> sharedInstance();
    // Drops the shared reader; the library counts as not loaded until a reader loads it again.
    static void deleteSharedInstance();
    // Set after the first successful load of any reader; set back only by deleteSharedInstance.
    static bool isLoaded();

    // Photoquill: LUMORA_PHOTOQUILL when set, else beside the program, else in the build tree's
    // photoquill/program folder; empty when none is found.
    static QString toolPath();
    // The private folder of the output (made with mode 0700 when missing) and the output file.
    static QString outputFolder();
    static QString outputPath();
    // Extra arguments put before the output path (tests name a library with "--library").
    static void setExtraArguments(const QStringList &arguments);
    // Whether there is a library for Photoquill to list: the database named with "--library",
    // else the desktop's own (Shotwell's "$XDG_DATA_HOME/shotwell/data/photo.db").
    static bool hasLibrary();

    // Runs Photoquill and reads its output; `cancelled` is polled while it runs (the
    // environment's cancel flag when none is given). Safe on a worker thread.
    static LoadResult load(const std::function<bool()> &cancelled = {});

    // Takes a loaded tree (keeps the earlier one for a failed result); answers result.ok.
    bool adopt(const LoadResult &result);
    // load and adopt on the calling thread.
    bool reloadData();

    const QVariantMap &albumsTree() const { return m_albumsTree; }
    QVariantList rootAlbums() const;
    int rootAlbumsCount() const { return int(rootAlbums().size()); }

private:
    QVariantMap m_albumsTree;
};
