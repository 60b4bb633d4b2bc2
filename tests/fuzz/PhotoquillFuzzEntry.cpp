/*
 * Writes the input to a database file, loads it as a library and serializes the resulting
 * dictionary to memory. The folder is static and serves all runs in the process, so leftovers are
 * removed before each write.
 */
#include "PhotoquillFuzzEntry.h"

#include "ArchiveFuzzEntry.h"
#include "photoquill/MLPhotoquill.h"
#include "photoquill/PQShotwellLibrary.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QTemporaryDir>

int lumoraFuzzPhotoquill(const uint8_t *data, size_t size)
{
    lumoraFuzzEnsureGuiApplication();
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString path = folder.filePath(QStringLiteral("photo.db"));
    // A journal left by an earlier input would be rolled into this one.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    {
        // The enclosing block closes the file, and so flushes it, before the library opens the
        // same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    PQShotwellLibrary library;
    PQShotwellLibrary::Options options;
    options.databasePath = path;
    options.busyTimeoutMs = 0;
    if (!library.load(options))
        return 0;
    QByteArray bytes;
    PropertyList::write(MLPhotoquill::libraryDictionary(library), PropertyList::Format::Xml, &bytes);
    return 0;
}
