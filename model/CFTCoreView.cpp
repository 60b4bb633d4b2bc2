// The view engine: edited page and layer, selection, picking and drawing.

#include "model/CFTCoreView.h"
#include "model/CFTText.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTUnits.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTLayoutGuideline.h"
#include "model/FTModelLinks.h"
#include "model/FTModelNotifications.h"
#include "model/FTViewOwner.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Accessors that return a reference need an object that outlives the call, so the empty case
// shares this one.
const FTComponentList &emptyList()
{
    static const FTComponentList empty;
    return empty;
}

const FTGuidelineList &emptyGuidelines()
{
    static const FTGuidelineList empty;
    return empty;
}

// Device pixels per point of the main screen, read once per process.
double screenScale()
{
    // A typographic point is 1/72 inch, so 96 dots per inch give 96 / 72 = 1.33. Without a GUI
    // application, a screen or a usable resolution the value is 1. Whatever the first call finds
    // stays for the life of the process.
    static const double value = [] {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                if (screen->logicalDotsPerInchX() > 0)
                    return screen->logicalDotsPerInchX() / 72.0;
        return 1.0;
    }();
    return value;
}

double viewScale(const CFTCoreView *view)
{
    return view ? view->scale : 0;
}

bool viewCropMode(const CFTCoreView *view)
{
    return view && view->cropMode;
}

} // namespace

// The starting scale shows the page at the screen's nominal size. The view owns its drawer; the
// owner is only referenced.
CFTCoreView::CFTCoreView(FTViewOwner *owner)
    : ownerController(owner)
    , scale(screenScale())
    , drawer(new CDDDrawer(true))
{
    // The hooks are shared by all views, and each constructor installs the same two functions.
    // They take the view as an argument and accept null.
    FTViewHooks::scale = viewScale;
    FTViewHooks::cropMode = viewCropMode;
}

CFTCoreView::~CFTCoreView()
{
    delete drawer;
}

// The pick distance in document units. It shrinks as the scale grows, so it stays the same on
// screen: 4.5 at scale 1 and 1.5 at scale 3.
double CFTCoreView::tolerance() const
{
    return scale > 0 ? 4.5 / scale : 4.5;
}

// --- document access -------------------------------------------------------------------------

CFTCoreDoc *CFTCoreView::ftDocument() const
{
    return ownerController ? ownerController->ftDocument() : nullptr;
}

// Must hold before the edited page's index is passed to the document. The count tested is that of
// masters or pages, depending on the mode.
bool CFTCoreView::hasEditedPage() const
{
    const CFTCoreDoc *doc = ftDocument();
    const int index = editedPage();
    return doc && index >= 0 && index < doc->getSidesCount(masterMode);
}

// Finds the component whose text was just edited, marks it for automatic growth and asks the owner
// to redraw it. Only the edited layer is searched and the first match ends the search. Null means
// that no component there uses this storage.
CFTComponent *CFTCoreView::textStorageDidProcessEditing(const QTextDocument *storage)
{
    if (!storage)
        return nullptr;
    for (CFTComponent *c : GetCurrentComponents()) {
        if (!c || !c->isTextEqual(storage))
            continue;
        if (auto *text = dynamic_cast<CFTText *>(c))
            text->setNeedAutoExpand(true);
        if (ownerController)
            ownerController->invalidateObject(c);
        return c;
    }
    return nullptr;
}

// The reference points at the document's own list, so it changes with it. Take a copy before
// sorting, or before a loop that may add or remove components.
const FTComponentList &CFTCoreView::GetCurrentComponents() const
{
    if (!hasEditedPage())
        return emptyList();
    return ftDocument()->GetComponents(editedPage(), backgroundMode, masterMode);
}

