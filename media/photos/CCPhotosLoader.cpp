#include "media/photos/CCPhotosLoader.h"

#include "media/library/CCPhotos.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcPhotosLoader, "lumora.media.photos")

struct Waiter
{
    QPointer<QObject> context;
    std::function<void(bool, const QString &)> done;
};

// Main-thread state.
QList<Waiter> &waiters()
{
    static QList<Waiter> list;
    return list;
}
QPointer<QThread> &running()
{
    static QPointer<QThread> thread;
    return thread;
}
std::atomic<bool> s_quitting{false};

void finish(const CCPhotos::LoadResult &result)
{
    const bool ok = CCPhotos::sharedInstance()->adopt(result);
    if (!ok)
        qCWarning(lcPhotosLoader) << "the Photos library could not be read:" << result.error;
    const QList<Waiter> list = std::exchange(waiters(), {});
    for (const Waiter &waiter : list)
        if (waiter.context)
            waiter.done(ok, result.error);
}

} // namespace

namespace CCPhotosLoader {

void load(QObject *context, std::function<void(bool ok, const QString &error)> done)
{
    waiters().append(Waiter{context, std::move(done)});
    if (running())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            s_quitting = true;
            waitForDone();
            s_quitting = false;
        });
    }
    auto result = std::make_shared<CCPhotos::LoadResult>();
    QThread *thread = QThread::create([result] { *result = CCPhotos::load([] { return s_quitting.load(); }); });
    thread->setObjectName(QStringLiteral("PhotosLoad"));
    running() = thread;
    QObject::connect(thread, &QThread::finished, app, [thread, result] {
        if (running() == thread)
            running() = nullptr;
        thread->deleteLater();
        finish(*result);
    });
    thread->start();
}

bool isLoading()
{
    return running() != nullptr;
}

void waitForDone()
{
    if (QThread *thread = running())
        thread->wait();
    QCoreApplication::sendPostedEvents(nullptr, 0);
}

} // namespace CCPhotosLoader
