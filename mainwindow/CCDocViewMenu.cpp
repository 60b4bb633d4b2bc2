// The canvas's cursors, its rulers' guide presses and its context menu.
//
// Cursor areas stand in for the platform's cursor rectangles: after each redraw the list is
// marked stale and rebuilt on the next pointer move (the tool's cursor everywhere; with the
// select tool also the guides and the handles and rotation zones of the selection).

#include "mainwindow/CCDocViewMouse.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCImageEditing.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "model/CFTLayoutGuideline.h"
#include "widgets/IArrayController.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

// The select tool's cursor kinds, in the order their areas are asked for.
constexpr int kSelectCursors[] = {6, 0, 1, 257, 258, 259, 260, 261, 262, 263, 264, 2, 3, 15, 16};

// The one context menu of every canvas, refilled at each right click.
QMenu *sharedMenu()
{
    // A QPointer turns null when the menu is destroyed elsewhere, so the next call builds a new
    // one instead of handing out a dangling pointer.
    static QPointer<QMenu> menu;
    if (!menu) {
        menu = new QMenu;
        menu->setObjectName(QStringLiteral("canvasContextMenu"));
    }
    return menu;
}

// Appends the ellipsis character after translation, so the lookup key stays the bare words, such
// as "Edit".
QString ellipsis(const char *key)
{
    return FTLocalizedString(key, "cc") + QChar(0x2026);
}

} // namespace

// The fallback of cursorTypeAt() where no area holds the point. It answers 7 without an engine
// view and for tools not listed; crop mode changes the answer to 266 only under the first three
// tool numbers.
int CCDocViewMouse::toolCursor() const
{
    CFTCoreView *v = m_view->windowController() ? m_view->windowController()->ftView() : nullptr;
    if (!v)
        return 7;
    switch (v->currentTool) {
    case 0:
    case 4:
    case 11:
        return v->cropMode ? 266 : 7;
    case kToolText: return 6;
    case kToolRectangle: return 4;
    case kToolLine: return 5;
    case kToolTextBox:
    case kToolLinkNext:
    case kToolLinkPrevious:
    case kToolVerticalTextBox: return 10;
    case kToolCircleText: return 11;
    case kToolHorizontalGuide: return 15;
    case kToolVerticalGuide: return 16;
    case kToolCircle: return 14;
    case kToolRotate: return 265;
    default: return 7;
    }
}

// Fills m_areas in page coordinates, guides first and the selection last, an order that
// cursorTypeAt() relies on. With no engine view or another tool active the list stays empty, and
// the tool's cursor then holds everywhere.
void CCDocViewMouse::rebuildCursorAreas()
{
    m_areas.clear();
    // Set before the early return, so that an empty result also counts as built and is not worked
    // out again at each pointer move.
    m_areasValid = true;
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c ? c->ftView() : nullptr;
    if (!v || v->currentTool != kToolSelect)
        return;
    const QRectF visible = m_view->visiblePageRect();
    // Scratch buffer shared by the calls below: getCursorRectsByType() is evaluated as an argument
    // of add(), so it has filled the buffer before add() reads it. add() reads at most 64 entries,
    // clips each to the visible part of the page and drops what falls outside.
    SRect rects[64];
    auto add = [&](int n, int type) {
        for (int i = 0; i < std::min(n, 64); ++i) {
            const QRectF r = QRectF(rects[i].x, rects[i].y, rects[i].width, rects[i].height).intersected(visible);
            if (!r.isEmpty())
                m_areas.push_back({r, type});
        }
    };
    if (c->ftDocument() && c->isShowLayoutElements()) {
        // The tolerance shrinks as the scale grows: 2.25 at scale 1, 1.125 at scale 2. A zero or
        // negative scale counts as 1, which keeps the division valid.
        const double tolerance = 0.5 * 4.5 / (v->scale > 0 ? v->scale : 1);
        for (const CFTLayoutGuideline *g : v->GetLayoutGuidelines())
            for (int type : kSelectCursors)
                add(g->getCursorRectsByType(type, rects, false, tolerance), type);
    }
    // A multiple selection answers its common frame for every member: asked once.
    const FTComponentList members = GetRespondingComponentsFromComponents(FTComponentList(v->selection), kSituationGeometry);
    for (CFTComponent *component : members) {
        for (int type : kSelectCursors)
            add(v->getCursorRectsByType(type, rects, *component), type);
        if (v->selection.size() > 1)
            break;
    }
}

