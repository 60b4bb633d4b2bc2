#include "QuickLookGenerator/CCDPreviewRequest.h"

#include "QuickLookGenerator/CCDDocumentGenerator.h"
#include "QuickLookGenerator/CCDPngEncoding.h"
#include "QuickLookGenerator/CCDProcessLimits.h"
#include "foundation/CDDImage.h"
#include "platform/PopulatedImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CCDPreviewRequest {

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// A file descriptor closed when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAllBytes(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The whole output at once: the bytes go to a file without a name in the output's folder, which
// is given a name and renamed over the output only once complete. A reader sees the earlier
// file or the new one whole, never a part, and a run ended on the way leaves nothing behind.
// The bytes are not forced to the disk first: a thumbnail and a preview are made again whenever
// they are missing, and that wait was the longest single step of a thumbnail on a busy disk.
bool writeWhole(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo output(path);
    if (output.isDir())
        return fail(error, QStringLiteral("\"%1\" is a folder.").arg(path));
    // Through a link to the file it names, as the file would be written in place.
    const QString target = output.isSymLink() && output.exists() ? output.canonicalFilePath() : output.absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    const auto cannot = [&](int code) {
        return fail(error, QStringLiteral("\"%1\" cannot be written: %2").arg(path, QString::fromLocal8Bit(std::strerror(code))));
    };
    // The output keeps the permissions of the file it replaces; a new one gets the usual ones.
    struct stat existing;
    const bool replaces = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    Descriptor file;
    file.fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = file.fd >= 0;
    QByteArray staged;
    if (!unnamed) {
        // A file system without unnamed files: a hidden one beside the output.
        for (int attempt = 0; attempt < 16 && file.fd < 0; ++attempt) {
            staged = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(target).fileName()
                                       + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            file.fd = ::open(staged.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (file.fd < 0 && errno != EEXIST)
                break;
        }
        if (file.fd < 0)
            return cannot(errno);
    }
    const auto discard = [&](int code) {
        if (!staged.isEmpty())
            ::unlink(staged.constData());
        return cannot(code);
    };
    if (replaces && ::fchmod(file.fd, existing.st_mode & 07777) != 0)
        return discard(errno);
    if (!writeAllBytes(file.fd, data))
        return discard(errno ? errno : EIO);
    // From here the output is in place or the earlier one untouched: the time limit must not end
    // the run between the two and report a failure over a written file.
    CCDProcessLimits::disarm();
    if (unnamed) {
        for (int attempt = 0; attempt < 16 && staged.isEmpty(); ++attempt) {
            const QByteArray name = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(target).fileName()
                                                      + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                staged = name;
            else if (errno != EEXIST)
                return cannot(errno);
        }
        if (staged.isEmpty())
            return cannot(EEXIST);
    }
    if (::close(file.fd) != 0) {
        file.fd = -1;
        return discard(errno);
    }
    file.fd = -1;
    if (::rename(staged.constData(), QFile::encodeName(target).constData()) != 0)
        return discard(errno);
    return true;
}

void report(const QString &message)
{
    std::fprintf(stderr, "lumorapeek: %s\n", qPrintable(message));
}

const char kUsage[] = "usage: lumorapeek --thumbnail SIZE INPUT OUTPUT.png\n"
                      "       lumorapeek --preview INPUT OUTPUT.pdf\n"
                      "INPUT is a Lumora document (.voskdoc) given as a path or a file:// URI.\n";

// The raster pictures a package holds (its own copies of the document's pictures), a few
// megabytes of them at most: plain files only, no link that could lead out of the package.
QStringList picturesInPackage(const QString &package)
{
    constexpr int kMostPictures = 8;
    qint64 budget = qint64(32) * 1024 * 1024;
    QStringList pictures;
    // The suffixes are compared here: name filters would compile a regular expression for the
    // listing (about half a millisecond of a thumbnail).
    const QFileInfoList files = QDir(package).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        if (pictures.size() == kMostPictures)
            break;
        const QString suffix = file.suffix();
        const bool picture = suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
        if (!picture || file.isSymLink() || file.size() > budget)
            continue;
        budget -= file.size();
        pictures << file.absoluteFilePath();
    }
    return pictures;
}

// Reads the package and checks that it has something to show.
bool open(const CCDDocumentGenerator &generator, int *status)
{
    if (!generator.hasModel()) {
        report(generator.errorString());
        *status = kExitUnreadable;
        return false;
    }
    if (generator.documentsCount() == 0) {
        report(QStringLiteral("The document has no design element to show."));
        *status = kExitNoDesignElement;
        return false;
    }
    return true;
}

} // namespace

QString packagePathFromArgument(const QString &argument, QString *error)
{
    if (argument.isEmpty()) {
        fail(error, QStringLiteral("No document was given."));
        return QString();
    }
    if (!argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        if (argument.contains(QLatin1String("://"))) {
            fail(error, QStringLiteral("Only local documents can be shown: \"%1\".").arg(argument));
            return QString();
        }
        return argument;
    }
    const QUrl url(argument, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))) {
        fail(error, QStringLiteral("\"%1\" is no local file address.").arg(argument));
        return QString();
    }
    return url.toLocalFile();
}

