#include "foundation/CDDImage.h"

#include "foundation/FTJpeg.h"
#include "foundation/FTModule.h"
#include "foundation/FTPdf.h"
#include "foundation/svg/FTSvgModuleApi.h"

#include "platform/PopulatedImage.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>

struct CDDImage::Vector
{
    // An SVG drawing of the SVG module and the module that made it.
    void *svg = nullptr;
    const FTSvgModuleApi *svgApi = nullptr;
    ~Vector()
    {
        if (svg)
            svgApi->close(svg);
    }
    std::unique_ptr<FTPdfPage> pdf;
    QSizeF pageSize; // points
    // The page's drawing commands, recorded once: the renderer sets absolute transforms, so it
    // records onto a painter of its own and the recording is replayed under the caller's.
    std::unique_ptr<QPicture> recording;
};

namespace {

std::atomic<int> g_epsConversions{0};
std::atomic<int> g_rasterDecodes{0};
std::atomic<int> g_decodedSideLimit{0};

// Raster pictures decoded from bytes, by the bytes' buffer. Bytes handed on within the program
// (its own copy, paste and duplicate, the clipboard's own components) share the buffer of the
// picture they came from: a picture read from them takes that picture's pixels rather than
// decoding the same bytes again. A live picture keeps its buffer, so an entry whose picture
// still lives and holds the buffer names those very bytes.
class DecodedBuffers
{
public:
    static DecodedBuffers &instance()
    {
        static DecodedBuffers buffers;
        return buffers;
    }
    // The live picture decoded at `limit` from the buffer of `data`; null when there is none.
    std::shared_ptr<CDDImage> find(const QByteArray &data, int limit, const std::function<bool(const CDDImage &)> &holds)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_entries.find(data.constData());
        if (it == m_entries.end() || it->second.limit != limit)
            return nullptr;
        std::shared_ptr<CDDImage> image = it->second.image.lock();
        return image && holds(*image) ? image : nullptr;
    }
    void remember(const QByteArray &data, const std::shared_ptr<CDDImage> &image, int limit)
    {
        // Bytes that are not the buffer's owner (raw data) may change under it.
        QByteArray owner = data;
        if (owner.isEmpty() || !owner.data_ptr().d_ptr())
            return;
        const std::lock_guard<std::mutex> hold(m_lock);
        m_entries[data.constData()] = {image, limit};
        if (m_entries.size() < m_sweepAt)
            return;
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->second.image.expired() ? m_entries.erase(it) : std::next(it);
        m_sweepAt = std::max<std::size_t>(64, 2 * m_entries.size());
    }

private:
    struct Entry
    {
        std::weak_ptr<CDDImage> image;
        int limit = 0;
    };
    std::mutex m_lock;
    std::unordered_map<const char *, Entry> m_entries;
    std::size_t m_sweepAt = 64;
};

Q_LOGGING_CATEGORY(lcSvg, "lumora.svg", QtWarningMsg)

// Qt Svg, loaded with its module the first time an SVG picture is read.
const FTSvgModuleApi *svgModule()
{
    static const FTSvgModuleApi *api = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList problems;
        api = FTLoadModuleOf<FTSvgModuleApi>(
            FTModuleCandidates(QStringLiteral(LUMORA_SVG_MODULE_INSTALLED), QStringLiteral(LUMORA_SVG_MODULE_BUILT)),
            "lumoraSvgModule", [](const FTSvgModuleApi *found) { return found->version == kFTSvgModuleVersion; },
            &problems);
        for (const QString &problem : problems)
            qCWarning(lcSvg) << "The SVG module cannot be used:" << problem;
    });
    return api;
}

// Pictures bigger than this are refused rather than exhausting memory: the image reader may
// allocate at most kDecodeLimitMB for one picture, four bytes a pixel.
constexpr int kDecodeLimitMB = 1024;
constexpr qint64 kMaxPixels = qint64(kDecodeLimitMB) * 1024 * 1024 / 4;

bool isEps(const QByteArray &d)
{
    if (d.startsWith("%!PS"))
        return true;
    // The binary header of DOS EPS files.
    return d.size() > 4 && uchar(d[0]) == 0xC5 && uchar(d[1]) == 0xD0 && uchar(d[2]) == 0xD3 && uchar(d[3]) == 0xC6;
}

