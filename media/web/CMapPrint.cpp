/*
 * Redraws a map view taken from a web page as a picture of a chosen pixel size, using tiles
 * fetched over HTTP. `viewFromPage` checks the page's answer and fills a `View`; `start` picks the
 * tile zoom, lists the tiles that cover the view and requests them together. Each reply ends in
 * `tileArrived`, which paints into the shared `m_image`, and the last tile or the first failure
 * leads to `finish`. Marks are drawn only there, so that no later tile covers them. `m_running` is
 * cleared before replies are aborted, so late replies change nothing.
 */
#include "media/web/CMapPrint.h"

#include "foundation/FTHttp.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTileSide = 256;
constexpr double kPi = 3.14159265358979323846;
// An upper bound for one picture. A 500 x 300 view drawn at 2083 x 1250 pixels needs at most 9 x 6
// = 54 tiles.
constexpr int kMaxTiles = 400;
constexpr qint64 kMaxTileBytes = qint64(4) * 1024 * 1024;
constexpr int kTileTimeoutMs = 30000;

// Entries that are not a pair of finite numbers are dropped and the rest keep their order. In the
// resulting points x is the latitude and y the longitude, the order in which `finish` passes them
// to `worldPixel`.
QList<QPointF> places(const QVariant &value)
{
    QList<QPointF> out;
    for (const QVariant &entry : value.toList()) {
        const QVariantList pair = entry.toList();
        bool okLat = false, okLng = false;
        const double lat = pair.value(0).toDouble(&okLat), lng = pair.value(1).toDouble(&okLng);
        if (pair.size() == 2 && okLat && okLng && std::isfinite(lat) && std::isfinite(lng))
            out << QPointF(lat, lng);
    }
    return out;
}

// Leaflet's default marker: a pin 25 x 41 pixels whose tip is the place, drawn at `scale`.
void drawPin(QPainter &painter, const QPointF &tip, double scale)
{
    const double w = 25 * scale, h = 41 * scale, r = w / 2;
    // The head is a circle of radius r whose top lies h above the tip: at scale 1 its centre is 41
    // - 12.5 = 28.5 pixels above the place.
    const QPointF centre(tip.x(), tip.y() - h + r);
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(QPointF(tip.x() - r * 0.35, tip.y() - h * 0.3), QPointF(centre.x() - r, centre.y() + r * 0.6),
                QPointF(centre.x() - r, centre.y()));
    // Qt counts angles counter-clockwise, so -180 from the left point runs over the top to the
    // right one.
    pin.arcTo(QRectF(centre.x() - r, centre.y() - r, w, w), 180, -180);
    pin.cubicTo(QPointF(centre.x() + r, centre.y() + r * 0.6), QPointF(tip.x() + r * 0.35, tip.y() - h * 0.3), tip);
    painter.setPen(QPen(QColor(0x2a, 0x81, 0xcb), 1.5 * scale));
    painter.setBrush(QColor(0x33, 0x88, 0xff));
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, r * 0.4, r * 0.4);
}

} // namespace

// Returns false and leaves `view` untouched when zoom, size or origin is missing or out of range;
// malformed JSON gives an empty map and fails the same way. `view` may be null to check an answer
// only.
bool CMapPrint::viewFromPage(const QVariant &answer, View *view)
{
    // The page answers JSON text (objects do not cross from the page as they are).
    const QVariantMap map = answer.typeId() == QMetaType::QString
                                ? QJsonDocument::fromJson(answer.toString().toUtf8()).object().toVariantMap()
                                : answer.toMap();
    bool ok[5] = {};
    View v;
    v.zoom = map.value(QStringLiteral("zoom")).toInt(&ok[0]);
    v.size = QSize(map.value(QStringLiteral("width")).toInt(&ok[1]), map.value(QStringLiteral("height")).toInt(&ok[2]));
    v.origin = QPointF(map.value(QStringLiteral("x")).toDouble(&ok[3]), map.value(QStringLiteral("y")).toDouble(&ok[4]));
    for (bool b : ok)
        if (!b)
            return false;
    if (v.zoom < 0 || v.zoom > 30 || v.size.isEmpty() || v.size.width() > 8192 || v.size.height() > 8192 ||
        !std::isfinite(v.origin.x()) || !std::isfinite(v.origin.y()))
        return false;
    bool okMax = false;
    const int maxZoom = map.value(QStringLiteral("maxZoom")).toInt(&okMax);
    // Never below the view's own zoom, which the check above has already limited to 30, so the
    // clamp bounds are in order.
    v.maxZoom = okMax ? std::clamp(maxZoom, v.zoom, 30) : std::max(19, v.zoom);
    v.markers = places(map.value(QStringLiteral("markers")));
    v.path = places(map.value(QStringLiteral("path")));
    v.attribution = QTextDocumentFragment::fromHtml(map.value(QStringLiteral("attribution")).toString())
                        .toPlainText()
                        .simplified();
    if (view)
        *view = v;
    return true;
}

