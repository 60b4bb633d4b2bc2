#include "mainwindow/CCDocView.h"

#include "document/CCDocumentExport.h"
#include "document/CComponent.h"
#include "document/CCFontManager.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDLabelFormat.h"
#include "foundation/CCPictureFileReader.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCCanvasRendering.h"
#include "mainwindow/CCDisplayFactor.h"
#include "mainwindow/CCDocViewMouse.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTDefComponent.h"
#include "platform/AheadJob.h"
#include "platform/NotificationCenter.h"
#include "platform/PopulatedImage.h"
#include "platform/UndoManager.h"
#include "widgets/IArrayController.h"

#include <QByteArray>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QColor kBackground = QColor::fromRgbF(0.932, 0.932, 0.932, 1);

bool isLightScribe(int type)
{
    return type == 25 || type == 26 || type == 27;
}

// Blurs an 8-bit coverage image in place with a box of radius r, three passes. Sums are divided
// by multiplying with a fixed-point reciprocal, and each row is padded with its edge values so
// that the running sums need no bounds checks.
void boxBlur(QImage &image, int r)
{
    r = std::min(r, 63);
    if (r < 1)
        return;
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0)
        return;
    uchar *bits = image.bits(); // one detach, then plain rows
    const qsizetype bpl = image.bytesPerLine();
    const int d = 2 * r + 1;
    // Exact for every sum of d bytes while d stays below 128; radii are a few pixels.
    const quint32 reciprocal = (quint32(1) << 22) / quint32(d) + 1;
    const auto divide = [reciprocal](quint32 sum) { return uchar((sum * reciprocal) >> 22); };
    std::vector<uchar> padded(static_cast<size_t>(w) + 2 * static_cast<size_t>(r) + 1);
    std::vector<quint32> sums(static_cast<size_t>(w));
    std::vector<uchar> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int pass = 0; pass < 3; ++pass) {
        // Across each row, with a running sum over the padded copy.
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * bpl;
            std::fill_n(padded.begin(), r, row[0]);
            std::copy_n(row, w, padded.begin() + r);
            std::fill(padded.begin() + r + w, padded.end(), row[w - 1]);
            const uchar *p = padded.data();
            quint32 sum = 0;
            for (int x = 0; x < d; ++x)
                sum += p[x];
            for (int x = 0; x < w; ++x) {
                row[x] = divide(sum);
                sum += quint32(p[x + d]) - quint32(p[x]);
            }
        }
        // Down the columns, row by row: one running sum per column.
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = -r; y <= r; ++y) {
            const uchar *row = bits + std::clamp(y, 0, h - 1) * bpl;
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] += row[x];
        }
        for (int y = 0; y < h; ++y) {
            uchar *target = out.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                target[x] = divide(sums[size_t(x)]);
            const uchar *add = bits + std::min(y + r + 1, h - 1) * bpl;
            const uchar *sub = bits + std::max(y - r, 0) * bpl;
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] += quint32(add[x]) - quint32(sub[x]);
        }
        for (int y = 0; y < h; ++y)
            std::copy_n(out.data() + size_t(y) * size_t(w), w, bits + y * bpl);
    }
}

// The shadow picture: an 8-bit coverage scaled up to `to` with bilinear weights in 8-bit fixed
// point (rows are stretched once each, then neighbouring stretched rows are mixed), as black at a
// third of the coverage.
QImage shadowFromCoverage(const QImage &in, const QSize &to)
{
    const int sw = in.width(), sh = in.height(), w = to.width(), h = to.height();
    QImage out = populatedImage(to, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() || sw <= 0 || sh <= 0)
        return QImage();
    struct Tap
    {
        int first, second, weight; // weight of `second`, 0..256
    };
    const auto taps = [](int from, int count) {
        std::vector<Tap> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Centre of target pixel i in source pixels, in 1/256.
            const qint64 at = std::max<qint64>(0, ((2 * qint64(i) + 1) * from * 256) / (2 * qint64(count)) - 128);
            const int first = std::min(int(at >> 8), from - 1);
            list[size_t(i)] = {first, std::min(first + 1, from - 1), int(at & 255)};
        }
        return list;
    };
    const std::vector<Tap> across = taps(sw, w), down = taps(sh, h);
    std::vector<quint16> rowA(static_cast<size_t>(w)), rowB(static_cast<size_t>(w));
    int haveA = -1, haveB = -1;
    const auto stretchRow = [&](int y, std::vector<quint16> &row) {
        const uchar *src = in.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const Tap &t = across[size_t(x)];
            row[size_t(x)] = quint16(src[t.first] * (256 - t.weight) + src[t.second] * t.weight);
        }
    };
    for (int y = 0; y < h; ++y) {
        const Tap &t = down[size_t(y)];
        if (haveA != t.first) {
            if (haveB == t.first) {
                std::swap(rowA, rowB);
                std::swap(haveA, haveB);
            } else {
                stretchRow(t.first, rowA);
                haveA = t.first;
            }
        }
        if (haveB != t.second) {
            stretchRow(t.second, rowB);
            haveB = t.second;
        }
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 coverage = (quint32(rowA[size_t(x)]) * quint32(256 - t.weight)
                                      + quint32(rowB[size_t(x)]) * quint32(t.weight)) >> 16;
            target[x] = qRgba(0, 0, 0, int(coverage / 3));
        }
    }
    return out;
}

// The surface of the design element and what lies under it (a label printer's page, a
// LightScribe disc), in page points, with the paper's colour.
struct SurfaceShape
{
    QPainterPath surface, printerPage, disc;
    QColor paper;
};

