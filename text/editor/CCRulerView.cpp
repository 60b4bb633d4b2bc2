/*
 * Draws a ruler over a client's text and turns mouse actions on it into calls to that client. The
 * markers belong to the client and are fetched anew whenever they are needed; the ruler itself
 * remembers only the drag in progress. During a drag the list of markers is adjusted on the fly,
 * so painting and hit testing see the moved marker, while the client hears of it only on release.
 * The tab menu works in two steps: a click stores its marker in the menu's actions, and the chosen
 * action later reads it back.
 */
#include "text/editor/CCRulerView.h"

#include "foundation/FTBundle.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kImageSize = 9;

QString cc(const char *key)
{
    return FTLocalizedString(QString::fromLatin1(key), QStringLiteral("cc"));
}
} // namespace

CCRulerView::CCRulerView(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(24);
    // Qt does not clear the background with this attribute, so paintEvent has to fill the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CCRulerView::~CCRulerView()
{
    // This only drops the pointer; the menu itself belongs to the parent given to tabMenu().
    setContextMenu(nullptr);
}

// No client counts as the canvas, which turns off markers and the menu. A drag in progress is
// dropped without telling either client. The client is not owned, so it must be replaced or set to
// null before it is destroyed.
void CCRulerView::setClient(CCRulerClient *client, bool isCanvas)
{
    mClient = client;
    mClientIsCanvas = isCanvas || !client;
    mDragging = -1;
    update();
}

void CCRulerView::setContextMenu(QMenu *menu)
{
    if (menu == mPopupMenu)
        return;
    mPopupMenu = menu;
}

QMenu *CCRulerView::tabMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const char *titles[] = {"Left Tab", "Right Tab", "Center Tab", "Decimal Tab"};
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = menu->addAction(cc(titles[tag]));
        // The tag equals the tab type, so the order of the titles matters. It is kept in a
        // property because the action's data is overwritten for each click.
        a->setProperty("tag", tag);
        QObject::connect(a, &QAction::triggered, a, [a]() { CCRulerView::changeRulerFromMenu(a); });
    }
    return menu;
}

QList<CCRulerMarker> CCRulerView::markers() const
{
    QList<CCRulerMarker> ms = mClient && !mClientIsCanvas ? mClient->rulerMarkers() : QList<CCRulerMarker>();
    if (mDragging < 0)
        return ms;
    // While a marker is dragged it stands under the pointer (a tab dragged off the ruler is
    // gone until it comes back).
    for (int i = 0; i < ms.size(); ++i) {
        // The dragged marker is found by value, not by index, and only the first match is changed,
        // so a second equal marker stays where it is.
        if (!(ms[i] == mDragFrom))
            continue;
        if (draggedOff())
            ms.removeAt(i);
        else
            ms[i].location = qMax<qreal>(0, toLocation(mDragX));
        break;
    }
    return ms;
}

bool CCRulerView::draggedOff() const
{
    // A tab may stray 20 pixels above or below before it counts as gone: on a ruler 24 high, that
    // is y below -20 or above 44. Indents never count, as they cannot be removed.
    return mDragging >= 0 && !mDragFrom.isIndent() && (mDragY < -20 || mDragY > height() + 20);
}

QRectF CCRulerView::imageRectForMarker(const CCRulerMarker &m) const
{
    const qreal x = toRuler(m.location);
    if (m.isIndent()) {
        const bool first = m.representedObject.toString() == QLatin1String("NSFirstLineHeadIndentRulerMarkerTag");
        // The first-line indent hangs above the baseline and the others below it, so two at the
        // same location can both be grabbed. At height 24 the baseline is 12, which puts them at y
        // 3 to 12 and 12 to 21.
        return QRectF(x - kImageSize / 2, first ? baselineLocation() - kImageSize : baselineLocation(), kImageSize, kImageSize);
    }
    // The image origin (5, 0): the image stands 5 points left of the location.
    return QRectF(x - 5, baselineLocation() - kImageSize, kImageSize + 1, kImageSize);
}

int CCRulerView::markerAtMousePosition(const QPointF &pos) const
{
    const QList<CCRulerMarker> ms = markers();
    for (int i = 0; i < ms.size(); ++i) {
        if (imageRectForMarker(ms[i]).contains(pos))
            return i;
    }
    return -1;
}