int CMapPrint::tileZoomFor(const View &view, const QSize &pixels)
{
    const double scale = view.size.width() > 0 ? double(pixels.width()) / view.size.width() : 1;
    // Each zoom step doubles the tiles' detail. The 0.2 takes the next step slightly early,
    // preferring tiles shrunk to no less than about 0.87 over strongly enlarged ones: scale 3.5
    // gives log2 1.81, plus 0.2 is 2.01, so two steps deeper.
    const int deeper = scale > 1 ? int(std::floor(std::log2(scale) + 0.2)) : 0;
    return std::clamp(view.zoom + deeper, view.zoom, std::max(view.zoom, view.maxZoom));
}

// Web Mercator: the world is a square of 256 * 2^zoom pixels with y growing southwards. Latitude
// 0, longitude 0 at zoom 0 gives (128, 128). The latitude limit is where the square ends; nearer
// the poles y would run off to infinity.
QPointF CMapPrint::worldPixel(double latitude, double longitude, int zoom)
{
    const double world = kTileSide * std::ldexp(1.0, zoom);
    const double lat = std::clamp(latitude, -85.0511287798, 85.0511287798) * kPi / 180;
    const double x = (longitude + 180) / 360 * world;
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / kPi) / 2 * world;
    return QPointF(x, y);
}

CMapPrint::CMapPrint(const QString &tileTemplate, const QString &userAgent, const QString &cacheFolder, QObject *parent)
    : QObject(parent)
    , m_template(tileTemplate)
    , m_userAgent(userAgent)
    , m_network(new FTHttpClient(this))
{
    // Without a usable folder the map is still drawn, only without this disk cache.
    if (!cacheFolder.isEmpty() && QDir().mkpath(cacheFolder))
        m_network->setDiskCache(cacheFolder, qint64(64) * 1024 * 1024);
}

CMapPrint::~CMapPrint()
{
    m_running = false;
    for (const Tile &tile : m_tiles)
        if (tile.reply)
            tile.reply->abort();
}

QString CMapPrint::tileUrl(int z, int x, int y) const
{
    QString url = m_template;
    url.replace(QLatin1String("{z}"), QString::number(z));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    url.replace(QLatin1String("{s}"), QStringLiteral("a"));
    url.replace(QLatin1String("{r}"), QString());
    return url;
}

// Needs a view of non-zero width, which `viewFromPage` ensures, because the scale divides by it.
void CMapPrint::start(const View &view, const QSize &pixels)
{
    m_view = view;
    m_tiles.clear();
    m_done = 0;
    m_image = QImage(pixels, QImage::Format_RGB32);
    m_image.fill(QColor(242, 239, 233));
    m_zoom = tileZoomFor(view, pixels);
    const double scale = double(pixels.width()) / view.size.width(); // output pixels per view pixel
    // Output pixels per tile pixel at `m_zoom`. From 500 to 2083 pixels the scale is 4.17; two
    // zoom steps deeper leave 1.04.
    m_tileScale = scale / std::ldexp(1.0, m_zoom - view.zoom);
    m_originAtZoom = view.origin * std::ldexp(1.0, m_zoom - view.zoom);
    const int tiles = 1 << std::min(m_zoom, 30);
    const int x0 = int(std::floor(m_originAtZoom.x() / kTileSide));
    const int y0 = int(std::floor(m_originAtZoom.y() / kTileSide));
    // The small subtraction keeps an edge lying exactly on a tile border from adding a column: 512
    // / 256 would give index 2, but 511.999999 / 256 gives 1.
    const int x1 = int(std::floor((m_originAtZoom.x() + pixels.width() / m_tileScale - 1e-6) / kTileSide));
    const int y1 = int(std::floor((m_originAtZoom.y() + pixels.height() / m_tileScale - 1e-6) / kTileSide));
    // Rows beyond the poles do not exist and keep the background colour. Columns stay unwrapped,
    // since the world repeats sideways and the drawing position needs the real index.
    for (int y = std::max(0, y0); y <= std::min(tiles - 1, y1); ++y)
        for (int x = x0; x <= x1; ++x)
            m_tiles.append(Tile{x, y, nullptr});
    m_total = int(m_tiles.size());
    // Set before the early exit below, because `finish` does nothing unless a run is active.
    m_running = true;
    if (m_tiles.isEmpty() || m_total > kMaxTiles) {
        finish(m_tiles.isEmpty() ? tr("The map shows no tiles.") : tr("The map needs too many tiles."));
        return;
    }
    for (int i = 0; i < m_tiles.size(); ++i) {
        // The column the server knows: at zoom 2, with 4 columns, x = -1 becomes 3. Adding `tiles`
        // corrects the negative remainder C++ gives.
        const int wrapped = ((m_tiles[i].x % tiles) + tiles) % tiles;
        FTHttpRequest request(QUrl(tileUrl(m_zoom, wrapped, m_tiles[i].y)));
        request.setHeader("User-Agent", m_userAgent.toUtf8());
        request.cache = FTHttpRequest::Cache::PreferCache;
        request.transferTimeoutMs = kTileTimeoutMs;
        FTHttpReply *reply = m_network->get(request);
        m_tiles[i].reply = reply;
        // Counts the bytes received rather than the announced total, so the limit holds even when
        // the length is missing or wrong.
        connect(reply, &FTHttpReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxTileBytes)
                reply->abort();
        });
        connect(reply, &FTHttpReply::finished, this, [this, i] { tileArrived(i); });
    }
}

