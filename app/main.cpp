// Lumora's entry point: the program is assembled by LumoraProgram, which the tests of the
// assembled program call too.

#include "app/LumoraProgram.h"
#include "platform/FontConfigAhead.h"
#include "platform/FreshMemory.h"
#include "platform/ProgramEnd.h"
#include "shell/CCApplication.h"

int main(int argc, char *argv[])
{
    // fontconfig's configuration is read meanwhile, for the font database the first window needs.
    FontConfigAhead::start();
    // The windows' backing stores and the canvas's pictures take some 16 MB at once.
    FreshMemory::prepareHeap(std::size_t(16) << 20);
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
