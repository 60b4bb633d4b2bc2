/*
 * Builds a clip-art library from a folder of SVG and PNG files. The work runs in phases that must
 * keep their order: gather distinct files, convert them on worker threads, write pictures,
 * thumbnails and category indexes into a hidden stage folder, have swish-e index the words, then
 * rename the stage into place. A source and its converted result share one index in two parallel
 * vectors, which is how workers and the later phases match them. Nothing is written to disk before
 * the workers are joined.
 */
#include "media/clipart/CCClipArtLibraryMaker.h"

#include "media/clipart/CCClipArtCategories.h"
#include "media/clipart/CCClipArtFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Tested while gathering and again in makeOne(), which opens the file anew.
constexpr qint64 kMaxSourceBytes = qint64(32) * 1024 * 1024;
// Bounds the declared width and height of raster sources; an SVG is drawn at thumbnail size and
// does not need it.
constexpr int kMaxRasterSide = 8192;

const QString kSvgNs = QStringLiteral("http://www.w3.org/2000/svg");
const QString kDcNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kRdfNs = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");

// Folder names of a source (lower case, "_" and "-" as blanks) to categories. A folder whose
// name is itself a category ("Music", "cinema & media") maps onto it.
const QHash<QString, QString> &folderCategories()
{
    // Keys must have the form folderKey() produces, lower case with single blanks, or they are
    // never found: "Map_Symbols" is looked up as "map symbols". The values become index file names
    // and title keys, so they must be spelled as in categoryNames().
    static const QHash<QString, QString> table = {
        {QStringLiteral("animals"), QStringLiteral("Animals")},
        {QStringLiteral("buildings"), QStringLiteral("Architecture")},
        {QStringLiteral("furniture"), QStringLiteral("House & Home")},
        {QStringLiteral("homes"), QStringLiteral("House & Home")},
        {QStringLiteral("buttons"), QStringLiteral("Computers")},
        {QStringLiteral("computer"), QStringLiteral("Computers")},
        {QStringLiteral("games"), QStringLiteral("Fun")},
        {QStringLiteral("containers"), QStringLiteral("Things")},
        {QStringLiteral("decorations"), QStringLiteral("Ornament")},
        {QStringLiteral("education"), QStringLiteral("Education & Schools")},
        {QStringLiteral("books"), QStringLiteral("Education & Schools")},
        {QStringLiteral("electronics"), QStringLiteral("Science & Technology")},
        {QStringLiteral("food"), QStringLiteral("Food")},
        {QStringLiteral("geography"), QStringLiteral("Maps & Flags")},
        {QStringLiteral("astronomy"), QStringLiteral("Science & Technology")},
        {QStringLiteral("logos"), QStringLiteral("Symbols")},
        {QStringLiteral("office"), QStringLiteral("Business & Office")},
        {QStringLiteral("people"), QStringLiteral("People")},
        {QStringLiteral("plants"), QStringLiteral("Flora")},
        {QStringLiteral("recreation"), QStringLiteral("Fun")},
        {QStringLiteral("art"), QStringLiteral("Art & Culture")},
        {QStringLiteral("holiday"), QStringLiteral("Holidays & Celebrations")},
        {QStringLiteral("party"), QStringLiteral("Holidays & Celebrations")},
        {QStringLiteral("music"), QStringLiteral("Music")},
        {QStringLiteral("religion"), QStringLiteral("Religion & Myth")},
        {QStringLiteral("fantasy"), QStringLiteral("Religion & Myth")},
        {QStringLiteral("sports"), QStringLiteral("Sports & Fitness")},
        {QStringLiteral("toys"), QStringLiteral("Kids")},
        {QStringLiteral("science"), QStringLiteral("Science & Technology")},
        {QStringLiteral("medicine"), QStringLiteral("Health & Medical")},
        {QStringLiteral("shapes"), QStringLiteral("Basic Shapes")},
        {QStringLiteral("signs and symbols"), QStringLiteral("Symbols")},
        {QStringLiteral("flags"), QStringLiteral("Maps & Flags")},
        {QStringLiteral("map symbols"), QStringLiteral("Maps & Flags")},
        {QStringLiteral("special"), QStringLiteral("Backgrounds")},
        {QStringLiteral("patterns"), QStringLiteral("Backgrounds")},
        {QStringLiteral("gradients"), QStringLiteral("Backgrounds")},
        {QStringLiteral("tools"), QStringLiteral("Tools & Hardware")},
        {QStringLiteral("weapons"), QStringLiteral("Military")},
        {QStringLiteral("transportation"), QStringLiteral("Transportation")},
        {QStringLiteral("vehicles"), QStringLiteral("Transportation")},
        {QStringLiteral("boating"), QStringLiteral("Transportation")},
        {QStringLiteral("unsorted"), QStringLiteral("Things")},
        {QStringLiteral("frames"), QStringLiteral("Borders")},
        {QStringLiteral("photo frames"), QStringLiteral("Borders")},
        {QStringLiteral("discs"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("film"), QStringLiteral("Cinema & Media")},
    };
    return table;
}

// Keywords that put a picture into a category besides its folder's.
const QHash<QString, QString> &keywordCategories()
{
    // Matched against a whole keyword, trimmed and in lower case: "Dog" finds Pets, "dogs" finds
    // nothing.
    static const QHash<QString, QString> table = {
        {QStringLiteral("music"), QStringLiteral("Music")},
        {QStringLiteral("guitar"), QStringLiteral("Music")},
        {QStringLiteral("piano"), QStringLiteral("Music")},
        {QStringLiteral("note"), QStringLiteral("Music")},
        {QStringLiteral("film"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("movie"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("cinema"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("camera"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("video"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("television"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("cd"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("dvd"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("disc"), QStringLiteral("Cinema & Media")},
        {QStringLiteral("christmas"), QStringLiteral("Holidays & Celebrations")},
        {QStringLiteral("halloween"), QStringLiteral("Holidays & Celebrations")},
        {QStringLiteral("easter"), QStringLiteral("Holidays & Celebrations")},
        {QStringLiteral("birthday"), QStringLiteral("Holidays & Celebrations")},
        {QStringLiteral("cat"), QStringLiteral("Pets")},
        {QStringLiteral("dog"), QStringLiteral("Pets")},
        {QStringLiteral("pet"), QStringLiteral("Pets")},
        {QStringLiteral("flag"), QStringLiteral("Maps & Flags")},
        {QStringLiteral("map"), QStringLiteral("Maps & Flags")},
        {QStringLiteral("border"), QStringLiteral("Borders")},
        {QStringLiteral("frame"), QStringLiteral("Borders")},
        {QStringLiteral("farm"), QStringLiteral("Agriculture")},
        {QStringLiteral("tractor"), QStringLiteral("Agriculture")},
        {QStringLiteral("agriculture"), QStringLiteral("Agriculture")},
        {QStringLiteral("nature"), QStringLiteral("Nature")},
        {QStringLiteral("landscape"), QStringLiteral("Nature")},
        {QStringLiteral("mountain"), QStringLiteral("Nature")},
        {QStringLiteral("travel"), QStringLiteral("Travel & Leisure")},
        {QStringLiteral("vacation"), QStringLiteral("Travel & Leisure")},
        {QStringLiteral("beach"), QStringLiteral("Travel & Leisure")},
        {QStringLiteral("factory"), QStringLiteral("Industry")},
        {QStringLiteral("industry"), QStringLiteral("Industry")},
        {QStringLiteral("military"), QStringLiteral("Military")},
        {QStringLiteral("soldier"), QStringLiteral("Military")},
        {QStringLiteral("house"), QStringLiteral("House & Home")},
        {QStringLiteral("kid"), QStringLiteral("Kids")},
        {QStringLiteral("child"), QStringLiteral("Kids")},
        {QStringLiteral("children"), QStringLiteral("Kids")},
        {QStringLiteral("medical"), QStringLiteral("Health & Medical")},
        {QStringLiteral("doctor"), QStringLiteral("Health & Medical")},
        {QStringLiteral("health"), QStringLiteral("Health & Medical")},
    };
    return table;
}

// Brings folder names and category names to one form so they can be compared: "Signs_and-Symbols"
// becomes "signs and symbols". The closing simplified() also folds doubled blanks and trims the
// ends.
QString folderKey(QString name)
{
    name = name.toLower();
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    return name.simplified();
}

// A text for one line of the index stream and one caption: no line breaks, no commas (the
// caption is the part of "swishdocpath" after the first comma).
QString oneLine(const QString &text)
{
    // Commas and control characters become blanks rather than vanish, so the words on either side
    // stay apart; simplified() then folds the runs: "Owl,\nbarn" becomes "Owl barn".
    QString out = text;
    out.replace(QLatin1Char(','), QLatin1Char(' '));
    for (QChar &c : out)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return out.simplified();
}

QString titleFromFileName(const QString &path)
{
    // Drops only the last extension: "red_car.v2.svg" gives "red car.v2".
    QString base = QFileInfo(path).completeBaseName();
    base.replace(QLatin1Char('_'), QLatin1Char(' '));
    return oneLine(base);
}

// A base name that is a plain picture name: no separators, commas or control characters, no
// leading dot, at most 80 characters.
QString safeBaseName(const QString &path)
{
    // The result is used before the first comma of an index entry and as a file name, hence the
    // characters replaced here. It is not unique yet; make() adds a number where needed.
    QString base = QFileInfo(path).completeBaseName();
    for (QChar &c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(',') || c.unicode() < 32 ||
            c == QLatin1Char('"'))
            c = QLatin1Char('_');
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    // Trimming follows the cut, since cutting at 80 can leave a blank at the end. A name with
    // nothing left, such as that of "..svg", becomes "clipart".
    base = base.left(80).trimmed();
    return base.isEmpty() ? QStringLiteral("clipart") : base;
}

// A quality of -1 means the format's default. The result of save() is not looked at here;
// makeOne() refuses a thumbnail without bytes.
QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Whether a thumbnail (drawn on white) shows nothing: every pixel white or nearly so. A picture
// that draws so would be an empty cell in the browser and an invisible picture in a design (an
// SVG whose shapes are all filled with what the renderer cannot draw, a <pattern> for one).
bool drawsBlank(const QImage &thumbnail)
{
    // RGB32 gives four bytes a pixel, so a line can be read as QRgb whatever format came in. One
    // channel below 250 is enough to count as drawn: (255, 255, 249) does, (252, 250, 251) does
    // not.
    const QImage rgb = thumbnail.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) < 250 || qGreen(line[x]) < 250 || qBlue(line[x]) < 250)
                return false;
    }
    return true;
}

QImage thumbnailOf(const QImage &picture)
{
    // The longer side becomes kThumbnailSide and the other follows in proportion. For a very long,
    // thin picture that can round to 0, which would make a null image, hence the minimum of one
    // pixel below.
    const QSize size = picture.size().scaled(CCClipArtLibraryMaker::kThumbnailSide,
                                             CCClipArtLibraryMaker::kThumbnailSide, Qt::KeepAspectRatio);
    QImage thumb(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // JPEG holds no alpha, so transparent areas are given white here, the same ground drawsBlank()
    // assumes.
    thumb.fill(Qt::white);
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(thumb.rect(), picture);
    return thumb;
}

// One file to convert. The folder is kept apart from the path because categoriesFor() works on it;
// it is empty for a file directly in the source folder.
struct Source
{
    QString path;
    QString folder; // relative folder inside the source
};

// What a worker hands back for one source. Either ok is set and the bytes are filled, or leftOut
// holds the reason; the other fields may be partly filled then and are not to be used.
struct Made
{
    bool ok = false;
    QString leftOut; // why the file is left out of the library, when it is
    QString extension;
    QByteArray picture;   // the bytes for Images/
    QByteArray thumbnail; // JPEG
    CCClipArtLibraryMaker::Metadata metadata;
};

// Runs on several threads at once, so it touches nothing but its argument and its own result.
// Failures are reported through leftOut and leave the other pictures unaffected.
Made makeOne(const Source &source)
{
    Made made;
    QFile file(source.path);
    if (!file.open(QIODevice::ReadOnly)) {
        made.leftOut = QStringLiteral("cannot be read");
        return made;
    }
    if (file.size() > kMaxSourceBytes) {
        made.leftOut = QStringLiteral("larger than 32 MB");
        return made;
    }
    const QByteArray bytes = file.readAll();
    const QString suffix = QFileInfo(source.path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        QSvgRenderer renderer(bytes);
        // The view box is preferred because it gives the proportions of the drawing; the default
        // size serves when it is empty. Only proportions matter here, as the size is scaled to the
        // thumbnail next.
        QSizeF size = renderer.viewBoxF().size();
        if (!renderer.isValid() || size.isEmpty())
            size = renderer.defaultSize();
        if (!renderer.isValid() || size.isEmpty()) {
            made.leftOut = QStringLiteral("no SVG picture the renderer can draw");
            return made;
        }
        const QSize px = size.scaled(CCClipArtLibraryMaker::kThumbnailSide, CCClipArtLibraryMaker::kThumbnailSide, Qt::KeepAspectRatio).toSize().expandedTo({1, 1});
        QImage thumb(px, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        QPainter painter(&thumb);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(px)));
        // Drawing must be finished before the thumbnail's pixels are examined and encoded.
        painter.end();
        if (drawsBlank(thumb)) {
            made.leftOut = QStringLiteral("draws blank");
            return made;
        }
        made.metadata = CCClipArtLibraryMaker::svgMetadata(bytes);
        made.extension = QStringLiteral("svg");
        // The SVG goes into the library byte for byte; only its thumbnail is rendered.
        made.picture = bytes;
        made.thumbnail = encode(thumb, "JPEG", 85);
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Known before the pixels are decoded, so an oversized picture is refused without
        // allocating it. A size that cannot be told from the file counts as unreadable.
        const QSize declared = reader.size();
        if (!declared.isValid() || declared.width() > kMaxRasterSide || declared.height() > kMaxRasterSide) {
            made.leftOut = declared.isValid() ? QStringLiteral("larger than 8192 pixels a side")
                                              : QStringLiteral("no picture that can be read");
            return made;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            made.leftOut = QStringLiteral("no picture that can be read");
            return made;
        }
        made.metadata.title = oneLine(image.text(QStringLiteral("Title")));
        made.metadata.description = oneLine(image.text(QStringLiteral("Description")));
        // Pieces may keep blanks around them, as in "cat, dog"; categoriesFor() trims each before
        // looking it up.
        made.metadata.keywords = image.text(QStringLiteral("Keywords")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Not premultiplied, so the colours are stored apart from alpha and can be saved
        // separately below.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        // An alpha channel does not prove transparency, so the pixels are searched. The inner
        // break leaves the row and the loop condition then ends the search; a picture that is
        // opaque throughout stays a PNG.
        bool transparent = false;
        if (image.hasAlphaChannel())
            for (int y = 0; y < argb.height() && !transparent; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
                for (int x = 0; x < argb.width(); ++x)
                    if (qAlpha(line[x]) != 255) {
                        transparent = true;
                        break;
                    }
            }
        if (transparent) {
            // Alpha becomes a grey level one to one: 0 is black, 128 mid grey, 255 white.
            QImage mask(argb.size(), QImage::Format_Grayscale8);
            for (int y = 0; y < argb.height(); ++y) {
                const auto *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
                uchar *out = mask.scanLine(y);
                for (int x = 0; x < argb.width(); ++x)
                    out[x] = uchar(qAlpha(in[x]));
            }
            // JPEG cannot store alpha, so it takes the colours while the mask keeps the alpha
            // without loss as PNG. CCClipArtFile::fromData() joins them again.
            made.extension = QStringLiteral("hpi");
            made.picture = CCClipArtFile::make(encode(argb.convertToFormat(QImage::Format_RGB32), "JPEG", 92),
                                               encode(mask, "PNG"));
        } else {
            made.extension = QStringLiteral("png");
            made.picture = bytes;
        }
        // Made from the ARGB image, so transparency shows as white and a picture of white shapes
        // on a clear ground is found blank.
        const QImage thumb = thumbnailOf(argb);
        if (drawsBlank(thumb)) {
            made.leftOut = QStringLiteral("draws blank");
            return made;
        }
        made.thumbnail = encode(thumb, "JPEG", 85);
    }
    // Gives each picture a caption even when its metadata has none.
    if (made.metadata.title.isEmpty())
        made.metadata.title = titleFromFileName(source.path);
    made.ok = !made.picture.isEmpty() && !made.thumbnail.isEmpty();
    if (!made.ok && made.leftOut.isEmpty())
        made.leftOut = QStringLiteral("cannot be converted");
    return made;
}

// A short write counts as failure, and an existing file is overwritten.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Removes a folder, or only the link when the path is a symbolic link (never what it points at).
void removeFolderOrLink(const QString &path)
{
    // The link test must come first: isDir() follows links and would be true for a link to a
    // folder. A path that does not exist is left alone.
    const QFileInfo info(path);
    if (info.isSymLink())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

// QFile::copy() does not overwrite, so a file already at the target ends the copy with false;
// make() clears the target beforehand. Folders are created only for files, so an empty source
// answers true and creates nothing.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

} // namespace

// Walks the XML once. The title and description come from Dublin Core elements inside <metadata>,
// keywords from the rdf:li items there, and the drawing's own <title> is a fallback. Malformed XML
// ends the walk, and what was found before it is kept.
CCClipArtLibraryMaker::Metadata CCClipArtLibraryMaker::svgMetadata(const QByteArray &svg)
{
    Metadata meta;
    QXmlStreamReader xml(svg);
    // depth counts the open elements. The other two hold the depth at which a metadata or Agent
    // element opened, with 0 for being outside one.
    int metadataDepth = 0, agentDepth = 0, depth = 0;
    QString svgTitle;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = xml.name();
            if (name == QLatin1String("metadata")) {
                metadataDepth = depth;
            } else if (name == QLatin1String("Agent")) {
                // A dc:title within an Agent names a person or body, not the picture, so titles
                // are ignored until it closes. Keeping the outermost depth stops a nested Agent
                // from ending that early.
                if (!agentDepth)
                    agentDepth = depth;
            } else if (metadataDepth && !agentDepth && xml.namespaceUri() == kDcNs && name == QLatin1String("title")) {
                if (meta.title.isEmpty())
                    meta.title = oneLine(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth;
            } else if (metadataDepth && !agentDepth && xml.namespaceUri() == kDcNs &&
                       name == QLatin1String("description")) {
                if (meta.description.isEmpty())
                    meta.description = oneLine(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth;
            } else if (metadataDepth && xml.namespaceUri() == kRdfNs && name == QLatin1String("li")) {
                const QString keyword = oneLine(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                // Keeps the first 64 keywords that are not empty; later ones are read and dropped.
                if (!keyword.isEmpty() && meta.keywords.size() < 64)
                    meta.keywords << keyword;
                // readElementText() has consumed the end tag, so no EndElement token will follow
                // for this element and its level is taken back here.
                --depth;
            } else if (!metadataDepth && depth == 2 && name == QLatin1String("title") && svgTitle.isEmpty()) {
                // Depth 2 is a direct child of the root, so titles of groups and shapes further in
                // are not mistaken for the picture's.
                svgTitle = oneLine(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Compared before depth is lowered, because depth is still that of the element being
            // closed. A metadata element opened at 2 closes at 2, and only then does depth fall to
            // 1.
            if (depth == agentDepth)
                agentDepth = 0;
            if (depth == metadataDepth)
                metadataDepth = 0;
            --depth;
        }
    }
    // Done after the walk because <title> usually stands before <metadata>, which still has to
    // win.
    if (meta.title.isEmpty())
        meta.title = svgTitle;
    return meta;
}

// Answers at most one category from the folder, then those of the keywords, without repeats.
// Folder "animals/wild" with the keywords " Dog" and "farm" gives Animals, Pets and Agriculture:
// "wild" names nothing, so the search moves up to "animals".
QStringList CCClipArtLibraryMaker::categoriesFor(const QString &folder, const QStringList &keywords)
{
    QStringList categories;
    const QStringList &named = CCClipArtCategories::categoryNames();
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The deepest folder that names a category decides.
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        const QString key = folderKey(*it);
        // A folder named like a category itself overrides the table, since the loop below runs
        // after this lookup.
        QString category = folderCategories().value(key);
        for (const QString &n : named)
            if (folderKey(n) == key)
                category = n;
        if (!category.isEmpty()) {
            categories << category;
            break;
        }
    }
    for (const QString &keyword : keywords) {
        const QString category = keywordCategories().value(keyword.trimmed().toLower());
        // A repeat would list the picture twice in the same category index.
        if (!category.isEmpty() && !categories.contains(category))
            categories << category;
    }
    // The list is never empty, so a picture without a known folder or keyword still has a
    // category.
    if (categories.isEmpty())
        categories << QStringLiteral("Things");
    return categories;
}

CCClipArtLibraryMaker::Result CCClipArtLibraryMaker::make(const QString &sourceFolder, const QString &libraryFolder,
                                                          const Options &options)
{
    Result result;
    const QDir source(sourceFolder);
    // An empty path needs its own test, because QDir takes it as the current folder, which exists.
    if (sourceFolder.isEmpty() || !source.exists()) {
        result.error = QStringLiteral("The source folder '%1' does not exist.").arg(sourceFolder);
        return result;
    }
    // Looked up before the pictures are converted, so a missing program is reported at once and
    // not after the long part of the work.
    const QString swish = options.swishProgram.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("swish-e"))
                                                         : options.swishProgram;
    if (swish.isEmpty()) {
        result.error = QStringLiteral("The program swish-e, which makes the keyword index, was not found.");
        return result;
    }
    // The flag is optional and atomic, as the workers and this thread both poll it. It is last
    // looked at after the join; from there on the run goes through to its end.
    auto cancelled = [&] { return options.cancel && options.cancel->load(); };

    // The pictures of the source, each file once (links and copies left out), in path order.
    std::vector<Source> sources;
    // Two tests for repeats: the canonical path catches links to a file already met, the hash
    // catches copies under other names. The path is tried first because it saves reading the file.
    QSet<QString> seenPaths;
    QSet<QByteArray> seenContents;
    {
        QStringList paths;
        QDirIterator it(sourceFolder, {QStringLiteral("*.svg"), QStringLiteral("*.SVG"), QStringLiteral("*.png"),
                                       QStringLiteral("*.PNG")},
                        QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            paths << it.next();
        // The order of a folder walk is not fixed. Sorting makes runs repeatable, since the order
        // decides which of several copies is kept, which picture gets the plain name and where
        // maxPictures cuts.
        std::sort(paths.begin(), paths.end());
        for (const QString &path : paths) {
            const QString relative = source.relativeFilePath(path);
            // These files are copied unchanged near the end and are not pictures of the library.
            if (relative.startsWith(QLatin1String("BasicShapes/")))
                continue;
            const QString canonical = QFileInfo(path).canonicalFilePath();
            // The canonical path is empty for a link that points at nothing.
            if (canonical.isEmpty() || seenPaths.contains(canonical))
                continue;
            seenPaths.insert(canonical);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSourceBytes) {
                ++result.skipped;
                // An open file means the size test failed; otherwise it was the opening.
                result.leftOut << relative + QStringLiteral(": ") +
                                      (file.isOpen() ? QStringLiteral("larger than 32 MB") : QStringLiteral("cannot be read"));
                continue;
            }
            // The bytes are dropped after hashing and read again by makeOne(), so the whole source
            // is never held in memory here.
            const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
            if (seenContents.contains(hash))
                continue;
            seenContents.insert(hash);
            // QFileInfo answers "." for a file directly in the source, which becomes an empty
            // folder. "animals/birds/owl.svg" gives "animals/birds".
            sources.push_back({path, QFileInfo(relative).path() == QLatin1String(".") ? QString()
                                                                                      : QFileInfo(relative).path()});
            // Counts the files gathered, not those converted, so the library can end up with
            // fewer. A value of 0 or less sets no limit.
            if (options.maxPictures > 0 && int(sources.size()) >= options.maxPictures)
                break;
        }
    }

    // Pictures and thumbnails on worker threads; progress reported from this thread.
    std::vector<Made> made(sources.size());
    // next hands out indexes, so no two workers get the same one, and the vector of results has
    // its full size already. Each worker therefore writes to its own element, and no lock is
    // needed.
    std::atomic_int next {0}, done {0};
    // Without a positive request the number of processor threads is used, and there is at least
    // one worker.
    const int jobs = std::max(1, options.jobs > 0 ? options.jobs : QThread::idealThreadCount());
    {
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back([&] {
                // A worker stops between pictures, so cancelling waits for those in progress.
                for (int i = next++; i < int(sources.size()) && !cancelled(); i = next++) {
                    made[size_t(i)] = makeOne(sources[size_t(i)]);
                    ++done;
                }
            });
        // Looks every 50 ms, which lets the progress callback run on the caller's thread. The loop
        // ends without reporting the full count; that report comes at the very end of make().
        while (done.load() < int(sources.size()) && !cancelled()) {
            if (options.progress)
                options.progress(done.load(), int(sources.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Must come before the results are read and before the variables the workers hold by
        // reference go out of scope.
        for (std::thread &t : workers)
            t.join();
    }
    if (cancelled()) {
        result.error = QStringLiteral("Cancelled.");
        return result;
    }

    // The library is made beside its place and moved there when complete.
    const QString stage = libraryFolder + QStringLiteral("/.ClipArt-making");
    // Clears what an interrupted run may have left. The stage lies inside the library folder so
    // that the final rename stays on one volume.
    removeFolderOrLink(stage);
    const QString images = stage + QStringLiteral("/Images"), thumbs = stage + QStringLiteral("/Thumbnails"),
                  lproj = stage + QStringLiteral("/English.lproj");
    if (!QDir().mkpath(images) || !QDir().mkpath(thumbs) || !QDir().mkpath(lproj + QStringLiteral("/CategoriesIndex"))) {
        result.error = QStringLiteral("The folder '%1' cannot be made.").arg(stage);
        return result;
    }
    // For errors once the stage exists: removes it and answers the result with its error text.
    // Counts and the leftOut list gathered so far stay in the result.
    auto fail = [&](const QString &error) {
        QDir(stage).removeRecursively();
        result.ok = false;
        result.error = error;
        return result;
    };

    // Held in lower case, since some file systems treat "Cat" and "cat" as one name. The extension
    // does not count, because thumbnails are named by base alone.
    QSet<QString> takenBases;
    // A QMap, so the categories are written in name order below, which also settles which of them
    // fall within kMaxCategories.
    QMap<QString, QVariantList> categories;
    QByteArray stream;
    // Goes through the results in source order, so names do not depend on which worker finished
    // first.
    for (size_t i = 0; i < sources.size(); ++i) {
        const Made &m = made[i];
        if (!m.ok) {
            ++result.skipped;
            result.leftOut << source.relativeFilePath(sources[i].path) + QStringLiteral(": ") + m.leftOut;
            continue;
        }
        const QString wanted = safeBaseName(sources[i].path);
        QString base = wanted;
        // "cat.svg", "Cat.png" and another "cat.png" get the bases "cat", "Cat-2" and "cat-3": the
        // number follows the wanted name, not the last attempt.
        for (int n = 2; takenBases.contains(base.toLower()); ++n)
            base = wanted + QLatin1Char('-') + QString::number(n);
        takenBases.insert(base.toLower());
        const QString name = base + QLatin1Char('.') + m.extension;
        if (!writeFile(images + QLatin1Char('/') + name, m.picture) ||
            !writeFile(thumbs + QLatin1Char('/') + base + QStringLiteral(".jpg"), m.thumbnail))
            return fail(QStringLiteral("The picture '%1' cannot be written.").arg(name));
        ++result.pictures;

        const QStringList cats = categoriesFor(sources[i].folder, m.metadata.keywords);
        // The picture is stored once and listed under each of its categories with the same name
        // and caption.
        for (const QString &c : cats)
            categories[c].append(QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("hint"), m.metadata.title}});
        // The searchable text joins title, description, keywords and category names, so a search
        // for a category's word finds its pictures too. It is turned into UTF-8 here because the
        // length below counts bytes.
        const QByteArray words = oneLine(QStringList {m.metadata.title, m.metadata.description,
                                                      m.metadata.keywords.join(QLatin1Char(' ')), cats.join(QLatin1Char(' '))}
                                             .join(QLatin1Char(' ')))
                                     .toUtf8();
        // One document in the form swish-e reads from a program: headers, an empty line, then
        // exactly Content-Length bytes. The length must be in bytes, as "café" has 4 characters
        // but 5 bytes; a wrong one would shift the documents after it. The path carries name and
        // caption, as in "owl.svg,Barn owl", so a search result needs no second lookup.
        stream += "Path-Name: " + (name + QLatin1Char(',') + m.metadata.title).toUtf8() + "\nContent-Length: " +
                  QByteArray::number(words.size()) + "\nDocument-Type: TXT*\n\n" + words;
    }
    // Also reached when files were found but each was left out.
    if (result.pictures == 0)
        return fail(QStringLiteral("The folder '%1' holds no readable SVG or PNG picture.").arg(sourceFolder));

    int written = 0;
    for (auto it = categories.begin(); it != categories.end() && written < kMaxCategories; ++it, ++written) {
        QVariantList records = it.value();
        // By caption, ignoring case; pictures with equal captions keep their source order.
        std::stable_sort(records.begin(), records.end(), [](const QVariant &a, const QVariant &b) {
            return a.toMap().value(QStringLiteral("hint")).toString().compare(
                       b.toMap().value(QStringLiteral("hint")).toString(), Qt::CaseInsensitive) < 0;
        });
        QString error;
        if (!CCClipArtCategories::writeCategoryIndex(lproj + QStringLiteral("/CategoriesIndex/") + it.key() +
                                                         QStringLiteral(".idx"),
                                                     records, &error))
            return fail(error);
    }
    result.categories = written;

    // The keyword index, by the swish-e program from a stream of documents.
    const QString streamPath = stage + QStringLiteral("/index-input.txt"), config = stage + QStringLiteral("/swish.conf");
    const QString indexPath = lproj + QStringLiteral("/clipart.idx");
    // The index path is quoted for the sake of blanks in it. It lies in the stage, so the finished
    // index moves into place with the rest.
    if (!writeFile(streamPath, stream) ||
        !writeFile(config, ("IndexFile \"" + indexPath + "\"\nDefaultContents TXT*\nIndexReport 0\n").toUtf8()))
        return fail(QStringLiteral("The keyword index's input cannot be written."));
    QProcess indexer;
    // The program reads the file itself, so this thread does not have to feed its input while
    // waiting.
    indexer.setStandardInputFile(streamPath);
    // Brings error output into the same stream, which readAll() then puts into the message below.
    indexer.setProcessChannelMode(QProcess::MergedChannels);
    indexer.start(swish, {QStringLiteral("-c"), config, QStringLiteral("-S"), QStringLiteral("prog"),
                          QStringLiteral("-i"), QStringLiteral("stdin"), QStringLiteral("-v"), QStringLiteral("0")});
    // Waits up to ten minutes. A program that cannot be started also ends here, as the wait
    // answers false, and an exit code of 0 is not enough without the index file.
    if (!indexer.waitForFinished(10 * 60 * 1000) || indexer.exitStatus() != QProcess::NormalExit ||
        indexer.exitCode() != 0 || !QFileInfo(indexPath).isFile()) {
        // Matters after a timeout, when the program is still running and writing into the stage.
        indexer.kill();
        return fail(QStringLiteral("swish-e could not make the keyword index: %1")
                        .arg(QString::fromLocal8Bit(indexer.readAll()).trimmed()));
    }
    // Both were needed only by swish-e and would otherwise move into the library with the stage.
    QFile::remove(streamPath);
    QFile::remove(config);

    // The smart shapes of the source, copied as they are.
    const QString shapes = source.filePath(QStringLiteral("BasicShapes"));
    const QString shapeStage = libraryFolder + QStringLiteral("/.BasicShapes-making");
    // Leftovers must go first, because copyTree() fails on a file that already exists.
    removeFolderOrLink(shapeStage);
    if (QFileInfo(shapes).isDir() && !copyTree(shapes, shapeStage))
        return fail(QStringLiteral("The smart shapes cannot be copied."));

    // Into place: the old library goes only now.
    const QString target = libraryFolder + QStringLiteral("/ClipArt");
    // A folder with content cannot be renamed over, so the place must be free. If it is a link,
    // only the link goes.
    removeFolderOrLink(target);
    if (!QDir().rename(stage, target))
        return fail(QStringLiteral("The library cannot be moved to '%1'.").arg(target));
    // True only when shapes were copied. A source without any leaves the library's present
    // BasicShapes folder as it is.
    if (QFileInfo(shapeStage).isDir()) {
        removeFolderOrLink(libraryFolder + QStringLiteral("/BasicShapes"));
        QDir().rename(shapeStage, libraryFolder + QStringLiteral("/BasicShapes"));
    }
    // Gives a caller's progress display its final step, all of the sources done.
    if (options.progress)
        options.progress(int(sources.size()), int(sources.size()));
    result.ok = true;
    return result;
}
