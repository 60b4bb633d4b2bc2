#pragma once

#include "foundation/CDDDrawer.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDString.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class CDDPicture;

// The name of the notification posted after every end of a picture download (success,
// failure or cancel); its user information holds the picture's address under "url", and after
// a download that failed or was refused (the placeholder stays) the reason under "error".
inline constexpr const char *kImageHasLoadedFromInternet = "ImageHasLoadedFromInternet";

// What downloads the full picture of a placeholder ("PREFIX_URL_NEED_LOAD url [site]") and
// hands it to its picture (CImageURL). The program installs the maker (CImageURL::install()), so
// that a reader of documents that downloads nothing (Lumorapeek) links no network code; without
// a maker the placeholder stays.
class CDDPictureLoader : public QObject
{
public:
    using QObject::QObject;
    virtual void startLoading() = 0;
    // Stops the download; the picture (when still there) stops loading and announces it.
    virtual void cancelLoading() = 0;
    // The picture is going away: later callbacks must not touch it.
    virtual void pictureReleased() = 0;
};

// How a picture occupies its frame.
// (The model names the two kinds placingMode and fillingMode; here only the values are named.)
enum : int { placingPlaced = 0, placingTiled = 1, placingCover = 3 };
// How a placed picture fits: 0 "Stretch", 1 "Fill", 2 "Fit".
enum : int { fillingStretch = 0, fillingFill = 1, fillingFit = 2 };

// Everything one drawing of a picture needs (lengths in points, angles in radians).
struct CDDPictureDrawArgs
{
    QRectF frame;                    // page coordinates, y downward
    bool masked = false;
    const class CDDPicture *mask = nullptr;
    bool tinted = false;
    std::optional<QColor> tint;
    double opacity = 1.0;
    const CDDDrawer *drawer = nullptr;
    int placing = placingPlaced;
    double angle = 0;
    bool flipX = false;
    bool flipY = false;
    double tileScale = 7621;         // area of one tile in square points
    QPainterPath outline;            // the owner's outline; the picture is clipped to it
    int filling = fillingStretch;
    int shapeKind = 0;
    std::optional<QColor> frameColor;
    std::optional<CDDPen> framePen;    // no pen: no frame line
    bool gradient = false;
    double gradientAngle = 0, gradientOffset = 0, gradientRadius = 0, gradientWidth = 0;
    std::optional<QColor> gradientColor1, gradientColor2;
    int fillType = 0;                // 2 linear, 3 radial
};

// Services of the application environment that pictures use; the environment installs them
// at start-up. Each may stay empty.
struct CDDPictureServices
{
    // Reads a clip-art file with a mask ("hpi").
    std::function<CDDImageRef(const QString &path)> loadClipArtFile;
    // The full-size clip-art picture of a file name.
    std::function<CDDImageRef(const QString &fileName)> loadFullSizedImage;
    // A free file name in the per-run temporary folder for `fileName`; the full path.
    std::function<QString(const QString &fileName)> nextTempFileName;
};

// One picture of the model: an image with where it came from and how it is cut, the loading
// state of an internet picture, and the cache of its last rendering on screen.
class CDDPicture
{
public:
    CDDPicture();
    explicit CDDPicture(CDDImageRef image);
    ~CDDPicture();
    CDDPicture(const CDDPicture &other);
    CDDPicture &operator=(const CDDPicture &other);

    // The services in use (the application environment's by default); tests may replace them.
    static CDDPictureServices &services();
    static CDDPictureServices defaultServices();

    // --- the image ---
    const CDDImageRef &getData() const { return m_image; }
    void setData(CDDImageRef image);
    double getImageSizeX() const { return m_image ? m_image->width() : 0; }
    double getImageSizeY() const { return m_image ? m_image->height() : 0; }
    // The owner changed something that changes the look.
    void updateCash() { m_cacheInvalid = true; }

    // --- where the file lives ---
    // Where the picture's file lives: a file name in the document package or the run's
    // temporary folder, or a full path; empty when none.
    CDDString getDataRef() const { return CDDString(m_dataRef); }
    void setDataRef(const CDDString &ref) { m_dataRef = ref.getData(); }
    static CDDImageRef getDataFromRef(const CDDString &ref);
    // Makes sure the run's temporary folder holds a valid copy of the picture's file (or of
    // the clip-art or mask file of that name); false when none could be made.
    bool prefetchData(const CDDString *maskName = nullptr) const;

    // --- crop, in image points with the origin at the image's lower-left corner ---
    void setSrcRect(double x, double y, double width, double height);
    bool hasCrop = false;
    QRectF crop;

    // --- internet pictures ---
    bool isLoading() const { return m_loading; }
    QString getURL() const { return m_url; }
    QString getWebSiteURL() const { return m_site; }
    void onDelete();
    void UpdateNameCash();
    void setLoadedImage(CDDImageRef image);
    void updateImage();

    // --- live link ---
    QVariantMap linkBackData() const { return m_linkBackData; }
    void setLinkBackData(const QVariantMap &data) { m_linkBackData = data; }
    QVariant linkBackItemKey() const { return m_linkBackItemKey; }
    void setLinkBackItemKey(const QVariant &key) { m_linkBackItemKey = key; }

    // --- drawing ---
    void draw(const CDDPictureDrawArgs &args);
    // The fit and fill rectangles of an image of `size` in `rect`.
    static QRectF imageRectForImage(const QSizeF &size, const QRectF &rect);
    static QRectF imageRectForImageOut(const QSizeF &size, const QRectF &rect);
    // How many screen caches have been rendered in this run (all pictures).
    static int screenRenderCount();
    // The pixels of the largest composite (the image a tinted, masked or translucent picture is
    // made in) made since the last call: what drawing a picture cost, whatever its frame.
    static qint64 takeLargestComposite();
    bool isCacheValid() const { return !m_cacheInvalid && !m_cache.isNull(); }

    // Who makes the loaders of placeholders (null: nothing is downloaded). The maker answers null
    // for a name whose address it does not fetch.
    using LoaderMaker = std::function<CDDPictureLoader *(CDDPicture *picture, const QString &imageName)>;
    static void setLoaderMaker(LoaderMaker maker);

private:
    friend class CImageURL;
    void drawScreen(const CDDPictureDrawArgs &args);
    void drawPrinter(const CDDPictureDrawArgs &args);
    bool prepareImage();
    void startLoader(const QString &name);
    void cancelLoader();
    void readURLFields(const QString &name);
    static void releaseImage(CDDImageRef &image);

    bool m_loading = false;
    CDDImageRef m_image;
    QPointer<CDDPictureLoader> m_loader;
    QString m_url;
    QString m_site;
    QString m_dataRef;

    // Screen cache and what it was rendered with.
    QImage m_cache;
    bool m_cacheInvalid = true;
    std::weak_ptr<CDDImage> m_cachedMask;
    bool m_cachedMaskNone = true;
    std::optional<QColor> m_cachedTint;
    bool m_cachedFilled = false;
    bool m_cachedTinted = false;
    int m_cachedShapeKind = 0;
    int m_cachedFillingMode = 0;
    QSize m_cachedDeviceSize;
    QRectF m_cachedWindow; // the part of the composite the cache holds; empty: all of it
    double m_cachedOpacity = 1.0;
    bool m_cachedFlipX = false, m_cachedFlipY = false;
    int m_cachedPlacing = 0;
    double m_cachedTileScale = 0;

    QVariantMap m_linkBackData;
    QVariant m_linkBackItemKey;
};
