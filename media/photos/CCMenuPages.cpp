#include "media/photos/CCMenuPages.h"

#include <QAction>
#include <QMenu>

namespace CCMenuPages {

namespace {

// What `from` owns of `item` (its action, or the submenu it opens) goes to `to`.
void handOver(QAction *item, QMenu *from, QMenu *to)
{
    if (QMenu *sub = item->menu()) {
        if (sub->parent() == from)
            sub->setParent(to, sub->windowFlags());
    } else if (item->parent() == from) {
        item->setParent(to);
    }
}

} // namespace

void addPaged(QMenu *menu, const QList<QAction *> &items, QAction *before, int pageSize)
{
    if (!menu)
        return;
    pageSize = qMax(2, pageSize);
    if (items.size() <= pageSize) {
        menu->insertActions(before, items);
        return;
    }
    // The items of one submenu of this menu: a page, or as many pages as fit on one.
    qsizetype span = pageSize;
    while (items.size() > span * pageSize)
        span *= pageSize;
    for (qsizetype from = 0; from < items.size(); from += span) {
        const QList<QAction *> part = items.mid(from, span);
        const QString first = part.first()->text().trimmed(), last = part.last()->text().trimmed();
        auto *page = new QMenu(part.size() == 1 ? first : first + QStringLiteral(" \u2013 ") + last, menu);
        menu->insertMenu(before, page);
        for (QAction *item : part)
            handOver(item, menu, page);
        addPaged(page, part, nullptr, pageSize);
    }
}

void remove(QMenu *menu, const QList<QAction *> &items)
{
    if (!menu)
        return;
    for (QAction *item : items) {
        menu->removeAction(item);
        if (QMenu *sub = item->menu()) {
            if (sub->parent() == menu)
                sub->deleteLater();
        } else if (item->parent() == menu) {
            item->deleteLater();
        }
    }
}

void clear(QMenu *menu)
{
    if (menu)
        remove(menu, menu->actions());
}

} // namespace CCMenuPages
