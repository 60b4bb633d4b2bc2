#pragma once

#include <QString>

class QSplitter;

// The pane heights of the import pane's group views, kept in the one dictionary
// "FTImportSplitPosition" under "<group>_top" and "<group>_bottom" ("music", "photo", "video",
// "data"); saving one group keeps the others' entries.
namespace CCDImportSplitPosition {
void load(QSplitter *split, const QString &group);
void save(const QSplitter *split, const QString &group);
} // namespace CCDImportSplitPosition
