#pragma once

// Lets the event loop run (a millisecond at a time) until `done` answers true or `ms` have
// passed; answers `done` at the end. For the benchmarks that time how soon a view settles.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include <functional>

inline bool benchWaitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// The longest time the main thread's event loop goes without turning, from construction on: a
// timer beats every millisecond and the gaps between beats are measured.
class MainThreadGaps
{
public:
    MainThreadGaps()
    {
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { note(); });
        m_beat.start();
        m_clock.start();
    }
    double longestMs()
    {
        note();
        return m_longest / 1e6;
    }

private:
    void note()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QElapsedTimer m_clock;
    QTimer m_beat;
    qint64 m_last = 0, m_longest = 0;
};
