/*
 * Turns one design element of a template into a small square picture, from a PNG cache when that
 * is fresh and by drawing it otherwise. documentPreview leads: it gets the place from
 * cacheFilePath and the verdict from isFresh, reads the document only after a miss, has
 * drawElement paint it and stores the result. A render that still lacks a picture is returned but
 * not stored, and its document goes back to the caller for the next call. Calls share the cache
 * folder and the render counter.
 */
#include "shell/CCDTemplatePreview.h"

#include "document/CADocument.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDImage.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <utility>

namespace {

constexpr int kPreviewSide = 205;
// Atomic, so that renders on several threads do not lose counts.
std::atomic<int> gRenderCount{0};

// Fresh: the cache exists and is not older than the template (links followed). A package is
// a folder: its "doc.thread" counts too.
bool isFresh(const QFileInfo &cache, const QString &templatePath)
{
    if (!cache.exists())
        return false;
    const QFileInfo source(templatePath);
    QDateTime newest = source.lastModified();
    if (source.isDir())
        newest = std::max(newest, QFileInfo(templatePath + QStringLiteral("/doc.thread")).lastModified());
    // Equal times count as fresh. A missing template has no valid time, so a cache file left from
    // it is not used.
    return newest.isValid() && cache.lastModified() >= newest;
}

// Written and looked up under this one key; changing it makes existing cache files miss and be
// rendered again.
const QString kCountKey = QStringLiteral("Design Elements");

QPainterPath surfaceOf(CFTCoreDoc *element, const QRectF &page)
{
    const FTLayoutRecord &layout = element->getLayout();
    QPainterPath path;
    // Odd-even filling makes the inner circle a hole: an outer diameter of 300 and an inner of 40
    // give a ring from radius 20 to 150.
    path.setFillRule(Qt::OddEvenFill);
    if (layout.outerDiameter > 0 || element->getDocumentType() == 3) {
        // Document type 3 is round even without a diameter; the shorter page side then serves.
        const double outer = layout.outerDiameter > 0 ? layout.outerDiameter : std::min(page.width(), page.height());
        path.addEllipse(page.center(), outer / 2, outer / 2);
        if (layout.innerDiameter > 0)
            path.addEllipse(page.center(), layout.innerDiameter / 2, layout.innerDiameter / 2);
    } else if (layout.ellipse) {
        path.addEllipse(page);
    } else {
        path.addRoundedRect(page, layout.cornerRadius, layout.cornerRadius);
    }
    return path;
}

} // namespace

namespace CCDTemplatePreview {

QString cacheFilePath(const QString &templatePath, int index)
{
    // For "/a/b/X" and index 0 the path ends in "<12 hex digits> b Preview.cache/X Preview 0.png".
    // The hash tells folders apart; the name is there for people.
    const QFileInfo info(templatePath);
    const QString folder = info.absolutePath();
    // The folder's whole path keys the cache, so templates in same-named folders stay apart.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Templates/")
                          + key + QLatin1Char(' ') + QFileInfo(folder).fileName() + QStringLiteral(" Preview.cache");
    return cache + QStringLiteral("/%1 Preview %2.png").arg(info.fileName()).arg(index);
}

void drawElement(QPainter *painter, CFTCoreDoc *element, const QRectF &rect, const CDDDrawer::PictureReading &readPicture)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const double W = element->getDocumentSizeX(0, false), H = element->getDocumentSizeY(0, false);
    // Written as a negation so that NaN is caught too; the scale below divides by both sizes.
    if (!(W > 0 && H > 0) || !std::isfinite(W) || !std::isfinite(H)) {
        painter->restore();
        return;
    }
    // Keeps at least 2 points free on each side. A 402 x 201 page in a 205 square gets min(0.5, 1)
    // = 0.5, is drawn 201 x 100.5 and starts at (2, 52.25).
    const double s = std::min((rect.width() - 4) / W, (rect.height() - 4) / H);
    painter->translate(rect.x() + (rect.width() - W * s) / 2, rect.y() + (rect.height() - H * s) / 2);
    painter->scale(s, s);
    const QRectF page(0, 0, W, H);
    const QPainterPath surface = surfaceOf(element, page);
    QColor paper = element->getPaperColor().color();
    if (!paper.isValid())
        paper = Qt::white;
    painter->fillPath(surface, paper);
    painter->setClipPath(surface);
    {
        CDDDrawer drawer(painter, std::max(s, 0.01), false);
        drawer.readPicture = readPicture;
        // Painted first, so these components lie beneath those of the next call.
        element->DrawComponents(element->GetComponents(0, true, false), &drawer, false);
        element->DrawComponents(element->GetComponents(0, false, false), &drawer, false);
    }
    // With the clip still on, the outer half of the outline would be cut away.
    painter->setClipping(false);
    // Dividing by the scale keeps the line half a point wide at every zoom.
    painter->setPen(QPen(QColor(0, 0, 0, 90), 0.5 / s));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(surface);
    painter->restore();
}

