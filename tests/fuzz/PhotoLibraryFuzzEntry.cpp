/*
 * Parses the same bytes with two property list readers and builds library objects from the
 * results. The askEverything template puts the same questions to both library classes, so each
 * must keep offering the methods it calls. The answers are dropped.
 */
#include "PhotoLibraryFuzzEntry.h"

#include "media/library/CCAperture.h"
#include "media/library/CCiPhoto.h"
#include "media/plist/CCSafePropertyList.h"
#include "platform/PropertyList.h"

#include <QLoggingCategory>

namespace {

template<typename Reader>
void askEverything(const Reader &reader)
{
    // Runs one step past both ends: with 3 albums the indexes go from -1 to 3, so the reader must
    // also cope with the two that name no album.
    for (int i = -1; i <= reader.albumsCount(); ++i) {
        reader.albumName(i);
        if (const std::optional<QStringList> keys = reader.imageKeys(i))
            for (const QString &key : *keys) {
                reader.imagePathForKey(key);
                reader.thumbPathForKey(key);
                reader.captionForKey(key);
            }
    }
    for (const CCLibraryAlbumRef &album : reader.albums())
        reader.indexOfObjectInAlbumsArray(album.get());
    reader.albumsTreeNodeNames();
}

} // namespace

int lumoraFuzzPhotoLibraries(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.media.plist=false\nlumora.media.library=false"));
        return true;
    }();
    (void)quiet;
    // This does not copy the input, so the array must not be used after the call returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QVariantMap> parsed = CCSafePropertyList::dictionaryWithData(bytes, QStringLiteral("fuzz"))) {
        for (bool videoOnly : {false, true}) {
            const std::shared_ptr<CCiPhoto> reader = CCiPhoto::withParsedFile(*parsed, videoOnly);
            askEverything(*reader);
            reader->getAlbumByID(-2);
        }
    }
    const PropertyList::ReadResult read = PropertyList::read(bytes);
    if (read.ok && read.value.typeId() == QMetaType::QVariantMap)
        askEverything(*CCAperture::withParsedFile(read.value.toMap()));
    return 0;
}
