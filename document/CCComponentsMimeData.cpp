#include "document/CCComponentsMimeData.h"

#include "document/CCDocument.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDArchiveKeys.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

int g_renders = 0;

} // namespace

// Components read from document data, destroyed with the holder. From an archive's root
// dictionary they are read entry by entry, as the reading of a list does it all at once.
struct CCCopiedComponents
{
    explicit CCCopiedComponents(const QByteArray &data)
        : reader(false, kPackageInMemory)
    {
        CCDocument::listObjectsWithData(data, &list);
    }
    explicit CCCopiedComponents(const QVariantMap &root)
        : reader(false, kPackageInMemory)
    {
        CDDArchive archive(false, kPackageInMemory, QString());
        archive.Attach(root);
        if (archive.GetData(key_Components, reader))
            count = reader.countObjectsInArray();
        ends.reserve(std::size_t(std::max(count, 0)));
    }
    ~CCCopiedComponents()
    {
        for (CFTComponent *component : list)
            delete component;
    }
    CCCopiedComponents(const CCCopiedComponents &) = delete;
    CCCopiedComponents &operator=(const CCCopiedComponents &) = delete;

    bool allRead() const { return next >= count; }
    // Reads the next entry (an entry that fails adds nothing); false when all were read.
    bool readNext()
    {
        if (allRead())
            return false;
        CFTComponent::SerializeFromArchive(CDDArchive(&reader, next), &list, nullptr);
        ++next;
        ends.push_back(list.size());
        return true;
    }
    // The components read of entry `index`, reading the entries up to it first.
    void appendEntry(int index, FTComponentList *to)
    {
        while (next <= index && readNext()) {
        }
        if (index < 0 || index >= next)
            return;
        const std::size_t from = index == 0 ? 0 : ends[std::size_t(index) - 1];
        to->insert(to->end(), list.begin() + std::ptrdiff_t(from), list.begin() + std::ptrdiff_t(ends[std::size_t(index)]));
    }

    CDDArchive reader;
    int count = 0, next = 0;
    // Past the components read of each entry read so far.
    std::vector<std::size_t> ends;
    FTComponentList list;
};

namespace {

bool boundsOf(const FTComponentList &list, QRectF *rect)
{
    if (list.empty())
        return false;
    double left = 0, top = 0, right = 0, bottom = 0;
    GetBoundForComponents(&left, &top, &right, &bottom, list, true);
    const QRectF r(left, top, right - left, bottom - top);
    // Far larger than any page: damaged data draws nothing rather than a huge picture.
    if (!(r.width() > 0) || !(r.height() > 0) || r.width() > 14400 || r.height() > 14400)
        return false;
    *rect = r;
    return true;
}

void drawList(const FTComponentList &list, QPainter *painter, double scale, const QRectF &bounds, bool whiteBackground)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->scale(scale, scale);
    painter->translate(-bounds.x(), -bounds.y());
    CDDDrawer drawer(painter, scale, false);
    drawer.whiteBackground = whiteBackground;
    for (CFTComponent *component : list)
        component->Draw(&drawer, false, false, true);
}

} // namespace

