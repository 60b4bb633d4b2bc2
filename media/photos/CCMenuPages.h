#pragma once

#include <QList>

class QAction;
class QMenu;

// A long list of items in a menu, in pages: a menu that holds more items than fit on the screen
// leaves the rest out of reach (an iPhoto library of thousands of events). A list longer than a
// page is split into submenus of whole pages, each titled by its first and last item
// ("Beach 2004 – Zoo"); with more pages than fit on a page they are grouped the same way again,
// so that no menu holds more than a page and every item stays reachable.
namespace CCMenuPages {

constexpr int kPageSize = 25;

// Adds `items` (in order) to `menu`, in pages when they are more than `pageSize`. The items keep
// their parent; the page menus are children of `menu`.
void addPaged(QMenu *menu, const QList<QAction *> &items, int pageSize = kPageSize);

} // namespace CCMenuPages
