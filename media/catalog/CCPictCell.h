#pragma once

#include <QImage>
#include <QMutex>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class QPainter;

// One cell of a picture grid (CCPictCatalog): an image reference that says where its picture
// comes from, a caption, and a thumbnail loaded lazily on a loader thread the first time the
// cell is drawn.
//
// Image references:
//   <name>                        a picture of the clip-art library (its images folder)
//   "PREFIX_FILE" + path          any other picture file
//   "QT_MOVIE_FILE" + path        a movie; the picture is its poster frame
//   "PREFIX_URL_NEED_LOAD " + ... a web result; never loaded by the cell
//   "border_dash"                 the placeholder of an empty or pending cell
// The three file forms are told apart by one function (referenceKind), so every reader agrees.
//
// Loaders: at most kMaxLoaders at once, process-wide, and never two for one cell. The count
// and the cell's loading flag are both set under one lock before a loader starts, and both
// are cleared under it when the loader ends. Thumbnails are kept in CCPictImageCache.
class CCPictCell
{
public:
    static constexpr int kMaxLoaders = 8;

    enum class Kind { None, Placeholder, WebResult, ClipArt, File, Movie };
    static Kind referenceKind(const QString &reference);
    // The path of a "PREFIX_FILE" or "QT_MOVIE_FILE" reference; empty for other forms.
    static QString pathOfReference(const QString &reference);
    // The picture address of a web reference, whichever of its three forms ("PREFIX_URL_NEED_LOAD",
    // "PREFIX_URL_LOADED" or "PREFIX_URL", each followed by a blank, the address and optionally a
    // blank and the page's address); `site` gets the page's address. Empty for other forms.
    static QString webAddressOfReference(const QString &reference, QString *site = nullptr);

    // The tool tip of a loaded cell. Format 1 (the smart-shapes folder): the file's name without
    // its extension. Format 0 with a caption: caption, file name and "W x H pixels" of the full
    // picture when it is a full-size one (`fullSize`) or its size was recorded (`pixels`), else
    // caption and file name. Without a caption: the picture's own "W x H pixels".
    static QString toolTipText(int format, const QString &hint, const QString &reference, const QSize &pixels,
                               const QSize &imageSize, bool fullSize);

    CCPictCell() = default;

    // Replaces the reference; the cell is loaded again when next drawn. Null also clears the
    // picture and the caption.
    void setImageReference(const QString &reference);
    QString imageRef() const;
    void setImageHint(const QString &hint);
    QString imageHint() const;
    void setItemDictionary(const QVariantMap &item);
    QVariantMap itemDictionary() const;
    void setFullImageExist(bool exists) { m_fullImageExist = exists; }
    bool fullImageExist() const { return m_fullImageExist; }
    // A finished picture shown instead of a loaded one (web results, pictures handed over).
    void setFixedImage(const QImage &image);
    QString toolTip() const;
    void setToolTipText(const QString &text);

    bool isImageLoaded() const { return m_loaded; }
    bool isImageLoading() const { return m_loading; }
    // The picture to draw now: the fixed one, else the loaded thumbnail while it is cached.
    QImage displayImage() const;
    QSize sourcePixelSize() const;

    // What a loader reads: the clip-art folders and whether files are opened by reference.
    struct LoadContext
    {
        QString clipArtFolder;
        QString thumbnailFolder;
        bool byReference = true;
        QSize frame {74, 90};
        int toolTipFormat = 0;
        bool allowToolTips = true;
    };
    // Starts a loader when the cell needs one and fewer than kMaxLoaders run; `done` is called
    // on the loader thread when it has finished (the catalog redraws from it). Main thread.
    // Answers whether a loader started.
    static bool startLoader(const std::shared_ptr<CCPictCell> &cell, const LoadContext &context,
                            std::function<void()> done);
    // The threads the loaders run on (kMaxLoaders unless told otherwise): the program's launch
    // asks for one while the windows first draw, since starting a thread per visible cell costs
    // the first drawing more than the thumbnails take to read. Loaders over the threads wait.
    static void setLoaderThreads(int threads);
    static int loaderThreads();
    // The loaders running now, and the most ever counted at once (for tests and benchmarks).
    static int loadersRunning();
    static int loadersPeak();
    static void resetLoadersPeak();
    // Waits (processing nothing) until no loader runs; false after `timeoutMs`.
    static bool waitForLoaders(int timeoutMs);
    // Waits for the loaders still running and ends their threads. The program's end calls it
    // while the application still exists: a loader reads pictures through the application's
    // image plug-ins and its last step posts to the application.
    static void endLoaders();

    // The thumbnail of a file at most `side` pixels a side; null when unreadable. Sets the
    // file's pixel size.
    // PDF, EPS and PS files are drawn through the PDF module (EPS converted as the design
    // converts it), at their page's shape; their "pixel size" is the page's size in points.
    static QImage thumbnailOfFile(const QString &path, int side, QSize *pixels = nullptr);
    // Whether a file is a page description (PDF, EPS, PS) by its extension, in any case.
    static bool isPageFile(const QString &path);
    // Such a file's first page drawn to fit `box` pixels on white; null when it does not read.
    static QImage pageThumbnail(const QString &path, const QSize &box, QSize *points = nullptr);

    // The picture area and the caption line of a cell frame.
    static QRectF pictureRect(const QRectF &frame);
    static QRectF captionRect(const QRectF &frame);
    // The largest rectangle of the image's aspect inside the container, at its origin.
    static QRectF imageRectForImage(const QSizeF &image, const QRectF &container);

private:
    void load(const LoadContext &context);
    QString cacheName() const;

    mutable QMutex m_mutex; // guards the strings, the picture and the item
    QString m_imageRef;
    QString m_imageHint;
    QString m_toolTip;
    QVariantMap m_item;
    QImage m_fixedImage;
    QSize m_pixels;
    std::atomic_bool m_fullImageExist {true};
    mutable std::atomic_bool m_loaded {false};
    bool m_loading = false; // guarded by the loaders' lock
};