// Always reads the ordinary page, even while masters are being edited, hence the separate range
// check against the page count.
const FTComponentList &CFTCoreView::GetSelectedDocumentComponents(bool background) const
{
    const CFTCoreDoc *doc = ftDocument();
    if (!doc || pageIndex < 0 || pageIndex >= doc->getSidesCount(false))
        return emptyList();
    return doc->GetComponents(pageIndex, background, false);
}

const FTGuidelineList &CFTCoreView::GetLayoutGuidelines() const
{
    if (!hasEditedPage())
        return emptyGuidelines();
    return ftDocument()->GetLayoutGuidelines(editedPage(), masterMode);
}

const FTGuidelineList &CFTCoreView::GetMasterLayoutGuidelinesByCurrentPage() const
{
    const CFTCoreDoc *doc = ftDocument();
    if (!doc || pageIndex < 0 || pageIndex >= doc->getSidesCount(false))
        return emptyGuidelines();
    return doc->GetMasterLayoutGuidelinesByPage(pageIndex);
}

bool CFTCoreView::doesCurrentPageHasMaster() const
{
    const CFTCoreDoc *doc = ftDocument();
    return doc && doc->doesPageHasMasterPage(pageIndex);
}

void CFTCoreView::AddLayoutGuideline(CFTLayoutGuideline *guideline)
{
    if (guideline && hasEditedPage())
        ftDocument()->AddLayoutGuideline(guideline, editedPage(), masterMode);
}

void CFTCoreView::DeleteLayoutGuideline(CFTLayoutGuideline *guideline)
{
    if (guideline && hasEditedPage())
        ftDocument()->DeleteLayoutGuideline(guideline, editedPage(), masterMode);
}

double CFTCoreView::getDocumentSizeX() const
{
    const CFTCoreDoc *doc = ftDocument();
    return doc ? doc->getDocumentSizeX(editedPage(), masterMode) : 0;
}

double CFTCoreView::getDocumentSizeY() const
{
    const CFTCoreDoc *doc = ftDocument();
    return doc ? doc->getDocumentSizeY(editedPage(), masterMode) : 0;
}

QRectF CFTCoreView::GetObjectsBound() const
{
    double l, t, r, b;
    GetBoundForComponents(&l, &t, &r, &b, GetCurrentComponents(), true);
    return QRectF(l, t, r - l, b - t);
}

// --- selection -------------------------------------------------------------------------------

void CFTCoreView::queueSelectionChanged(unsigned style) const
{
    // The notice goes to the front main window, which need not be the window of this view.
    postFTSelectionOfObjectsChanged(FTFrontMainWindowController(), style);
}

bool CFTCoreView::isSelected(const CFTComponent *component) const
{
    return component && std::find(selection.begin(), selection.end(), component) != selection.end();
}

void CFTCoreView::select(CFTComponent *component)
{
    if (!component || isSelected(component))
        return;
    selection.push_back(component);
    queueSelectionChanged(2);
}

// Text editing is ended first, while the component still counts as selected.
void CFTCoreView::deselect(CFTComponent *component)
{
    if (!component || !isSelected(component))
        return;
    component->endEditText();
    selection.erase(std::find(selection.begin(), selection.end(), component));
    queueSelectionChanged(2);
}

// Each removal posts its own change, and a closing one with style 3 follows even if nothing was
// selected.
void CFTCoreView::deselectAll()
{
    while (!selection.empty())
        deselect(selection.back());
    queueSelectionChanged(3);
}

void CFTCoreView::selectOnly(CFTComponent *component)
{
    // Counts down because deselect shortens the vector: removing entry i moves only entries
    // already handled. The bound is tested again since the size may have changed during the loop.
    for (size_t i = selection.size(); i-- > 0;) {
        if (i < selection.size() && selection[i] != component)
            deselect(selection[i]);
    }
    // Does nothing if the component was already selected, and with null the selection just ends up
    // empty.
    select(component);
}