QByteArray rasterFormatBySignature(const QByteArray &d)
{
    if (d.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (d.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (d.startsWith("GIF87a") || d.startsWith("GIF89a"))
        return "gif";
    if (d.startsWith(QByteArray("II*\0", 4)) || d.startsWith(QByteArray("MM\0*", 4)))
        return "tiff";
    if (d.startsWith("RIFF") && d.mid(8, 4) == "WEBP")
        return "webp";
    return QByteArray();
}

bool isSvg(const QByteArray &d)
{
    const QByteArray head = d.left(4096);
    return head.contains("<svg") && (head.trimmed().startsWith('<'));
}

// EPS and PS pictures become PDF once per distinct file content and run.
QByteArray convertPostScriptToPdf(const QByteArray &ps, QString *error)
{
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> converted;
    const QByteArray key = QCryptographicHash::hash(ps, QCryptographicHash::Sha256);
    {
        QMutexLocker lock(&mutex);
        const auto it = converted.constFind(key);
        if (it != converted.constEnd())
            return *it;
    }
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) {
        if (error)
            *error = QStringLiteral("Ghostscript (gs) is not installed; EPS and PostScript pictures cannot be read.");
        return QByteArray();
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error)
            *error = QStringLiteral("No temporary folder for converting a PostScript picture.");
        return QByteArray();
    }
    const QString in = dir.filePath(QStringLiteral("in.eps"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(ps) != ps.size()) {
        if (error)
            *error = QStringLiteral("Could not write a temporary copy of the PostScript picture.");
        return QByteArray();
    }
    f.close();
    QProcess proc;
    proc.setProgram(gs);
    proc.setArguments({QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=pdfwrite"),
                       QStringLiteral("-sOutputFile=") + out, in});
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start();
    if (!proc.waitForFinished(60000)) {
        proc.kill();
        proc.waitForFinished(1000);
        if (error)
            *error = QStringLiteral("Converting the PostScript picture took too long.");
        return QByteArray();
    }
    QFile pdf(out);
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0 || !pdf.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The PostScript picture could not be converted: %1")
                         .arg(QString::fromLocal8Bit(proc.readAllStandardError()).trimmed());
        return QByteArray();
    }
    const QByteArray result = pdf.readAll();
    ++g_epsConversions;
    QMutexLocker lock(&mutex);
    converted.insert(key, result);
    return result;
}

} // namespace

CDDImage::~CDDImage() = default;

int CDDImage::epsConversionCount()
{
    return g_epsConversions.load();
}

int CDDImage::rasterDecodeCount()
{
    return g_rasterDecodes.load();
}