SurfaceShape surfaceShapeOf(CFTCoreView *view, CFTCoreDoc *document, double s)
{
    SurfaceShape shape;
    const double W = float(view->getDocumentSizeX()), H = float(view->getDocumentSizeY());
    const int type = document->getDocumentType();
    QPainterPath &surface = shape.surface;
    if (!isLightScribe(type)) {
        const FTLayoutRecord &layout = document->getLayout();
        const QString maker = layout.manufacturer.getData();
        if ((maker == QLatin1String("Seiko") || maker == QLatin1String("Brother")) && layout.pageWidth != 0
            && layout.pageHeight != 0 && layout.columns == 0 && layout.rows == 0) {
            // A label printer's page, grey under the label, turned like the element.
            double w = float(layout.pageWidth), h = float(layout.pageHeight);
            if ((w > h) != (W > H))
                std::swap(w, h);
            shape.printerPage = CCDocView::surfacePathForRect(QRectF((W - w) / 2, (H - h) / 2, w, h), document, 0);
            shape.printerPage.setFillRule(Qt::OddEvenFill);
            surface.addRect(0, 0, W, H);
        } else {
            surface = CCDocView::surfacePathForRect(QRectF(0, 0, W, H), document, 0);
        }
    } else {
        double outer = 0, minimum = 0, hub = 0;
        if (type == 25) {
            outer = std::floor(s * 332.78741455078125 + 0.5) / s;
            minimum = 166.39370727539062;
            hub = 134.92913818359375;
        } else {
            outer = std::floor(s * 206.92913818359375 + 0.5) / s;
            minimum = 103.46456909179688;
            hub = type == 26 ? 142.0157470703125 : 178.0157470703125;
        }
        const QPointF centre(W / 2, W / 2);
        if (type != 25) {
            // The whole disc in the background colour with a grey outline, outside the ring.
            shape.disc = CCDocView::surfacePathForRect(QRectF(0, 0, W, W), document, 0);
            shape.disc.setFillRule(Qt::OddEvenFill);
        }
        const double r = std::max(float(outer / 2), float(minimum));
        const double theta = std::asin(std::min(1.0, (outer / 2) / r)) * 180 / M_PI;
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Counter-clockwise on a flipped page: Qt's angles run the other way.
        surface.arcMoveTo(box, theta);
        surface.arcTo(box, theta, -2 * theta);
        surface.arcTo(box, 180 + theta, -2 * theta);
        surface.closeSubpath();
        surface.addEllipse(centre, hub / 2, hub / 2);
    }
    surface.setFillRule(Qt::OddEvenFill);
    const QColor paper = document->getPaperColor().color();
    shape.paper = paper.isValid() ? paper : QColor(Qt::white);
    return shape;
}

// Qt's raster engine hands a copy or blend of more than 95 rows of pixels to the global thread
// pool and waits for it, a hand-off that costs more than the work. At a whole device pixel ratio,
// where bands end on whole pixels, `target` (in the painter's units) is cut in bands of fewer
// rows, each given to `draw`; otherwise it is given whole.
template<class Draw>
void forEachBand(const QRect &target, qreal ratio, const Draw &draw)
{
    const int rows = ratio >= 1 && ratio == std::floor(ratio) ? std::max(1, 64 / int(ratio)) : target.height();
    for (int y = target.top(); y <= target.bottom(); y += rows)
        draw(QRect(target.left(), y, target.width(), std::min(rows, target.bottom() + 1 - y)));
}

// Copies the part of `picture` (whose top left lies at `origin`, in the painter's units) under
// `target`, in bands.
void drawPictureInBands(QPainter &painter, const QRect &target, const QImage &picture, const QPoint &origin)
{
    const qreal ratio = picture.devicePixelRatio();
    forEachBand(target, ratio, [&](const QRect &part) {
        const QRect source((QPointF(part.topLeft() - origin) * ratio).toPoint(),
                           (QSizeF(part.size()) * ratio).toSize());
        painter.drawImage(QRectF(part), picture, QRectF(source));
    });
}

// A part of a layer copied out into a picture of its own. Where a layer is copied or blended in
// small tiles after the objects were drawn, the rows of a tile lie a whole layer's width apart in
// memory and each is waited for; the rows of a piece lie together.
struct LayerPiece
{
    QRect where; // in the painter's units
    QImage picture;
};

// The pieces of a layer, their pixels in one block of memory faulted in by one call (the pictures
// do not own them).
struct LayerPieces
{
    std::vector<LayerPiece> pieces;
    QByteArray memory;
};

