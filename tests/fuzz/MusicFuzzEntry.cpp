#include "MusicFuzzEntry.h"

#include "import/music/CCDAudioTags.h"
#include "import/av/CCDAvAudioTags_p.h"
#include "import/music/CCDMusicLibrary.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

int lumoraFuzzMusicLibrary(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (const std::optional<CCDMusicLibrary> library = readMusicLibrary(&buffer)) {
        const CCDMusicLibraryModel model = buildMusicLibraryModel(*library);
        // Every tree node names a playlist of its list.
        std::function<void(const QList<CCDPlaylistNode> &, qsizetype)> walk = [&](const QList<CCDPlaylistNode> &nodes, qsizetype count) {
            for (const CCDPlaylistNode &node : nodes) {
                if (node.index < 0 || node.index >= count)
                    abort();
                walk(node.children, count);
            }
        };
        walk(model.audioTree, model.audioPlayList.size());
        walk(model.videoTree, model.videoPlayList.size());
        if (model.audioList.size() != model.audioPlayList.size() || model.videoList.size() != model.videoPlayList.size())
            abort();
    }
    return 0;
}

int lumoraFuzzAudioTags(const uint8_t *data, size_t size)
{
    // The reader takes a path: the input is written to a file of its own per run.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    // The module's reader itself, built into the target so that the fuzzer sees its paths.
    const QVariantMap record = CCDAvAudioTags::read(path, true);
    if (!record.isEmpty() && record.value(QStringLiteral("Path")).toString() != path)
        abort();
    for (const QVariant &image : record.value(QStringLiteral("Images")).toList())
        if (image.value<QImage>().width() > kMaxPictureSide)
            abort();
    CCDAvAudioTags::lyrics(path);
    return 0;
}