QImage CCRulerView::imageForTab(int type)
{
    if (type < 0 || type > 3)
        return QImage();
    QImage img(10, 9, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1.5));
    // Left "tab3", right "tab4", centre "tab5", decimal "tab2": an upright stroke with a foot.
    switch (type) {
    case 0:
        // The stroke stands at x 5, the same offset that imageRectForMarker() subtracts, so it
        // falls on the tab's location.
        p.drawLine(QPointF(5, 1), QPointF(5, 8));
        p.drawLine(QPointF(5, 8), QPointF(9.5, 8));
        break;
    case 1:
        p.drawLine(QPointF(5, 1), QPointF(5, 8));
        p.drawLine(QPointF(0.5, 8), QPointF(5, 8));
        break;
    case 2:
        p.drawLine(QPointF(5, 1), QPointF(5, 8));
        p.drawLine(QPointF(1, 8), QPointF(9, 8));
        break;
    case 3:
        p.drawLine(QPointF(5, 1), QPointF(5, 8));
        p.drawLine(QPointF(1, 8), QPointF(9, 8));
        p.fillRect(QRectF(7, 4, 2, 2), Qt::black);
        break;
    }
    img.setText(QStringLiteral("name"), QStringList{"tab3", "tab4", "tab5", "tab2"}.at(type));
    return img;
}

void CCRulerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    // Hash marks every 9 points, longer every 36, numbered every 72 (one inch).
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPixelSize(8);
    p.setFont(f);
    // Marks start at the client's zero and follow the scale: i = 8 is 72 points, labelled 1, and
    // lies 144 pixels from the origin at scale 2. setScale() keeps the scale above 0, without
    // which this loop would not end.
    for (int i = 0; toRuler(i * 9) < width(); ++i) {
        const qreal x = toRuler(i * 9);
        const qreal len = i % 8 == 0 ? 8 : (i % 4 == 0 ? 5 : 3);
        p.drawLine(QPointF(x + 0.5, height() - len), QPointF(x + 0.5, height()));
        if (i % 8 == 0 && i > 0)
            p.drawText(QPointF(x + 2, height() - 8), QString::number(i / 8));
    }
    if (mDragging >= 0 && !draggedOff()) {
        // The place the dragged marker will take, across the whole ruler.
        p.save();
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // The half pixel centres the one pixel line on a pixel column, so it is not smeared over
        // two.
        p.drawLine(QPointF(std::floor(mDragX) + 0.5, 0), QPointF(std::floor(mDragX) + 0.5, height()));
        p.restore();
    }
    for (const CCRulerMarker &m : markers()) {
        const QRectF r = imageRectForMarker(m);
        if (m.isIndent()) {
            QPainterPath tri;
            const bool first = m.representedObject.toString() == QLatin1String("NSFirstLineHeadIndentRulerMarkerTag");
            if (first) {
                tri.moveTo(r.topLeft());
                tri.lineTo(r.topRight());
                tri.lineTo(r.center().x(), r.bottom());
            } else {
                tri.moveTo(r.bottomLeft());
                tri.lineTo(r.bottomRight());
                tri.lineTo(r.center().x(), r.top());
            }
            tri.closeSubpath();
            p.fillPath(tri, palette().color(QPalette::Dark));
        } else {
            p.drawImage(r.topLeft(), imageForTab(m.tabType()));
        }
    }
}

void CCRulerView::mousePressEvent(QMouseEvent *e)
{
    // Control-click opens the context menu; it never grabs a marker.
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton || !mClient || mClientIsCanvas)
        return;
    mDragging = markerAtMousePosition(e->position());
    if (mDragging >= 0) {
        mDragFrom = markers().at(mDragging);
        mDragX = e->position().x();
        mDragY = e->position().y();
        update();
    } else if (e->position().y() >= baselineLocation() - kImageSize) {
        // A click on the empty ruler adds a left tab there.
        CCRulerMarker m{toLocation(e->position().x()), 0};
        mClient->rulerDidAddMarker(this, m);
        update();
    }
}

void CCRulerView::mouseMoveEvent(QMouseEvent *e)
{
    if (mDragging < 0)
        return;
    mDragX = e->position().x();
    mDragY = e->position().y();
    update();
}