// The pieces of `layer` (whose top left lies at `origin`, in the painter's units) under `region`;
// a piece's pixels beyond the layer's edge are clear.
LayerPieces piecesOf(const QImage &layer, const QRegion &region, const QPoint &origin)
{
    const qreal ratio = layer.devicePixelRatio();
    const int depth = layer.depth() / 8;
    LayerPieces out;
    std::vector<QRect> sources;
    qsizetype bytes = 0;
    for (const QRect &r : region) {
        const QRect source((QPointF(r.topLeft() - origin) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
        sources.push_back(source);
        bytes += qsizetype(source.width()) * source.height() * depth;
    }
    out.memory = QByteArray(bytes, Qt::Uninitialized);
    populateMemory(out.memory.data(), size_t(bytes));
    uchar *at = reinterpret_cast<uchar *>(out.memory.data());
    out.pieces.reserve(sources.size());
    size_t i = 0;
    for (const QRect &r : region) {
        const QRect &source = sources[i++];
        const qsizetype line = qsizetype(source.width()) * depth;
        const QRect inside = source.intersected(layer.rect());
        for (int y = 0; y < source.height(); ++y) {
            uchar *row = at + y * line;
            const int sy = source.top() + y;
            if (inside.isEmpty() || sy < inside.top() || sy > inside.bottom()) {
                std::memset(row, 0, size_t(line));
                continue;
            }
            const qsizetype before = qsizetype(inside.left() - source.left()) * depth;
            const qsizetype width = qsizetype(inside.width()) * depth;
            std::memset(row, 0, size_t(before));
            std::memcpy(row + before, layer.constScanLine(sy) + qsizetype(inside.left()) * depth, size_t(width));
            std::memset(row + before + width, 0, size_t(line - before - width));
        }
        QImage picture(at, source.width(), source.height(), line, layer.format());
        picture.setDevicePixelRatio(ratio);
        out.pieces.push_back({r, std::move(picture)});
        at += line * source.height();
    }
    return out;
}

// The pixel format a painter draws into: that of the image it draws on (the window's backing
// store among them); anything else counts as premultiplied ARGB32.
QImage::Format targetFormat(const QPainter &painter)
{
    if (QPaintEngine *engine = painter.paintEngine())
        if (QPaintDevice *device = engine->paintDevice(); device && device->devType() == QInternal::Image)
            return static_cast<QImage *>(device)->format();
    return QImage::Format_ARGB32_Premultiplied;
}

// What one row of a layer tile holds: the pixels' bits or-ed and and-ed together (their alphas
// tell a clear row and an opaque one) and whether any pixel of either layer differs from the
// tile's first. Plain reductions, so that a whole tile's row (`Width` pixels) is summed in
// vector registers.
struct TileRowSummary
{
    QRgb anyBits = 0;
    QRgb allBits = ~QRgb(0);
    QRgb overDiffers = 0;
    QRgb underDiffers = 0;
};

template<int Width>
TileRowSummary summarizeTileRow(const QRgb *over, const QRgb *under, QRgb overPixel, QRgb underPixel, int width)
{
    const int n = Width > 0 ? Width : width;
    TileRowSummary row;
    for (int x = 0; x < n; ++x) {
        row.anyBits |= over[x];
        row.allBits &= over[x];
        row.overDiffers |= over[x] ^ overPixel;
        row.underDiffers |= under[x] ^ underPixel;
    }
    return row;
}

// Whether filling with a colour (premultiplied `pixel`) gives, over any pixels of a picture of
// `format`, the very pixels that blending a picture of that colour over them gives. Tried once
// per colour and format over a spread of pixels, clear, opaque and translucent.
bool fillMatchesPicture(QRgb pixel, QImage::Format format)
{
    static QHash<QPair<quint32, int>, bool> known;
    const QPair<quint32, int> key(pixel, int(format));
    if (auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const int side = 32;
    QImage below(side, side, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 0x9e3779b9u;
    for (int y = 0; y < side; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(below.scanLine(y));
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int alpha = y < 4 ? (y == 0 ? 0 : 255) : int(seed >> 24);
            row[x] = qPremultiply(qRgba(int(seed >> 16) & 255, int(seed >> 8) & 255, int(seed) & 255, alpha));
        }
    }
    below = below.convertToFormat(format);
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    for (int y = 0; y < side; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), side, pixel);
    QImage blended = below, filled = below;
    {
        QPainter p(&blended);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(QPointF(0, 0), picture);
    }
    {
        QPainter p(&filled);
        p.fillRect(QRect(0, 0, side, side), QColor::fromRgba(qUnpremultiply(pixel)));
    }
    const bool same = blended == filled;
    known.insert(key, same);
    return same;
}

// What a canvas keeps between its paints.
struct CanvasPictures
{
    // The layers under and over the page's objects over `area` (widget coordinates): the
    // background, shadow and surface; the veiled surroundings of the surface (opaque where the
    // objects are kept inside it). Drawn again only when what they show changes.
    QImage under, over;
    QRect area;
    qreal ratio = 0;
    QRectF bounds;
    double zoom = 0;
    bool clipToSurface = false;
    SurfaceShape shape;
    // The fold lines and margins drawn on the layer over the objects, as recorded.
    QByteArray folds;
    // Where the layer over the objects shows (in widget coordinates, in tiles), wholly opaque or
    // partly; elsewhere it is clear and the layer under the objects is all there is, copied where
    // it is neither filled (below) nor covered. The first frame drawn from new layers copies and
    // blends those regions from the layers themselves; the next ones from pieces copied out of
    // them then (a launch draws its canvas once: copying the pieces out took it some 1 ms).
    QRegion underCopied, opaque, partial;
    LayerPieces underPieces, opaquePieces, partialPieces;
    bool piecesMade = false;
    // Tiles of one colour throughout (most of the background, the paper, the veil) are filled
    // with it instead of being copied or blended from the pictures: an opaque fill writes the
    // same pixels and reads none, a translucent one reads only what it blends over. The regions
    // above and their pieces then hold the other tiles only; `covered` is all that the layer over
    // the objects covers wholly.
    struct Fill
    {
        QRgb pixel; // as in the picture (premultiplied)
        QColor colour;
        QRegion where;
    };
    std::vector<Fill> underFills, overFills;
    QRegion covered;
    // The canvas as last drawn while texts are edited in place (see paintEvent): the visible
    // part, in widget coordinates.
    QImage backdrop;
    QRect backdropRect;
};

QHash<const CCDocView *, CanvasPictures> &canvasPictures()
{
    static QHash<const CCDocView *, CanvasPictures> pictures;
    return pictures;
}

// The surface's shadow: a black shadow 2 window units below the surface, blurred by 6 units,
// as a picture and where it goes (window units, the page origin at the surface's own origin).
struct ShadowPicture
{
    QImage image;
    QPointF origin;
};

ShadowPicture makeShadow(const QPainterPath &surface, double s, qreal ratio)
{
    const double blur = 6;
    const QRectF box = QTransform::fromScale(s, s).map(surface).boundingRect().adjusted(-2 * blur, -2 * blur, 2 * blur,
                                                                                          2 * blur);
    const QSize pixels = (box.size() * ratio).toSize();
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > 64ll * 1024 * 1024)
        return {};
    // A soft shadow loses nothing at half the resolution: it is blurred there, on a quarter of
    // the pixels, and scaled up once.
    const double half = ratio / 2;
    const QSize small = (box.size() * half).toSize().expandedTo(QSize(1, 1));
    QImage coverage(small, QImage::Format_Grayscale8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(half, half);
        p.translate(-box.topLeft());
        p.scale(s, s);
        p.fillPath(surface, Qt::white);
    }
    boxBlur(coverage, std::max(1, int(std::lround(blur * half / 3))));
    QImage shadow = shadowFromCoverage(coverage, pixels);
    if (shadow.isNull())
        return {};
    shadow.setDevicePixelRatio(ratio);
    return {shadow, box.topLeft()};
}

// A shadow being made ahead of a view's drawing, with what it was made for.
struct ShadowAhead
{
    QPainterPath surface;
    double scale = 0;
    qreal ratio = 0;
    AheadJob<ShadowPicture> picture;
};

// By view. Dropping one does not wait for it.
std::map<const CCDocView *, ShadowAhead> &shadowsAhead()
{
    static std::map<const CCDocView *, ShadowAhead> ahead;
    return ahead;
}

} // namespace