// Takes a page point, like the stored areas, and rebuilds a stale list first, so callers need not
// do so themselves.
int CCDocViewMouse::cursorTypeAt(const QPointF &page)
{
    if (!m_areasValid)
        rebuildCursorAreas();
    // Areas asked for later (the selection's) lie over earlier ones (the guides').
    for (auto it = m_areas.rbegin(); it != m_areas.rend(); ++it)
        if (it->rect.contains(page))
            return it->type;
    return toolCursor();
}

// The type is recorded even when no cursor exists for it; the widget then keeps the cursor it had.
// Type 265 returns before the recording, so currentCursorType() goes on answering the previous
// type.
void CCDocViewMouse::setCursorType(int type)
{
    if (type == 265)
        return; // the rotation tool keeps the rotation cursor it set
    m_cursorType = type;
    if (const QCursor *cursor = CCEnvironmentServices::cursorFromType(type))
        m_view->setCursor(*cursor);
}

void CCDocViewMouse::hover(const QPointF &widgetPoint)
{
    setCursorType(cursorTypeAt(pagePoint(widgetPoint)));
}

// ---- Canvas interface ---------------------------------------------------------------------------

bool CCDocView::isGuideLineState() const
{
    // True in two cases: a guide tool is active, or the last recorded cursor is 15 or 16, the
    // types toolCursor() gives for those same tools. Without a mouse object the type counts as 7,
    // which is no guide.
    CFTCoreView *view = engine();
    if (!view)
        return false;
    if (view->currentTool == kToolHorizontalGuide || view->currentTool == kToolVerticalGuide)
        return true;
    const int type = m_mouse ? m_mouse->currentCursorType() : 7;
    return type == 15 || type == 16;
}

void CCDocView::rebuildCursorAreas()
{
    mouse().rebuildCursorAreas();
}

int CCDocView::cursorAreaCount() const
{
    return m_mouse ? m_mouse->areaCount() : 0;
}

int CCDocView::cursorTypeAt(const QPointF &pagePoint)
{
    return mouse().cursorTypeAt(pagePoint);
}

// Reads m_mouse directly because the method is const; 7 is also what toolCursor() falls back to.
int CCDocView::currentCursorType() const
{
    return m_mouse ? m_mouse->currentCursorType() : 7;
}

QMenu *CCDocView::menuForEvent(const QPointF &pagePoint, int modifiers)
{
    return mouse().menuForEvent(pagePoint, modifiers);
}

// The widget position serves to find what was clicked and the global one to place the menu.
// popup() returns at once, so the chosen action runs after this handler has ended.
void CCDocView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!engine())
        return;
    const QPointF page = pagePointFromWidget(event->pos());
    if (QMenu *menu = menuForEvent(page, modifierMask(event->modifiers())))
        menu->popup(event->globalPos());
}

// ---- Rulers: a press drags a new guide out -----------------------------------------------------------

void CCDocView::rulerPressed(Qt::Orientation orientation, QMouseEvent *event, QWidget *ruler)
{
    // The guide tool is chosen before the press is passed on, so mousePressEvent() already finds
    // it active. Other buttons change nothing.
    if (!m_controller || !engine() || event->button() != Qt::LeftButton)
        return;
    // Along the top ruler a horizontal guide, along the left one a vertical guide.
    if (orientation == Qt::Horizontal)
        m_controller->guidelineHMode();
    else
        m_controller->guidelineVMode();
    // Goes through global coordinates because ruler and canvas are separate widgets; the result
    // may lie outside the canvas, since the press was on the ruler.
    const QPointF at = mapFromGlobal(ruler->mapToGlobal(event->position()));
    QMouseEvent press(QEvent::MouseButtonPress, at, event->globalPosition(), Qt::LeftButton, Qt::LeftButton,
                      event->modifiers());
    mousePressEvent(&press);
}

