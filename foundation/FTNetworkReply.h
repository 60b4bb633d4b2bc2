#pragma once

#include <QNetworkReply>
#include <QPointer>

// Ends a request whose answer is no longer wanted: the reply is taken out of `reply` first (so a
// signal that the abort sends finds it gone), stops talking to `receiver`, is aborted while it
// still runs, and is freed once control is back in the event loop (it may be inside one of its
// own signals). Nothing happens when `reply` holds none.
void FTEndReply(QPointer<QNetworkReply> &reply, const QObject *receiver);
