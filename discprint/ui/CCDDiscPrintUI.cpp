#include "discprint/ui/CCDDiscPrintUI.h"

#include "discprint/CCDDiscPrintJob.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/ui/CCDDiscPrintProgressWindow.h"

#include <QPointer>

namespace {
QPointer<CCDDiscPrintProgressWindow> g_windows[2];
}

void CCDDiscPrintUI::install()
{
    CCDDiscPrinters::install();
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::LightScribe, CCDDiscDrive::Labelflash}) {
        if (g_windows[kind])
            continue;
        auto *window = new CCDDiscPrintProgressWindow;
        window->setJob(CCDDiscPrinters::job(kind));
        CCDDiscPrinters::setFeedback(kind, window);
        g_windows[kind] = window;
    }
}

CCDDiscPrintProgressWindow *CCDDiscPrintUI::progressWindow(int kind)
{
    return kind == 0 || kind == 1 ? g_windows[kind].data() : nullptr;
}
