#pragma once

// A lyrics service on loopback HTTPS for the tests: it answers GET requests by path with a
// body sent in the pieces given (each piece a write of its own, a little apart), and records
// the request lines.
#include "LoopbackHttpsServer.h"

#include <QHash>
#include <QList>
#include <QTimer>

class LyricsMockServer : public LoopbackHttpsServer
{
public:
    // Path to the pieces of its answer.
    QHash<QString, QList<QByteArray>> answers;
    QList<QByteArray> requests;

    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

protected:
    void received(QTcpSocket *socket, QByteArray *buffer) override
    {
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
        buffer->remove(0, headerEnd + 4);
        requests << line;
        const QByteArray target = line.split(' ').value(1);
        const QString path = QString::fromLatin1(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
        const QList<QByteArray> pieces = answers.value(path);
        QByteArray body;
        for (const QByteArray &piece : pieces)
            body += piece;
        socket->write("HTTP/1.1 " + QByteArray(answers.contains(path) ? "200 OK" : "404 Not Found")
                      + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\n\r\n");
        // Each piece on its own, 30 ms apart.
        int delay = 0;
        for (const QByteArray &piece : pieces) {
            QTimer::singleShot(delay, socket, [socket, piece] {
                socket->write(piece);
                socket->flush();
            });
            delay += 30;
        }
    }
};
