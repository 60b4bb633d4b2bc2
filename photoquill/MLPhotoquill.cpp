#include "photoquill/MLPhotoquill.h"

#include "photoquill/PQShotwellLibrary.h"
#include "platform/PropertyList.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &message)
{
    std::fprintf(stderr, "photoquill: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

extern "C" void onTimeLimit(int)
{
    static const char message[] = "photoquill: the time limit was reached before the library was read\n";
    const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    ::_exit(MLPhotoquill::TimeLimit);
}

QVariantMap itemDictionary(const MLMediaObject &object)
{
    QVariantMap item;
    if (!object.identifier.isEmpty())
        item.insert(QStringLiteral("Identifier"), object.identifier);
    if (!object.mediaSourceIdentifier.isEmpty())
        item.insert(QStringLiteral("MediaSourceIdentifier"), object.mediaSourceIdentifier);
    if (!object.name.isEmpty())
        item.insert(QStringLiteral("Caption"), object.name);
    QString type = QStringLiteral("Image");
    if (object.mediaType == MLMediaTypeAudio)
        type = QStringLiteral("Music");
    else if (object.mediaType == MLMediaTypeMovie)
        type = QStringLiteral("Movie");
    item.insert(QStringLiteral("MediaType"), type);
    if (!object.thumbnailPath.isEmpty())
        item.insert(QStringLiteral("ThumbPath"), object.thumbnailPath);
    if (!object.originalPath.isEmpty())
        item.insert(QStringLiteral("ImagePath"), object.originalPath);
    else if (!object.path.isEmpty())
        item.insert(QStringLiteral("ImagePath"), object.path);
    return item;
}

QVariantMap convert(const MLMediaGroup &group, const QVector<MLMediaObject> &objects,
                    const QVector<QVariantMap> &items)
{
    QVariantMap dictionary;
    const QString icon = MLPhotoquill::groupIconName(group);
    if (!icon.isEmpty())
        dictionary.insert(QStringLiteral("iconName"), icon);
    if (!group.mediaSourceIdentifier.isEmpty())
        dictionary.insert(QStringLiteral("MediaSourceIdentifier"), group.mediaSourceIdentifier);
    if (!group.name.isEmpty())
        dictionary.insert(QStringLiteral("AlbumName"), group.name);
    if (!group.identifier.isEmpty())
        dictionary.insert(QStringLiteral("AlbumId"), group.identifier);
    if (!group.typeIdentifier.isEmpty())
        dictionary.insert(QStringLiteral("TypeIdentifier"), group.typeIdentifier);

    QVariantList keyList;
    keyList.reserve(group.mediaObjects.size());
    for (int index : group.mediaObjects) {
        if (index < 0 || index >= objects.size())
            continue;
        QVariantMap item = items.at(index);
        if (!group.name.isEmpty())
            item.insert(QStringLiteral("AlbumName"), group.name);
        keyList.append(item);
    }
    dictionary.insert(QStringLiteral("KeyList"), keyList);

    if (!group.childGroups.isEmpty()) {
        QVariantList folders;
        for (const MLMediaGroup &child : group.childGroups)
            folders.append(convert(child, objects, items));
        dictionary.insert(QStringLiteral("Folders"), folders);
    }
    return dictionary;
}

} // namespace

QVariantMap MLPhotoquill::recursiveConvertMediaGroupToDictionary(const MLMediaGroup &group,
                                                                 const QVector<MLMediaObject> &objects)
{
    // Each object's dictionary is made once and shared by every group that lists it.
    QVector<QVariantMap> items;
    items.reserve(objects.size());
    for (const MLMediaObject &object : objects)
        items.append(itemDictionary(object));
    return convert(group, objects, items);
}

QString MLPhotoquill::groupIconName(const MLMediaGroup &group)
{
    if (group.mediaSourceIdentifier != MLMediaSourcePhotosIdentifier)
        return {};
    static const std::pair<QString, QString> table[] = {
        {MLPhotosRootGroupTypeIdentifier, QStringLiteral("media_photos")},
        {MLPhotosAllMomentsGroupTypeIdentifier, QStringLiteral("media_photos_moments")},
        {MLPhotosMomentGroupTypeIdentifier, QStringLiteral("media_photos_moments")},
        {MLPhotosAllCollectionsGroupTypeIdentifier, QStringLiteral("media_photos_collections")},
        {MLPhotosCollectionGroupTypeIdentifier, QStringLiteral("media_photos_collections")},
        {MLPhotosAllYearsGroupTypeIdentifier, QStringLiteral("media_photos_years")},
        {MLPhotosYearGroupTypeIdentifier, QStringLiteral("media_photos_years")},
        {MLPhotosFavoritesGroupTypeIdentifier, QStringLiteral("media_photos_favorites")},
        {MLPhotosPanoramasGroupTypeIdentifier, QStringLiteral("media_photos_panoramas")},
        {MLPhotosLastImportGroupTypeIdentifier, QStringLiteral("media_photos_lastImport")},
        {MLPhotosAlbumsGroupTypeIdentifier, QString()},
        {MLPhotosAlbumTypeIdentifier, QStringLiteral("media_photos_album")},
        {MLPhotosSmartAlbumTypeIdentifier, QStringLiteral("media_photos_album_smart")},
        {MLPhotosFolderTypeIdentifier, QStringLiteral("media_photos_folder")},
        {QStringLiteral("com.apple.Photos.PlacesAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesCountryAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesProvinceAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesCityAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesPointOfInterestAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.FacesAlbum"), QStringLiteral("media_iphoto_face")},
    };
    for (const auto &[type, icon] : table)
        if (group.typeIdentifier == type)
            return icon;
    return {};
}

QVariantMap MLPhotoquill::libraryDictionary(const PQShotwellLibrary &library)
{
    return recursiveConvertMediaGroupToDictionary(library.rootMediaGroup(), library.mediaObjects());
}

bool MLPhotoquill::writeDictionary(const QVariantMap &root, QString *error) const
{
    if (m_cachePath.isEmpty()) {
        if (error)
            *error = QStringLiteral("no output path");
        return false;
    }
    return PropertyList::writeFile(root, PropertyList::Format::Xml, m_cachePath, error);
}

int MLPhotoquill::run(const QStringList &arguments)
{
    static const QString usage = QStringLiteral("usage: photoquill [--library PATH] [--thumbnails FOLDER] OUT.plist");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists the photo library (Shotwell's) into a property list."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption library(QStringLiteral("library"),
                                     QStringLiteral("The library database (default: %1).")
                                         .arg(PQShotwellLibrary::defaultDatabasePath()),
                                     QStringLiteral("PATH"));
    const QCommandLineOption thumbnails(QStringLiteral("thumbnails"),
                                        QStringLiteral("The folder of the library's thumbnails (default: %1).")
                                            .arg(PQShotwellLibrary::defaultThumbnailFolder()),
                                        QStringLiteral("FOLDER"));
    parser.addOption(library);
    parser.addOption(thumbnails);
    parser.addPositionalArgument(QStringLiteral("OUT.plist"), QStringLiteral("The property list to write."));
    if (!parser.parse(arguments)) {
        say(parser.errorText());
        say(usage);
        return BadCommandLine;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return Written;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 || positional.first().isEmpty()
        || (parser.isSet(library) && parser.value(library).isEmpty())) {
        say(positional.size() > 1 ? QStringLiteral("exactly one output path is expected") : usage);
        if (positional.size() > 1)
            say(usage);
        return BadCommandLine;
    }

    MLPhotoquill tool;
    tool.setCachePath(positional.first());

    // An earlier output goes before anything is read: whatever way this run ends, no file at
    // the path is left that looks like its result.
    const QFileInfo out(tool.cachePath());
    if (out.isDir() && !out.isSymLink()) {
        say(QStringLiteral("cannot write %1: it is a folder").arg(tool.cachePath()));
        return WriteFailed;
    }
    if (!QFileInfo(out.absolutePath()).isDir()) {
        say(QStringLiteral("cannot write %1: the folder %2 does not exist").arg(tool.cachePath(), out.absolutePath()));
        return WriteFailed;
    }
    if (out.exists() || out.isSymLink()) {
        QFile earlier(tool.cachePath());
        if (!earlier.remove()) {
            say(QStringLiteral("cannot remove the earlier %1: %2").arg(tool.cachePath(), earlier.errorString()));
            return WriteFailed;
        }
    }

    // Every wait inside is bounded (another program's lock by the busy timeout); the limit
    // covers a library on a disk that stops answering.
    std::signal(SIGALRM, onTimeLimit);
    ::alarm(kTimeLimitSeconds);

    PQShotwellLibrary::Options options;
    options.databasePath = parser.isSet(library) ? parser.value(library) : PQShotwellLibrary::defaultDatabasePath();
    options.thumbnailFolder =
        parser.isSet(thumbnails) ? parser.value(thumbnails) : PQShotwellLibrary::defaultThumbnailFolder();
    PQShotwellLibrary photos;
    if (!photos.load(options)) {
        ::alarm(0);
        say(photos.errorString());
        return photos.failure() == PQShotwellLibrary::Failure::Missing ? NoLibrary : LibraryUnreadable;
    }
    const QVariantMap root = libraryDictionary(photos);
    ::alarm(0);

    QString error;
    if (!tool.writeDictionary(root, &error)) {
        say(QStringLiteral("cannot write %1: %2").arg(tool.cachePath(), error));
        return WriteFailed;
    }
    return Written;
}
