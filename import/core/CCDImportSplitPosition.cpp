/*
 * Keeps a splitter's two pane sizes per group in one QSettings map that the groups share, so
 * save() reads the whole map, replaces its own two entries and writes it back.
 */
#include "import/core/CCDImportSplitPosition.h"

#include <QSettings>
#include <QSplitter>
#include <QVariantMap>

namespace CCDImportSplitPosition {

namespace {
const QString kKey = QStringLiteral("FTImportSplitPosition");
}

void load(QSplitter *split, const QString &group)
{
    const QVariantMap stored = QSettings().value(kKey).toMap();
    const QString top = group + QStringLiteral("_top"), bottom = group + QStringLiteral("_bottom");
    // With only one of the two entries stored, the splitter keeps the sizes it has.
    if (!split || !stored.contains(top) || !stored.contains(bottom))
        return;
    split->setSizes({stored.value(top).toInt(), stored.value(bottom).toInt()});
}

void save(const QSplitter *split, const QString &group)
{
    if (!split)
        return;
    QSettings settings;
    QVariantMap stored = settings.value(kKey).toMap();
    const QList<int> sizes = split->sizes();
    // value() gives 0 for an index past the end, so a splitter with fewer than two panes still
    // stores both entries.
    stored.insert(group + QStringLiteral("_top"), sizes.value(0));
    stored.insert(group + QStringLiteral("_bottom"), sizes.value(1));
    settings.setValue(kKey, stored);
    settings.sync();
}

} // namespace CCDImportSplitPosition