CCDocView::CCDocView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    updateDisplayModeFactor();
    NotificationCenter::defaultCenter()->addObserver(this, QStringLiteral("ImageHasLoadedFromInternet"), nullptr,
                                                     [this](const Notification &) { setNeedsDisplay(); });
}

CCDocView::~CCDocView()
{
    canvasPictures().remove(this);
    shadowsAhead().erase(this);
}

void CCDocView::prepareShadowAhead()
{
    CFTCoreView *view = engine();
    CFTCoreDoc *document = coreDocument();
    if (!view || !document)
        return;
    const double s = convertToPoint(1);
    const qreal ratio = devicePixelRatioF();
    const QPainterPath surface = surfaceShapeOf(view, document, s).surface;
    if (!m_shadow.isNull() && m_shadowPath == surface && m_shadowScale == s && m_shadowRatio == ratio)
        return;
    shadowsAhead().erase(this);
    ShadowAhead ahead;
    ahead.surface = surface;
    ahead.scale = s;
    ahead.ratio = ratio;
    // Made on a thread of the application's pool, where Qt fills in place (from a thread of its
    // own, each large fill was handed to that pool and waited for); a job not started when the
    // canvas first draws is taken over there.
    ahead.picture = AheadJob<ShadowPicture>::start([surface, s, ratio] { return makeShadow(surface, s, ratio); });
    shadowsAhead()[this] = std::move(ahead);
}

CCDocViewMouse &CCDocView::mouse()
{
    if (!m_mouse)
        m_mouse = std::make_unique<CCDocViewMouse>(this);
    return *m_mouse;
}

void CCDocView::updateDisplayModeFactor()
{
    m_displayModeFactor = CCDisplayModeFactor(screen());
}

void CCDocView::setPageBounds(const QRectF &bounds, double zoom)
{
    m_bounds = bounds;
    m_zoom = zoom > 0 ? zoom : 1;
}

QPointF CCDocView::pagePointFromWidget(const QPointF &p) const
{
    return m_bounds.topLeft() + p / m_zoom;
}

QPointF CCDocView::widgetPointFromPage(const QPointF &p) const
{
    return (p - m_bounds.topLeft()) * m_zoom;
}

QRectF CCDocView::visiblePageRect() const
{
    QRect visible = rect();
    if (QWidget *viewport = parentWidget())
        visible = visible.intersected(QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()));
    return QRectF(pagePointFromWidget(visible.topLeft()), QSizeF(visible.size()) / m_zoom);
}

CFTCoreView *CCDocView::engine() const
{
    return m_controller ? m_controller->ftView() : nullptr;
}

CFTCoreDoc *CCDocView::coreDocument() const
{
    CFTCoreView *view = engine();
    return view ? view->ftDocument() : nullptr;
}

void CCDocView::focusInEvent(QFocusEvent *event)
{
    event->accept();
}

void CCDocView::focusOutEvent(QFocusEvent *event)
{
    event->accept();
}

void CCDocView::setNeedsDisplay()
{
    if (m_reject)
        return;
    update();
    if (m_mouse)
        m_mouse->invalidateCursorAreas();
}

void CCDocView::setNeedsDisplayYESWithUndo()
{
    if (m_controller)
        if (UndoManager *undo = m_controller->undoManager()) {
            QPointer<CCDocView> self(this);
            undo->registerUndo(this, [self] {
                if (self)
                    self->setNeedsDisplayYESWithUndo();
            });
        }
    update();
}

void CCDocView::selectionChanged()
{
    NotificationCenter::defaultCenter()->post(QStringLiteral("Change Selection Notification"), this);
    // The font manager (and an open font panel) follow the first selected text.
    if (!m_controller || !m_controller->selectedComponentsController())
        return;
    CFTComponent *first = nullptr;
    int texts = 0;
    for (KeyValueObject *object : m_controller->selectedComponentsController()->selectedObjects()) {
        auto *wrapper = qobject_cast<CComponent *>(object);
        CFTComponent *component = wrapper ? wrapper->ftComponent() : nullptr;
        if (!component || !component->canChangeTextStyle())
            continue;
        if (!first)
            first = component;
        ++texts;
    }
    if (!first)
        return;
    CCFontManager &fonts = CCFontManager::shared();
    if (texts == 1) {
        bool attributesMixed = false, fontMixed = false;
        const CCTextAttributes attributes = first->GetFontAttr(&attributesMixed);
        fonts.setSelectedAttributes(attributes, attributesMixed);
        const QFont font = first->GetFont(&fontMixed);
        fonts.setSelectedFont(font, fontMixed);
    } else {
        bool ignored = false;
        fonts.setSelectedAttributes(first->GetFontAttr(&ignored), true);
        fonts.setSelectedFont(first->GetFont(&ignored), true);
    }
}

void CCDocView::setDataFormat(const QString &format, CFTComponent *component)
{
    CFTCoreView *view = engine();
    if (!component || !view)
        return;
    const QString old = component->GetDataFormat().getData();
    if (UndoManager *undo = m_controller ? m_controller->undoManager() : nullptr) {
        QPointer<CCDocView> self(this);
        undo->registerUndo(this, [self, old, component] {
            if (self)
                self->setDataFormat(old, component);
        });
    }
    component->SetDataFormat(CDDString(format));
    if (CFTCoreDoc *document = coreDocument())
        document->validateObjectsValue(view->masterMode);
    invalidateObject(component);
    selectionChanged();
}

