/*
 * Gathers small helpers for plane geometry, text alignment and links, new names, clipboard images
 * and the ordering of files. They keep no changing state between calls, so they can be used in any
 * order. Few build on each other: compareFileDescriptors() relies on compareFileExtensions(),
 * which ranks through extensionRank(). Input that gives no result leads to a neutral answer, such
 * as a null image or a size left partly unchanged, and not to an error.
 */
#include "foundation/FTUtilities.h"

#include <QBrush>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <limits>

// ---- Angles and plane helpers -------------------------------------------------------------

double FTNormalizeMathAngle(double angle)
{
    constexpr double twoPi = 2.0 * M_PI;
    // An angle already in range skips the division below, so rounding cannot alter it.
    if (angle >= 0.0 && angle < twoPi)
        return angle + 0.0; // turns -0 into +0
    double turns = angle / twoPi;
    // trunc() rounds towards zero, so the fraction keeps the sign of the angle: -π/2 is -0.25
    // turns, which is raised to 0.75 and gives 3π/2.
    double fraction = turns - std::trunc(turns);
    if (fraction < 0.0)
        fraction += 1.0;
    const double result = fraction * twoPi + 0.0;
    // A tiny negative angle rounds up to a whole turn, which is 0.
    return result >= twoPi ? 0.0 : result;
}

void rotatePoint(double *x, double *y, double angle, double cx, double cy)
{
    if (!x || !y)
        return;
    // Both offsets are taken before either coordinate is written, because the new y still needs
    // the old x. A quarter turn about the origin takes (1, 0) to (0, 1), up to rounding.
    const double dx = *x - cx;
    const double dy = *y - cy;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    *x = cx + c * dx - s * dy;
    *y = cy + s * dx + c * dy;
}

QRectF multRect(const QRectF &rect, double factor)
{
    return QRectF(rect.x() * factor, rect.y() * factor, rect.width() * factor, rect.height() * factor);
}