// Returning true keeps the event from the ruler. A press on either ruler is consumed whatever the
// button, while moves and releases are consumed only during a guide drag.
bool CCDocView::eventFilter(QObject *watched, QEvent *event)
{
    auto *ruler = qobject_cast<QWidget *>(watched);
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                            || event->type() == QEvent::MouseButtonRelease;
    if (!ruler || !mouseEvent || !m_controller || !m_controller->scrollView())
        return QWidget::eventFilter(watched, event);
    const bool horizontal = ruler == reinterpret_cast<QWidget *>(m_controller->scrollView()->horizontalRuler());
    const bool vertical = ruler == reinterpret_cast<QWidget *>(m_controller->scrollView()->verticalRuler());
    if (!horizontal && !vertical)
        return QWidget::eventFilter(watched, event);
    auto *e = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseButtonPress) {
        rulerPressed(horizontal ? Qt::Horizontal : Qt::Vertical, e, ruler);
        return true;
    }
    // Without a guide drag under way, moving over a ruler must not reach the canvas as a mouse
    // move.
    if (mouse().gesture() != CCDocViewMouse::Gesture::Guide)
        return QWidget::eventFilter(watched, event);
    // The ruler holds the pointer until the release: its moves drag the guide over the canvas.
    const QPointF at = mapFromGlobal(ruler->mapToGlobal(e->position()));
    // Both button values are passed through: a move carries the held buttons in buttons() and none
    // in button(), while a release names its button in button().
    QMouseEvent forwarded(event->type(), at, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    if (event->type() == QEvent::MouseMove)
        mouseMoveEvent(&forwarded);
    else
        mouseReleaseEvent(&forwarded);
    return true;
}

// ---- Context menu -------------------------------------------------------------------------------------