CFTComponent *CCDocView::getDefComponent() const
{
    CFTCoreDoc *document = coreDocument();
    return document ? document->getDefComponentBox() : nullptr;
}

QPainterPath CCDocView::surfacePathForRect(const QRectF &rect, const CFTCoreDoc *document, double innerBleed)
{
    QPainterPath plain;
    plain.addRect(rect);
    if (!document)
        return plain;
    const FTLayoutRecord &layout = document->getLayout();
    CCDDesignElementFormat format;
    format.setDesignType(document->getDocumentType());
    format.setID(document->GetID().getData());
    format.setWidth(rect.width());
    format.setHeight(rect.height());
    format.setCornerRadius(layout.cornerRadius);
    format.setOuterDiameter(layout.outerDiameter);
    format.setInnerDiameterLarge(layout.innerDiameter);
    format.setEllipse(layout.ellipse);
    format.setLeftIndent(document->GetLeftIndent());
    format.setLeftHeightIndent(document->GetLeftHeightIndent());
    format.setRightIndent(document->GetRightIndent());
    format.setRightHeightIndent(document->GetRightHeightIndent());
    format.setSkewHeight(document->GetSkewHeight());
    format.setSkewLength(document->GetSkewLength());
    const CCDLabelFormat label = CCDLabelFormat::labelFormatWithDesignElementFormat(format, false);
    std::optional<QPainterPath> path =
        CCDDesignElementFormat::designSurfacePathForRect(rect, format, label, 1.0, innerBleed);
    if (!path || path->isEmpty())
        return plain;
    path->setFillRule(Qt::OddEvenFill);
    return *path;
}

void CCDocView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // While a PDF export draws the model on its thread, the canvas leaves the model alone
    // (drawing fills caches of the components, a text's capitals among them); it draws again
    // once the export has ended.
    if (CCDocumentExportServices::isExportRunning()) {
        painter.fillRect(event->rect(), palette().window());
        QTimer::singleShot(50, this, [this] { update(); });
        return;
    }
    // While texts are edited in place (their editors are children of the canvas that do not
    // paint their whole area), a repaint under the editors alone is taken from a picture of the
    // visible canvas instead of drawing the page again: each key would otherwise redraw every
    // object under the edited line. Anything to repaint beyond the editors changed the canvas
    // (every change of the page, the selection, the zoom or the scrolling repaints the whole
    // canvas): the picture is then drawn anew.
    QRegion editors;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->inherits("CCTextEditView"))
            editors += child->geometry();
    CanvasPictures &pictures = canvasPictures()[this];
    QRect visible = rect();
    if (QWidget *viewport = parentWidget())
        visible = visible.intersected(QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()));
    const QRegion region = event->region();
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize pixels = (QSizeF(visible.size()) * ratio).toSize();
    if (editors.isEmpty() || visible.isEmpty() || !visible.contains(region.boundingRect())
        || qint64(pixels.width()) * pixels.height() > 64ll * 1024 * 1024) {
        pictures.backdrop = QImage();
        drawCanvas(painter, event->rect());
        return;
    }
    // The picture is kept in the format of the surface painted on (the window's backing store):
    // a repaint under the editors then copies its rows as they are, without blending them or
    // handing them to other threads.
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (QPaintEngine *engine = painter.paintEngine())
        if (QPaintDevice *device = engine->paintDevice(); device && device->devType() == QInternal::Image) {
            const QImage::Format target = static_cast<QImage *>(device)->format();
            if (target == QImage::Format_RGB32 || target == QImage::Format_ARGB32_Premultiplied)
                format = target;
        }
    if (pictures.backdrop.isNull() || pictures.backdropRect != visible || pictures.backdrop.devicePixelRatio() != ratio
        || pictures.backdrop.format() != format || !region.subtracted(editors).isEmpty()) {
        QImage backdrop = populatedImage(pixels, format);
        if (backdrop.isNull()) {
            drawCanvas(painter, event->rect());
            return;
        }
        backdrop.setDevicePixelRatio(ratio);
        {
            QPainter p(&backdrop);
            p.translate(-visible.topLeft());
            drawCanvas(p, visible);
        }
        pictures.backdrop = backdrop;
        pictures.backdropRect = visible;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : region)
        drawPictureInBands(painter, r, pictures.backdrop, visible.topLeft());
}

void CCDocView::prepareShadow(const QPainterPath &surface, double s, qreal ratio)
{
    // The picture is kept while the surface and the zoom stay.
    if (!m_shadow.isNull() && m_shadowPath == surface && m_shadowScale == s && m_shadowRatio == ratio)
        return;
    ShadowPicture picture;
    bool made = false;
    if (const auto ahead = shadowsAhead().find(this); ahead != shadowsAhead().end()) {
        if (ahead->second.surface == surface && ahead->second.scale == s && ahead->second.ratio == ratio)
            if (std::optional<ShadowPicture> ready = ahead->second.picture.take()) {
                picture = *ready;
                made = !picture.image.isNull();
            }
        // One made for another surface, zoom or screen is dropped.
        shadowsAhead().erase(ahead);
    }
    if (!made)
        picture = makeShadow(surface, s, ratio);
    m_shadow = picture.image;
    if (m_shadow.isNull())
        return;
    m_shadowOrigin = picture.origin;
    m_shadowPath = surface;
    m_shadowScale = s;
    m_shadowRatio = ratio;
}

void CCDocView::drawShadow(QPainter &painter, const QPainterPath &surface, double s)
{
    prepareShadow(surface, s, painter.device()->devicePixelRatioF());
    if (m_shadow.isNull())
        return;
    painter.save();
    // Back to window units, the page origin at the surface's own origin.
    const QTransform page = painter.transform();
    painter.setTransform(QTransform::fromTranslate(page.dx(), page.dy()));
    painter.drawImage(m_shadowOrigin + QPointF(0, 2), m_shadow);
    painter.restore();
}

