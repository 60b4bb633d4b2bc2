// Runs every file of the given folders (or the given files) through a fuzz entry once, so
// that the seed corpus and every crash found so far stay fixed in an ordinary build. The entry
// is the one named by LUMORA_FUZZ_ENTRY (the archive's value readers by default).
#include <cstddef>
#include <cstdint>

#ifndef LUMORA_FUZZ_ENTRY
#define LUMORA_FUZZ_ENTRY lumoraFuzzArchive
#endif
int LUMORA_FUZZ_ENTRY(const uint8_t *data, size_t size);

#include <QGuiApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int files = 0;
    for (const QString &arg : app.arguments().mid(1)) {
        QStringList paths;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths << it.next();
        } else {
            paths << arg;
        }
        paths.sort();
        for (const QString &path : paths) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 2;
            }
            const QByteArray bytes = f.readAll();
            LUMORA_FUZZ_ENTRY(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    return files > 0 ? 0 : 1;
}
