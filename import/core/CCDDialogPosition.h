#pragma once

#include <QSize>
#include <QString>

#include <utility>

class QSplitter;
class QWidget;

// The stored geometry of an import dialog with a split view: a dictionary of the four numbers
// "split_left_part", "split_right_part", "width_window" and "height_window" under `key`.
namespace CCDDialogPosition {

// The pane widths to restore: a left pane narrower than 100 becomes 100 and the right one
// gives up those 100.
std::pair<int, int> paneWidths(int left, int right);
// Applies the stored geometry when all four numbers are there (true), else the defaults.
bool restore(const QString &key, QWidget *window, QSplitter *split, const QSize &defaultSize,
             const std::pair<int, int> &defaultPanes);
void save(const QString &key, const QWidget *window, const QSplitter *split);

} // namespace CCDDialogPosition