void CCDocView::drawSurface(QPainter &painter, CFTCoreView *view, CFTCoreDoc *document, double s)
{
    const SurfaceShape shape = surfaceShapeOf(view, document, s);
    if (!shape.printerPage.isEmpty()) {
        painter.save();
        painter.fillPath(shape.printerPage, QColor(128, 128, 128));
        painter.strokePath(shape.printerPage, QPen(Qt::black, 0.5));
        painter.restore();
    }
    if (!shape.disc.isEmpty()) {
        painter.fillPath(shape.disc, kBackground);
        painter.strokePath(shape.disc, QPen(QColor(128, 128, 128), 0));
    }
    m_surface = shape.surface;
    drawShadow(painter, shape.surface, s);
    painter.fillPath(shape.surface, shape.paper);
}

void CCDocView::drawCanvas(QPainter &painter, const QRect &dirty)
{
    CFTCoreView *view = engine();
    CFTCoreDoc *document = coreDocument();
    if (!view || !document)
        return;
    const double s = convertToPoint(1);
    view->scale = s;
    const bool clipToSurface = !(m_controller && m_controller->isShowLayoutElements());
    const SurfaceShape shape = surfaceShapeOf(view, document, s);
    m_surface = shape.surface;
    // The layers under and over the page's objects are pictures of the whole canvas (of the part
    // shown, on a large one), drawn again only when what they show changes.
    QRect area = rect();
    if (qint64(area.width()) * area.height() > 4ll * 1024 * 1024)
        if (QWidget *viewport = parentWidget())
            area = area.intersected(QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()));
    CanvasPictures &layers = canvasPictures()[this];
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The fold lines and margins lie over everything but the selection: they go on the layer over
    // the objects, drawn again when what they draw from changes.
    const QByteArray folds = foldLinesKey();
    bool layersKept = false;
    const auto prepareLayers = [&]() -> bool {
        if (!layers.under.isNull() && layers.area == area && layers.ratio == ratio && layers.bounds == m_bounds
            && layers.zoom == m_zoom && layers.clipToSurface == clipToSurface && layers.shape.paper == shape.paper
            && layers.shape.surface == shape.surface && layers.shape.printerPage == shape.printerPage
            && layers.shape.disc == shape.disc && layers.folds == folds) {
            layersKept = true;
            return true;
        }
        layers.under = layers.over = QImage();
        const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
        if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > 16ll * 1024 * 1024)
            return false;
        QImage under = populatedImage(pixels, QImage::Format_ARGB32_Premultiplied);
        QImage over = populatedImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (under.isNull() || over.isNull())
            return false;
        under.setDevicePixelRatio(ratio);
        over.setDevicePixelRatio(ratio);
        // The layers are drawn on a thread of the global pool while this one waits: there Qt's
        // raster engine fills the veil, the surface and the rest in place, where from this
        // thread it would hand each large fill to that pool and wait for it. The shadow is taken
        // here first: one made ahead may itself wait for that pool.
        prepareShadow(shape.surface, s, ratio);
        CCCanvasRendering::run([&] {
            const auto toPage = [this, &area](QPainter &p) {
                p.translate(-area.topLeft());
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(m_zoom, m_zoom);
                p.translate(-m_bounds.topLeft());
            };
            {
                QPainter p(&under);
                p.fillRect(QRect(QPoint(0, 0), area.size()), kBackground);
                toPage(p);
                drawSurface(p, view, document, s);
            }
            // The veil: everything outside the surface is dimmed towards the background. Where the
            // page's objects are kept inside the surface, the veiled surroundings are drawn over
            // them whole: the objects are then clipped to the surface's bounds only (a clip to its
            // outline costs more than the page itself).
            over.fill(Qt::transparent);
            {
                QPainter p(&over);
                toPage(p);
                QPainterPath veil;
                veil.addRect(QRectF(pagePointFromWidget(area.topLeft()), QSizeF(area.size()) / m_zoom));
                veil.addPath(shape.surface);
                veil.setFillRule(Qt::OddEvenFill);
                if (clipToSurface) {
                    p.save();
                    p.setClipPath(veil);
                    p.resetTransform();
                    p.drawImage(QPointF(0, 0), under);
                    p.restore();
                }
                QColor dim = kBackground;
                dim.setAlphaF(0.8);
                p.fillPath(veil, dim);
                p.resetTransform();
                p.translate(-area.topLeft());
                drawFoldLines(p);
            }
            // Both layers in tiles: clear ones over the objects are left out, tiles of one colour
            // are filled (where the fill gives the very pixels of the picture), other opaque ones
            // copied and the rest blended. Small tiles keep what is copied and blended along the
            // surface's edge, which is not of one colour, narrow.
            QRegion opaque, partial, covered, underFilled;
            std::vector<CanvasPictures::Fill> underFills, overFills;
            const auto addFill = [](std::vector<CanvasPictures::Fill> &fills, QRgb pixel, const QRect &where) {
                for (CanvasPictures::Fill &fill : fills)
                    if (fill.pixel == pixel && fill.where.rectCount() < 256) {
                        fill.where += where;
                        return;
                    }
                fills.push_back({pixel, QColor::fromRgba(qUnpremultiply(pixel)), QRegion(where)});
            };
            constexpr int tile = 16;
            for (int ty = 0; ty < pixels.height(); ty += tile) {
                const int th = std::min(tile, pixels.height() - ty);
                for (int tx = 0; tx < pixels.width(); tx += tile) {
                    const int tw = std::min(tile, pixels.width() - tx);
                    const QRectF exact =
                        QRectF(QPointF(tx, ty) / ratio + QPointF(area.topLeft()), QSizeF(tw, th) / ratio);
                    const QRect widget = exact.toAlignedRect().intersected(area);
                    // A fill covers whole window units: only tiles on whole units are filled.
                    const bool aligned = QRectF(widget) == exact;
                    const QRgb overPixel = reinterpret_cast<const QRgb *>(over.constScanLine(ty))[tx];
                    const QRgb underPixel = reinterpret_cast<const QRgb *>(under.constScanLine(ty))[tx];
                    bool clear = true, full = true, overPlain = aligned, underPlain = aligned;
                    for (int y = ty; y < ty + th && (clear || full || overPlain || underPlain); ++y) {
                        const TileRowSummary row = tw == tile
                            ? summarizeTileRow<tile>(reinterpret_cast<const QRgb *>(over.constScanLine(y)) + tx,
                                                     reinterpret_cast<const QRgb *>(under.constScanLine(y)) + tx,
                                                     overPixel, underPixel, tw)
                            : summarizeTileRow<0>(reinterpret_cast<const QRgb *>(over.constScanLine(y)) + tx,
                                                  reinterpret_cast<const QRgb *>(under.constScanLine(y)) + tx,
                                                  overPixel, underPixel, tw);
                        clear = clear && qAlpha(row.anyBits) == 0;
                        full = full && qAlpha(row.allBits) == 255;
                        overPlain = overPlain && row.overDiffers == 0;
                        underPlain = underPlain && row.underDiffers == 0;
                    }
                    if (underPlain && qAlpha(underPixel) == 255) {
                        addFill(underFills, underPixel, widget);
                        underFilled += widget;
                    }
                    if (clear)
                        continue;
                    if (full)
                        covered += widget;
                    if (overPlain)
                        addFill(overFills, overPixel, widget);
                    else
                        (full ? opaque : partial) += widget;
                }
            }
            // Tiles of both kinds meet at scaled edges: a pixel of both is blended.
            opaque -= partial;
            covered -= partial;
            layers.underCopied = QRegion(area) - covered - underFilled;
            layers.opaque = opaque;
            layers.partial = partial;
            layers.underPieces = layers.opaquePieces = layers.partialPieces = LayerPieces();
            layers.piecesMade = false;
            layers.covered = covered;
            layers.underFills = std::move(underFills);
            layers.overFills = std::move(overFills);
            layers.folds = folds;
            layers.under = under;
            layers.over = over;
            layers.area = area;
            layers.ratio = ratio;
            layers.bounds = m_bounds;
            layers.zoom = m_zoom;
            layers.clipToSurface = clipToSurface;
            layers.shape = shape;
        });
        return true;
    };
    const bool layered = area.contains(dirty) && prepareLayers();
    if (layered && layersKept && !layers.piecesMade) {
        layers.underPieces = piecesOf(layers.under, layers.underCopied, area.topLeft());
        layers.opaquePieces = piecesOf(layers.over, layers.opaque, area.topLeft());
        layers.partialPieces = piecesOf(layers.over, layers.partial, area.topLeft());
        layers.piecesMade = true;
    }
    const QTransform widget = painter.transform();
    // Copies (or blends) the part of a layer within `where`, in widget coordinates.
    const auto drawLayer = [&](const QImage &image, const QRegion &where, QPainter::CompositionMode mode) {
        painter.save();
        painter.setTransform(widget);
        painter.setCompositionMode(mode);
        for (const QRect &r : where.intersected(dirty))
            drawPictureInBands(painter, r, image, area.topLeft());
        painter.restore();
    };
    // A part of a layer: from its pieces once they are made, else from the layer itself.
    const auto drawPieces = [&](const LayerPieces &pieces, const QImage &image, const QRegion &where,
                                QPainter::CompositionMode mode) {
        if (!layers.piecesMade) {
            drawLayer(image, where, mode);
            return;
        }
        painter.save();
        painter.setTransform(widget);
        painter.setCompositionMode(mode);
        for (const LayerPiece &piece : pieces.pieces)
            if (const QRect r = piece.where.intersected(dirty); !r.isEmpty())
                drawPictureInBands(painter, r, piece.picture, piece.where.topLeft());
        painter.restore();
    };

    // Fills tiles of one colour, in widget coordinates (copies them from the layer where a fill
    // would not give the very same pixels in the format drawn into).
    const QImage::Format target = targetFormat(painter);
    const auto fillLayer = [&](const QImage &image, const std::vector<CanvasPictures::Fill> &fills, const QRegion &within) {
        if (fills.empty())
            return;
        painter.save();
        painter.setTransform(widget);
        // Tiles lie on whole window units: filled without antialiasing, a tile is a plain
        // rectangle fill, not a shape rasterised row by row (and handed out to Qt's threads).
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const CanvasPictures::Fill &fill : fills) {
            const bool opaque = qAlpha(fill.pixel) == 255;
            if (!fillMatchesPicture(fill.pixel, target)) {
                drawLayer(image, fill.where.intersected(within),
                          opaque ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
                continue;
            }
            // Qt blends a translucent colour row by row: those fills go in bands.
            for (const QRect &r : fill.where.intersected(within)) {
                if (opaque)
                    painter.fillRect(r, fill.colour);
                else
                    forEachBand(r, ratio, [&](const QRect &part) { painter.fillRect(part, fill.colour); });
            }
        }
        painter.restore();
    };

    painter.save();
    painter.setClipRect(dirty);
    if (layered) {
        // Under the opaque tiles of the layer over the objects nothing shows.
        const QRegion shown = QRegion(dirty) - layers.covered;
        fillLayer(layers.under, layers.underFills, shown);
        drawPieces(layers.underPieces, layers.under, layers.underCopied, QPainter::CompositionMode_Source);
    } else {
        painter.fillRect(dirty, kBackground);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_zoom, m_zoom);
    painter.translate(-m_bounds.topLeft());
    const QRectF R(pagePointFromWidget(dirty.topLeft()), QSizeF(dirty.size()) / m_zoom);
    if (!layered)
        drawSurface(painter, view, document, s);

    CDDDrawer *drawer = view->getDrawer();
    painter.save();
    if (clipToSurface) {
        // Over the layers, the surface's bounds are enough: what lies outside the outline
        // within them is covered by the veiled surroundings.
        if (layered)
            painter.setClipRect(m_surface.boundingRect(), Qt::IntersectClip);
        else
            painter.setClipPath(m_surface, Qt::IntersectClip);
    }
    drawBackground(painter, QRectF(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY()));
    drawer->setPainter(&painter);
    // Picture files are read away from this thread; the canvas draws again as they arrive.
    drawer->readPicture = [reader = pictureReader()](const QString &ref, CDDImageRef *image) {
        return reader->picture(ref, image);
    };
    view->Draw();
    drawer->readPicture = nullptr;
    view->DrawLayoutGuidelines(R);
    drawer->setPainter(nullptr);
    painter.restore();

    if (view->operMode == kOperRubberBand) {
        const QRectF band(view->downPointX, view->downPointY, view->lastPointX - view->downPointX,
                          view->lastPointY - view->downPointY);
        QColor knob = palette().color(QPalette::Highlight);
        knob.setAlphaF(0.2);
        painter.fillRect(band.normalized(), knob);
        painter.setPen(QPen(Qt::white, 1 / s));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band.normalized());
    }

    if (layered) {
        drawPieces(layers.opaquePieces, layers.over, layers.opaque, QPainter::CompositionMode_Source);
        drawPieces(layers.partialPieces, layers.over, layers.partial, QPainter::CompositionMode_SourceOver);
        fillLayer(layers.over, layers.overFills, QRegion(dirty));
    } else {
        // The veil: everything outside the surface is dimmed towards the background.
        QPainterPath veil;
        veil.addRect(R);
        veil.addPath(m_surface);
        veil.setFillRule(Qt::OddEvenFill);
        QColor dim = kBackground;
        dim.setAlphaF(0.8);
        painter.fillPath(veil, dim);
    }

    drawer->setPainter(&painter);
    view->DrawSelection();
    drawDropTarget(drawer);
    view->DrawLayoutGuidelineTooltip(R, true);
    drawer->setPainter(nullptr);
    painter.restore();
    if (!layered)
        drawFoldLines(painter);
}