QImage documentPreview(const QString &templatePath, int index, int *count, const CDDDrawer::PictureReading &readPicture,
                       bool *waiting, std::shared_ptr<CADocument> *reading)
{
    // Outputs are reset first, so that each early return leaves them defined.
    if (count)
        *count = 0;
    if (waiting)
        *waiting = false;
    if (templatePath.isEmpty() || index < 0)
        return QImage();
    const QFileInfo cache(cacheFilePath(templatePath, index));
    // The number of design elements travels in the PNG's text.
    if (isFresh(cache, templatePath)) {
        const QImage image(cache.filePath(), "PNG");
        bool ok = false;
        const int n = image.text(kCountKey).toInt(&ok);
        // The stored count must exceed the index; a missing or unreadable count is also a miss.
        if (!image.isNull() && ok && n > index) {
            if (count)
                *count = n;
            return image;
        }
        // Unreadable: rendered again and written over below.
    }

    // Takes the held document out of the caller's pointer; it is put back only if pictures are
    // still awaited. It must belong to templatePath, as that is not checked here.
    std::shared_ptr<CADocument> document = reading ? std::exchange(*reading, nullptr) : nullptr;
    if (!document) {
        document = std::make_shared<CADocument>(std::make_unique<CFTDocumentController>());
        document->setShownOnly(true);
        if (!document->readFromPath(templatePath))
            return QImage();
    }
    const int n = int(document->designElementsCount());
    // Set before the index test, so a caller asking past the end still learns the count.
    if (count)
        *count = n;
    if (index >= n)
        return QImage();
    QImage image(kPreviewSide, kPreviewSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    bool placeShown = false;
    CDDDrawer::PictureReading read;
    if (readPicture)
        read = [&readPicture, &placeShown](const QString &ref, CDDImageRef *picture) {
            const bool asked = readPicture(ref, picture);
            // A reader that returns true but leaves the picture null has one on its way. One such
            // picture marks the whole render as waiting.
            placeShown = placeShown || (asked && !*picture);
            return asked;
        };
    {
        // The painter must end with this block, before the image is returned or copied.
        QPainter painter(&image);
        drawElement(&painter, document->designByIndex(unsigned(index)), QRectF(0, 0, kPreviewSide, kPreviewSide), read);
    }
    ++gRenderCount;
    // Storing this render would make it count as fresh, and the missing picture would stay missing
    // until the template changed.
    if (placeShown) {
        if (waiting)
            *waiting = true;
        if (reading)
            *reading = document;
        return image;
    }
    // A cache that cannot be written only costs a render at the next showing.
    if (QDir().mkpath(cache.absolutePath())) {
        QImage stored = image;
        stored.setText(kCountKey, QString::number(n));
        // The file is replaced only on commit, so a failed save leaves an earlier cache file as it
        // was.
        QSaveFile file(cache.filePath());
        if (file.open(QIODevice::WriteOnly) && stored.save(&file, "PNG"))
            file.commit();
    }
    return image;
}

int renderCount()
{
    return gRenderCount;
}

} // namespace CCDTemplatePreview
