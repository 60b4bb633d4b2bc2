// Writes the previews shipped with the collages and backgrounds:
// lumora-make-design-previews [--frame] <folder>... renders every document package below each
// folder into the folder's "DesignPreviews" companion (with --frame, the element's outline drawn,
// as the backgrounds browser shows them). Run by the build on the resource folder it makes.

#include "barcode/CFTBarCode.h"
#include "document/CCFormatsCatalogs.h"
#include "formats/FTFormats.h"
#include "media/designs/CADesignPreviews.h"
#include "model/FTComponentClasses.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList folders = QCoreApplication::arguments().mid(1);
    const bool frame = !folders.isEmpty() && folders.constFirst() == QLatin1String("--frame");
    if (frame)
        folders.removeFirst();
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: lumora-make-design-previews [--frame] <folder>...\n");
        return 2;
    }
    FTRegisterComponentClasses();
    FTRegisterBarcodeComponent();
    FTRegisterFormats();
    CCInstallFormatsCatalogs();
    int written = 0;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo package(it.next());
            if (package.suffix().compare(QLatin1String("voskdoc"), Qt::CaseInsensitive) != 0)
                continue;
            QString error;
            if (!CADesignPreviews::writePreviews(package.filePath(), CADesignPreviews::folderFor(package.absolutePath()),
                                                 frame, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d document previews written\n", written);
    return 0;
}