void CMapPrint::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    for (const Tile &tile : m_tiles)
        if (tile.reply)
            tile.reply->abort();
    // An empty image with an empty error means cancelled; a failure carries an error text, a
    // success an image.
    emit finished(QImage(), QString());
}

void CMapPrint::tileArrived(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    FTHttpReply *reply = m_tiles[index].reply;
    if (!reply)
        return;
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    m_tiles[index].reply = nullptr;
    if (!m_running)
        return;
    const QByteArray bytes = reply->error() == FTHttpReply::NoError ? reply->read(kMaxTileBytes) : QByteArray();
    QImage tile;
    if (!bytes.isEmpty())
        tile.loadFromData(bytes);
    if (tile.isNull() || tile.width() > 1024 || tile.height() > 1024) {
        const QString why = reply->error() != FTHttpReply::NoError ? reply->errorString() : tr("no picture");
        finish(tr("A map tile could not be loaded from %1: %2").arg(reply->url().host(), why));
        return;
    }
    {
        // The block closes this painter before `finish` opens another on the same image; Qt allows
        // one at a time.
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const Tile &t = m_tiles[index];
        // The target depends on the grid, not on the tile's own size, so a 512 pixel tile fills
        // the same square. Parts outside the image are clipped.
        const QRectF target((t.x * kTileSide - m_originAtZoom.x()) * m_tileScale,
                            (t.y * kTileSide - m_originAtZoom.y()) * m_tileScale, kTileSide * m_tileScale,
                            kTileSide * m_tileScale);
        painter.drawImage(target, tile);
    }
    ++m_done;
    emit progress(m_done, m_total);
    if (m_done == m_total)
        finish(QString());
}

void CMapPrint::finish(const QString &error)
{
    if (!m_running)
        return;
    m_running = false;
    for (const Tile &tile : m_tiles)
        if (tile.reply)
            tile.reply->abort();
    if (!error.isEmpty()) {
        emit finished(QImage(), error);
        return;
    }
    const double scale = double(m_image.width()) / m_view.size.width();
    auto at = [&](const QPointF &place) {
        // The origin is in pixels of the view's zoom, so places are projected at that zoom and not
        // at `m_zoom`, then enlarged by the whole scale.
        return (worldPixel(place.x(), place.y(), m_view.zoom) - m_view.origin) * scale;
    };
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_view.path.size() > 1) {
        QPolygonF line;
        for (const QPointF &p : m_view.path)
            line << at(p);
        painter.setPen(QPen(QColor(0xd0, 0x30, 0x30), 4 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
    for (const QPointF &marker : m_view.markers)
        drawPin(painter, at(marker), scale);

    // The attribution: small (6 points at the placed size), on a light box in the corner.
    if (!m_view.attribution.isEmpty()) {
        QFont font(QStringLiteral("Sans Serif"));
        // At 2083 pixels width this is 25 pixels, which is 6 points at 300 dpi; small pictures
        // keep at least 8 pixels.
        font.setPixelSize(std::max(8, int(std::lround(m_image.width() * 6.0 / 500))));
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double pad = font.pixelSize() * 0.3;
        const QSizeF text(metrics.horizontalAdvance(m_view.attribution), metrics.height());
        const QRectF box(m_image.width() - text.width() - 2 * pad, m_image.height() - text.height() - 2 * pad,
                         text.width() + 2 * pad, text.height() + 2 * pad);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRect(box);
        painter.setPen(QColor(51, 51, 51));
        painter.drawText(box.adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::AlignVCenter, m_view.attribution);
    }
    painter.end();
    emit finished(m_image, QString());
}