// Selects the whole edited layer, in reading order rather than stacking order. The old selection
// is cleared directly, so no change is posted for each component that leaves.
void CFTCoreView::selectAll()
{
    for (CFTComponent *c : selection)
        c->endEditText();
    selection.clear();
    FTComponentList all = GetCurrentComponents();
    // Sorted by the sum of x and y, so components near the top left come first: one at (10, 50)
    // with 60 precedes one at (100, 5) with 105. Equal sums keep their stacking order. The sort
    // works on a copy, so the document's order is untouched.
    std::stable_sort(all.begin(), all.end(), [](const CFTComponent *a, const CFTComponent *b) {
        return a->GetOriginX() + a->GetOriginY() < b->GetOriginX() + b->GetOriginY();
    });
    for (CFTComponent *c : all)
        select(c);
    queueSelectionChanged(3);
}

// The selection itself is in the order of selecting. Walking the page's list instead yields bottom
// to top.
FTComponentList CFTCoreView::getSelComponentsWithDocZOrder() const
{
    FTComponentList ordered;
    for (CFTComponent *c : GetCurrentComponents())
        if (isSelected(c))
            ordered.push_back(c);
    return ordered;
}

// The last two results change meaning with the pointers passed. If all four are given they are
// width and height; if any is null they are the right and bottom edges. For bounds from 10 to 110
// across, width receives 100 in the first case and 110 in the second.
void CFTCoreView::getSelObjectsRect(double *x, double *y, double *width, double *height) const
{
    double l, t, r, b;
    GetBoundForComponents(&l, &t, &r, &b, GetRespondingComponentsFromComponents(selection, kSituationGeometry),
                          true);
    if (x)
        *x = l;
    if (y)
        *y = t;
    if (x && y && width && height) {
        *width = r - l;
        *height = b - t;
    } else {
        if (width)
            *width = r;
        if (height)
            *height = b;
    }
}

