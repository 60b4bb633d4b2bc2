#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

// A pool of one thread, made at the first call and kept until the application goes: what is
// handed to it runs one after another, away from the window's thread and from the global pool
// (whose threads the canvas's drawing waits for). Each kind of work keeps its own in `slot`.
inline QThreadPool *oneThreadPool(QPointer<QThreadPool> &slot)
{
    if (!slot) {
        slot = new QThreadPool(QCoreApplication::instance());
        slot->setMaxThreadCount(1);
    }
    return slot;
}
