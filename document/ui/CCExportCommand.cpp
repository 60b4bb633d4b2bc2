/*
 * Holds one process-wide export function, empty until set; run() calls it with the document and
 * window, or answers false without a function or document.
 */
#include "document/ui/CCExportCommand.h"

namespace CCExportCommand {

namespace {

Runner &installed()
{
    static Runner runner;
    return runner;
}

} // namespace

void setRunner(Runner runner)
{
    installed() = std::move(runner);
}

bool isInstalled()
{
    return bool(installed());
}

bool run(CCDocument *document, QWidget *window)
{
    if (!installed() || !document)
        return false;
    installed()(document, window);
    return true;
}

} // namespace CCExportCommand