namespace {

// Pictures read ahead, by absolute path, each taken once. The reading runs on another thread; a
// picture asked for while it is still to come is waited for rather than read twice.
struct ReadAhead
{
    std::mutex lock;
    std::condition_variable read;
    QHash<QString, std::shared_ptr<CDDImage>> pictures;
    QSet<QString> coming;
    std::atomic<bool> any{false};
};

ReadAhead &readAheadPictures()
{
    static ReadAhead ahead;
    return ahead;
}

QString readAheadKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool CDDImage::isRasterSuffix(const QString &suffix)
{
    const QString lower = suffix.toLower();
    static const QStringList builtIn{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("bmp"), QStringLiteral("pbm"), QStringLiteral("pgm"),
                                     QStringLiteral("ppm"), QStringLiteral("xbm"), QStringLiteral("xpm")};
    if (builtIn.contains(lower))
        return true;
    static const QStringList plugins = [] {
        QStringList formats;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            formats << QString::fromLatin1(format).toLower();
        return formats;
    }();
    return !lower.isEmpty() && plugins.contains(lower);
}

std::function<void()> CDDImage::readingAhead(const QStringList &paths)
{
    ReadAhead &ahead = readAheadPictures();
    QStringList keys;
    for (const QString &path : paths)
        keys << readAheadKey(path);
    {
        const std::lock_guard<std::mutex> locked(ahead.lock);
        if (ahead.any.load(std::memory_order_relaxed) || keys.isEmpty())
            return {}; // one read-ahead a run
        for (const QString &key : std::as_const(keys))
            ahead.coming.insert(key);
        ahead.any.store(true, std::memory_order_release);
    }
    return [&ahead, keys] {
        for (const QString &key : keys) {
            std::shared_ptr<CDDImage> picture;
            try {
                picture = readFile(key, nullptr);
            } catch (...) {
                // Left out (out of memory): its fromFile() reads it again and reports.
            }
            const std::lock_guard<std::mutex> locked(ahead.lock);
            ahead.coming.remove(key);
            if (picture)
                ahead.pictures.insert(key, std::move(picture));
            ahead.read.notify_all();
        }
    };
}

std::shared_ptr<CDDImage> CDDImage::fromFile(const QString &path, QString *error)
{
    if (ReadAhead &ahead = readAheadPictures(); ahead.any.load(std::memory_order_acquire)) {
        const QString key = readAheadKey(path);
        std::unique_lock<std::mutex> locked(ahead.lock);
        ahead.read.wait(locked, [&] { return !ahead.coming.contains(key); });
        if (std::shared_ptr<CDDImage> picture = ahead.pictures.take(key))
            return picture;
    }
    return readFile(path, error);
}

std::shared_ptr<CDDImage> CDDImage::readFile(const QString &path, QString *error)
{
    QByteArray bytes;
    QString why;
    if (path.startsWith(QLatin1String(":/"))) {
        // A picture built into the program: no file a document or the user could name.
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("The built-in picture \"%1\" is missing.").arg(path);
            return nullptr;
        }
        return fromData(resource.readAll(), error);
    }
    if (!SafeFile::readRegularFile(path, &bytes, SafeFile::kMaxReadBytes, &why)) {
        if (error)
            *error = QStringLiteral("The picture file \"%1\" cannot be read: %2.").arg(path, why);
        return nullptr;
    }
    return fromData(bytes, error);
}

std::shared_ptr<CDDImage> CDDImage::fromImage(const QImage &image)
{
    if (image.isNull())
        return nullptr;
    std::shared_ptr<CDDImage> img(new CDDImage);
    img->m_raster = image;
    img->m_size = QSizeF(image.width(), image.height());
    return img;
}

