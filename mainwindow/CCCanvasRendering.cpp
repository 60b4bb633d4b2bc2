/*
 * Hands a drawing job to a reserved thread of the global pool and blocks until it has finished.
 */
#include "mainwindow/CCCanvasRendering.h"

#include "model/CFTCoreView.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <exception>

namespace CCCanvasRendering {

void run(const std::function<void()> &job)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // Already on a pool thread, so the job runs in place and its exceptions reach the caller
    // directly.
    if (pool->contains(QThread::currentThread())) {
        job();
        return;
    }
    QSemaphore done;
    std::exception_ptr failure;
    // A reserved thread: the drawing never waits behind picture conversions queued in the pool.
    pool->reserveThread();
    pool->startOnReservedThread([&] {
        try {
            job();
        } catch (...) {
            // Stored before release(), so the caller sees it once acquire() returns.
            failure = std::current_exception();
        }
        done.release();
    });
    // The lambda refers to locals of this frame, so the wait must not be cut short.
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}

void install()
{
    CFTCoreView::setDrawRunner(&run);
}

} // namespace CCCanvasRendering
