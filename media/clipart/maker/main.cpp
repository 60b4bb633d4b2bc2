// lumora-make-clipart SOURCE_FOLDER LIBRARY_FOLDER [--jobs N] [--max N] [--log FILE]
//
// Makes a clip-art library (pictures, thumbnails, category indexes, the swish-e keyword index)
// in LIBRARY_FOLDER from the SVG and PNG pictures below SOURCE_FOLDER; see
// media/clipart/CCClipArtLibraryMaker.h. Exits 0 when the library was made, else 1 with a line
// on standard error. The log (FILE, else standard error) has a line "left out PATH: REASON" for
// every file that is not in the library (one that draws blank or cannot be read); a summary
// line follows on standard output.
#include "media/clipart/CCClipArtLibraryMaker.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    // Pictures are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // SVG files of every origin use features the renderer leaves out; that is no error here.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.svg.warning=false\nqt.svg.debug=false"));

    QStringList args = app.arguments().mid(1);
    CCClipArtLibraryMaker::Options options;
    QStringList paths;
    QString logPath;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--log") && i + 1 < args.size()) {
            logPath = args[++i];
        } else if ((args[i] == QLatin1String("--jobs") || args[i] == QLatin1String("--max")) && i + 1 < args.size()) {
            bool ok = false;
            const int n = args[i + 1].toInt(&ok);
            if (!ok || n < 0) {
                std::fprintf(stderr, "lumora-make-clipart: %s needs a number\n", qPrintable(args[i]));
                return 1;
            }
            (args[i] == QLatin1String("--jobs") ? options.jobs : options.maxPictures) = n;
            ++i;
        } else {
            paths << args[i];
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: lumora-make-clipart SOURCE_FOLDER LIBRARY_FOLDER [--jobs N] [--max N] [--log FILE]\n");
        return 1;
    }
    const CCClipArtLibraryMaker::Result result = CCClipArtLibraryMaker::make(paths[0], paths[1], options);
    if (!result.ok) {
        std::fprintf(stderr, "lumora-make-clipart: %s\n", qPrintable(result.error));
        return 1;
    }
    // The summary, then the log: each file left out on a line of its own.
    std::printf("%d pictures in %d categories (%d files left out)\n", result.pictures, result.categories,
                result.skipped);
    QByteArray log;
    for (const QString &line : result.leftOut)
        log += "left out " + line.toUtf8() + '\n';
    if (logPath.isEmpty()) {
        std::fputs(log.constData(), stderr);
    } else {
        QFile file(logPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(log) != log.size()) {
            std::fprintf(stderr, "lumora-make-clipart: the log '%s' cannot be written\n", qPrintable(logPath));
            return 1;
        }
        std::printf("the files left out are listed in %s\n", qPrintable(logPath));
    }
    return 0;
}
