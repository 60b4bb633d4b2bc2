#pragma once

// A CDDB server on loopback HTTPS for the tests: it answers each POST with the reply its
// handler gives for the request body (or never, to test time-outs) and records the bodies.
#include "LoopbackHttpsServer.h"

#include <QList>

#include <functional>

class CddbMockServer : public LoopbackHttpsServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        bool hang = false;
    };
    std::function<Reply(const QByteArray &body)> handler;
    QList<QByteArray> bodies;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

protected:
    void received(QTcpSocket *socket, QByteArray *buffer) override
    {
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : buffer->left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer->size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer->mid(headerEnd + 4, length);
        buffer->remove(0, headerEnd + 4 + length);
        bodies << body;
        const Reply reply = handler ? handler(body) : Reply{};
        if (reply.hang)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Error")
            + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: " + QByteArray::number(reply.body.size())
            + "\r\nConnection: keep-alive\r\n\r\n" + reply.body;
        socket->write(response);
    }
};
