/*
 * Opens a shared library with dlopen, fills a caller's pointer table through dlsym, and answers
 * whether the result can be used. The constructor does all the loading once and records either
 * success or an error text. The queries combine that fixed outcome with a mutex-guarded list of
 * sonames held unavailable, so a hold can come and go without reloading anything.
 */
#include "platform/RuntimeLibrary.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>

#include <atomic>
#include <mutex>

#include <dlfcn.h>

namespace {
Q_LOGGING_CATEGORY(lcLibrary, "lumora.platform.library")

// The sonames tests hold unavailable; the count keeps the common case to one atomic read.
std::atomic<int> gUnavailableCount{0};
std::mutex gUnavailableMutex;
QList<QByteArray> &unavailableNames()
{
    static QList<QByteArray> names;
    return names;
}

bool heldUnavailable(const char *soname)
{
    // Pairs with the release increment made after a name is appended; a zero count skips the lock.
    if (gUnavailableCount.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> lock(gUnavailableMutex);
    return unavailableNames().contains(QByteArray(soname));
}
} // namespace

RuntimeLibrary::RuntimeLibrary(const char *soname, std::initializer_list<Symbol> symbols) : m_soname(soname)
{
    // Clears any stale error, so that the text read after a failure belongs to this dlopen.
    dlerror();
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        m_error = QStringLiteral("%1 cannot be loaded: %2")
                      .arg(QString::fromLocal8Bit(soname), why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error"));
        qCWarning(lcLibrary).noquote() << m_error;
        return;
    }
    for (const Symbol &s : symbols) {
        dlerror();
        void *address = dlsym(handle, s.name);
        if (!address) {
            m_error = QStringLiteral("%1 lacks the function %2").arg(QString::fromLocal8Bit(soname), QString::fromLatin1(s.name));
            qCWarning(lcLibrary).noquote() << m_error;
            // Blanks slots already filled too: if the third of three functions is missing, the
            // first two return to null before the library is closed.
            for (const Symbol &t : symbols)
                t.store(t.slot, nullptr);
            dlclose(handle);
            return;
        }
        s.store(s.slot, address);
    }
    m_loaded = true;
}

bool RuntimeLibrary::isAvailable() const
{
    return m_loaded && !heldUnavailable(m_soname);
}

QString RuntimeLibrary::error() const
{
    if (!m_loaded)
        return m_error;
    if (heldUnavailable(m_soname))
        return QStringLiteral("%1 cannot be loaded: it is held unavailable").arg(QString::fromLocal8Bit(m_soname));
    return QString();
}

RuntimeLibrary::ScopedUnavailable::ScopedUnavailable(const char *soname) : m_soname(soname)
{
    std::lock_guard<std::mutex> lock(gUnavailableMutex);
    unavailableNames().append(m_soname);
    gUnavailableCount.fetch_add(1, std::memory_order_release);
}

RuntimeLibrary::ScopedUnavailable::~ScopedUnavailable()
{
    std::lock_guard<std::mutex> lock(gUnavailableMutex);
    // Removes one entry only, so with two holds on the same soname the library stays unavailable
    // until both are gone.
    unavailableNames().removeOne(m_soname);
    gUnavailableCount.fetch_sub(1, std::memory_order_release);
}
