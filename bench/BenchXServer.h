#pragma once

// An X server of the benchmark program's own: `lumora_bench --lumora_x11` starts Xvfb on a free
// display before the application object is made, so that every window the benchmarks show is
// drawn, flushed and answered through xcb as on a user's desktop. The server ends with the
// program. Benchmarks that gate what the user sees on a display are registered with
// LUMORA_DISPLAY_GATED_BENCHMARK (BenchGate.h) and run in both modes.

#include "BenchGate.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class BenchXServer
{
public:
    BenchXServer() = default;
    BenchXServer(const BenchXServer &) = delete;
    BenchXServer &operator=(const BenchXServer &) = delete;
    ~BenchXServer() { stop(); }

    // Starts Xvfb on a screen of `screen` ("1366x768x24"); answers the display's name (":N"), or
    // an empty string when Xvfb is missing or does not start (the reason is printed).
    std::string start(const char *screen = "1366x768x24")
    {
        int numberPipe[2];
        if (::pipe(numberPipe) != 0) {
            std::perror("pipe");
            return {};
        }
        const std::string numberFd = std::to_string(numberPipe[1]);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(numberPipe[0]);
            // Its own process group, so that nothing the benchmarks send to theirs reaches it.
            ::setpgid(0, 0);
            ::execlp("Xvfb", "Xvfb", "-displayfd", numberFd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                     static_cast<char *>(nullptr));
            std::fprintf(stderr, "Xvfb cannot be started: %s\n", std::strerror(errno));
            ::_exit(127);
        }
        ::close(numberPipe[1]);
        if (m_pid < 0) {
            ::close(numberPipe[0]);
            std::perror("fork");
            return {};
        }
        // Xvfb writes the display's number and a line end once it accepts connections.
        std::string number;
        char c = 0;
        while (::read(numberPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(numberPipe[0]);
        if (number.empty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            stop();
            return {};
        }
        return ":" + number;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// On the program's own X server: a round trip to the server, which answers only once it has
// handled every request sent before (the frames a window flushed among them), so that a timed
// repaint ends when the server has the picture. Offscreen it does nothing.
inline void benchXSync()
{
    if (!benchOnX11())
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
