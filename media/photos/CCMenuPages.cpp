#include "media/photos/CCMenuPages.h"

#include <QAction>
#include <QMenu>

namespace CCMenuPages {

void addPaged(QMenu *menu, const QList<QAction *> &items, int pageSize)
{
    if (!menu)
        return;
    pageSize = qMax(2, pageSize);
    if (items.size() <= pageSize) {
        menu->addActions(items);
        return;
    }
    // The items of one submenu of this menu: a page, or as many pages as fit on one.
    qsizetype span = pageSize;
    while (items.size() > span * pageSize)
        span *= pageSize;
    for (qsizetype from = 0; from < items.size(); from += span) {
        const QList<QAction *> part = items.mid(from, span);
        const QString first = part.first()->text().trimmed(), last = part.last()->text().trimmed();
        QMenu *page = menu->addMenu(part.size() == 1 ? first : first + QStringLiteral(" \u2013 ") + last);
        addPaged(page, part, pageSize);
    }
}

} // namespace CCMenuPages
