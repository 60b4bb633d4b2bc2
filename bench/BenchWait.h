#pragma once

// Lets the event loop run (a millisecond at a time) until `done` answers true or `ms` have
// passed; answers `done` at the end. For the benchmarks that time how soon a view settles.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool benchWaitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}