QRectF CFTCoreView::getSelObjectsRect() const
{
    double x, y, w, h;
    getSelObjectsRect(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// Null and components already waiting are ignored, so repeated calls add one entry.
void CFTCoreView::addInvalObject(CFTComponent *component)
{
    if (component && std::find(invalidObjects.begin(), invalidObjects.end(), component) == invalidObjects.end())
        invalidObjects.push_back(component);
}

void CFTCoreView::invalidateSelection()
{
    invalidObjects.insert(invalidObjects.end(), selection.begin(), selection.end());
}

void CFTCoreView::setOperLayoutGuideline(CFTLayoutGuideline *guideline)
{
    if (guideline == operLayoutGuideline)
        return;
    // The notice is created before the value changes and destroyed after it, so the assignment has
    // to stay inside its scope. The early return keeps an unchanged guideline from raising a
    // notice.
    FTChangeNotice notice(FTFrontMainWindowController(), {"lockCurrentGuideline"});
    operLayoutGuideline = guideline;
}

// --- picking ---------------------------------------------------------------------------------

CFTComponent *CFTCoreView::PickDot(double x, double y, int *dot)
{
    // With several components selected, the handles belong to their common frame, so a hit is
    // reported through dot while the returned component stays null. Callers must check dot, not
    // only the result. With one selected, the component that was hit is returned. A dot of 0 means
    // no handle.
    const double t = tolerance();
    int found = 0;
    CFTComponent *result = nullptr;
    if (selection.size() > 1) {
        const QRectF r = getSelObjectsRect();
        found = CFTComponent::PickDot(x, y, t, r.x(), r.y(), r.width(), r.height());
    } else {
        for (CFTComponent *c : selection) {
            found = c->PickMyDot(x, y, t);
            if (found > 0) {
                result = c;
                break;
            }
        }
    }
    if (dot)
        *dot = found;
    return result;
}

CFTLayoutGuideline *CFTCoreView::PickLayoutGuideline(double x, double y, bool &hit, actionType &action,
                                                     int modifiers)
{
    // Guidelines that are not shown cannot be picked. In that case hit keeps the value the caller
    // gave it.
    if (!ownerController || !ownerController->isShowLayoutElements())
        return nullptr;
    hit = false;
    const FTGuidelineList &guidelines = GetLayoutGuidelines();
    // Runs from the last guideline to the first, so the one drawn on top wins.
    for (size_t i = guidelines.size(); i-- > 0;)
        if (CFTLayoutGuideline *g = guidelines[i]->PickMe(x, y, hit, tolerance(), action, modifiers))
            return g;
    return nullptr;
}

// Chooses the component under the point in one of three ways. With several selected, they are
// asked before the rest of the layer, so a group can be dragged by a member that lies partly
// covered. With at most one selected and no command key, the topmost answer wins. With the command
// key the search goes on below a selected component.
CFTComponent *CFTCoreView::PickObject(double x, double y, bool &selected, actionType &action, int modifiers)
{
    const double t = tolerance();
    selected = false;
    const FTComponentList &list = GetCurrentComponents();
    if (selection.size() > 1) {
        selected = true;
        // A handle of the common frame is already held, so any member can stand for the group and
        // no position is tested.
        if (pickedDot != 0)
            return selection.front();
        for (size_t i = selection.size(); i-- > 0;)
            if (CFTComponent *c = selection[i]->PickMe(x, y, selected, t, action, modifiers))
                return c;
        selected = false;
        for (size_t i = list.size(); i-- > 0;)
            if (CFTComponent *c = list[i]->PickMe(x, y, selected, t, action, modifiers))
                return c;
        return nullptr;
    }
    if (!(modifiers & kCommandKeyMask)) {
        for (size_t i = list.size(); i-- > 0;) {
            selected = isSelected(list[i]);
            if (CFTComponent *c = list[i]->PickMe(x, y, selected, t, action, modifiers))
                return c;
        }
        return nullptr;
    }
    // Picking through: the first unselected answer below a selected one.
    CFTComponent *first = nullptr, *lastSelected = nullptr, *result = nullptr;
    // With A above B above C, all under the point and A selected, A is noted first and B is
    // returned. If nothing unselected lies below, the topmost answer is used instead.
    for (size_t i = list.size(); i-- > 0;) {
        selected = isSelected(list[i]);
        // Each component works on its own copy of the action, so one that is passed over does not
        // alter what the caller receives.
        actionType scratch = action;
        CFTComponent *c = list[i]->PickMe(x, y, selected, t, scratch, modifiers);
        if (!c)
            continue;
        if (!first) {
            first = c;
            action = scratch;
        }
        if (isSelected(c)) {
            lastSelected = c;
        } else if (lastSelected) {
            result = c;
            action = scratch;
            break;
        }
    }
    if (!result)
        result = first;
    // PickMe was given this flag for the last component tried, which need not be the one returned,
    // so it is worked out again.
    selected = isSelected(result);
    if (result && result != lastSelected)
        action = kActionThroughSelected;
    return result;
}

CFTComponent *CFTCoreView::TestObject(double x, double y, bool &result, bool selectedOnly)
{
    // The list is walked from its end. Among the selection that means the most recently selected
    // component is tested first, not the topmost.
    const FTComponentList list =
        GetRespondingComponentsFromComponents(selectedOnly ? selection : GetCurrentComponents(), kSituationContent);
    result = false;
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->TestMe(x, y, result, tolerance()))
            return list[i];
    return nullptr;
}

int CFTCoreView::getCursorRectsByType(cursorType type, SRect *rects, CFTComponent &component)
{
    const double t = tolerance() / 2;
    // For several components the rectangles describe the common frame, and the component passed in
    // is not used.
    if (selection.size() > 1) {
        const QRectF r = getSelObjectsRect();
        return CFTComponent::getCursorRectsByType(type, rects, t, r.x(), r.y(), r.width(), r.height(), 0, 0);
    }
    return component.getCursorRectsByType(type, rects, t, 0);
}

// --- drawing ---------------------------------------------------------------------------------

namespace {

CFTCoreView::DrawRunner g_drawRunner = nullptr;

// Below this many components in a row, handing the drawing over costs more than it saves.
constexpr size_t kRunnerBatch = 16;

} // namespace

// Applies to all views. Null switches batching off, and every component is then drawn directly.
void CFTCoreView::setDrawRunner(DrawRunner runner)
{
    g_drawRunner = runner;
}

// Draws in list order while handing long runs of painter-only components to the runner. With 20
// such components followed by one of another kind, the 20 go over as one batch and the last is
// drawn here. A run of 10 stays below the limit and is drawn one by one. Batches must not be
// reordered, as later components cover earlier ones.
void CFTCoreView::drawComponents(const FTComponentList &components, bool markSelection)
{
    const auto drawOne = [this, markSelection](CFTComponent *c) {
        c->Draw(drawer, markSelection && isSelected(c), false, false);
    };
    size_t i = 0;
    while (i < components.size()) {
        size_t end = i;
        if (g_drawRunner)
            while (end < components.size() && components[end]->drawsWithPainterOnly())
                ++end;
        if (end - i >= kRunnerBatch) {
            // The function refers to the list and to a local lambda, so the runner has to finish
            // it before returning. It must not be kept for later.
            g_drawRunner([&components, &drawOne, i, end] {
                for (size_t k = i; k < end; ++k)
                    drawOne(components[k]);
            });
            i = end;
        } else {
            drawOne(components[i++]);
        }
    }
}

// Paints from the bottom up: paper, the page's master, background, foreground, and finally postal
// guidelines and snap hints. DrawAll must have set a painter first; without one, or without a
// document, nothing is drawn.
void CFTCoreView::Draw()
{
    CFTCoreDoc *doc = ftDocument();
    drawer->scale = scale;
    QPainter *painter = drawer->painter();
    if (!doc || !painter)
        return;
    doc->DrawBackground();
    if (!hasEditedPage())
        return;
    if (!masterMode && doc->doesPageHasMasterPage(pageIndex)) {
        // The master may last have been drawn for another page, so its fields receive this page's
        // number before drawing.
        doc->validateMasterPageObjectsValueForPage(pageIndex);
        for (bool back : {true, false})
            drawComponents(doc->GetMasterPageComponentsForPage(pageIndex, back), false);
    }
    drawComponents(doc->GetComponents(editedPage(), true, masterMode), true);
    if (!backgroundMode) {
        // While the background is edited, the foreground appears at half its opacity, and only if
        // the owner wants it. Multiplying respects an opacity already set on the painter, and
        // restore brings it back.
        drawComponents(doc->GetComponents(editedPage(), false, masterMode), true);
    } else if (ownerController && ownerController->showForegroundObjects()) {
        painter->save();
        painter->setOpacity(painter->opacity() * 0.5);
        drawComponents(doc->GetComponents(editedPage(), false, masterMode), true);
        painter->restore();
    }
    DrawPostalGuidelines();
    drawSnapHints();
}

void CFTCoreView::drawSnapHints()
{
    QPainter *painter = drawer->painter();
    if (!painter || !(snapHintShown[0][0] || snapHintShown[1][0]))
        return;
    const double s = drawer->scale > 0 ? drawer->scale : 1.0;
    // Dividing by the scale keeps the line equally thin at every zoom: at scale 2 it is half a
    // document unit wide.
    const double width = 1 / s;
    painter->save();
    QPen pen(QColor(0, 0, 255), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({5, 2}); // in line widths: 5 / s on, 2 / s off
    painter->setPen(pen);
    if (snapHintShown[0][0]) {
        const double x = snapHintLines[0][0];
        // Flat caps stop exactly at the end points, so the line is lengthened by half its width at
        // both ends.
        painter->drawLine(QPointF(x, snapHintLines[0][1] - width / 2), QPointF(x, snapHintLines[0][2] + width / 2));
    }
    if (snapHintShown[1][0]) {
        const double y = snapHintLines[1][0];
        painter->drawLine(QPointF(snapHintLines[1][1] - width / 2, y), QPointF(snapHintLines[1][2] + width / 2, y));
    }
    painter->restore();
}

// A single component draws its own selection marks. Several share one frame with eight handles.
void CFTCoreView::DrawSelection()
{
    drawer->scale = scale;
    if (selection.size() <= 1) {
        for (CFTComponent *c : selection)
            c->DrawSelection(drawer, this);
        return;
    }
    const QRectF r = getSelObjectsRect();
    const double t = tolerance();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                drawer->DrawDot(r.x() + i * r.width() / 2 - t / 2, r.y() + j * r.height() / 2 - t / 2, t, t);
}

void CFTCoreView::DrawLayoutGuidelines(const QRectF &visible)
{
    DrawLayoutGuidelines(visible.x(), visible.y(), visible.width(), visible.height());
}

void CFTCoreView::DrawLayoutGuidelines(double x, double y, double w, double h)
{
    if (!ownerController || !ownerController->isShowLayoutElements())
        return;
    drawer->scale = scale;
    // The master's guidelines come first, so the page's own lie over them. In master mode they are
    // already the edited ones and would otherwise be drawn twice.
    if (!masterMode && doesCurrentPageHasMaster())
        for (const CFTLayoutGuideline *g : GetMasterLayoutGuidelinesByCurrentPage())
            g->Draw(drawer, x, y, w, h);
    for (const CFTLayoutGuideline *g : GetLayoutGuidelines())
        g->Draw(drawer, x, y, w, h);
}

void CFTCoreView::DrawLayoutGuidelineTooltip(const QRectF &visible, bool onlyWhileDragging)
{
    if (!operLayoutGuideline)
        return;
    // The caller can limit the hint to the three modes in which a guideline is being pressed or
    // dragged.
    if (onlyWhileDragging && operMode != kOperGuidelineNewDrag && operMode != kOperPressedOnGuideline &&
        operMode != kOperGuidelineDrag)
        return;
    QPainter *painter = drawer->painter();
    if (!painter)
        return;
    const auto unit = cardUnits(CCEnvironment::measurementUnits());
    QString name = nameOfMeasurementUnit(unit, true);
    if (name.isEmpty())
        name = nameOfMeasurementUnit(kPoints, true);
    const QString text = QString::number(operLayoutGuideline->position * convertDotToMeasurementUnits(unit), 'f', 2) +
                         QLatin1Char(' ') + name;
    const double m = 2 * tolerance();
    // Font metrics are in the painter's font units, so the text width is divided by the scale to
    // compare it with document positions.
    const double w = painter->fontMetrics().horizontalAdvance(text) / (drawer->scale > 0 ? drawer->scale : 1.0);
    if (!visible.contains(QPointF(lastPointX, lastPointY)))
        return;
    // The hint moves to the left of the pointer when it would not fit on the right. With a margin
    // of 9, a width of 60, the pointer at 450 and the edge at 500, the sum 528 is too far, so the
    // box starts at 450 - 18 - 60 = 372.
    if (lastPointX + w + 2 * m < visible.right())
        drawer->DrawHintBox(lastPointX + m, lastPointY + m, text);
    else
        drawer->DrawHintBox(lastPointX - 2 * m - w, lastPointY + m, text);
}

// One complete pass, with selection marks and guidelines over the page content. The guideline hint
// is not part of it.
void CFTCoreView::DrawAll(QPainter *painter, const QRectF &visible)
{
    drawer->setPainter(painter);
    Draw();
    DrawSelection();
    DrawLayoutGuidelines(visible);
    // The painter belongs to the caller and may end after this call, so the drawer must not keep
    // it.
    drawer->setPainter(nullptr);
}