std::shared_ptr<CDDImage> CDDImage::fromData(const QByteArray &data, QString *error)
{
    auto fail = [&](const QString &message) -> std::shared_ptr<CDDImage> {
        if (error)
            *error = message;
        return nullptr;
    };
    if (data.isEmpty())
        return fail(QStringLiteral("The picture holds no data."));

    std::shared_ptr<CDDImage> img(new CDDImage);
    img->m_fileData = data;

    QByteArray pdfData;
    if (data.startsWith("%PDF")) {
        img->m_format = QStringLiteral("pdf");
        pdfData = data;
    } else if (isEps(data)) {
        img->m_format = QStringLiteral("eps");
        QString why;
        pdfData = convertPostScriptToPdf(data, &why);
        if (pdfData.isEmpty())
            return fail(why);
    } else if (isSvg(data)) {
        img->m_format = QStringLiteral("svg");
        const FTSvgModuleApi *api = svgModule();
        if (!api)
            return fail(QStringLiteral("SVG pictures cannot be read: the SVG module is missing."));
        QSizeF size;
        void *drawing = api->open(data, &size);
        if (!drawing)
            return fail(QStringLiteral("The SVG picture cannot be read."));
        img->m_kind = Svg;
        img->m_vector = std::make_unique<Vector>();
        img->m_vector->svg = drawing;
        img->m_vector->svgApi = api;
        if (size.isEmpty())
            return fail(QStringLiteral("The SVG picture has no size."));
        img->m_vector->pageSize = size;
        img->m_size = size;
        return img;
    }

    if (!pdfData.isEmpty()) {
        std::unique_ptr<FTPdfPage> page = FTPdfPage::open(pdfData);
        if (!page)
            return fail(QStringLiteral("The PDF picture cannot be read."));
        img->m_kind = Pdf;
        img->m_vector = std::make_unique<Vector>();
        img->m_vector->pageSize = page->size();
        img->m_size = img->m_vector->pageSize;
        if (img->m_size.isEmpty())
            return fail(QStringLiteral("The PDF picture has an empty page."));
        img->m_vector->pdf = std::move(page);
        return img;
    }

    // The size in points follows the file's resolution; files without one count as 72 dpi.
    const auto pointSize = [](const QImage &image, const QSizeF &pixels) {
        const int dpm = image.dotsPerMeterX();
        const double dpi = (dpm <= 0 || dpm == 3780) ? 72.0 : dpm * 0.0254;
        const int dpmY = image.dotsPerMeterY();
        const double dpiY = (dpmY <= 0 || dpmY == 3780) ? 72.0 : dpmY * 0.0254;
        return QSizeF(pixels.width() * 72.0 / dpi, pixels.height() * 72.0 / dpiY);
    };
    // The pixels of the file, turned as the picture was (its orientation may swap the sides).
    const auto filePixels = [](const QImage &image, const QSize &decoded, const QSize &pixels) {
        if (decoded == pixels)
            return QSizeF(image.width(), image.height());
        return image.size() == decoded.transposed() && decoded.width() != decoded.height()
            ? QSizeF(pixels.height(), pixels.width())
            : QSizeF(pixels);
    };
    const QByteArray signature = rasterFormatBySignature(data);
    const int limit = g_decodedSideLimit.load(std::memory_order_relaxed);
    const auto holdsData = [&data](const CDDImage &image) {
        return image.m_kind == Raster && image.m_fileData.constData() == data.constData()
            && image.m_fileData.size() == data.size();
    };
    if (const std::shared_ptr<CDDImage> decoded = DecodedBuffers::instance().find(data, limit, holdsData)) {
        img->m_format = decoded->m_format;
        img->m_raster = decoded->m_raster;
        img->m_size = decoded->m_size;
        return img;
    }
    const auto decodedNow = [&] {
        ++g_rasterDecodes;
        DecodedBuffers::instance().remember(data, img, limit);
        return img;
    };
    // Where no picture is shown larger than a known side, a JPEG picture is decoded at the
    // smallest of the decoder's own reductions (a half, a quarter, an eighth) that still reaches
    // that side: a fraction of the work. Its size in points stays the file's.
    if (signature == "jpeg") {
        FTJpeg::Decoded jpeg = FTJpeg::decode(data, limit, kMaxPixels, populatedImage);
        if (!jpeg.image.isNull()) {
            img->m_format = QStringLiteral("jpeg");
            img->m_raster = jpeg.image;
            img->m_size = pointSize(jpeg.image, filePixels(jpeg.image, jpeg.decoded, jpeg.filePixels));
            return decodedNow();
        }
    }

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Named by its signature, a common picture is read by its own plugin alone; other pictures
    // (or a signature that lied) make the reader load and ask every image plugin, which costs
    // a thumbnail more than the decoding.
    QImageReader reader(&buffer, signature);
    if (!signature.isEmpty()) {
        reader.setAutoDetectImageFormat(false);
        if (!reader.canRead()) {
            buffer.seek(0);
            reader.setFormat(QByteArray());
            reader.setAutoDetectImageFormat(true);
        }
    }
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeLimitMB);
    // The format is known only before reading: afterwards the device is at its end.
    img->m_format = QString::fromLatin1(reader.format()).toLower();
    const QSize pixels = reader.size();
    if (pixels.isValid() && qint64(pixels.width()) * pixels.height() > kMaxPixels)
        return fail(QStringLiteral("The picture is too large (%1 × %2 pixels).").arg(pixels.width()).arg(pixels.height()));
    // JPEG and PNG decoders write every pixel of a raster of the size and format they announce
    // (given another, they make their own); the other decoders start from an empty one.
    const bool fillsWhole = reader.format() == "jpeg" || reader.format() == "png";
    QSize decoded = pixels;
    if (limit > 0 && pixels.isValid() && reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const int reduction = FTJpeg::reduction(std::max(pixels.width(), pixels.height()), limit);
        if (reduction > 1) {
            decoded = QSize(pixels.width() / reduction, pixels.height() / reduction);
            reader.setScaledSize(decoded);
        }
    }
    QImage image = fillsWhole ? populatedImage(decoded, reader.imageFormat()) : QImage();
    if (!reader.read(&image) || image.isNull())
        return fail(QStringLiteral("The picture cannot be read: %1").arg(reader.errorString()));
    img->m_raster = image;
    img->m_size = pointSize(image, filePixels(image, decoded, pixels));
    return decodedNow();
}

