#pragma once

// A CDDB server on loopback HTTPS for the tests: it answers each POST with the reply its
// handler gives for the request body (or never, to test time-outs) and records the bodies.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <functional>

class CddbMockServer : public QObject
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

    CddbMockServer()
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
    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    // The TLS settings a client needs to trust this server.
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
        });
    }

    QSslServer m_server;
    QSslCertificate m_certificate;
};
