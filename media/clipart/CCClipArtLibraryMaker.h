#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Makes a clip-art library from a folder of SVG and PNG pictures:
//
//   LIBRARY/ClipArt/Images/<name>                 the pictures, one flat folder of unique names:
//                                                 SVG kept as SVG, PNG with transparency as
//                                                 ".hpi" (colour JPEG + grey mask), other PNG as PNG
//   LIBRARY/ClipArt/Thumbnails/<base>.jpg         at most 100 pixels a side, on white
//   LIBRARY/ClipArt/English.lproj/clipart.idx     the swish-e keyword index ("swishdocpath" =
//                                                 "<name>,<title>"), made by the `swish-e` program
//   LIBRARY/ClipArt/English.lproj/CategoriesIndex/<category>.idx
//   LIBRARY/BasicShapes/                          the source's "BasicShapes" folder, copied
//
// Titles and keywords come from each SVG's metadata (dc:title, dc:subject, dc:description of
// the work), else from the file name. Categories come from the source's folders and the
// keywords, mapped onto the named categories (at most kMaxCategories). Identical files are
// kept once. Every picture is drawn as the program draws it (SVG through Qt SVG) while its
// thumbnail is made; one that draws blank (an SVG filled only with patterns, which Qt SVG does
// not draw) or cannot be read is left out and named in the result's `leftOut`, so the library
// holds no empty cell and no invisible picture. The library is made in a sibling folder and
// put in place only when complete.
class CCClipArtLibraryMaker
{
public:
    static constexpr int kMaxCategories = 40;
    static constexpr int kThumbnailSide = 100;

    struct Options
    {
        int jobs = 0;                                     // worker threads; 0: the machine's cores
        std::function<void(int done, int total)> progress; // called from the calling thread
        const std::atomic_bool *cancel = nullptr;         // polled; a cancelled make leaves nothing
        QString swishProgram;                             // default: "swish-e" on the PATH
        int maxPictures = 0;                              // 0: all
    };

    struct Result
    {
        bool ok = false;
        QString error;
        int pictures = 0;
        int categories = 0;
        int skipped = 0; // files left out
        // One line per file left out, in path order: its path inside the source, ": " and why
        // ("draws blank", "cannot be read", ...).
        QStringList leftOut;
    };

    static Result make(const QString &sourceFolder, const QString &libraryFolder, const Options &options);
    static Result make(const QString &sourceFolder, const QString &libraryFolder)
    {
        return make(sourceFolder, libraryFolder, Options());
    }

    struct Metadata
    {
        QString title;
        QString description;
        QStringList keywords;
    };
    // The metadata of an SVG document (empty fields when absent or unreadable).
    static Metadata svgMetadata(const QByteArray &svg);

    // The categories of a picture from its folder inside the source (components separated by
    // "/") and its keywords; "Things" when nothing matches.
    static QStringList categoriesFor(const QString &folder, const QStringList &keywords);
};
