/*
 * Connects each kind of disc printer to a progress window that is created only when needed.
 * install() registers one feedback object per kind; its calls are forwarded to that kind's window,
 * which is made on first use. Both global arrays are indexed by the drive kind, and releaseWindows
 * empties them when the application ends.
 */
#include "discprint/ui/CCDDiscPrintUI.h"

#include "discprint/CCDDiscPrintJob.h"
#include "discprint/CCDDiscPrintFeedback.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/ui/CCDDiscPrintProgressWindow.h"
#include "platform/ProgramEnd.h"

#include <QPointer>

#include <QCoreApplication>

namespace {
QPointer<CCDDiscPrintProgressWindow> g_windows[2];

// The feedback the printers hold: the kind's progress window, made when a print first speaks.
class LazyProgress : public CCDDiscPrintFeedback
{
public:
    explicit LazyProgress(CCDDiscDrive::Kind kind) : m_kind(kind) {}
    void showWindow(const QString &title) override { window()->showWindow(title); }
    void closeWindow() override
    {
        // Goes round window() on purpose: closing must not create a window just to hide it.
        if (g_windows[m_kind])
            g_windows[m_kind]->closeWindow();
    }
    void setCaption(const QString &caption) override { window()->setCaption(caption); }
    void setStatus(const QString &status) override { window()->setStatus(status); }
    void setBar(int maximum, int value, bool animating) override { window()->setBar(maximum, value, animating); }
    void setButton(const QString &title, bool enabled) override { window()->setButton(title, enabled); }
    void ask(const Question &question, std::function<void(int)> answered) override
    {
        window()->ask(question, std::move(answered));
    }
    void openUrl(const QUrl &url) override { window()->openUrl(url); }

    CCDDiscPrintProgressWindow *window()
    {
        if (!g_windows[m_kind]) {
            auto *made = new CCDDiscPrintProgressWindow;
            const CCDDiscDrive::Kind kind = m_kind;
            // Captures the kind by value rather than `this`, so the window does not depend on this
            // feedback object, and looks the job up anew at each call.
            made->setJob([kind] { return CCDDiscPrinters::job(kind); });
            g_windows[m_kind] = made;
        }
        return g_windows[m_kind];
    }

private:
    CCDDiscDrive::Kind m_kind;
};

LazyProgress *g_feedback[2] = {nullptr, nullptr};

// The windows go before the application object; the printers are told first.
void releaseWindows()
{
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::LightScribe, CCDDiscDrive::Labelflash}) {
        if (!g_feedback[kind])
            continue;
        // The printers lose their feedback pointer before the window and the object behind it are
        // deleted; the other order would leave them a dangling pointer in between.
        CCDDiscPrinters::setFeedback(kind, nullptr);
        delete g_windows[kind].data();
        delete g_feedback[kind];
        g_feedback[kind] = nullptr;
    }
}
}

void CCDDiscPrintUI::install()
{
    CCDDiscPrinters::install();
    // Has to come before the loop, which fills the slots: empty slots mark the first install, so
    // repeated calls do not register the cleanup again.
    if (!g_feedback[0] && !g_feedback[1])
        ProgramEnd::atApplicationEnd(releaseWindows);
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::LightScribe, CCDDiscDrive::Labelflash}) {
        if (g_feedback[kind])
            continue;
        // The window itself is made by the first print of the kind: a launch makes none.
        g_feedback[kind] = new LazyProgress(kind);
        CCDDiscPrinters::setFeedback(kind, g_feedback[kind]);
    }
}

// Makes the window if the kind has none yet. Null for a kind other than 0 or 1, before install(),
// and after the windows are released.
CCDDiscPrintProgressWindow *CCDDiscPrintUI::progressWindow(int kind)
{
    return (kind == 0 || kind == 1) && g_feedback[kind] ? g_feedback[kind]->window() : nullptr;
}
