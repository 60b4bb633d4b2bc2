// Lumora's entry point: the program is assembled by LumoraProgram, which the tests of the
// assembled program call too.

#include "app/LumoraProgram.h"
#include "platform/FontConfigAhead.h"
#include "platform/FreshMemory.h"
#include "platform/ProgramEnd.h"
#include "shell/CCApplication.h"

int main(int argc, char *argv[])
{
    // The windows' backing stores and the canvas's pictures take most of a launch's heap, which
    // grows with the screen: some 6 MB at 1366 × 768, 8 MB at 1600 × 1000 and 10 MB at
    // 1920 × 1080 on X, 17 MB at 2560 × 1440. Pages faulted in ahead and never written cost
    // their clearing all the same (some 0.3 ms each 2 MB): those past 10 MB (past the last
    // huge page's edge within them) are faulted in when they are first written. The first
    // megabyte, which the application object and the menus take, is there at once; a thread of
    // its own faults in the rest meanwhile.
    if (std::thread rest = FreshMemory::prepareHeapBeside(std::size_t(10) << 20, std::size_t(1) << 20); rest.joinable())
        rest.detach();
    // fontconfig's configuration is read meanwhile, for the font database the first window needs.
    // It starts once the heap's first part is there: beside it, the reading's own faults and
    // mapped files held up the main thread's (some 1.8 ms of a launch).
    FontConfigAhead::start();
    const LumoraProgram::Options options = LumoraProgram::optionsFromArguments(argc, argv);
    // No drawing context shared program-wide is asked for here: the map sheet makes the one its
    // web view needs when it first opens (a launch would otherwise load the GL driver).
    CCApplication app(argc, argv);
    LumoraProgram::prepareApplication(app);
    LumoraProgram::start(options);
    const int status = app.exec();
    LumoraProgram::finish();
    // Everything is saved and closed: what is left is freeing memory, which the system does.
    if (LumoraProgram::mayEndAtOnce())
        ProgramEnd::endNow(status);
    return status;
}