namespace {

// Rendered pictures are 150/72 pixels per point, scaled down where that would pass this many
// pixels (a 2,000-pixel square): a clipboard reader (a clipboard manager asks unprompted) is
// answered on the window's thread, so the picture stays small enough to draw and encode at
// once, and never makes us allocate more than 16 MB for it.
constexpr double kMaxRasterPixels = 4.0 * 1000 * 1000;
// The time a picture may take to draw: a drawing slower than that (many or heavy components)
// is made at a smaller scale.
constexpr double kRasterBudgetMs = 350;

QSize sizeAt(const QRectF &bounds, double scale)
{
    return QSize(std::max(1, int(std::ceil(bounds.width() * scale))), std::max(1, int(std::ceil(bounds.height() * scale))));
}

// The pixels per point and the picture size for `bounds`: 150/72, or less so that the picture
// holds at most `maxPixels`.
double rasterScale(const QRectF &bounds, double maxPixels, QSize *size)
{
    double scale = double(float(150.0 / 72.0));
    QSize s = sizeAt(bounds, scale);
    if (double(s.width()) * s.height() > maxPixels) {
        scale = std::sqrt(maxPixels / (bounds.width() * bounds.height()));
        s = sizeAt(bounds, scale);
        // Rounding up may pass the cap by a row or column: step down until it holds.
        while (double(s.width()) * s.height() > maxPixels && scale > 1e-6) {
            scale *= 0.999;
            s = sizeAt(bounds, scale);
        }
    }
    *size = s;
    return scale;
}

QImage drawAt(const FTComponentList &components, const QRectF &bounds, double scale, const QSize &size, bool whiteBackground)
{
    QImage image(size, whiteBackground ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(whiteBackground ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    drawList(components, &painter, scale, bounds, whiteBackground);
    painter.end();
    return image;
}

// One picture: on transparency for the TIFF, on white for the PNG (the white is laid first,
// which gives what drawing on transparency and putting white behind gives, without a second
// picture). A large picture is first drawn at a sixteenth of its pixels; when that shows the
// whole one would take longer than the budget, it is drawn at the scale the budget allows.
QImage raster(const FTComponentList &components, bool whiteBackground)
{
    QRectF bounds;
    if (!boundsOf(components, &bounds))
        return QImage();
    QSize size;
    double scale = rasterScale(bounds, kMaxRasterPixels, &size);
    const double pixels = double(size.width()) * size.height();
    if (pixels > kMaxRasterPixels / 16) {
        QSize probeSize;
        const double probeScale = rasterScale(bounds, pixels / 16, &probeSize);
        QElapsedTimer clock;
        clock.start();
        QImage probe = drawAt(components, bounds, probeScale, probeSize, whiteBackground);
        const double probeMs = std::max(0.01, clock.nsecsElapsed() / 1e6);
        // Drawing costs about as much per pixel at either size (a part of it does not grow
        // with the pixels: the estimate errs on the slow side).
        const double estimateMs = probeMs * pixels / (double(probeSize.width()) * probeSize.height());
        if (probeMs >= kRasterBudgetMs / 4 || probe.isNull()) {
            // Even the small one was slow: it is the picture.
            ++g_renders;
            return probe;
        }
        if (estimateMs > kRasterBudgetMs)
            scale = rasterScale(bounds, pixels * kRasterBudgetMs / estimateMs, &size);
    }
    QImage image = drawAt(components, bounds, scale, size, whiteBackground);
    ++g_renders;
    return image;
}

QByteArray encode(const QImage &image, const char *format, int compression)
{
    if (image.isNull())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (compression >= 0)
        writer.setCompression(compression);
    return writer.write(image) ? data : QByteArray();
}

} // namespace

namespace {

QByteArray pdfOf(const FTComponentList &components)
{
    QRectF bounds;
    if (!boundsOf(components, &bounds))
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Lumora"));
        writer.setResolution(600);
        writer.setPageSize(QPageSize(bounds.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        drawList(components, &painter, 600.0 / 72.0, bounds, false);
        if (!painter.end())
            return QByteArray();
    }
    ++g_renders;
    return data;
}

QImage onWhite(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    QImage image(picture.size(), QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    painter.end();
    return image;
}

QByteArray tiffOf(const FTComponentList &components)
{
    // Uncompressed, RGB with alpha.
    return encode(raster(components, false), "tiff", 0);
}

QByteArray pngOf(const FTComponentList &components)
{
    return encode(raster(components, true), "png", -1);
}

} // namespace

QByteArray CCComponentsRendering::pdf(const QByteArray &documentData)
{
    return pdfOf(CCCopiedComponents(documentData).list);
}

QByteArray CCComponentsRendering::tiff(const QByteArray &documentData)
{
    return tiffOf(CCCopiedComponents(documentData).list);
}

QByteArray CCComponentsRendering::whiteBackedPng(const QByteArray &documentData)
{
    return pngOf(CCCopiedComponents(documentData).list);
}

QByteArray CCComponentsRendering::pdf(const FTComponentList &components)
{
    return pdfOf(components);
}

QByteArray CCComponentsRendering::tiff(const FTComponentList &components)
{
    return tiffOf(components);
}

QByteArray CCComponentsRendering::whiteBackedPng(const FTComponentList &components)
{
    return pngOf(components);
}

CCComponentsMimeData::CCComponentsMimeData(CCDocument *document, const FTComponentList &components,
                                           const QVariantMap &root)
    : m_document(document), m_copied(components), m_root(root), m_own(std::make_unique<CCCopiedComponents>(root))
{
    if (m_own->allRead())
        return;
    // The copy's own components are read while the window waits for input, so that what was
    // copied stays ready to draw however the document changes afterwards.
    m_reading = new QTimer(this);
    m_reading->setInterval(0);
    connect(m_reading, &QTimer::timeout, this, &CCComponentsMimeData::readSome);
    m_reading->start();
}

void CCComponentsMimeData::readSome()
{
    // Nothing is served any more: nothing to read for.
    if (!m_document || !m_document->hasCopyOnPasteBoard()) {
        m_reading->stop();
        return;
    }
    // A slice short enough that typing and drawing go on meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < 4 * 1000 * 1000 && m_own->readNext()) {
    }
    if (m_own->allRead())
        m_reading->stop();
}

bool CCComponentsMimeData::copyIsRead() const
{
    return m_own->allRead();
}

// The picture on transparency, drawn once for both the TIFF and the PNG (which puts white
// behind it).
const QImage &CCComponentsMimeData::picture() const
{
    if (!m_pictureMade) {
        m_picture = raster(drawn(), false);
        m_pictureMade = true;
    }
    return m_picture;
}

const FTComponentList &CCComponentsMimeData::drawn() const
{
    if (m_own->allRead())
        return m_own->list;
    // Not all read yet (a clipboard manager asks at once): the copied components that are still
    // as copied are drawn as they lie, the entries of the others are read now.
    const std::vector<bool> asCopied =
        m_document ? m_document->componentsAsCopied(m_copied, m_root) : std::vector<bool>();
    m_drawn.clear();
    for (int i = 0; i < m_own->count; ++i) {
        if (std::size_t(i) < asCopied.size() && asCopied[std::size_t(i)])
            m_drawn.push_back(m_copied[std::size_t(i)]);
        else
            m_own->appendEntry(i, &m_drawn);
    }
    if (m_own->allRead() && m_reading)
        m_reading->stop();
    return m_drawn;
}

CCComponentsMimeData::~CCComponentsMimeData() = default;

int CCComponentsMimeData::renderCount()
{
    return g_renders;
}

QStringList CCComponentsMimeData::formats() const
{
    return {QString::fromLatin1(componentsMimeType()), QStringLiteral("application/pdf"), QStringLiteral("image/tiff"),
            QStringLiteral("image/png")};
}

QVariant CCComponentsMimeData::retrieveData(const QString &mimeType, QMetaType /*type*/) const
{
    if (!m_document || !m_document->hasCopyOnPasteBoard())
        return QVariant();
    if (mimeType == QLatin1String(componentsMimeType())) {
        const QByteArray text = m_document->cacheOfCompsForPasteBoard();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    // Each rendering is made once; a reader that asks again (clipboard managers do) is
    // answered at once.
    if (const auto made = m_renderings.constFind(mimeType); made != m_renderings.cend())
        return made.value();
    QByteArray data;
    if (mimeType == QLatin1String("application/pdf"))
        data = pdfOf(drawn());
    else if (mimeType == QLatin1String("image/tiff"))
        data = encode(picture(), "tiff", 0);
    else if (mimeType == QLatin1String("image/png"))
        data = encode(onWhite(picture()), "png", -1);
    else
        return QVariant();
    m_renderings.insert(mimeType, data);
    return data;
}
