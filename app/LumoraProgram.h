#pragma once

#include <QIcon>
#include <QStringList>

class CCDocumentController;
class QApplication;

// The one place that assembles Lumora: main() and the tests of the assembled program start it
// through the same functions, so a test reaches what a user reaches.
//
//   LumoraProgram::Options options = LumoraProgram::optionsFromArguments(argc, argv);
//   CCApplication app(argc, argv);
//   LumoraProgram::prepareApplication(app);
//   LumoraProgram::start(options);
//   const int status = app.exec();
//   LumoraProgram::finish();
//   if (LumoraProgram::mayEndAtOnce())
//       ProgramEnd::endNow(status);
//
// Every subsystem is installed explicitly by start(), in build order; no library installs
// anything from a static initialiser or when it is first used.
namespace LumoraProgram {

struct Options
{
    // "--no-assistant": nothing untitled opens at launch, neither the assistant.
    bool noAssistant = false;
    // The documents named on the command line (every argument not starting with '-').
    QStringList files;
    // Whether the launch asks the update feed (when one is set and checks are on).
    bool checkForUpdates = true;
};

// Reads the command line (argv[0] is the program). Sets the environment's no-assistant run
// mode, which must hold before the application object exists.
Options optionsFromArguments(int argc, const char *const *argv);

// What the application object needs before anything is shown: organisation and application
// names and version, the application icon (every window carries it), the desktop file name,
// the program's style, the guard that keeps every window on its screen and the preferences
// seeded at every launch.
void prepareApplication(QApplication &app);

// The program's icon, drawn from the SVG that the installation renders into the hicolor sizes.
QIcon applicationIcon();

// Starts the program, once per process: takes over an older installation's folders and
// preferences (before anything creates the support folder), writes the crash marker, installs
// every subsystem, makes the document controller with the assistant and the welcome window,
// registers the menu bar's commands, finishes launching and, from the event loop, opens the
// documents asked for (or the assistant). Answers the document controller; a second call
// answers the same one and does nothing else.
CCDocumentController *start(const Options &options);

// The running program's document controller (null before start).
CCDocumentController *documents();

// Installs every subsystem's pieces, in build order (start() calls it; once per process).
void installSubsystems();

// After the event loop has ended, while the application still exists: removes the crash
// marker of an orderly quit, waits for the picture loaders and library loads still running
// and lets go of the document controller and its windows.
void finish();

// After finish(): whether the process may end at once (ProgramEnd::endNow) rather than take
// the application down. Not while the program owns the clipboard, which Qt hands to the
// desktop's clipboard manager as the application goes, so that what was copied can still be
// pasted; nor in a build with the address sanitizer, whose leak check runs at exit.
bool mayEndAtOnce();

} // namespace LumoraProgram
