// Lumora's entry point: the program is assembled by LumoraProgram, which the tests of the
// assembled program call too.

#include "app/LumoraProgram.h"
#include "shell/CCApplication.h"

int main(int argc, char *argv[])
{
    const LumoraProgram::Options options = LumoraProgram::optionsFromArguments(argc, argv);
    // The map sheet's web view (a module loaded when it first opens) shares the drawing
    // context, which has to be asked for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CCApplication app(argc, argv);
    LumoraProgram::prepareApplication(app);
    LumoraProgram::start(options);
    const int status = app.exec();
    LumoraProgram::finish();
    return status;
}
