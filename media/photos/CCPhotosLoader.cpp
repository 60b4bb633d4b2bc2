/*
 * Runs library reads on threads of their own and brings each outcome back to the main thread
 * through the thread's finished signal, delivered to the application object. A load call queues
 * its callback first and then starts a thread unless one is under way. When the thread ends, the
 * outcome is handed to the shared reader before the queued callbacks run, so a callback already
 * finds it in place. The waiter lists and thread pointers have no lock and rest on being used from
 * the main thread only; a shared result and an atomic flag are what cross threads.
 */
#include "media/photos/CCPhotosLoader.h"

#include "media/library/CCAperture.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"

#include <QCoreApplication>
#include <QFileInfo>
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
    // Becomes null when the context is destroyed, and the callback is then dropped. A null context
    // given by the caller looks the same, so that caller gets no answer.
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
// Polled from the load thread through the function given to CCPhotos::load and set on the main
// thread, hence atomic.
std::atomic<bool> s_quitting{false};

void finish(const CCPhotos::LoadResult &result)
{
    const bool ok = CCPhotos::sharedInstance()->adopt(result);
    if (!ok)
        qCWarning(lcPhotosLoader) << "the Photos library could not be read:" << result.error;
    // The list is emptied before the first callback runs, so a callback that calls load() again
    // joins a new list instead of changing the one being walked.
    const QList<Waiter> list = std::exchange(waiters(), {});
    for (const Waiter &waiter : list)
        if (waiter.context)
            waiter.done(ok, result.error);
}

} // namespace

namespace CCPhotosLoader {

void load(QObject *context, std::function<void(bool ok, const QString &error)> done)
{
    // Queued before the running check, so that a call made during a load is answered by that load.
    waiters().append(Waiter{context, std::move(done)});
    if (running())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The quit handler is connected once per run, however many loads are made.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            // The flag goes up before the wait so that the load can stop early instead of being
            // waited for in full. It comes down afterwards, or a later load would be told to stop
            // at once.
            s_quitting = true;
            waitForDone();
            s_quitting = false;
        });
    }
    // Shared by the worker, which fills it, and the finished handler, which reads it only after
    // the worker has ended; that order makes a lock needless.
    auto result = std::make_shared<CCPhotos::LoadResult>();
    QThread *thread = QThread::create([result] { *result = CCPhotos::load([] { return s_quitting.load(); }); });
    thread->setObjectName(QStringLiteral("PhotosLoad"));
    running() = thread;
    QObject::connect(thread, &QThread::finished, app, [thread, result] {
        // Cleared before finish() runs the callbacks, so a callback asking for another load starts
        // a thread instead of waiting on one that has ended.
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
    // The thread's end reaches the program as a posted call, delivered here; with no thread
    // running there is nothing to deliver (the program's end would otherwise run whatever the
    // closing windows left posted).
    QThread *thread = running();
    if (!thread)
        return;
    thread->wait();
    // A null receiver and type 0 deliver the posted events of every object of this thread, not
    // just this load's, so other handlers may run inside this call. The waiters have been answered
    // when it returns.
    QCoreApplication::sendPostedEvents(nullptr, 0);
}

} // namespace CCPhotosLoader

// ---- iPhoto and Aperture -----------------------------------------------------------------------

namespace {

struct LibraryWaiter
{
    QPointer<QObject> context;
    std::function<void(const CCLibraryLoader::Result &)> done;
};

struct LibraryState
{
    QPointer<QThread> thread;
    // Belongs to one read, not to the kind: each load makes a new flag, so a cancelled read stays
    // cancelled while a later one runs.
    std::shared_ptr<std::atomic<bool>> cancelled;
    QList<LibraryWaiter> waiters;
};

LibraryState &libraryState(CCLibraryLoader::Kind kind)
{
    // Indexed by the value of Kind, so a further kind needs a larger array.
    static LibraryState states[2];
    return states[int(kind)];
}

// Every read thread not yet ended, cancelled ones included.
QList<QPointer<QThread>> &libraryThreads()
{
    static QList<QPointer<QThread>> list;
    return list;
}

// Used for both a finished and a cancelled read. Whichever comes first takes the whole list, so a
// waiter is answered once.
void answerLibrary(CCLibraryLoader::Kind kind, const CCLibraryLoader::Result &result)
{
    const QList<LibraryWaiter> list = std::exchange(libraryState(kind).waiters, {});
    for (const LibraryWaiter &waiter : list)
        if (waiter.context)
            waiter.done(result);
}

QString libraryTitle(CCLibraryLoader::Kind kind)
{
    return kind == CCLibraryLoader::Kind::IPhoto ? QStringLiteral("iPhoto") : QStringLiteral("Aperture");
}

} // namespace

