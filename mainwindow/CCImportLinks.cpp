/*
 * Keeps three process-wide slots, for the data-file chooser, the record formatter and the
 * long-work runner, that are filled through setters and read through getters. Each setter replaces
 * what was there. Until a slot is filled, the first two getters return empty functions and the
 * runner getter returns null, so callers test before they call.
 */
#include "mainwindow/CCImportLinks.h"

#include <QTextDocument>

namespace CCImportLinks {

namespace {

DataFileChooser &chooser()
{
    // Built on the first call, so a setter may run during another source file's static
    // initialisation.
    static DataFileChooser installed;
    return installed;
}

RecordFormatter &formatter()
{
    static RecordFormatter installed;
    return installed;
}

} // namespace

void setDataFileChooser(DataFileChooser c)
{
    chooser() = std::move(c);
}

const DataFileChooser &dataFileChooser()
{
    return chooser();
}

void setRecordFormatter(RecordFormatter f)
{
    formatter() = std::move(f);
}

const RecordFormatter &recordFormatter()
{
    return formatter();
}

} // namespace CCImportLinks

namespace CCLongWork {

namespace {

std::optional<Runner> &installed()
{
    static std::optional<Runner> runner;
    return runner;
}

} // namespace

// An empty runner (no function given) uninstalls the one installed: tests run with and
// without one.
void setRunner(Runner runner)
{
    if (runner.isRunning || runner.launch || runner.setStatus || runner.setCount || runner.increment)
        installed() = std::move(runner);
    else
        installed().reset();
}

const Runner *runner()
{
    // Points into the slot itself: uninstalling the runner ends the object, so fetch it anew for
    // each use.
    return installed() ? &*installed() : nullptr;
}

void finishJobOf(QObject *target)
{
    if (const Runner *installedRunner = runner(); installedRunner && installedRunner->finishJobOf)
        installedRunner->finishJobOf(target);
}

} // namespace CCLongWork
