// Prints the MIME type the desktop's database gives each argument by its name alone.
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QMimeDatabase db;
    for (const QString &path : app.arguments().mid(1))
        std::printf("%s\n", qPrintable(db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name()));
    return 0;
}
