// Pictures of design elements: the renderer the thumbnails, galleries and drag images share, the
// outline every renderer clips to, and the previews of saved documents cached on disk as PNG.

#include "document/CADocument.h"

#include "foundation/CDDArchiveKeys.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"
#include "foundation/FTDocumentType.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDLabelFormat.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "platform/PropertyList.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

// Previews larger than this (pixels a side) are not made.
constexpr double kPreviewMaxSide = 20000;

// The printable ring of the LightScribe kinds: outer and inner diameters in points.
struct Ring
{
    // Held as float while the inner diameter is a double; both come from millimetres, so 117.4 mm
    // * 72 / 25.4 gives about 332.79 points.
    float outer;
    double inner;
};

// Leaves `ring` unset when it returns false, so read it only after true.
bool lightScribeRing(int kind, Ring *ring)
{
    switch (kind) {
    case kDocTypeLightScribeFull:
        *ring = {float(117.4 * 72 / 25.4), 47.6 * 72 / 25.4};
        return true;
    case kDocTypeLightScribeContent:
        *ring = {float(73.0 * 72 / 25.4), 50.1 * 72 / 25.4};
        return true;
    case kDocTypeLightScribeTitle:
        *ring = {float(73.0 * 72 / 25.4), 62.8 * 72 / 25.4};
        return true;
    default:
        return false;
    }
}

QSizeF pageSize(const CFTCoreDoc *element, int page, bool master)
{
    return QSizeF(element->getDocumentSizeX(page, master), element->getDocumentSizeY(page, master));
}

// Keeps the extension in the name, so documents that differ only by extension do not share
// pictures: index 0 of "a.x" gives "a.x Preview 0.png".
QString previewFileName(const QString &documentPath, int index)
{
    return QStringLiteral("%1 Preview %2.png").arg(QFileInfo(documentPath).fileName()).arg(index);
}

} // namespace

// Starts from the predefined format for the element's type and ID, if there is one, then lays the
// element's present measures over it, so an edited size or diameter shows in the outline. A null
// element, or a shape that yields no path, gets the plain rectangle.
QPainterPath CADocument::documentSurfacePathForRect(const QRectF &rect, const CFTCoreDoc *element, double innerBleed)
{
    QPainterPath fallback;
    fallback.addRect(rect);
    fallback.setFillRule(Qt::OddEvenFill);
    if (!element)
        return fallback;
    CCDDesignElementFormat format;
    if (auto predefined = CCDDesignElementFormat::designElementFormat(element->getDocumentType(),
                                                                      element->GetID().getData()))
        format = *predefined;
    // The shape as the element has it now.
    format.setDesignType(element->getDocumentType());
    // Page 0 outside master mode gives the shape's measures whichever page is being drawn; the
    // caller's `rect` decides where the outline lies.
    format.setWidth(element->getDocumentSizeX(0, false));
    format.setHeight(element->getDocumentSizeY(0, false));
    const FTLayoutRecord &layout = element->getLayout();
    format.setOuterDiameter(layout.outerDiameter);
    format.setCornerRadius(layout.cornerRadius);
    format.setInnerDiameterLarge(layout.innerDiameter);
    format.setUnits(element->getUnits());
    format.setFoldLines(element->getFoldLines());
    format.setLeftIndent(element->GetLeftIndent());
    format.setLeftHeightIndent(element->GetLeftHeightIndent());
    format.setRightIndent(element->GetRightIndent());
    format.setRightHeightIndent(element->GetRightHeightIndent());
    format.setSkewHeight(element->GetSkewHeight());
    format.setSkewLength(element->GetSkewLength());
    format.setEllipse(layout.ellipse);
    const CCDLabelFormat label = CCDLabelFormat::labelFormatWithDesignElementFormat(format, false);
    std::optional<QPainterPath> path =
        CCDDesignElementFormat::designSurfacePathForRect(rect, format, label, 1.0, innerBleed);
    if (!path || path->isEmpty())
        return fallback;
    // With odd-even filling an outline nested inside another is a hole, which is what keeps the
    // middle of a disc unpainted.
    path->setFillRule(Qt::OddEvenFill);
    return *path;
}

QSizeF CADocument::previewSize(const CFTCoreDoc *element, int pageIndex, bool isModeMasterEdit, QSizeF fitSize,
                               int resolution)
{
    if (!element)
        return QSizeF();
    const QSizeF page = pageSize(element, pageIndex, isModeMasterEdit);
    const float s = float(resolution) / 72.0f;
    // The size when nothing is fitted: resolution 72 gives one pixel a point, 144 gives two.
    QSizeF size(float(page.width() * s), float(page.height() * s));
    const float fw = float(fitSize.width()), fh = float(fitSize.height());
    if (fw > 0 && fh > 0 && page.width() > 0 && page.height() > 0) {
        // The full width when the height then fits, else the full height.
        const float hAtWidth = float(page.height() * fw / page.width());
        // Keeps the proportions: a 400 x 200 page in 205 x 205 has height 102.5 at full width,
        // which fits. A 200 x 400 page would need 410, so it takes the full height and becomes
        // 102.5 wide.
        if (hAtWidth <= fh)
            size = QSizeF(fw, hAtWidth);
        else
            size = QSizeF(float(page.width() * fh / page.height()), fh);
    }
    return size;
}

