// Writes the shipped collages and backgrounds:
// lumora-make-designs <collages folder> <backgrounds folder> (normally resources/collages and
// resources/backgrounds; run with LUMORA_RESOURCE_DIR=$PWD/resources).

#include "document/CCFormatsCatalogs.h"
#include "media/designs/CCDDesignMaker.h"
#include "model/FTComponentClasses.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: lumora-make-designs <collages folder> <backgrounds folder>\n");
        return 2;
    }
    FTRegisterComponentClasses();
    CCInstallFormatsCatalogs();
    QString error;
    if (!CCDDesignMaker::writeCollages(arguments[1], &error) || !CCDDesignMaker::writeBackgrounds(arguments[2], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