void CCDocView::drawFoldLines(QPainter &painter)
{
    CFTCoreDoc *document = coreDocument();
    if (!document)
        return;
    const double s = convertToPoint(1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_zoom, m_zoom);
    painter.translate(-m_bounds.topLeft());
    QPen pen(QColor::fromRgbF(0, 0, 0, 0.5), 1 / s);
    // Dashes of 6 window units with gaps of 4 (the pattern counts in pen widths).
    pen.setDashPattern({6, 4});
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const std::vector<_foldLine> lines = document->getFoldLines();
    for (const _foldLine &line : lines)
        painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
    painter.restore();
}

namespace {
template<class T>
void appendKey(QByteArray &key, const T &value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof(value));
}
} // namespace

QByteArray CCDocView::foldLinesKey() const
{
    QByteArray key;
    appendKey(key, convertToPoint(1));
    if (CFTCoreDoc *document = coreDocument())
        for (const _foldLine &line : document->getFoldLines()) {
            appendKey(key, line.x1);
            appendKey(key, line.y1);
            appendKey(key, line.x2);
            appendKey(key, line.y2);
        }
    return key;
}

QByteArray CADocView::foldLinesKey() const
{
    QByteArray key = CCDocView::foldLinesKey();
    auto *document = dynamic_cast<CFTADocument *>(coreDocument());
    CFTCoreView *view = engine();
    const bool margins = document && view && windowController() && windowController()->isShowLayoutElements();
    appendKey(key, margins);
    if (!margins)
        return key;
    const FTLayoutRecord &layout = document->getLayout();
    appendKey(key, document->getDocumentType());
    key.append(document->GetID().getData().toUtf8());
    for (double value : {view->getDocumentSizeX(), view->getDocumentSizeY(), double(layout.outerDiameter),
                         double(layout.innerDiameter), double(document->GetMargineOuterDiameter()),
                         double(document->GetMargineInnerDiameter())})
        appendKey(key, value);
    return key;
}

