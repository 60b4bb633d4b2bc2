/*
 * Turns a signal into an event. passOn() writes the signal's number into a socket pair, the
 * notifier wakes takeSignal() in the event loop, and that calls the installed handler as ordinary
 * code. g_waiting holds the number from its arrival until the handler has returned.
 */
#include "platform/EndingSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace EndingSignals {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler writes the signal's number into one end; the event loop reads it from the other.
int g_channel[2] = {-1, -1};
volatile sig_atomic_t g_waiting = 0;

Handler &handler()
{
    static Handler installed;
    return installed;
}

extern "C" void passOn(int signal)
{
    // The signal is blocked while its own handler runs, so the raised one acts, by default action,
    // once this returns.
    if (g_waiting == signal) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_waiting = signal;
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_channel[1], &number, 1);
    errno = saved;
}

void takeSignal()
{
    unsigned char number = 0;
    if (::read(g_channel[0], &number, 1) != 1)
        return;
    if (handler())
        handler()(number);
    // Cleared after the handler, so a repeat while it runs still ends the process.
    g_waiting = 0;
}

} // namespace

void install(Handler onSignal)
{
    handler() = std::move(onSignal);
    if (g_channel[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_channel) != 0) {
        g_channel[0] = g_channel[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(g_channel[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &takeSignal);
    for (int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = passOn;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace EndingSignals
