/*
 * Three independent entry points hand raw input to the disc database reply parsers, the disc
 * project readers and the video probe. Results are ignored; only a crash or sanitizer report
 * matters. The first two work in memory, while the probe needs a real file.
 */
#include "DiscVideoFuzzEntry.h"

#include "import/cd/CCDAudioCDToc.h"
#include "import/cd/CCDCDDBRequest.h"
#include "import/projects/CCDDiscProjects.h"
#include "import/video/CCDVideoProbe.h"
#include "import/av/CCDAvVideo_p.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

int lumoraFuzzCddbReplies(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    CCDRawToc table;
    // A fixed table with rising starts and the lead-out after them, so only the reply varies.
    table.tracks = {CCDTocEntry{1, 0, false}, CCDTocEntry{2, 17850, false}, CCDTocEntry{3, 39850, false}};
    table.leadout = 59850;
    QVariantMap information = CCDTocData(table);
    CCDCDDBRequest::parseQueryReply(reply, information);
    // Works on the same map, including whatever the first parser put there.
    CCDCDDBRequest::parseReadData(reply, information);
    return 0;
}

int lumoraFuzzDiscProjects(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    CCDDiscProjects::braseroRecords(bytes, &error);
    // As the program reads a project file: bounded by the file's size.
    CCDDiscProjects::readiDVDData(bytes, QStringLiteral("/home"), {});
    return 0;
}

int lumoraFuzzVideoProbe(const uint8_t *data, size_t size)
{
    // Made once and reused; each input overwrites the previous file.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.mkv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // Closing flushes the data, so the probe, which opens the path itself, sees the whole input.
    file.close();
    // The module's probe itself, built into the target so that the fuzzer sees its paths.
    CCDVideoProbe::probeFile(path, true, QSize(64, 48));
    return 0;
}
