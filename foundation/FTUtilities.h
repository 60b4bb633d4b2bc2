#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVariantMap>

class QImage;
class QMimeData;

// ---- Angles and plane helpers -------------------------------------------------------------

// The angle in radians brought into [0, 2π); -0 becomes +0.
double FTNormalizeMathAngle(double angle);

// Rotates (*x, *y) in place about (cx, cy) by `angle` radians; nothing when a pointer is null.
void rotatePoint(double *x, double *y, double angle, double cx, double cy);

QRectF multRect(const QRectF &rect, double factor); // origin and size times factor
QPointF centerRect(const QRectF &rect);
QRectF makeRectByCenterAndSize(const QPointF &center, const QSizeF &size);
QSizeF insetSize(const QSizeF &size, double inset); // both dimensions less twice the inset
// The size scaled so that its width (height) becomes the given one. A size whose old width
// (height) is 0 keeps its other dimension.
QSizeF proportionalResizeWidthBy(const QSizeF &size, double width);
QSizeF proportionalResizeHeightBy(const QSizeF &size, double height);

// The point moved to the centre of its device pixel at `scale` device pixels per point.
QPointF peAdjusting(const QPointF &point, double scale);

// ---- Text ---------------------------------------------------------------------------------

// The model's horizontal text alignment. Callers may keep further bits above bit 3.
enum textAlignment : int {
    kTextAlignmentLeft = 0,
    kTextAlignmentCenter = 1,
    kTextAlignmentRight = 2,
    kTextAlignmentJustified = 4,
};

// Model alignment to Qt: left and right are absolute (they do not follow the writing
// direction); any value other than 0, 1, 2 and 4 gives natural alignment (Qt::AlignLeading,
// which follows the writing direction).
Qt::Alignment getNSTextAlignment(int alignment);
// Qt alignment to the model (horizontal bits only): centre 1, right 2, justified 4, left
// and natural 0.
textAlignment getTextAlignment(Qt::Alignment alignment);

// Every "\n" replaced by a blank; a null string stays null.
QString stringByRemovingNewLineCharacters(const QString &text);

// The text as a link to `url` over its whole length: a character format with the anchor
// (href = the URL's full string), blue foreground and a single underline. Insert it with
// QTextCursor::insertFragment, or show its toHtml() in a rich-text label.
QTextDocumentFragment hyperlinkFromString(const QString &text, const QUrl &url);

// A name not yet among `names`: `base` itself when no name begins with it, otherwise the
// base, a blank and one more than the highest number that follows the base in those names
// (the base itself counting as 0).
QString uniqueName(const QString &base, const QStringList &names);

// ---- Pasteboard and files -----------------------------------------------------------------

// An image from clipboard or drag data: its TIFF data first, then the first other image
// type readable here that holds data, then Qt's own image of the data; a null image when
// none can be made.
QImage createImageWithPasteboard(const QMimeData *data);

// Ordering of two file extensions (-1, 0, 1): equal ignoring case, or equally placed, is 0;
// otherwise by position in the list "hpi", "jpg", "pdf", other extensions after all three.
int compareFileExtensions(const QString &a, const QString &b);
// Ordering of two records {"name", "hint"}: by the extensions of the names, then by the
// hints ignoring case.
int compareFileDescriptors(const QVariantMap &a, const QVariantMap &b);