QImage CADocument::createImageWithftDocument(CFTCoreDoc *element, int p, bool m, QSizeF fitSize, int resolution,
                                             bool drawBackground, bool drawFrame)
{
    // A page the element does not have gives a null image, which callers must test for.
    if (!element || !element->getPage(unsigned(std::max(p, 0)), m))
        return QImage();
    const QSizeF page = pageSize(element, p, m);
    const double w = page.width(), h = page.height();
    const QSizeF size = previewSize(element, p, m, fitSize, resolution);
    const bool fitting = fitSize.width() > 0 && fitSize.height() > 0;
    // When fitting, the scale follows from the width alone and `resolution` has no effect: 400
    // points drawn into 205 pixels give 0.5125 pixels a point.
    const double s = fitting ? (w > 0 ? size.width() / w : 1.0) : double(float(resolution) / 72.0f);
    const double k = fitting ? 1 : 2;
    // Written as negated comparisons so that a NaN size is refused too. The test has to come
    // before the image is allocated and the sizes are cast to int.
    if (!(size.width() >= 1) || !(size.height() >= 1) || size.width() > kPreviewMaxSide
        || size.height() > kPreviewMaxSide)
        return QImage();

    // Rounding up keeps a fractional last row or column: 205 x 102.5 is held in 205 x 103 pixels.
    QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on coordinates are in points; a width meant in pixels has to be divided by `s`.
    painter.scale(s, s);

    const int kind = element->getDocumentType();
    QPainterPath clip;
    Ring ring;
    // Drawn before the clip is set, since the disc reaches outside the ring that the clip will
    // leave open. The save and restore keep its pen and brush from the components drawn later.
    if (kind == kDocTypeLightScribeContent || kind == kDocTypeLightScribeTitle) {
        // The whole disc under the printable ring.
        const QPainterPath disc = documentSurfacePathForRect(QRectF(0, 0, w, h), element, 0);
        const QColor translucent = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.7f);
        painter.save();
        painter.setBrush(fitting ? translucent : QColor::fromRgbF(229 / 255.0f, 229 / 255.0f, 229 / 255.0f));
        painter.setPen(QPen(fitting ? translucent : QColor::fromRgbF(0.5f, 0.5f, 0.5f), 1.0));
        painter.drawPath(disc);
        painter.restore();
    }
    if (lightScribeRing(kind, &ring)) {
        // Rounds the outer diameter to whole pixels, but the larger value wins so the ring never
        // shrinks. For 73 mm (206.93 points) at scale 0.5, 103.46 pixels round to 103, or 206
        // points, so 206.93 is kept; at scale 1 it grows to 207.
        const float rounded = float(std::floor(double(s) * ring.outer + 0.5) / s);
        const double outerRadius = std::max(double(rounded) / 2, double(ring.outer) / 2);
        const QPointF centre(w / 2, h / 2);
        clip.addEllipse(centre, outerRadius, outerRadius);
        // The second ellipse cuts the hole, relying on the odd-even rule set below.
        clip.addEllipse(centre, ring.inner / 2, ring.inner / 2);
        clip.closeSubpath();
    } else {
        clip = documentSurfacePathForRect(QRectF(0, 0, w, h), element, 0);
    }
    clip.setFillRule(Qt::OddEvenFill);
    if (drawBackground)
        painter.fillPath(clip, element->getPaperColor().color());
    painter.setClipPath(clip);

    CDDDrawer drawer(&painter, s, false);
    drawer.directShadow = true;
    // Master components go first so that the page's own lie over them. They are brought up to date
    // for page `p` before being drawn. In master mode the master is itself the page drawn, so this
    // step is left out.
    if (!m && element->doesPageHasMasterPage(p)) {
        element->validateMasterPageObjectsValueForPage(p);
        element->DrawComponents(element->GetMasterPageComponentsForPage(p, true), &drawer, false);
        element->DrawComponents(element->GetMasterPageComponentsForPage(p, false), &drawer, false);
    }
    element->DrawComponents(element->GetComponents(p, true, m), &drawer, false);
    element->DrawComponents(element->GetComponents(p, false, m), &drawer, false);

    if (drawFrame) {
        // Dividing by `s` undoes the painter's scale, making the pen `k` pixels wide. The clip is
        // still in force and runs along the middle of this stroke, so only the inner half shows:
        // one pixel of the two when not fitting.
        painter.strokePath(clip, QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.9f), k / s));
        QPen fold(QColor::fromRgbF(0, 0, 0, 0.5f), 1.0);
        // Dash lengths count in pen widths; the pen is 1 point wide, so dashes are 5 points with
        // gaps of 2, and they scale with the picture.
        fold.setDashPattern({5, 2});
        fold.setCapStyle(Qt::FlatCap);
        for (const _foldLine &line : element->getFoldLines()) {
            QPainterPath path(QPointF(line.x1, line.y1));
            path.lineTo(line.x2, line.y2);
            path.closeSubpath();
            painter.strokePath(path, fold);
        }
    }
    // Painting must end before the image is handed out, because the painter still refers to it.
    painter.end();
    return image;
}

