/*
 * Cancels a request through the caller's guarded pointer; a second call finds it null and returns.
 */
#include "foundation/FTNetworkReply.h"

void FTEndReply(QPointer<QNetworkReply> &reply, const QObject *receiver)
{
    QNetworkReply *ended = reply;
    reply = nullptr;
    if (!ended)
        return;
    ended->disconnect(receiver);
    if (ended->isRunning())
        ended->abort();
    ended->deleteLater();
}
