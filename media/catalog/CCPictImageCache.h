#pragma once

#include <QImage>
#include <QString>

// The thumbnails of the picture grids by image reference, within a memory budget: when the
// pictures held pass the budget, the least recently used go (their cells load them again when
// next drawn). Safe to use from the loaders and the main thread (one lock).
namespace CCPictImageCache {

// The picture under `name` (null when absent); counts as a use.
QImage image(const QString &name);
bool contains(const QString &name);
// Keeps `image` under `name` (a null image removes the name), then drops the least recently
// used pictures until the total is within the budget; the picture just kept stays even when
// it alone is larger.
void insert(const QString &name, const QImage &image);
void remove(const QString &name);
void clear();

// The budget in bytes (default 96 MiB) and the bytes held now.
qint64 budget();
void setBudget(qint64 bytes);
qint64 bytesHeld();

} // namespace CCPictImageCache
