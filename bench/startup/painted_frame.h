#pragma once
// "Painted frame" as the typing benchmarks and their bare reference both take it: the events a
// key caused are handled (the repaint and the flush of the window's backing store among them)
// and, on an X server, the server has taken in every request that went before (a round trip
// after the flush), so the frame is on the screen and not only in the program's buffers.
// Offscreen there is no server: processing the events is all.

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

#include <xcb/xcb.h>

namespace lumora::bench {

// The application's connection to the X server; null on other platforms.
inline xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

inline void waitForPaintedFrame()
{
    QCoreApplication::processEvents();
    if (xcb_connection_t *connection = x11Connection())
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace lumora::bench
