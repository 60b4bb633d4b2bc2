// Writes the shipped templates: lumora-make-templates <folder> (normally resources/templates).

#include "document/CCFormatsCatalogs.h"
#include "model/FTComponentClasses.h"
#include "shell/CCDTemplateMaker.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: lumora-make-templates <folder>\n");
        return 2;
    }
    FTRegisterComponentClasses();
    CCInstallFormatsCatalogs();
    QString error;
    if (!CCDTemplateMaker::writeTemplates(arguments[1], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
