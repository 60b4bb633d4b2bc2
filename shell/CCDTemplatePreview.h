#pragma once

#include "foundation/CDDDrawer.h"

#include <QImage>
#include <QString>

#include <memory>

class CADocument;
class CFTCoreDoc;
class QPainter;
class QRectF;

// Previews of the templates' design elements, drawn with the model's drawing and kept as PNG
// files under the user's cache folder ("<cache>/Templates/<hash of the template's folder>
// <folder name> Preview.cache/<package name> Preview <n>.png"). A cache file is used while it
// is not older than the template; a stale or unreadable one is rendered and written again.
namespace CCDTemplatePreview {

// The preview of design element `index` (from the cache or rendered, 205 x 205 points) and the
// number of design elements of the template in `count`. Null when the template cannot be
// read or has no such element (`count` 0 when it has none). With `readPicture`, picture files
// are asked of it (`CDDDrawer::readPicture`): a preview that showed the place of a picture still
// being read says so in `waiting` and is not cached, and the template as read stays in `reading`
// (when given), so that the next preview draws the pictures that have arrived in it.
QImage documentPreview(const QString &templatePath, int index, int *count,
                       const CDDDrawer::PictureReading &readPicture = nullptr, bool *waiting = nullptr,
                       std::shared_ptr<CADocument> *reading = nullptr);

// The cache file of a design element of a template.
QString cacheFilePath(const QString &templatePath, int index);

// Draws design element `element` fitted into `rect` (points): a black ground, the element's
// printable surface in its paper colour, its page-0 components clipped to it.
void drawElement(QPainter *painter, CFTCoreDoc *element, const QRectF &rect,
                 const CDDDrawer::PictureReading &readPicture = nullptr);

// How many design elements were rendered in this process (the cache's use shows in it).
int renderCount();

} // namespace CCDTemplatePreview