namespace {

// A thumbnail's picture before the drawing: opaque, black around the element, its painter begun
// and scaled to the drawing's points.
struct ThumbnailCanvas
{
    QImage image;
    std::unique_ptr<QPainter> painter;
};

bool prepareThumbnail(ThumbnailCanvas *canvas, int size, QString *error)
{
    if (size < kMinimumThumbnailSize || size > kMaximumThumbnailSize)
        return fail(error, QStringLiteral("The thumbnail size must lie between %1 and %2 pixels.")
                               .arg(kMinimumThumbnailSize)
                               .arg(kMaximumThumbnailSize));
    canvas->image = populatedImage(QSize(size, size), QImage::Format_RGB32);
    if (canvas->image.isNull())
        return fail(error, QStringLiteral("No memory for a thumbnail of %1 pixels.").arg(size));
    canvas->image.fill(Qt::black);
    canvas->painter = std::make_unique<QPainter>(&canvas->image);
    canvas->painter->scale(double(size) / kPageSide, double(size) / kPageSide);
    return true;
}

// The thumbnail: a SIZE × SIZE PNG of design element 0, the 400 × 400-point drawing scaled to SIZE.
bool drawThumbnail(const CCDDocumentGenerator &generator, ThumbnailCanvas &canvas, const QString &outputPath,
                   QString *error)
{
    generator.drawInContext(canvas.painter.get(), 0, QRectF(0, 0, kPageSide, kPageSide));
    canvas.painter.reset();
    QByteArray png;
    if (!CCDEncodePng(canvas.image, &png, error))
        return false;
    return writeWhole(outputPath, png, error);
}

} // namespace

bool writePreview(const CCDDocumentGenerator &generator, const QString &title, const QString &outputPath,
                  QString *error)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit is one point
        writer.setPageSize(QPageSize(QSizeF(kPageSide, kPageSide), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setCreator(QStringLiteral("Lumorapeek"));
        writer.setTitle(title);
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(error, QStringLiteral("The preview cannot be made."));
        // The count is asked again before each page, as the drawing may not change it.
        for (int i = 0; i < generator.documentsCount(); ++i) {
            if (i > 0 && !writer.newPage())
                return fail(error, QStringLiteral("The preview cannot be made."));
            generator.drawInContext(&painter, i, QRectF(0, 0, kPageSide, kPageSide));
        }
        if (!painter.end())
            return fail(error, QStringLiteral("The preview cannot be made."));
    }
    if (pdf.isEmpty())
        return fail(error, QStringLiteral("The preview cannot be made."));
    return writeWhole(outputPath, pdf, error);
}

int run(const QStringList &arguments, const std::function<void()> &beforeModel,
        const std::function<void(std::function<void()>)> &readAside)
{
    const QString mode = arguments.value(0);
    const bool thumbnail = mode == QLatin1String("--thumbnail") && arguments.size() == 4;
    const bool preview = mode == QLatin1String("--preview") && arguments.size() == 3;
    if (!thumbnail && !preview) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    int size = 0;
    if (thumbnail) {
        bool ok = false;
        size = arguments[1].toInt(&ok);
        if (!ok || size < kMinimumThumbnailSize || size > kMaximumThumbnailSize) {
            report(QStringLiteral("The thumbnail size must be a number of pixels from %1 to %2.")
                       .arg(kMinimumThumbnailSize)
                       .arg(kMaximumThumbnailSize));
            return kExitUsage;
        }
    }
    const QString input = arguments[thumbnail ? 2 : 1];
    const QString output = arguments[thumbnail ? 3 : 2];
    QString error;
    const QString package = packagePathFromArgument(input, &error);
    if (package.isEmpty()) {
        report(error);
        return kExitUsage;
    }

    // A thumbnail's whole page is `size` pixels across: no picture on it needs more pixels. Its
    // pictures are decoded away from this thread while its own picture is made and the document
    // read and drawn; the font database is filled on the font thread meanwhile (the reading of
    // the document waits for it at its first text or barcode).
    ThumbnailCanvas canvas;
    if (preview)
        CDDImage::setDecodedSideLimit(kPreviewPictureSide);
    if (thumbnail) {
        CDDImage::setDecodedSideLimit(size);
        if (std::function<void()> reading = CDDImage::readingAhead(picturesInPackage(package)))
            readAside ? readAside(std::move(reading)) : reading();
        if (!prepareThumbnail(&canvas, size, &error)) {
            report(error);
            return kExitWriteFailed;
        }
    }
    // One request per process: the model lives until the process ends, which takes it down far
    // faster than its destructors would.
    const CCDDocumentGenerator &generator = *new CCDDocumentGenerator(package, beforeModel);
    int status = kExitOk;
    if (!open(generator, &status))
        return status;
    const bool written = thumbnail ? drawThumbnail(generator, canvas, output, &error)
                                   : writePreview(generator, QFileInfo(package).completeBaseName(), output, &error);
    if (!written) {
        report(error);
        return kExitWriteFailed;
    }
    return kExitOk;
}

} // namespace CCDPreviewRequest
