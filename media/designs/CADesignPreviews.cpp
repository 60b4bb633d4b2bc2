/*
 * Ties each shipped preview to the exact document it was drawn from. writePreviews() takes a
 * document's digest, draws its design elements and stores the digest as a text in each PNG;
 * shippedPreview() takes the digest again and returns the picture only when the two agree. Both
 * sides share the file naming, the text key and digest(), so changing one of these makes previews
 * already written unusable.
 */
#include "media/designs/CADesignPreviews.h"

#include "document/CADocument.h"
#include "model/CFTADocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace CADesignPreviews {

namespace {

const QString kSourceKey = QStringLiteral("Source");

QString previewName(const QString &path, int index)
{
    // The name the document preview cache gives it.
    return QStringLiteral("%1 Preview %2.png").arg(QFileInfo(path).fileName()).arg(index);
}

// The size and a zero byte go in ahead of the content, so where one file ends and the next begins
// is part of the digest.
bool addFile(QCryptographicHash &hash, const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    hash.addData(QByteArray::number(in.size()));
    hash.addData(QByteArrayView("\0", 1));
    return hash.addData(&in);
}

} // namespace

QString folderFor(const QString &folder)
{
    const QFileInfo info(folder);
    // "/a/Collages" gives "/a/DesignPreviews/Collages"; with a trailing slash the name would be
    // empty.
    return QDir(info.absolutePath()).filePath(QStringLiteral("DesignPreviews/") + info.fileName());
}

QByteArray digest(const QString &path, bool drawFrame)
{
    const QFileInfo info(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(drawFrame ? QByteArrayView("frame\n") : QByteArrayView("plain\n"));
    if (info.isDir()) {
        // Sorted by name, so the digest does not depend on the order the file system lists in;
        // subfolders are not entered.
        const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        if (files.isEmpty())
            return {};
        for (const QFileInfo &file : files) {
            hash.addData(file.fileName().toUtf8());
            hash.addData(QByteArrayView("\0", 1));
            if (!addFile(hash, file.filePath()))
                return {};
        }
    } else if (!info.isFile() || !addFile(hash, path)) {
        return {};
    }
    return hash.result().toHex();
}

QImage shippedPreview(const QString &previewFolder, const QString &path, int index, bool drawFrame)
{
    if (previewFolder.isEmpty())
        return {};
    const QString file = QDir(previewFolder).filePath(previewName(path, index));
    if (!QFileInfo(file).isFile())
        return {};
    QImageReader reader(file, "png");
    const QString source = reader.text(kSourceKey);
    // An unreadable document has an empty digest, which would equal the missing text of a foreign
    // picture without the first test.
    if (source.isEmpty() || source.toLatin1() != digest(path, drawFrame))
        return {}; // made from another document, or from this one before it changed
    return reader.read();
}

bool writePreviews(const QString &path, const QString &previewFolder, bool drawFrame, QString *error)
{
    // Taken before the document is read: if it changes in between, the stored digest no longer
    // matches and the preview is refused.
    const QByteArray source = digest(path, drawFrame);
    CADocument document;
    if (source.isEmpty() || !document.readFromPath(path)) {
        if (error)
            *error = QStringLiteral("%1: the document does not read").arg(path);
        return false;
    }
    if (!QDir().mkpath(previewFolder)) {
        if (error)
            *error = QStringLiteral("%1: the folder cannot be made").arg(previewFolder);
        return false;
    }
    for (unsigned i = 0; i < document.designElementsCount(); ++i) {
        // As the document preview cache draws it.
        QImage image = CADocument::createImageWithftDocument(document.designByIndex(i), 0, false, QSizeF(205, 205), 72,
                                                             false, drawFrame);
        if (image.isNull()) {
            if (error)
                *error = QStringLiteral("%1: element %2 draws nothing").arg(path).arg(i);
            return false;
        }
        image.setText(kSourceKey, QString::fromLatin1(source));
        // The final name is untouched until commit() succeeds, so a failure keeps this element's
        // earlier preview; those written for lower indexes stay.
        QSaveFile out(QDir(previewFolder).filePath(previewName(path, int(i))));
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "png") || !out.commit()) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
    }
    return true;
}

} // namespace CADesignPreviews
