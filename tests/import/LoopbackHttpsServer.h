#pragma once

// An HTTPS server on loopback for the tests, with the test certificate of this folder's data.
// A subclass answers the requests: it is handed each buffered request (head and body, as far as
// it has come) and takes from the buffer what it has answered.
#include <QByteArray>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

// The folder of the test certificate; a test program of another folder names this one's.
#ifndef LUMORA_LOOPBACK_CERT_DIR
#define LUMORA_LOOPBACK_CERT_DIR LUMORA_TEST_DATA
#endif

class LoopbackHttpsServer : public QObject
{
public:
    LoopbackHttpsServer()
    {
        QFile certFile(QStringLiteral(LUMORA_LOOPBACK_CERT_DIR "/cddb-mock.crt"));
        QFile keyFile(QStringLiteral(LUMORA_LOOPBACK_CERT_DIR "/cddb-mock.key"));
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
    // The certificate (PEM) a client trusts to talk to this server.
    QByteArray certificatePem() const { return m_certificate.toPem(); }
    // The TLS settings a client needs to trust this server.
    QSslConfiguration clientConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({m_certificate});
        return configuration;
    }

protected:
    // Called as data comes in, with everything the connection has sent and not yet taken.
    virtual void received(QTcpSocket *socket, QByteArray *buffer) = 0;

private:
    void serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            received(socket, buffer);
        });
    }

    QSslServer m_server;
    QSslCertificate m_certificate;
};
