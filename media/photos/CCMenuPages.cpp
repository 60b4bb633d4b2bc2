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

// A page is titled by its first and last item, each cut in the middle when long, so that the
// titles of long names still fit on the screen side by side; the ends, which tell names apart,
// stay.
QString pageEnd(const QString &title)
{
    constexpr qsizetype kKept = 20; // characters kept at each end
    const QString trimmed = title.trimmed();
    if (trimmed.size() <= 2 * kKept + 1)
        return trimmed;
    qsizetype head = kKept, tail = trimmed.size() - kKept;
    if (trimmed.at(head).isLowSurrogate())
        --head;
    if (trimmed.at(tail).isLowSurrogate())
        ++tail;
    return trimmed.left(head) + QChar(0x2026) + trimmed.mid(tail);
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
        const QString first = pageEnd(part.first()->text()), last = pageEnd(part.last()->text());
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