namespace CCLibraryLoader {

void load(Kind kind, QObject *context, std::function<void(const Result &result)> done)
{
    LibraryState &state = libraryState(kind);
    state.waiters.append(LibraryWaiter{context, std::move(done)});
    // cancel() clears this pointer, so a load asked for after a cancel starts a second thread
    // beside the one left behind.
    if (state.thread)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { waitForDone(); });
    }
    const bool iPhoto = kind == Kind::IPhoto;
    // The settings are read here and captured by value, so the worker keeps those in force when
    // the read began.
    const QString folder = CCPhotoLibrary::folderFromSetting(iPhoto ? CCiPhoto::kLibraryPathKey : CCAperture::kLibraryPathKey);
    const bool videoOnly = CCiPhoto::isShowVideoOnly();
    // The outer pointer is a slot shared with the worker, the inner one the reader it makes. The
    // slot of the other kind stays empty, which tells the finished handler what was read.
    auto iPhotoReader = std::make_shared<std::shared_ptr<CCiPhoto>>();
    auto apertureReader = std::make_shared<std::shared_ptr<CCAperture>>();
    QThread *thread = QThread::create([iPhoto, folder, videoOnly, iPhotoReader, apertureReader] {
        if (iPhoto)
            *iPhotoReader = std::make_shared<CCiPhoto>(folder, videoOnly);
        else
            *apertureReader = std::make_shared<CCAperture>(folder);
    });
    thread->setObjectName(iPhoto ? QStringLiteral("iPhotoLoad") : QStringLiteral("ApertureLoad"));
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    state.thread = thread;
    state.cancelled = cancelled;
    libraryThreads().append(thread);
    QObject::connect(thread, &QThread::finished, app, [kind, thread, cancelled, folder, iPhotoReader, apertureReader] {
        LibraryState &state = libraryState(kind);
        // After a cancel and a new load this holds the newer thread, which the end of the older
        // one must not clear.
        if (state.thread == thread)
            state.thread = nullptr;
        libraryThreads().removeAll(thread);
        thread->deleteLater();
        if (cancelled->load())
            return; // answered when it was cancelled
        Result result;
        QString file;
        if (*iPhotoReader) {
            // The new reader replaces the shared one even when it found no library.
            CCiPhoto::setSharedInstance(*iPhotoReader);
            result.ok = (*iPhotoReader)->hasLibrary();
            file = (*iPhotoReader)->libraryFilePath();
        } else if (*apertureReader) {
            CCAperture::setSharedInstance(*apertureReader);
            result.ok = (*apertureReader)->hasLibrary();
            file = CCPhotoLibrary::libraryFile(folder);
        }
        // With no folder set, the result is not ok but carries no error text. Otherwise the
        // message depends on the library file: present means damaged, absent means no library
        // there.
        if (!result.ok && !folder.isEmpty()) {
            result.error = QFileInfo(file).isFile()
                ? QStringLiteral("The %1 library file \"%2\" is damaged and could not be read.").arg(libraryTitle(kind), file)
                : QStringLiteral("No %1 library was found in \"%2\".").arg(libraryTitle(kind), folder);
            qCWarning(lcPhotosLoader) << result.error;
        }
        answerLibrary(kind, result);
    });
    thread->start();
}

bool isLoading(Kind kind)
{
    return libraryState(kind).thread != nullptr;
}

void cancel(Kind kind)
{
    LibraryState &state = libraryState(kind);
    if (!state.thread)
        return;
    state.cancelled->store(true);
    // Cleared before the waiters are answered, so a callback may start a new read at once. The
    // flag above also drops a read that has ended but whose finished call is still to be
    // delivered.
    state.thread = nullptr;
    Result result;
    result.cancelled = true;
    result.error = QStringLiteral("Reading the %1 library was cancelled.").arg(libraryTitle(kind));
    answerLibrary(kind, result);
}

void waitForDone()
{
    // As the Photos loader: the ends of the threads waited for are delivered, when there were any.
    bool waited = false;
    // Cancelled reads are waited for too, since a thread stays in this list until its end has been
    // delivered.
    const QList<QPointer<QThread>> threads = libraryThreads();
    for (const QPointer<QThread> &thread : threads)
        if (thread) {
            thread->wait();
            waited = true;
        }
    if (waited)
        QCoreApplication::sendPostedEvents(nullptr, 0);
}

} // namespace CCLibraryLoader
