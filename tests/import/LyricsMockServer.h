#pragma once

// A lyrics service on loopback HTTPS for the tests: it answers GET requests by path with a
// body sent in the pieces given (each piece a write of its own, a little apart), and records
// the request lines.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

class LyricsMockServer : public QObject
{
public:
    // Path to the pieces of its answer.
    QHash<QString, QList<QByteArray>> answers;
    QList<QByteArray> requests;

    LyricsMockServer()
    {
        QFile certFile(QStringLiteral(LUMORA_TEST_DATA "/cddb-mock.crt"));
        QFile keyFile(QStringLiteral(LUMORA_TEST_DATA "/cddb-mock.key"));
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    QSslConfiguration clientConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({m_certificate});
        return configuration;
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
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
        });
    }

    QSslServer m_server;
    QSslCertificate m_certificate;
};
