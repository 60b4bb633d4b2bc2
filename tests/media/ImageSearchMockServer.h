#pragma once

// The image search service on loopback HTTPS for the tests: "/v1/images/?q=…&page=…&page_size=…"
// answers a page of results out of `total` (or the body `pageBody` gives), and "/thumb/<n>.png"
// a small picture of colour n, "/full/picture<n>.jpg" the full picture (200 x 150 of fullColour
// n; 8193 x 1 pixels for the numbers in `oversizedPictures`, a redirect to plain http for those
// in `httpRedirects`). It records the start (first result number) of every page asked for and
// the thumbnails and pictures fetched. An http address points at `plainServer`, which only
// counts who knocks.
#define LUMORA_LOOPBACK_CERT_DIR LUMORA_SOURCE_DIR "/tests/import/data"
#include "../import/LoopbackHttpsServer.h"
#include "common/LoopbackServer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class ImageSearchMockServer : public LoopbackHttpsServer
{
public:
    ImageSearchMockServer()
    {
        lumora::test::listenOnLoopback(plainServer, this, [this](QTcpSocket *socket) {
            ++plainConnections;
            socket->close();
            socket->deleteLater();
        });
    }

    int total = 100;
    // Results whose thumbnail address is http (by number).
    QList<int> httpThumbnails;
    // Full pictures too large a side, and full pictures redirected to http (by number).
    QList<int> oversizedPictures;
    QList<int> httpRedirects;
    // Thumbnails served as these bytes instead of a small PNG (by number).
    QMap<int, QByteArray> thumbnailBodies;
    // When set, the body of every page instead of the generated one.
    std::function<QByteArray(int start)> pageBody;
    QList<int> starts;
    QStringList queries;
    QStringList thumbnailsFetched;
    QStringList picturesFetched;
    // Each request's user agent ("" when it sent none).
    QStringList userAgents;
    QTcpServer plainServer;
    int plainConnections = 0;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString base() const { return QStringLiteral("https://") + host(); }

    static QColor colour(int n) { return QColor::fromHsv((n * 37) % 360, 200, 220); }
    static QColor fullColour(int n) { return QColor::fromHsv((n * 37 + 180) % 360, 255, 110); }
    static constexpr QSize kFullSize {200, 150};
    static QByteArray png(const QColor &colour, QSize size = QSize(40, 30))
    {
        return lumora::test::filledPng(colour, size);
    }

    QByteArray page(int start, int size) const
    {
        QJsonArray results;
        for (int n = start; n < std::min(total, start + size); ++n) {
            const QString thumb = httpThumbnails.contains(n)
                ? QStringLiteral("http://127.0.0.1:%1/thumb/%2.png").arg(plainServer.serverPort()).arg(n)
                : base() + QStringLiteral("/thumb/%1.png").arg(n);
            results.append(QJsonObject {{QStringLiteral("id"), QString::number(n)},
                                        {QStringLiteral("title"), QStringLiteral("Picture %1").arg(n)},
                                        {QStringLiteral("url"), base() + QStringLiteral("/full/picture%1.jpg").arg(n)},
                                        {QStringLiteral("thumbnail"), thumb},
                                        {QStringLiteral("foreign_landing_url"), QStringLiteral("https://example.org/page%1").arg(n)}});
        }
        return QJsonDocument(QJsonObject {{QStringLiteral("result_count"), total},
                                          {QStringLiteral("page_size"), size},
                                          {QStringLiteral("results"), results}})
            .toJson(QJsonDocument::Compact);
    }

protected:
    void received(QTcpSocket *socket, QByteArray *buffer) override
    {
        for (;;) {
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = buffer->left(headerEnd);
            buffer->remove(0, headerEnd + 4);
            const QList<QByteArray> headLines = head.split('\n');
            const QList<QByteArray> requestLine = headLines.value(0).trimmed().split(' ');
            QString agent;
            for (const QByteArray &line : headLines)
                if (line.toLower().startsWith("user-agent:"))
                    agent = QString::fromUtf8(line.mid(11).trimmed());
            userAgents << agent;
            const QUrl url(QStringLiteral("https://host") + QString::fromLatin1(requestLine.value(1)));
            QByteArray body;
            QByteArray type = "application/json";
            QByteArray extraHeaders;
            int status = 200;
            if (url.path() == QLatin1String("/v1/images/")) {
                const QUrlQuery query(url);
                const int pageNumber = query.queryItemValue(QStringLiteral("page")).toInt();
                const int size = query.queryItemValue(QStringLiteral("page_size")).toInt();
                const int start = (pageNumber - 1) * size;
                starts << start;
                queries << query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
                body = pageBody ? pageBody(start) : page(start, size);
            } else if (url.path().startsWith(QLatin1String("/thumb/"))) {
                thumbnailsFetched << url.path();
                const int n = url.path().mid(7).chopped(4).toInt();
                body = thumbnailBodies.contains(n) ? thumbnailBodies.value(n) : png(colour(n));
                type = "image/png";
            } else if (url.path().startsWith(QLatin1String("/full/picture"))) {
                picturesFetched << url.path();
                const int n = url.path().mid(13).chopped(4).toInt();
                type = "image/png";
                if (httpRedirects.contains(n)) {
                    status = 302;
                    extraHeaders = "Location: http://127.0.0.1:" + QByteArray::number(plainServer.serverPort()) +
                                   url.path().toLatin1() + "\r\n";
                } else {
                    body = png(fullColour(n), oversizedPictures.contains(n) ? QSize(8193, 1) : kFullSize);
                }
            } else {
                status = 404;
            }
            const QByteArray reason = status == 200 ? " OK" : status == 302 ? " Found" : " Not Found";
            socket->write("HTTP/1.1 " + QByteArray::number(status) + reason + "\r\nContent-Type: " + type +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
                          "Connection: keep-alive\r\n\r\n" + body);
        }
    }
};
