#include "QuickLookGenerator/CCDPreviewRequest.h"

#include "QuickLookGenerator/CCDDocumentGenerator.h"
#include "QuickLookGenerator/CCDPngEncoding.h"
#include "QuickLookGenerator/CCDProcessLimits.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QUrl>

#include <cstdio>

namespace CCDPreviewRequest {

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The whole output at once: nothing is renamed into place unless every byte reached the disk.
bool writeWhole(const QString &path, const QByteArray &data, QString *error)
{
    if (QFileInfo(path).isDir())
        return fail(error, QStringLiteral("\"%1\" is a folder.").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString()));
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(error, QStringLiteral("\"%1\" cannot be written: %2").arg(path, reason));
    }
    // From here the output is in place or the earlier one untouched: the time limit must not end
    // the run between the two and report a failure over a written file.
    CCDProcessLimits::disarm();
    if (!file.commit())
        return fail(error, QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString()));
    return true;
}

void report(const QString &message)
{
    std::fprintf(stderr, "lumorapeek: %s\n", qPrintable(message));
}

const char kUsage[] = "usage: lumorapeek --thumbnail SIZE INPUT OUTPUT.png\n"
                      "       lumorapeek --preview INPUT OUTPUT.pdf\n"
                      "INPUT is a Lumora document (.voskdoc) given as a path or a file:// URI.\n";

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

bool writeThumbnail(const CCDDocumentGenerator &generator, int size, const QString &outputPath, QString *error)
{
    if (size < kMinimumThumbnailSize || size > kMaximumThumbnailSize)
        return fail(error, QStringLiteral("The thumbnail size must lie between %1 and %2 pixels.")
                               .arg(kMinimumThumbnailSize)
                               .arg(kMaximumThumbnailSize));
    // Opaque: the drawing covers the whole square, black around the element.
    QImage image(size, size, QImage::Format_RGB32);
    if (image.isNull())
        return fail(error, QStringLiteral("No memory for a thumbnail of %1 pixels.").arg(size));
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.scale(double(size) / kPageSide, double(size) / kPageSide);
        generator.drawInContext(&painter, 0, QRectF(0, 0, kPageSide, kPageSide));
    }
    QByteArray png;
    if (!CCDEncodePng(image, &png, error))
        return false;
    return writeWhole(outputPath, png, error);
}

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

int run(const QStringList &arguments)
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

    // One request per process: the model lives until the process ends, which takes it down far
    // faster than its destructors would.
    const CCDDocumentGenerator &generator = *new CCDDocumentGenerator(package);
    int status = kExitOk;
    if (!open(generator, &status))
        return status;
    const bool written = thumbnail ? writeThumbnail(generator, size, output, &error)
                                   : writePreview(generator, QFileInfo(package).completeBaseName(), output, &error);
    if (!written) {
        report(error);
        return kExitWriteFailed;
    }
    return kExitOk;
}

} // namespace CCDPreviewRequest