QImage CADocument::createImageWithftDocumentForPagePreview(int pageIndex, bool isModeMasterEdit, QSizeF fitSize) const
{
    // The 72 matters only when `fitSize` is empty; the picture then has one pixel a point.
    return createImageWithftDocument(ftDocument(), pageIndex, isModeMasterEdit, fitSize, 72, true, true);
}

QString CADocument::previewCacheFolder(const QString &folder)
{
    // Keyed by the folder's whole path: documents of the same name in folders of the same name
    // keep their own previews.
    const QString full = QFileInfo(folder).absoluteFilePath();
    // Sixteen hex digits are the first 8 bytes of the hash. Changing this key or the path it is
    // made from makes existing caches unreachable.
    const QByteArray key = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString identifier = FTBundleInfo(QStringLiteral("CFBundleIdentifier")).toString();
    if (identifier.isEmpty())
        identifier = QStringLiteral("org.lumora.Lumora");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QStringLiteral("%1/%2/Templates/%3-%4 Preview.cache")
        .arg(base, identifier, QFileInfo(full).fileName(), QString::fromLatin1(key));
}

// Reads the document's list even when every picture is cached, because the element count and the
// current index come from it. `index` is left untouched on each early return, so callers should
// set it beforehand.
QVariantList CADocument::documentPreviewWithPath(const QString &path, int *index, bool drawBackground, bool drawFrame)
{
    QVariantList result;
    if (path.isEmpty())
        return result;
    const QFileInfo document(path);
    const QDir cache(previewCacheFolder(document.absolutePath()));
    const QFileInfo firstCached(cache.filePath(previewFileName(path, 0)));
    const bool cached = firstCached.exists();
    bool stale = false;
    if (cached) {
        const QDateTime cachedDate = firstCached.lastModified(), documentDate = document.lastModified();
        // Picture 0 decides for the whole set. Equal times count as fresh, and a date that cannot
        // be read counts as stale.
        stale = !document.exists() || !cachedDate.isValid() || !documentDate.isValid() || cachedDate < documentDate;
    }
    if (!document.exists())
        return result;
    // A document saved as a folder keeps its list in a file inside; otherwise the document is the
    // list itself.
    const QString listPath = document.isDir() ? QDir(path).filePath(QStringLiteral("doc.thread")) : path;
    const PropertyList::ReadResult read = PropertyList::readFile(listPath);
    if (!read.ok || read.value.typeId() != QMetaType::QVariantMap)
        return result;
    const QVariantMap root = read.value.toMap();
    const int count = root.value(QLatin1String(key_CDPages)).toList().size();
    if (count == 0)
        return result;
    if (index)
        *index = root.value(QLatin1String(key_CDCurrentPageNumber)).toInt();

    // Loaded at the first picture that has to be rendered, then shared by the rest, so a fully
    // cached document is never opened as a project. `unreadable` remembers a failed load so that
    // it is not tried again for each element.
    std::unique_ptr<CADocument> project;
    bool unreadable = false;
    for (int i = 0; i < count; ++i) {
        const QString file = cache.filePath(previewFileName(path, i));
        QImage image;
        // A file that is missing or damaged leaves the image null, which leads to rendering below.
        if (!(cached && stale))
            image.load(file, "png");
        if (image.isNull()) {
            // Rendered when missing or stale; a later element missing from a fresh cache is
            // rendered too, so the list stays complete.
            if (!project && !unreadable) {
                project = std::make_unique<CADocument>();
                unreadable = !project->readFromPath(path);
            }
            if (unreadable)
                continue;
            // An index the project does not have yields a null element and so a null image; that
            // element is left out of the result.
            image = createImageWithftDocument(project->designByIndex(unsigned(i)), 0, false, QSizeF(205, 205), 72,
                                              drawBackground, drawFrame);
            if (image.isNull())
                continue;
            // The cache is a convenience: a failure to write it is not an error.
            if (QDir().mkpath(cache.path())) {
                // QSaveFile writes to a temporary file and replaces the target on commit, so a
                // failed write leaves no half-written PNG. The rendered image is returned either
                // way.
                QSaveFile out(file);
                if (out.open(QIODevice::WriteOnly) && image.save(&out, "png") && out.flush())
                    out.commit();
                else
                    out.cancelWriting();
            }
        }
        result << QVariant(QVariantMap{{QStringLiteral("Document Preview"), image}});
    }
    return result;
}
