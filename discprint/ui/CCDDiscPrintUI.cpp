#include "discprint/ui/CCDDiscPrintUI.h"

#include "discprint/CCDDiscPrintJob.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/ui/CCDDiscPrintProgressWindow.h"

#include <QPointer>

#include <QCoreApplication>

namespace {
QPointer<CCDDiscPrintProgressWindow> g_windows[2];

// The windows go before the application object; the printers are told first.
void releaseWindows()
{
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::LightScribe, CCDDiscDrive::Labelflash}) {
        if (!g_windows[kind])
            continue;
        CCDDiscPrinters::setFeedback(kind, nullptr);
        delete g_windows[kind].data();
    }
}
}

void CCDDiscPrintUI::install()
{
    CCDDiscPrinters::install();
    if (!g_windows[0] && !g_windows[1])
        qAddPostRoutine(releaseWindows);
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::LightScribe, CCDDiscDrive::Labelflash}) {
        if (g_windows[kind])
            continue;
        auto *window = new CCDDiscPrintProgressWindow;
        window->setJob([kind] { return CCDDiscPrinters::job(kind); });
        CCDDiscPrinters::setFeedback(kind, window);
        g_windows[kind] = window;
    }
}

CCDDiscPrintProgressWindow *CCDDiscPrintUI::progressWindow(int kind)
{
    return kind == 0 || kind == 1 ? g_windows[kind].data() : nullptr;
}
