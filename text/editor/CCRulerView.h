#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class CCRulerView;

// One marker of the ruler: a tab stop (its type 0 left, 1 right, 2 centre, 3 decimal as the
// represented object) or an indent marker ("NSFirstLineHeadIndentRulerMarkerTag",
// "NSHeadIndentRulerMarkerTag", "NSTailIndentRulerMarkerTag").
struct CCRulerMarker
{
    qreal location = 0;      // client coordinates, points
    QVariant representedObject;
    bool isIndent() const { return representedObject.typeId() == QMetaType::QString; }
    int tabType() const { return representedObject.toInt(); }
    friend bool operator==(const CCRulerMarker &a, const CCRulerMarker &b)
    {
        return qFuzzyCompare(a.location + 1, b.location + 1) && a.representedObject == b.representedObject;
    }
};

// The client of a ruler (the text view being edited): its markers, and what happens when the
// user adds, removes or moves one.
class CCRulerClient
{
public:
    virtual ~CCRulerClient() = default;
    virtual QList<CCRulerMarker> rulerMarkers() const = 0;
    virtual void rulerDidAddMarker(CCRulerView *ruler, const CCRulerMarker &m) = 0;
    virtual void rulerDidRemoveMarker(CCRulerView *ruler, const CCRulerMarker &m) = 0;
    virtual void rulerDidMoveMarker(CCRulerView *ruler, const CCRulerMarker &from, const CCRulerMarker &to) = 0;
};

// The horizontal ruler of a document window. While a text view is its client, it shows that
// text's tab stops and indents, lets the user drag them, and offers a context menu (right or
// Control click) to add a tab stop or change the type of the one under the click.
class CCRulerView : public QWidget
{
    Q_OBJECT
public:
    explicit CCRulerView(QWidget *parent = nullptr);
    ~CCRulerView() override;

    // The client; `isCanvas` when the client is the document canvas (no tab menu then).
    void setClient(CCRulerClient *client, bool isCanvas = false);
    CCRulerClient *client() const { return mClient; }
    // Where the client's x = 0 lies on the ruler, pixels.
    void setOriginOffset(qreal x) { mOrigin = x; update(); }
    // Pixels per client point (the zoom of a text edited on the canvas); 1 by default.
    void setScale(qreal scale) { mScale = scale > 0 ? scale : 1; update(); }
    qreal originOffset() const { return mOrigin; }
    qreal scale() const { return mScale; }
    // Client points to ruler pixels and back.
    qreal toRuler(qreal location) const { return mOrigin + location * mScale; }
    qreal toLocation(qreal x) const { return (x - mOrigin) / mScale; }

    // The tab context menu (items "Left Tab", "Right Tab", "Center Tab", "Decimal Tab" with
    // tags 0-3 as their data); the window controller builds it with tabMenu().
    QMenu *contextMenu() const { return mPopupMenu; }
    void setContextMenu(QMenu *menu);
    static QMenu *tabMenu(QWidget *parent);
    // No accessory view: text views never install one.
    QWidget *accessoryView() const { return nullptr; }
    void setAccessoryView(QWidget *) {}

    QList<CCRulerMarker> markers() const;
    // The first marker whose image contains `pos` (ruler coordinates); -1 when none.
    int markerAtMousePosition(const QPointF &pos) const;
    static QImage imageForTab(int type);
    QRectF imageRectForMarker(const CCRulerMarker &m) const;
    qreal baselineLocation() const { return height() - 12; }

    // Prepares the tab menu for a click at `pos` (ruler coordinates): each item's represented
    // object becomes {"NSRulerView", "NSRulerMarker", "FTAddNewMarker"}. Null when no tab menu
    // belongs there (no menu, the canvas as client, an indent marker under the click).
    QMenu *menuForPosition(const QPointF &pos);
    // The menu's action: a tab of the item's type where the marker stood, replacing the
    // marker's tab, or added when "FTAddNewMarker" is set.
    static void changeRulerFromMenu(QAction *item);

    bool tryHandleMouseUpAtPoint(const QPointF &globalPos) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    CCRulerClient *mClient = nullptr;
    bool mClientIsCanvas = true;
    QPointer<QMenu> mPopupMenu;
    qreal mOrigin = 0;
    qreal mScale = 1;
    int mDragging = -1;
    CCRulerMarker mDragFrom;
    qreal mDragX = 0, mDragY = 0;
    bool draggedOff() const;
};

Q_DECLARE_METATYPE(CCRulerMarker)