void CCRulerView::mouseReleaseEvent(QMouseEvent *e)
{
    if (mDragging < 0 || !mClient)
        return;
    mDragY = e->position().y();
    // This has to be worked out before mDragging is reset, since draggedOff() is false without a
    // drag. The rectangle test also counts a release beyond the left or right end as off.
    const bool off = draggedOff() || !rect().adjusted(0, -20, 0, 20).contains(e->position().toPoint());
    mDragging = -1;
    if (off && !mDragFrom.isIndent()) {
        mClient->rulerDidRemoveMarker(this, mDragFrom); // dragged off the ruler
    } else {
        CCRulerMarker to = mDragFrom;
        // The marker goes to the pointer's x, held at 0 or more: with origin 0 and scale 2, a
        // release at 144 gives location 72. An unchanged location is not reported.
        to.location = qMax<qreal>(0, toLocation(e->position().x()));
        if (to.location != mDragFrom.location)
            mClient->rulerDidMoveMarker(this, mDragFrom, to);
    }
    update();
}

// Each call overwrites the data of the actions, so the menu describes the latest click only. The
// marker is stored as a copy, and the tab is changed when an action is triggered, not here.
QMenu *CCRulerView::menuForPosition(const QPointF &pos)
{
    if (!mPopupMenu || !mClient || mClientIsCanvas)
        return nullptr;
    const int hit = markerAtMousePosition(pos);
    const QList<CCRulerMarker> ms = markers();
    if (hit >= 0 && ms[hit].isIndent())
        return nullptr;
    // No marker under the click: a new one there, not yet on the ruler.
    const CCRulerMarker marker = hit >= 0 ? ms[hit] : CCRulerMarker{toLocation(pos.x()), QVariant()};
    QVariantMap info;
    info.insert(QStringLiteral("NSRulerView"), QVariant::fromValue(static_cast<QObject *>(this)));
    info.insert(QStringLiteral("NSRulerMarker"), QVariant::fromValue(marker));
    info.insert(QStringLiteral("FTAddNewMarker"), hit < 0);
    // The type of the tab under the click is checked (none for a new one).
    const int current = hit >= 0 && marker.tabType() >= 0 && marker.tabType() <= 3 ? marker.tabType() : -1;
    for (QAction *a : mPopupMenu->actions()) {
        a->setData(info);
        a->setCheckable(true);
        a->setChecked(a->property("tag").toInt() == current);
    }
    return mPopupMenu;
}

void CCRulerView::changeRulerFromMenu(QAction *item)
{
    const QVariantMap info = item->data().toMap();
    auto *ruler = qobject_cast<CCRulerView *>(info.value(QStringLiteral("NSRulerView")).value<QObject *>());
    // An action that menuForPosition() has not prepared carries no ruler, so triggering it does
    // nothing.
    if (!ruler || !ruler->mClient)
        return;
    const CCRulerMarker old = info.value(QStringLiteral("NSRulerMarker")).value<CCRulerMarker>();
    const bool addNew = info.value(QStringLiteral("FTAddNewMarker")).toBool();
    const CCRulerMarker added{old.location, item->property("tag").toInt()};
    // The old tab goes before the new one is added at the same location, so the client never holds
    // both there at once.
    if (!addNew)
        ruler->mClient->rulerDidRemoveMarker(ruler, old);
    ruler->mClient->rulerDidAddMarker(ruler, added);
    ruler->update();
}

void CCRulerView::contextMenuEvent(QContextMenuEvent *e)
{
    if (QMenu *menu = menuForPosition(e->pos())) {
        // The menu opens at the click's x, just below the ruler's baseline.
        menu->popup(mapToGlobal(QPoint(e->pos().x(), int(baselineLocation() + 5))));
        e->accept();
        return;
    }
    // The base class ignores the event, which lets the parent widget offer its own menu.
    QWidget::contextMenuEvent(e);
}

// Only tests whether the point lies on the ruler; no state changes here.
bool CCRulerView::tryHandleMouseUpAtPoint(const QPointF &globalPos) const
{
    return rect().contains(mapFromGlobal(globalPos).toPoint());
}
