/*
 * Keeps a window's size and its splitter's first two pane sizes as one map in QSettings, which
 * save writes whole and restore applies only when complete.
 */
#include "import/core/CCDDialogPosition.h"

#include <QSettings>
#include <QSplitter>
#include <QVariantMap>
#include <QWidget>

#include <algorithm>

namespace CCDDialogPosition {

namespace {
const QString kLeft = QStringLiteral("split_left_part");
const QString kRight = QStringLiteral("split_right_part");
const QString kWidth = QStringLiteral("width_window");
const QString kHeight = QStringLiteral("height_window");
} // namespace

std::pair<int, int> paneWidths(int left, int right)
{
    if (left < 100) {
        left = 100;
        right -= 100;
    }
    return {left, right};
}

bool restore(const QString &key, QWidget *window, QSplitter *split, const QSize &defaultSize,
             const std::pair<int, int> &defaultPanes)
{
    const QVariantMap position = QSettings().value(key).toMap();
    // A missing key, or a value that is not a map, reads as an empty map and so takes the defaults
    // too.
    const bool stored = position.contains(kLeft) && position.contains(kRight) && position.contains(kWidth)
        && position.contains(kHeight);
    if (!stored) {
        window->resize(defaultSize);
        split->setSizes({defaultPanes.first, defaultPanes.second});
        return false;
    }
    // The right pane can come out under 100 here: stored 40 and 150 give 100 and 50, and the floor
    // below lifts the 50 to 100.
    const auto [left, right] = paneWidths(position.value(kLeft).toInt(), position.value(kRight).toInt());
    window->resize(std::max(300, position.value(kWidth).toInt()), std::max(200, position.value(kHeight).toInt()));
    split->setSizes({left, std::max(100, right)});
    return true;
}

void save(const QString &key, const QWidget *window, const QSplitter *split)
{
    if (!window || !split)
        return;
    const QList<int> sizes = split->sizes();
    QSettings settings;
    // QList::value gives 0 for a pane the splitter lacks, so fewer than two panes still store all
    // four numbers.
    settings.setValue(key, QVariantMap{{kLeft, double(sizes.value(0))},
                                       {kRight, double(sizes.value(1))},
                                       {kWidth, double(window->width())},
                                       {kHeight, double(window->height())}});
    settings.sync();
}

} // namespace CCDDialogPosition
