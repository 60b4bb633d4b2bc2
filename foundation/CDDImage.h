#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QRectF;

// One picture as the model holds it: a raster image, or a vector page (SVG, PDF, or EPS/PS
// converted to PDF once). It keeps the bytes of the file it was read from, so a document
// stores the picture in its best form, and it may carry a registered name (see
// CDDImageRegistry). Images never change after they are made; share them through CDDImageRef.
class CDDImage
{
public:
    enum Kind { Raster, Svg, Pdf };

    // Reads a file or bytes; answers null and sets `error` when they hold no picture.
    static std::shared_ptr<CDDImage> fromFile(const QString &path, QString *error = nullptr);
    static std::shared_ptr<CDDImage> fromData(const QByteArray &data, QString *error = nullptr);
    static std::shared_ptr<CDDImage> fromImage(const QImage &image);

    ~CDDImage();

    Kind kind() const { return m_kind; }
    bool isVector() const { return m_kind != Raster; }
    // The size in points (1/72 inch).
    QSizeF size() const { return m_size; }
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    // Raster pictures: the pixels; vector pictures: a rendering at their size in points.
    QImage image() const;
    // The picture rendered at a pixel size (vectors rendered afresh, rasters scaled smoothly).
    QImage rendered(const QSize &pixels) const;
    // A raster size for `size` pixels that can be made: at least one pixel a side, at most
    // kMaxRenderedPixels in all and kMaxRenderedSide a side (smaller in proportion beyond), so
    // that a picture declaring any size (a damaged or hostile file) neither exhausts memory nor
    // overflows. Empty for a size that is not positive and finite.
    static QSize boundedPixels(QSizeF size);
    static constexpr qint64 kMaxRenderedPixels = qint64(32) * 1024 * 1024;
    static constexpr int kMaxRenderedSide = 32767;
    // Draws the whole picture into `target` (points of the painter); vector pictures stay
    // vectors on PDF and print painters.
    void draw(QPainter *painter, const QRectF &target) const;
    // Draws the part `source` (points from the top-left corner) into `target`.
    void draw(QPainter *painter, const QRectF &target, const QRectF &source) const;

    // The bytes the picture was read from and their format ("png", "jpeg", "pdf", "svg",
    // "eps", ...); empty for pictures made in memory.
    QByteArray fileData() const { return m_fileData; }
    QString fileFormat() const { return m_format; }

    // The registered name; empty when it has none.
    QString name() const;

    // For a program that shows no picture larger than `pixels` a side (a thumbnailer): JPEG
    // pictures read from then on may be decoded smaller, down to that side; their size in points
    // is unchanged. 0, the default, decodes every picture whole.
    static void setDecodedSideLimit(int pixels);

    // For a program that draws one document (a thumbnailer): marks the picture files `paths` as
    // coming and answers the reading of them, in that order, for a thread the caller has while the
    // document is read (nothing when there is nothing to read or a read-ahead was asked before:
    // once a run). The first fromFile() of each of them then takes its picture from there (waiting
    // for it if it is still being read) instead of reading the file again. Files that hold no
    // picture are left out (their fromFile() reads them and reports why). The reading must run to
    // its end before the program ends normally.
    static std::function<void()> readingAhead(const QStringList &paths);

    // Whether files named with `suffix` ("png", "TIF") hold rasters Qt reads. The formats read
    // without image plugins (and JPEG, decoded here) answer at once; only another suffix asks
    // the plugins, which loads every one of them once.
    static bool isRasterSuffix(const QString &suffix);

    // How many times any EPS or PS picture was converted to PDF in this run.
    static int epsConversionCount();
    // How many raster pictures were decoded from bytes in this run.
    static int rasterDecodeCount();

private:
    // The file itself, read and decoded, without looking among the pictures read ahead.
    static std::shared_ptr<CDDImage> readFile(const QString &path, QString *error);
    friend class CDDImageRegistry;
    struct Vector;
    CDDImage() = default;

    Kind m_kind = Raster;
    QSizeF m_size;
    QImage m_raster;
    QByteArray m_fileData;
    QString m_format;
    std::unique_ptr<Vector> m_vector;
    mutable QMutex m_mutex; // vector renderers are not reentrant
    QString m_name;         // guarded by the registry's lock
};

using CDDImageRef = std::shared_ptr<CDDImage>;