QPointF centerRect(const QRectF &rect)
{
    return QPointF(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
}

QRectF makeRectByCenterAndSize(const QPointF &center, const QSizeF &size)
{
    return QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
}

// The result is not held at 0: a size of 10 by 4 with an inset of 3 gives 4 by -2.
QSizeF insetSize(const QSizeF &size, double inset)
{
    return QSizeF(size.width() - 2 * inset, size.height() - 2 * inset);
}

QSizeF proportionalResizeWidthBy(const QSizeF &size, double width)
{
    if (size.width() == 0)
        return QSizeF(width, size.height());
    // The height follows the ratio of the widths: 200 by 100 brought to width 50 gives 50 by 25.
    // The test above keeps a zero width out of the divisor.
    return QSizeF(width, width / size.width() * size.height());
}

QSizeF proportionalResizeHeightBy(const QSizeF &size, double height)
{
    if (size.height() == 0)
        return QSizeF(size.width(), height);
    return QSizeF(height / size.height() * size.width(), height);
}

static double pixelCentre(double c, double scale)
{
    // Worked in device pixels and scaled back: 3.3 at scale 2 is 6.6, in pixel 6, whose centre 6.5
    // is 3.25 points. The scale must not be 0.
    return (std::floor(c * scale) + (c >= 0 ? 0.5 : -0.5)) / scale;
}

QPointF peAdjusting(const QPointF &point, double scale)
{
    return QPointF(pixelCentre(point.x(), scale), pixelCentre(point.y(), scale));
}

// ---- Text ---------------------------------------------------------------------------------

Qt::Alignment getNSTextAlignment(int alignment)
{
    switch (alignment) {
    case kTextAlignmentLeft:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case kTextAlignmentCenter:
        return Qt::AlignHCenter;
    case kTextAlignmentRight:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case kTextAlignmentJustified:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeading;
    }
}

textAlignment getTextAlignment(Qt::Alignment alignment)
{
    // AlignAbsolute lies within the horizontal mask, so it is removed separately; otherwise the
    // right alignment that getNSTextAlignment() gives would not compare equal to AlignRight.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    if (horizontal == Qt::AlignHCenter)
        return kTextAlignmentCenter;
    if (horizontal == Qt::AlignRight)
        return kTextAlignmentRight;
    if (horizontal == Qt::AlignJustify)
        return kTextAlignmentJustified;
    return kTextAlignmentLeft;
}

QString stringByRemovingNewLineCharacters(const QString &text)
{
    if (text.isNull())
        return text;
    QString result = text;
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

QTextDocumentFragment hyperlinkFromString(const QString &text, const QUrl &url)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(url.toString(QUrl::FullyEncoded));
    format.setForeground(QBrush(Qt::blue));
    format.setFontUnderline(true);
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    cursor.insertText(text, format);
    // After the insertion the cursor stands at the end with nothing selected. The fragment taken
    // from the selection has its own copy of the content and outlives this local document.
    cursor.select(QTextCursor::Document);
    return cursor.selection();
}

// With base "Card", the names "Card" and "Card 3" count as 0 and 3, so the answer is "Card 4".
// Only the beginning is compared, with case: "Cardinal" matches too and counts as 0, since no
// digits follow the base.
QString uniqueName(const QString &base, const QStringList &names)
{
    bool found = false;
    // Starts below any number a name can give, so that negative ones count as well: "Card -5"
    // alone leads to "Card -4".
    long long highest = std::numeric_limits<long long>::min();
    for (const QString &name : names) {
        if (!name.startsWith(base))
            continue;
        found = true;
        long long number = 0;
        if (name.size() != base.size()) {
            // The integer at the start of the rest (blanks and a sign allowed), saturated.
            const QString rest = name.mid(base.size());
            int i = 0;
            while (i < rest.size() && rest.at(i).isSpace())
                ++i;
            bool negative = false;
            // The index moves past the sign whether it is "-" or "+".
            if (i < rest.size() && (rest.at(i) == QLatin1Char('-') || rest.at(i) == QLatin1Char('+')))
                negative = rest.at(i++) == QLatin1Char('-');
            // Held at the int maximum after each digit, so neither the multiplication nor the
            // final highest + 1 can overflow.
            constexpr long long limit = std::numeric_limits<int>::max();
            for (; i < rest.size() && rest.at(i).unicode() >= '0' && rest.at(i).unicode() <= '9'; ++i)
                number = std::min(limit, number * 10 + (rest.at(i).unicode() - '0'));
            if (negative)
                number = -number;
        }
        highest = std::max(highest, number);
    }
    if (!found)
        return base;
    return base + QLatin1Char(' ') + QString::number(highest + 1);
}

// ---- Pasteboard and files -----------------------------------------------------------------

QImage createImageWithPasteboard(const QMimeData *data)
{
    if (!data)
        return QImage();
    auto imageFrom = [](const QByteArray &bytes) {
        QImage image;
        if (!bytes.isEmpty())
            image.loadFromData(bytes);
        return image;
    };
    // TIFF first, then the image types this build reads, in the reader's order.
    QByteArray bytes = data->data(QStringLiteral("image/tiff"));
    if (bytes.isEmpty()) {
        for (const QByteArray &type : QImageReader::supportedMimeTypes()) {
            const QString mime = QString::fromLatin1(type);
            // TIFF has already been asked for and was empty.
            if (mime == QLatin1String("image/tiff") || !data->hasFormat(mime))
                continue;
            bytes = data->data(mime);
            if (!bytes.isEmpty())
                break;
        }
    }
    QImage image = imageFrom(bytes);
    // Reached when no encoded data was found and also when the chosen data did not decode; the
    // remaining encoded types are not tried in that case.
    if (image.isNull() && data->hasImage())
        image = qvariant_cast<QImage>(data->imageData());
    return image;
}

namespace {

int extensionRank(const QString &extension)
{
    static const QString order[] = { QStringLiteral("hpi"), QStringLiteral("jpg"), QStringLiteral("pdf") };
    for (int i = 0; i < 3; ++i) {
        if (extension == order[i])
            return i;
    }
    // One shared rank for everything else makes unlisted extensions tie: "png" and "gif" compare
    // as 0.
    return 3;
}

} // namespace

int compareFileExtensions(const QString &a, const QString &b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 0;
    const int ra = extensionRank(a);
    const int rb = extensionRank(b);
    return ra == rb ? 0 : (ra > rb ? 1 : -1);
}

int compareFileDescriptors(const QVariantMap &a, const QVariantMap &b)
{
    const QString nameA = a.value(QStringLiteral("name")).toString();
    const QString nameB = b.value(QStringLiteral("name")).toString();
    // suffix() is the part after the last dot. A record without a name has an empty suffix and
    // ranks with the unlisted extensions.
    const int byExtension = compareFileExtensions(QFileInfo(nameA).suffix(), QFileInfo(nameB).suffix());
    if (byExtension != 0)
        return byExtension;
    const int byHint = a.value(QStringLiteral("hint"))
                           .toString()
                           .compare(b.value(QStringLiteral("hint")).toString(), Qt::CaseInsensitive);
    // QString::compare() promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return byHint < 0 ? -1 : (byHint > 0 ? 1 : 0);
}
