#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

class FTHttpClient;
class FTHttpReply;

// The map the sheet places: the view of the map page drawn again from the tile server's tiles
// at the placed size's print resolution, with the page's marks and path but none of its
// controls or pop-ups, and the tile provider's attribution small in the bottom-right corner.
//
// The tiles come from the same server as the page's ({z}/{x}/{y} template), two zoom levels
// deeper than the view (four times the detail), drawn to the asked pixel size; requests carry
// the program's user agent and go through a disk cache of their own.
class CMapPrint : public QObject
{
    Q_OBJECT
public:
    // The view as the page describes it (its `getPrintView`, JSON text).
    struct View
    {
        int zoom = 0;
        int maxZoom = 19;
        QSize size;         // the view in pixels
        QPointF origin;     // the view's top-left corner in world pixels at `zoom`
        QList<QPointF> markers; // (latitude, longitude)
        QList<QPointF> path;
        QString attribution; // plain text
    };
    // Reads the page's answer; false when it holds no map.
    static bool viewFromPage(const QVariant &answer, View *view);

    // The tile zoom for drawing `view` at `pixels`: deeper by the scale's whole powers of two
    // (rounded so that 4.17 times takes two levels), at most the server's deepest.
    static int tileZoomFor(const View &view, const QSize &pixels);
    // World pixels at `zoom` of a place.
    static QPointF worldPixel(double latitude, double longitude, int zoom);

    CMapPrint(const QString &tileTemplate, const QString &userAgent, const QString &cacheFolder,
              QObject *parent = nullptr);
    ~CMapPrint() override;

    // Starts drawing; `finished` follows once, with the picture or with the reason there is none.
    void start(const View &view, const QSize &pixels);
    // Stops the requests; `finished` then carries no picture and no reason.
    void cancel();
    int tileCount() const { return m_total; }

signals:
    void progress(int done, int total);
    void finished(const QImage &image, const QString &error);

private:
    struct Tile
    {
        int x = 0, y = 0; // as drawn (x may lie outside the world: it wraps)
        QPointer<FTHttpReply> reply;
    };
    void tileArrived(int index);
    void finish(const QString &error);
    QString tileUrl(int z, int x, int y) const;

    QString m_template;
    QString m_userAgent;
    FTHttpClient *m_network;
    View m_view;
    QImage m_image;
    int m_zoom = 0;
    double m_tileScale = 1;  // output pixels per tile pixel
    QPointF m_originAtZoom;  // the view's corner in world pixels at the tile zoom
    QList<Tile> m_tiles;
    int m_total = 0, m_done = 0;
    bool m_running = false;
};
