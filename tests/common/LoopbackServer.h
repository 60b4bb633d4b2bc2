#pragma once

// What the tests' private servers on loopback share: listening on a free port and handing on
// each connection, and the small one-colour pictures they answer.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace lumora::test {

// Listens on a free loopback port and hands every connection that comes to `accept` (for as
// long as `context` lives).
inline bool listenOnLoopback(QTcpServer &server, const QObject *context, std::function<void(QTcpSocket *)> accept)
{
    QObject::connect(&server, &QTcpServer::newConnection, context, [&server, accept = std::move(accept)] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            accept(socket);
    });
    return server.listen(QHostAddress::LocalHost, 0);
}

// A picture of one colour, as PNG bytes.
inline QByteArray filledPng(const QColor &colour, QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace lumora::test
