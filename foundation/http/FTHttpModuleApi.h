#pragma once

#include "foundation/FTHttp.h"

class QIODevice;
class QObject;
class QString;

// What the network module (lumora-http.so, built from this folder) offers: Qt Network's access
// manager behind plain functions, so that only the module links Qt Network and the Kerberos,
// proxy and resolver libraries it brings. A reply is the network layer's QIODevice, whose
// signals metaDataChanged(), readyRead(), downloadProgress(qint64,qint64) and finished() the
// program connects by name.
struct FTHttpModuleApi
{
    int version;
    QObject *(*newManager)(QObject *parent);
    void (*setDiskCache)(QObject *manager, const QString &folder, qint64 maxBytes);
    // A GET, or a POST of `body` when it is not null.
    QIODevice *(*send)(QObject *manager, const FTHttpRequest &request, const QByteArray *body);
    QUrl (*url)(const QIODevice *reply);
    int (*statusCode)(const QIODevice *reply);
    QUrl (*redirectionTarget)(const QIODevice *reply);
    qint64 (*contentLength)(const QIODevice *reply);
    bool (*isRunning)(const QIODevice *reply);
    int (*error)(const QIODevice *reply); // an FTHttpReply::Error
    void (*abort)(QIODevice *reply);
};

constexpr int kFTHttpModuleVersion = 1;

extern "C" const FTHttpModuleApi *lumoraHttpModule();