void CADocView::drawFoldLines(QPainter &painter)
{
    CCDocView::drawFoldLines(painter);
    auto *document = dynamic_cast<CFTADocument *>(coreDocument());
    CFTCoreView *view = engine();
    if (!document || !view || !windowController() || !windowController()->isShowLayoutElements()
        || isLightScribe(document->getDocumentType()))
        return;
    const double s = convertToPoint(1);
    const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
    const double cx = W / 2, cy = H / 2;
    CDDDrawer drawer(false);
    QPainterPath margins;
    const auto format =
        CCDDesignElementFormat::designElementFormat(document->getDocumentType(), document->GetID().getData());
    const FTLayoutRecord &layout = document->getLayout();
    if (format && !format->isRectangular()) {
        const double M = document->GetMargineOuterDiameter();
        const double r = layout.outerDiameter * 0.5 - M;
        // The arcs of radius r cut to the box, right and left (the drawer's own arc path starts
        // with a line from the origin, so it is built here).
        const double half = std::min(W - 2 * M, H - 2 * M) / 2;
        const double R = std::max(half, r);
        const double a = R > 0 ? std::asin(std::min(1.0, half / R)) * 180 / M_PI : 0;
        const QRectF circle(cx - R, cy - R, 2 * R, 2 * R);
        for (double base : {0.0, 180.0}) {
            margins.arcMoveTo(circle, base - a);
            margins.arcTo(circle, base - a, 2 * a);
        }
    }
    const double k = layout.innerDiameter;
    if (k > 0.001) {
        const double N = document->GetMargineInnerDiameter();
        margins.addPath(drawer.PathCircle(cx - k / 2 - N, cy - k / 2 - N, k + 2 * N, k + 2 * N, 0));
    }
    if (margins.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(convertToPoint(1), convertToPoint(1));
    painter.translate(-pageBounds().topLeft());
    QPen pen(QColor::fromRgbF(145 / 255.0, 200 / 255.0, 215 / 255.0, 1), 1 / s);
    pen.setDashPattern({6, 4});
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(margins);
    painter.restore();
}

CCPictureFileReader *CCDocView::pictureReader()
{
    if (!m_pictureReader) {
        m_pictureReader = new CCPictureFileReader(this);
        connect(m_pictureReader, &CCPictureFileReader::picturesArrived, this, [this] { setNeedsDisplay(); });
    }
    return m_pictureReader;
}
