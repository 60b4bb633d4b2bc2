/*
 * Keeps three replaceable runners, for print, calibrate and tray printing, each empty until set.
 * Print and calibrate share run(), which refuses an empty runner or a null document; its true
 * means that the runner was called, not that a page came out.
 */
#include "document/ui/CCPrintCommand.h"

#include <QString>

namespace CCPrintCommand {

namespace {

Runner &printRunner()
{
    static Runner runner;
    return runner;
}

Runner &calibrateRunner()
{
    static Runner runner;
    return runner;
}

TrayRunner &trayRunner()
{
    static TrayRunner runner;
    return runner;
}

bool run(const Runner &runner, CCDocument *document, QWidget *window)
{
    if (!runner || !document)
        return false;
    runner(document, window);
    return true;
}

} // namespace

void setPrintRunner(Runner runner)
{
    printRunner() = std::move(runner);
}

void setCalibrateRunner(Runner runner)
{
    calibrateRunner() = std::move(runner);
}

bool isPrintInstalled()
{
    return bool(printRunner());
}

bool isCalibrateInstalled()
{
    return bool(calibrateRunner());
}

bool print(CCDocument *document, QWidget *window)
{
    return run(printRunner(), document, window);
}

bool calibrate(CCDocument *document, QWidget *window)
{
    return run(calibrateRunner(), document, window);
}

void setTrayPrintRunner(TrayRunner runner)
{
    trayRunner() = std::move(runner);
}

bool printOnDiscTray(CCDocument *document, bool showPanels, QString *error)
{
    // The error text is written here only for a refusal, and the pointer may be null. Otherwise
    // the tray runner's own answer goes back to the caller.
    if (!trayRunner() || !document) {
        if (error)
            *error = QStringLiteral("printing is not available");
        return false;
    }
    return trayRunner()(document, showPanels, error);
}

} // namespace CCPrintCommand