QMenu *CCDocViewMouse::menuForEvent(const QPointF &page, int modifiers)
{
    // The engine handles the right press first, so the menu describes the selection which that
    // click leaves. A guide gets a short menu of its own; otherwise the object commands come
    // first, then items chosen by the content of the selection. Null means there is no engine
    // view, and the caller then shows nothing.
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c ? c->ftView() : nullptr;
    if (!v)
        return nullptr;
    // Moves the point up and left by half a window unit, expressed in page units: with
    // convertToPoint(1) at 2, d is -0.25.
    const double d = -0.5 / m_view->convertToPoint(1);
    // Emptied before the press so that the loop below redraws only what this press reports, and
    // emptied again afterwards so that nothing is left for the next user of the list.
    v->invalidObjects.clear();
    const unsigned r = v->MouseRDown(float(page.x() + d), float(page.y() + d), modifiers);
    if (r & kViewSelectionChanged)
        for (CFTComponent *x : v->invalidObjects)
            m_view->invalidateObject(x);
    v->invalidObjects.clear();
    // Called whether or not the press changed the selection, and before the commands are validated
    // and the menu is filled.
    c->selectionChanged();

    QMenu *menu = sharedMenu();
    // Taking each action out first lets the loop end even for those that are not deleted. Only
    // actions parented to the menu, such as separators and those made by item(), are destroyed;
    // the object commands' actions have another owner and are added again at later clicks.
    while (!menu->actions().isEmpty()) {
        QAction *first = menu->actions().first();
        menu->removeAction(first);
        if (first->parent() == menu)
            delete first;
    }
    // The shared menu can outlive the window. Each handler tests this pointer, so an item
    // triggered after the window is gone does nothing.
    QPointer<CCMainWindowController> owner(c);
    // The menu owns the new action, which the next refill deletes. The action is also the
    // connection's context, so its handler goes with it.
    auto item = [menu](const QString &title, std::function<void()> run) {
        auto *action = new QAction(title, menu);
        QObject::connect(action, &QAction::triggered, action, std::move(run));
        menu->addAction(action);
        return action;
    };

    // The lock state is captured when the menu is built, so the item does what its title says:
    // "Unlock Guide" sets false.
    if (CFTLayoutGuideline *guide = v->operLayoutGuideline) {
        Q_UNUSED(guide);
        const bool locked = c->lockCurrentGuideline();
        QAction *lock = item(FTLocalizedString(locked ? "Unlock Guide" : "Lock Guide", "cc"), [owner, locked] {
            if (owner)
                owner->setLockCurrentGuideline(!locked);
        });
        lock->setObjectName(QStringLiteral("lockCurrentGuideline"));
        item(FTLocalizedString("Delete Guide", "cc"), [owner] {
            if (owner)
                owner->deleteCurrentLayoutGuideline();
        })->setObjectName(QStringLiteral("deleteLayoutGuideline:"));
        return menu;
    }

    // The edit and arrange items are the object commands' own; a window without them offers none.
    CCObjectCommands *commands = CCObjectCommands::of(c);
    if (commands)
        commands->validate();
    // Skips names for which there is no action, and adds nothing at all without the object
    // commands. QMenu by default collapses neighbouring separators, so empty groups leave no
    // double lines.
    auto add = [&](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (QAction *action = commands ? commands->action(QLatin1String(name)) : nullptr)
                menu->addAction(action);
    };
    add({"cut", "copy", "paste", "duplicate", "delete"});
    menu->addSeparator();
    add({"selectedStepFront", "selectedOrderFront", "selectedStepBack", "selectedOrderBack"});
    menu->addSeparator();
    add({"sendToOtherLayer"});
    menu->addSeparator();
    add({"rotateSelectedLeftBy90", "rotateSelectedRightBy90"});
    // Both items appear as soon as one of them can apply.
    if (commands && (commands->canGroup() || commands->canUngroup())) {
        menu->addSeparator();
        add({"groupSelectedComponents", "ungroupSelectedGroups"});
    }

    // m gathers the mask bits of all responding components, and the branches below compare it as a
    // whole. A selection with masks 0x4 and 0x8 gives 0xC and matches none, while 0x8 with 0x10
    // gives 0x18 and still offers the text conversion. An empty selection leaves 0 and gets no
    // extra items.
    int m = 0, n = 0;
    for (CFTComponent *x : GetRespondingComponentsFromComponents(v->selection, kSituationContent)) {
        m |= x->GetMenuAllowMask();
        ++n;
    }
    if (m == 0x4) {
        menu->addSeparator();
        // Edit… once the image editor is in the program.
        if (CCImageEditing::hasEditor()) {
            QAction *edit = item(ellipsis("Edit"), [owner] {
                if (owner)
                    CCImageEditing::openImageEditor(owner);
            });
            edit->setObjectName(QStringLiteral("openImageEditorDialog"));
            edit->setEnabled(CCImageEditing::editableComponent(c) != nullptr);
        }
        QAction *crop = item(FTLocalizedString("Crop", "cc"), [owner] {
            if (owner)
                owner->setCropMode();
        });
        crop->setObjectName(QStringLiteral("cropMode"));
        crop->setCheckable(true);
        // Read from the engine at each refill, so the check mark follows the actual mode and not
        // earlier clicks on the item.
        crop->setChecked(v->cropMode);
        crop->setEnabled(c->valueForKey(QStringLiteral("cropModeEnabled")).toBool());
        QAction *original = item(FTLocalizedString("Original Size", "cc"), [owner] {
            if (!owner)
                return;
            // Writes the key on every selected object, although one differing picture is enough to
            // enable the item.
            for (KeyValueObject *w : owner->selectedComponentsController()->selectedObjects())
                w->setValueForKey(true, QStringLiteral("imageOriginalSize"));
        });
        original->setObjectName(QStringLiteral("imageOriginalSize"));
        // Offered where it changes something: a picture of its own whose frame differs from
        // the picture's size.
        bool applies = false;
        for (CFTComponent *x : GetRespondingComponentsFromComponents(v->selection, kSituationContent))
            if (const auto *picture = dynamic_cast<const CFTPicture *>(x); picture && !picture->getPictureSourceState()) {
                // A 300 by 200 picture in a 150 by 100 frame enables the item; in a 300 by 200
                // frame it does not. A picture with a zero width or height never counts.
                const double w = picture->getData().getImageSizeX(), h = picture->getData().getImageSizeY();
                applies = applies || (w > 0 && h > 0 && (picture->GetSizeX() != w || picture->GetSizeY() != h));
            }
        original->setEnabled(applies);
    } else if (m == 0x80 && n == 1) {
        menu->addSeparator();
        // The window's key for the field's editor; greyed where nothing answers it.
        const QString editor = QStringLiteral("openSmartFieldEditor");
        // The key is captured by value because the handler runs after this method has returned.
        // Setting it is what asks for the editor, so the value itself is empty.
        QAction *format = item(ellipsis("Change Format"), [owner, editor] {
            if (owner)
                owner->setValueForKey(QVariant(), editor);
        });
        format->setObjectName(editor);
        format->setEnabled(!kv::isMarker(c->valueForKey(editor), KeyValueMarker::NotApplicable));
        add({"convertTextToImage"});
    } else if (m == 0x8 || m == 0x10 || m == 0x18) {
        menu->addSeparator();
        add({"convertTextToImage"});
    } else if (m == 0x100) {
        menu->addSeparator();
        item(ellipsis("Edit Barcode"), [owner] {
            if (owner)
                owner->openBarcodeProperties();
        })->setObjectName(QStringLiteral("openBarcodeProperties"));
    }
    // What the window's command modules add (the data file of one selected field or barcode).
    c->addContextMenuItems(menu);
    return menu;
}