void CDDImage::setDecodedSideLimit(int pixels)
{
    g_decodedSideLimit.store(std::max(pixels, 0), std::memory_order_relaxed);
}

// Rasters made from vector pictures stay below kMaxRenderedPixels (128 MB): enough for a
// letter page at 600 dpi.
QSize CDDImage::boundedPixels(QSizeF size)
{
    if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return QSize();
    const double area = size.width() * size.height();
    const bool scaled = area > double(kMaxRenderedPixels);
    if (scaled)
        size *= std::sqrt(double(kMaxRenderedPixels) / area);
    // Clamped before the conversion: one side of an extreme aspect ratio stays huge.
    const auto side = [scaled](double v) {
        return int(std::clamp(scaled ? std::floor(v) : std::ceil(v), 1.0, double(kMaxRenderedSide)));
    };
    return QSize(side(size.width()), side(size.height()));
}

QImage CDDImage::image() const
{
    if (m_kind == Raster)
        return m_raster;
    return rendered(boundedPixels(m_size));
}

QImage CDDImage::rendered(const QSize &requested) const
{
    const QSize pixels = qint64(requested.width()) * requested.height() > kMaxRenderedPixels
        ? boundedPixels(QSizeF(requested))
        : requested;
    if (pixels.isEmpty())
        return QImage();
    if (m_kind == Raster) {
        if (m_raster.size() == pixels)
            return m_raster;
        return m_raster.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(&p, QRectF(0, 0, pixels.width(), pixels.height()));
    return out;
}

void CDDImage::draw(QPainter *painter, const QRectF &target, const QRectF &source) const
{
    if (!painter || target.isEmpty() || source.isEmpty())
        return;
    if (m_kind == Raster) {
        // Only the pixels of the part are sampled, so no colour bleeds in from beside it.
        const double sx = m_raster.width() / m_size.width(), sy = m_raster.height() / m_size.height();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, m_raster, QRectF(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy));
        painter->restore();
        return;
    }
    const double kx = target.width() / source.width(), ky = target.height() / source.height();
    painter->save();
    painter->setClipRect(target, Qt::IntersectClip);
    draw(painter, QRectF(target.x() - source.x() * kx, target.y() - source.y() * ky, width() * kx, height() * ky));
    painter->restore();
}

void CDDImage::draw(QPainter *painter, const QRectF &target) const
{
    if (!painter || target.isEmpty())
        return;
    if (m_kind == Raster) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, m_raster);
        painter->restore();
        return;
    }
    QMutexLocker lock(&m_mutex);
    painter->save();
    if (m_kind == Svg) {
        m_vector->svgApi->render(m_vector->svg, painter, target);
    } else {
        const QSizeF page = m_vector->pageSize;
        if (!m_vector->recording) {
            m_vector->recording = std::make_unique<QPicture>();
            QPainter recorder(m_vector->recording.get());
            m_vector->pdf->render(&recorder);
            recorder.end();
        }
        painter->translate(target.topLeft());
        painter->scale(target.width() / page.width(), target.height() / page.height());
        painter->setClipRect(QRectF(QPointF(0, 0), page), Qt::IntersectClip);
        // Replaying a picture scales it by the device's resolution over the picture's own; the
        // recording is in points already, whatever the device (a 1200 dpi printer or PDF writer).
        if (QPaintDevice *device = painter->device()) {
            const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
            if (dpiX > 0 && dpiY > 0)
                painter->scale(double(m_vector->recording->logicalDpiX()) / dpiX,
                               double(m_vector->recording->logicalDpiY()) / dpiY);
        }
        painter->drawPicture(0, 0, *m_vector->recording);
    }
    painter->restore();
}
