#pragma once

#include <QList>

class QAction;
class QMenu;

// A long list of items in a menu, in pages: a menu that holds more items than fit on the screen
// leaves the rest out of reach (a photo library of thousands of events or albums, a folder of
// thousands of subfolders). A list longer than a page is split into submenus of whole pages, each
// titled by its first and last item ("Beach 2004 – Zoo", a long name cut in its middle); with
// more pages than fit on a page they are grouped the same way again, so that no menu holds more
// than a page and every item stays reachable. Every long list of the photo sources (the picture
// sources pane's pull-down, the import pane's category pull-down) is added through here.
namespace CCMenuPages {

constexpr int kPageSize = 25;

// Adds `items` (in order) to `menu` before `before` (at the end when null), in pages when they
// are more than `pageSize`. An item may be a submenu's action. The page menus are children of
// `menu`; what `menu` owned of an item (the action, or the submenu) moves to the page that shows
// it, so that the page takes it along when it goes.
void addPaged(QMenu *menu, const QList<QAction *> &items, QAction *before = nullptr, int pageSize = kPageSize);

// Takes `items` out of `menu`; those `menu` owns go, with the submenus it owns (their pages and
// entries with them), once the events in hand are done (an item chosen in one may still be
// answering its click).
void remove(QMenu *menu, const QList<QAction *> &items);
// Takes every item out of `menu` as `remove` does.
void clear(QMenu *menu);

} // namespace CCMenuPages
