// The window controller's tools, new objects, layout guidelines, the barcode panel and the host
// through which the text engine edits texts in place on the canvas.

#include "mainwindow/CCMainWindowController.h"

#include "barcode/CFTBarCode.h"
#include "barcode/ui/CBarcodeProperties.h"
#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCModeMatrix.h"
#include "mainwindow/CCNewObjectPlacement.h"
#include "model/CFTBoxField.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDefComponent.h"
#include "model/CFTCoreView.h"
#include "model/CFTCounterField.h"
#include "model/CFTFileField.h"
#include "model/CFTLayoutGuideline.h"
#include "model/CFTPicture.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "platform/KeyValueObject.h"
#include "platform/UndoManager.h"
#include "widgets/IArrayController.h"
#include "text/CCTextEditingHost.h"
#include "text/CDDText.h"

#include <QAction>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The text engine's host of one document window: the canvas the editors go into, the undo
// manager their edits go to, and the end of editing.
class CCWindowTextHost : public QObject, public CCTextEditingHost
{
public:
    explicit CCWindowTextHost(CCMainWindowController *controller) : QObject(controller), m_controller(controller) {}
    // Several windows can each have a host, so this one withdraws itself as front only while it
    // still holds that place. Clearing it unconditionally would cut off another window that has
    // taken over since.
    ~CCWindowTextHost() override
    {
        if (CCTextEditingHost::front() == this)
            CCTextEditingHost::setFront(nullptr);
    }
    QObject *docView() override { return m_controller ? m_controller->docView() : nullptr; }
    // Which object changed is ignored and the whole canvas is repainted.
    void invalidateObject(const void *) override
    {
        if (m_controller)
            m_controller->setNeedsDisplay();
    }
    void endEditingText() override
    {
        if (m_controller)
            m_controller->endTextEditing();
    }
    // Editing ended: the canvas's own ruler again.
    void setupRulerView() override
    {
        if (m_controller && m_controller->scrollView())
            m_controller->scrollView()->setTextRulerClient(nullptr);
    }
    void editedTextDidChange(const QObject *) override
    {
        if (m_controller)
            m_controller->setNeedsDisplay();
    }
    UndoManager *undoManager() override { return m_controller ? m_controller->undoManager() : nullptr; }
    QRectF viewRectForPageRect(const QRectF &r) override
    {
        // Both corners are mapped on their own, so the result carries the canvas's scroll and
        // zoom. With no canvas the page rectangle comes back unchanged.
        CCDocView *canvas = m_controller ? m_controller->docView() : nullptr;
        // At its place on the zoomed page, zoomed with it.
        return canvas ? QRectF(canvas->widgetPointFromPage(r.topLeft()), canvas->widgetPointFromPage(r.bottomRight()))
                      : r;
    }

private:
    // The controller is also this object's QObject parent and deletes it. The guarded pointer
    // reads null once the controller is gone, which is why the overrides above test it before use.
    QPointer<CCMainWindowController> m_controller;
};

// Maps a tool to the cell that stands for it in the matrix: the two link tools show as the text
// box, the two guide tools as the selection arrow, and other tools as themselves.
int shownCell(int tool)
{
    if (tool == kToolLinkNext || tool == kToolLinkPrevious)
        return kToolTextBox;
    if (tool == kToolHorizontalGuide || tool == kToolVerticalGuide)
        return kToolSelect;
    return tool;
}

} // namespace

// ---- Tools --------------------------------------------------------------------------------------

void CCMainWindowController::setToolMode(int tool)
{
    if (!m_ftView)
        return;
    // Choosing a tool drops both the binding and crop mode. The flags must be set before
    // updateToolModeMatrix() below, which reads currentTool and bindTool; with bindTool false it
    // cannot return early and so clears a bind mark left on a cell.
    m_ftView->currentTool = tool;
    m_ftView->bindTool = false;
    m_ftView->cropMode = false;
    // The cursor areas are rebuilt for the new tool at the next pointer move.
    if (m_docView)
        m_docView->setNeedsDisplay();
    updateToolModeMatrix();
}

// Binds the tool already in use, without changing it. The flag is set for the selection tool too,
// but its cell gets no bind mark.
void CCMainWindowController::bindSelectedToolMode()
{
    if (!m_ftView)
        return;
    m_ftView->bindTool = true;
    if (m_ftView->currentTool != kToolSelect && m_toolMatrix)
        if (CCModeCell *cell = m_toolMatrix->selectedCell()) {
            cell->setBindToolMode(true);
            m_toolMatrix->update();
        }
}

void CCMainWindowController::updateToolModeMatrix()
{
    if (!m_ftView || !m_toolMatrix)
        return;
    const int shown = shownCell(m_ftView->currentTool);
    const bool keepBind = m_ftView->bindTool;
    CCModeCell *selected = m_toolMatrix->selectedCell();
    // A bound tool whose cell is already selected is left alone, because the rebuild below would
    // wipe its bind mark. An unbound one goes through the rebuild, which is harmless as it ends
    // with the same cell selected.
    if (selected && selected->representedObject().toInt() == shown && keepBind)
        return;
    m_toolMatrix->deselectAllCells();
    for (CCModeCell *cell : m_toolMatrix->cells()) {
        // The mark is taken off cell by cell, including the one about to be selected, so after a
        // rebuild no cell shows as bound. bindSelectedToolMode() puts the mark back when needed.
        cell->setBindToolMode(false);
        if (cell->representedObject().toInt() == shown)
            m_toolMatrix->selectCell(cell);
    }
    m_toolMatrix->update();
}

// Tells whether cropping applies to the selection, not whether it is switched on; that is the
// view's cropMode flag. It takes exactly one selected object, and that object must be a picture.
bool CCMainWindowController::isCropMode() const
{
    if (!m_ftView || m_ftView->selection.size() != 1)
        return false;
    // A merged picture shows the pictures of its list, which carry no crop of their own.
    const auto *picture = dynamic_cast<CFTPicture *>(m_ftView->selection.front());
    return picture && !picture->getPictureSourceState();
}

void CCMainWindowController::setCropMode()
{
    if (!m_ftView)
        return;
    // Flips the flag and takes no target value, so a second call restores the first state.
    m_ftView->cropMode = !m_ftView->cropMode;
    setNeedsDisplay();
    didChangeValueForKey(QStringLiteral("cropMode"));
}

// ---- New objects --------------------------------------------------------------------------------

namespace {

// The middle of the part of the page now in view, in page coordinates. The core view must exist,
// as it is read without a test. On a page 200 high with 120 to 260 showing, the overlap is 120 to
// 200 and the centre lies at 160. A page scrolled wholly out of view gives the page's own centre.
QPointF visibleCentre(CCMainWindowController *c)
{
    if (CCDocView *canvas = c->docView()) {
        const QRectF page(0, 0, c->ftView()->getDocumentSizeX(), c->ftView()->getDocumentSizeY());
        const QRectF shown = canvas->visiblePageRect().intersected(page);
        return shown.isEmpty() ? page.center() : shown.center();
    }
    return QPointF(c->ftView()->getDocumentSizeX() / 2, c->ftView()->getDocumentSizeY() / 2);
}

// The share of a rectangle that lies on the surface, sampled on an 8 × 8 grid.
double shareOnSurface(const QPainterPath &surface, const QRectF &rect)
{
    // The samples sit in the middle of the grid cells (the + 0.5), so none falls on the
    // rectangle's edge. With 64 of them the share moves in steps of 1/64: 48 hits give 0.75.
    constexpr int kSteps = 8;
    int inside = 0;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j)
            inside += surface.contains(QPointF(rect.left() + rect.width() * (i + 0.5) / kSteps,
                                               rect.top() + rect.height() * (j + 0.5) / kSteps));
    return double(inside) / (kSteps * kSteps);
}

} // namespace

// Finds where a new object of this size should have its centre; callers subtract half the size to
// get the origin. It starts from the middle of the visible page and searches only along the
// vertical through it, first for a full fit and then, if need be, for the best partial one.
QPointF CCMainWindowController::placementCentre(const QSizeF &size) const
{
    auto *self = const_cast<CCMainWindowController *>(this);
    const QPointF centre = visibleCentre(self);
    CFTCoreDoc *doc = self->ftDocument();
    if (!doc || !m_ftView)
        return centre;
    const double H = m_ftView->getDocumentSizeY();
    const QPainterPath surface =
        CCDocView::surfacePathForRect(QRectF(0, 0, m_ftView->getDocumentSizeX(), H), doc, 0);
    const auto rectAt = [&](const QPointF &p) {
        return QRectF(p.x() - size.width() / 2, p.y() - size.height() / 2, size.width(), size.height());
    };
    // An empty surface path sets no limit, so the visible centre is taken as it is.
    if (surface.isEmpty() || surface.contains(rectAt(centre)))
        return centre;
    // The nearest place above or below the centre where the object lies wholly on the surface,
    // upwards first (the centre of a disc is its hole).
    const double step = std::max(1.0, H / 200);
    for (double d = step; d < H; d += step)
        for (double sign : {-1.0, 1.0})
            if (const QPointF p(centre.x(), centre.y() + sign * d); surface.contains(rectAt(p)))
                return p;
    // Nothing that large fits: on a surface without a hole the centre stays; else the place on
    // the same vertical with the largest share of the object on the surface, nearest the centre.
    if (surface.contains(centre))
        return centre;
    // The visible centre is the candidate to beat, so it is kept when no other place covers more
    // of the surface.
    QPointF best = centre;
    double bestShare = shareOnSurface(surface, rectAt(centre));
    for (double d = step; d < H; d += step)
        for (double sign : {-1.0, 1.0}) {
            const QPointF p(centre.x(), centre.y() + sign * d);
            // Distances grow from the centre outwards, so asking for a real gain, beyond rounding
            // noise, lets the nearer place win a tie, and the upper one at equal distance.
            if (const double share = shareOnSurface(surface, rectAt(p)); share > bestShare + 1e-9) {
                bestShare = share;
                best = p;
            }
        }
    return best;
}

// Slides a frame of fixed size in a straight line towards the page centre and stops at the first
// position wholly on the surface, so it moves no further than it must. Without such a position it
// returns the one with the largest share on the surface.
QRectF CCNewObjectPlacement::placedOnSurface(CCMainWindowController *controller, const QRectF &frame)
{
    CFTCoreDoc *doc = controller ? controller->ftDocument() : nullptr;
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    if (!doc || !view)
        return frame;
    const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
    const QPainterPath surface = CCDocView::surfacePathForRect(QRectF(0, 0, W, H), doc, 0);
    if (surface.isEmpty() || surface.contains(frame))
        return frame;
    const QPointF way = QPointF(W / 2, H / 2) - frame.center();
    const double length = std::hypot(way.x(), way.y());
    // A frame already centred on the page has no direction to move in, so it stays.
    if (length < 1e-6)
        return frame;
    // Rounding up keeps a step no longer than one page unit: a way of 10.4 is walked in 11 steps
    // of about 0.95. The last step lands on the page centre itself.
    const int steps = std::max(1, int(std::ceil(length)));
    QRectF best = frame;
    // The untouched frame is the first candidate, and a later position must beat it clearly. If
    // the whole walk gains nothing, the frame is returned where it was.
    double bestShare = shareOnSurface(surface, frame);
    for (int i = 1; i <= steps; ++i) {
        const QRectF r = frame.translated(way * (double(i) / steps));
        if (surface.contains(r))
            return r;
        if (const double share = shareOnSurface(surface, r); share > bestShare + 1e-9) {
            bestShare = share;
            best = r;
        }
    }
    return best;
}

// Makes a box with the document's default text fill, when there is such a style. The box belongs
// to no document yet: the caller must hand it to insertNewObject(), which passes it on or deletes
// it.
CFTTextExt *CCMainWindowController::newTextBox(const QRectF &frame) const
{
    auto *box = new CFTTextExt(frame.x(), frame.y(), frame.width(), frame.height());
    if (CFTCoreDoc *doc = const_cast<CCMainWindowController *>(this)->ftDocument())
        if (const CFTDefComponentText *style = doc->getDefComponentText())
            box->SetFillColor(style->GetFillColor());
    return box;
}

// Takes over the component whatever the outcome. After false it has been deleted and the caller's
// pointer must not be used again, which is why the text box commands start editing only on true.
bool CCMainWindowController::insertNewObject(CFTComponent *component)
{
    // A window assembled without a module that inserts objects inserts nothing (and keeps nothing).
    if (performAction(QStringLiteral("insertObject:"), QVariant::fromValue(component)))
        return true;
    delete component;
    return false;
}

void CCMainWindowController::insertTextExtBox()
{
    if (!m_ftView || !ftDocument())
        return;
    // The size given here must match the box made below, since the place was tested for it. Half
    // of 100 × 50 is taken off the centre: a centre of (200, 150) puts the corner at (150, 125).
    const QPointF centre = placementCentre(QSizeF(100, 50));
    auto *box = newTextBox(QRectF(centre.x() - 50, centre.y() - 25, 100, 50));
    if (insertNewObject(box))
        startTextEditing(box);
}

void CCMainWindowController::insertVerticalTextExt()
{
    if (!m_ftView || !ftDocument())
        return;
    const QPointF centre = placementCentre(QSizeF(100, 50));
    auto *box = newTextBox(QRectF(centre.x() - 50, centre.y() - 25, 100, 50));
    // Set before the box is inserted and its editor opened, so that editing starts with vertical
    // forms already on.
    box->SetVerticalForms(true);
    if (insertNewObject(box))
        startTextEditing(box);
}

void CCMainWindowController::insertTextField()
{
    CFTCoreDoc *doc = ftDocument();
    if (!m_ftView || !doc)
        return;
    // The text is made first and placed afterwards, because its size, known only once it exists,
    // decides where it fits. The data field, counter and barcode below follow the same order.
    auto *text = new CFTText(doc->getDefComponentText(), false);
    const QPointF centre = placementCentre(QSizeF(text->GetSizeX(), text->GetSizeY()));
    text->SetOrigin(centre.x() - text->GetSizeX() / 2, centre.y() - text->GetSizeY() / 2);
    insertNewObject(text);
}

void CCMainWindowController::insertDataField()
{
    CFTCoreDoc *doc = ftDocument();
    if (!m_ftView || !doc)
        return;
    // Styled from the default text, with no data file yet (Edit File Data… gives it one).
    auto *field = new CFTFileField(doc->getDefComponentText());
    const QPointF centre = placementCentre(QSizeF(field->GetSizeX(), field->GetSizeY()));
    field->SetOrigin(centre.x() - field->GetSizeX() / 2, centre.y() - field->GetSizeY() / 2);
    insertNewObject(field);
}

void CCMainWindowController::insertCounter()
{
    CFTCoreDoc *doc = ftDocument();
    if (!m_ftView || !doc)
        return;
    auto *counter = new CFTCounterField(doc->getDefComponentText());
    const QPointF centre = placementCentre(QSizeF(counter->GetSizeX(), counter->GetSizeY()));
    counter->SetOrigin(centre.x() - counter->GetSizeX() / 2, centre.y() - counter->GetSizeY() / 2);
    insertNewObject(counter);
}

void CCMainWindowController::insertBarcode(int symbology)
{
    if (!m_ftView || !ftDocument())
        return;
    auto *barcode = new CFTBarCode(symbology, 0, 0);
    const QPointF centre = placementCentre(QSizeF(barcode->GetSizeX(), barcode->GetSizeY()));
    barcode->SetOrigin(centre.x() - barcode->GetSizeX() / 2, centre.y() - barcode->GetSizeY() / 2);
    // The barcode may be gone after this call if nothing took it, so it is not touched again.
    insertNewObject(barcode);
    // Every new barcode opens its properties.
    openBarcodeProperties();
}

// Sizes a new shape from the page height, so it scales with the page. At a height of 300, kind 23
// gets about 133 × 100, kind 40 gets 225 × 225 and the others 100 × 100. Without a view the height
// counts as 0 and so does the size.
QSizeF CCMainWindowController::prepareShapeSize(int kind) const
{
    const double H = m_ftView ? m_ftView->getDocumentSizeY() : 0;
    const float third = float(H / 3);
    if (kind == 23)
        return QSizeF(float(third + third / 3), third);
    if (kind == 40)
        return QSizeF(float(0.75 * H), float(0.75 * H));
    return QSizeF(third, third);
}

// Gives the named shape to those selected objects that can take one. If none can, or nothing is
// selected, it inserts a new object of that shape instead.
void CCMainWindowController::replaceBasicShapeWithName(const QString &name)
{
    CFTCoreDoc *doc = ftDocument();
    if (name.isEmpty() || !m_ftView || !doc)
        return;
    const compType kind = CFTBoxField::componentTypeByFileName(name);
    bool replaced = false;
    for (KeyValueObject *object : m_arrContr->selectedObjects()) {
        auto *wrapper = qobject_cast<CComponent *>(object);
        if (wrapper && wrapper->ftComponent() && wrapper->ftComponent()->canSetShape()) {
            wrapper->setValueForKey(int(kind), QStringLiteral("smartShapeType"));
            replaced = true;
        }
    }
    UndoManager *undo = undoManager();
    // The name is set for a non-empty selection even if nothing in it took the shape; in that case
    // the insertion below renames the step to "Insert".
    if (undo && !m_ftView->selection.empty())
        undo->setActionName(FTLocalizedString("Replace", "cc"));
    if (replaced)
        return;
    // A rectangle serves as the starting object and is turned into the wanted kind below.
    CFTComponent *shape = FTViewCreation::makeForTool(kToolRectangle, doc);
    if (!shape)
        return;
    // The type has to be set before the size is worked out, because prepareShapeSize() is asked
    // about the type the shape reports.
    shape->setType(kind);
    const QSizeF size = prepareShapeSize(shape->getType());
    const QPointF centre = placementCentre(size);
    shape->SetOrigin(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    shape->SetSize(size.width(), size.height());
    insertNewObject(shape);
    if (undo)
        undo->setActionName(FTLocalizedString("Insert", "cc"));
}

void CCMainWindowController::openBarcodeProperties()
{
    // The panel is created at the first request and reused afterwards.
    if (!m_barcodeProperties)
        m_barcodeProperties = new CBarcodeProperties(this, window());
    static_cast<CBarcodeProperties *>(m_barcodeProperties.data())->startBarcodeProperties();
}

QWidget *CCMainWindowController::barcodePropertiesPanel() const
{
    // Null until openBarcodeProperties() has created the panel; asking for it here does not create
    // it.
    return m_barcodeProperties.data();
}

// ---- In-place text editing ------------------------------------------------------------------------

void CCMainWindowController::startTextEditing(CFTComponent *component)
{
    if (!component || !m_ftView)
        return;
    // The host is made at the first edit and then kept for this controller.
    if (!m_textHost)
        m_textHost = new CCWindowTextHost(this);
    // This window's host must be in front before the editor opens below, so that the text engine
    // turns to this canvas and this undo manager rather than to those of the window edited last.
    CCTextEditingHost::setFront(static_cast<CCWindowTextHost *>(m_textHost.data()));
    // One text at a time.
    for (CFTComponent *other : m_ftView->GetCurrentComponents())
        if (other != component && other->isEditing())
            endTextEditing();
    component->startEditText(m_docView.data());
    // A text box's editor brings its own ruler (tab stops and indents) over the window's.
    if (m_scrollView && m_docView)
        for (QWidget *editor : m_docView->findChildren<QWidget *>())
            if (editor->isVisible() && editor->inherits("CCTextView"))
                m_scrollView->setTextRulerClient(editor);
    // A simple text edits in the shared field editor over its frame; a circle text has its own
    // window, which its start of editing opened.
    if (!dynamic_cast<CFTTextExt *>(component) && !dynamic_cast<CFTCircleText *>(component))
        if (CDDText *text = component->GetText(); text && !text->isEditing())
            text->startEditing(component->GetOriginX(), component->GetOriginY(), component->GetSizeX(),
                               component->GetSizeY(), component->GetAlignment(), nullptr, false, 0);
    invalidateObject(component);
}

// Closes the editing of the current components and gives the ruler back to the canvas. It is
// reached from startTextEditing() when another text is open, and from the text engine through the
// host's endEditingText().
void CCMainWindowController::endTextEditing()
{
    if (!m_ftView)
        return;
    for (CFTComponent *c : m_ftView->GetCurrentComponents())
        if (c->isEditing()) {
            // Mirrors the start of editing: a simple text was opened in the shared field editor,
            // so that is closed first, before the component leaves its editing state. Text boxes
            // and circle texts need only endEditText().
            if (!dynamic_cast<CFTTextExt *>(c) && !dynamic_cast<CFTCircleText *>(c))
                if (CDDText *text = c->GetText())
                    text->endEditing();
            c->endEditText();
            invalidateObject(c);
        }
    if (m_scrollView)
        m_scrollView->setTextRulerClient(nullptr);
    setNeedsDisplay();
}

// ---- Layout guidelines -----------------------------------------------------------------------------

void CCMainWindowController::insertLayoutGuideline(CFTLayoutGuideline *guideline, int side, bool master)
{
    CFTCoreDoc *doc = ftDocument();
    if (!guideline || !doc)
        return;
    setShowLayoutElements(true);
    if (UndoManager *undo = undoManager()) {
        // The undo step may outlive the window, hence the guarded pointer to the controller. The
        // guideline is held as a plain pointer, so it must stay valid for as long as a step on the
        // undo stack can use it.
        QPointer<CCMainWindowController> self(this);
        undo->registerUndo(this, [self, guideline, side, master] {
            if (self)
                self->deleteLayoutGuideline(guideline, side, master);
        });
    }
    // A guideline already in the list is not added again, so the list gets no duplicate.
    const FTGuidelineList &list = doc->GetLayoutGuidelines(side, master);
    if (std::find(list.begin(), list.end(), guideline) == list.end())
        doc->AddLayoutGuideline(guideline, side, master);
    didChangeValueForKey(QStringLiteral("lockAllGuidelines"));
    setNeedsDisplay();
}

// Counterpart of insertLayoutGuideline(): each registers the other as its undo. Undoing a deletion
// runs the insertion, which registers a deletion in turn, and that becomes the redo.
void CCMainWindowController::deleteLayoutGuideline(CFTLayoutGuideline *guideline, int side, bool master)
{
    CFTCoreDoc *doc = ftDocument();
    if (!m_ftView || !guideline || !doc)
        return;
    if (UndoManager *undo = undoManager()) {
        QPointer<CCMainWindowController> self(this);
        undo->registerUndo(this, [self, guideline, side, master] {
            if (self)
                self->insertLayoutGuideline(guideline, side, master);
        });
        // A name already given to the running undo step is kept; "Delete" only fills a gap.
        undo->setActionNameOnlyIfEmpty(FTLocalizedString("Delete", "cc"));
    }
    // The view must let go of the guideline before it leaves the document, or the commands for the
    // current guideline would go on acting on a removed one.
    if (m_ftView->operLayoutGuideline == guideline)
        m_ftView->setOperLayoutGuideline(nullptr);
    doc->DeleteLayoutGuideline(guideline, side, master);
    didChangeValueForKey(QStringLiteral("lockAllGuidelines"));
    setNeedsDisplay();
}

void CCMainWindowController::setLayoutGuideline(CFTLayoutGuideline *guideline, double position)
{
    if (!guideline)
        return;
    if (UndoManager *undo = undoManager()) {
        // The old position is read before it is overwritten and becomes the undo. Moving from 40
        // to 55 registers a move to 40; undoing that calls this method again, which registers 55
        // for the redo.
        const double old = guideline->position;
        QPointer<CCMainWindowController> self(this);
        undo->registerUndo(this, [self, guideline, old] {
            if (self)
                self->setLayoutGuideline(guideline, old);
        });
    }
    guideline->position = position;
    setNeedsDisplay();
}

// The first guideline of the first page that has one answers for the whole document; master pages
// are not consulted. With none found the answer is the not-applicable marker instead of a bool.
QVariant CCMainWindowController::lockAllGuidelines() const
{
    CFTCoreDoc *doc = m_document ? m_document->ftDocument() : nullptr;
    if (!doc)
        return kv::notApplicableMarker();
    const CFTLayoutGuideline *first = nullptr;
    for (int page = 0; page < doc->getSidesCount(false) && !first; ++page)
        if (!doc->GetLayoutGuidelines(page, false).empty())
            first = doc->GetLayoutGuidelines(page, false).front();
    if (!first)
        return kv::notApplicableMarker();
    return first->isLocked();
}

void CCMainWindowController::setLockAllGuidelines(bool lock)
{
    CFTCoreDoc *doc = ftDocument();
    const QVariant now = lockAllGuidelines();
    // Without guidelines the current value is a marker, not a bool, and nothing is done. An
    // unchanged state returns here as well, so no empty undo step is recorded.
    if (!doc || now.userType() != QMetaType::Bool || now.toBool() == lock)
        return;
    if (UndoManager *undo = undoManager()) {
        QPointer<CCMainWindowController> self(this);
        const bool old = now.toBool();
        undo->registerUndo(this, [self, old] {
            if (self)
                self->setLockAllGuidelines(old);
        });
    }
    lock ? doc->lockLayoutGuidelines() : doc->unlockLayoutGuidelines();
    didChangeValueForKey(QStringLiteral("lockAllGuidelines"));
    setNeedsDisplay();
}

void CCMainWindowController::setLockTheGuideline(CFTLayoutGuideline *guideline, bool lock)
{
    // Past this test the old state is known to be the opposite of lock, which is what lets the
    // undo below restore it with !lock.
    if (!guideline || guideline->isLocked() == lock)
        return;
    if (UndoManager *undo = undoManager()) {
        QPointer<CCMainWindowController> self(this);
        undo->registerUndo(this, [self, guideline, lock] {
            if (self)
                self->setLockTheGuideline(guideline, !lock);
        });
    }
    guideline->setLock(lock);
    didChangeValueForKey(QStringLiteral("lockAllGuidelines"));
    setNeedsDisplay();
}

bool CCMainWindowController::lockCurrentGuideline() const
{
    return m_ftView && m_ftView->operLayoutGuideline && m_ftView->operLayoutGuideline->isLocked();
}

void CCMainWindowController::setLockCurrentGuideline(bool lock)
{
    // There may be no current guideline; setLockTheGuideline() ignores a null one.
    if (m_ftView)
        setLockTheGuideline(m_ftView->operLayoutGuideline, lock);
}

void CCMainWindowController::deleteCurrentLayoutGuideline()
{
    if (!m_ftView || !m_ftView->operLayoutGuideline)
        return;
    // The guideline is looked up by the side and master mode in use now, so the current guideline
    // has to belong to the page being edited.
    deleteLayoutGuideline(m_ftView->operLayoutGuideline, currentSide(), m_ftView->masterMode);
}

namespace {

void addCentredGuideline(CCMainWindowController *c, bool horizontal)
{
    CFTCoreView *v = c->ftView();
    if (!v || !v->hasEditedPage())
        return;
    c->setShowLayoutElements(true);
    // A horizontal guideline is placed by its height on the page, a vertical one by its distance
    // across: on a 200 × 300 page they go to 150 and 100.
    auto *g = horizontal ? new CFTLayoutGuideline(kGuidelineHorizontal, v->getDocumentSizeY() / 2)
                         : new CFTLayoutGuideline(kGuidelineVertical, v->getDocumentSizeX() / 2);
    v->AddLayoutGuideline(g);
    if (UndoManager *undo = c->undoManager()) {
        QPointer<CCMainWindowController> owner(c);
        // The side and the master mode are noted at the time of adding. The user may have turned
        // to another page before undoing, and the guideline must be taken from the one it was put
        // on.
        const int side = c->currentSide();
        const bool master = v->masterMode;
        undo->registerUndo(c, [owner, g, side, master] {
            if (owner)
                owner->deleteLayoutGuideline(g, side, master);
        });
    }
    c->didChangeValueForKey(QStringLiteral("lockAllGuidelines"));
    c->setNeedsDisplay();
}

} // namespace

void CCMainWindowController::addCenteredHorizontalLayoutGuideline()
{
    addCentredGuideline(this, true);
}

void CCMainWindowController::addCenteredVerticalLayoutGuideline()
{
    addCentredGuideline(this, false);
}

// ---- Keys and menu commands ---------------------------------------------------------------------------

bool CCMainWindowController::canvasValueForKey(const QString &key, QVariant *value) const
{
    if (key == QLatin1String("lockAllGuidelines"))
        *value = lockAllGuidelines();
    else if (key == QLatin1String("lockCurrentGuideline"))
        *value = lockCurrentGuideline();
    else if (key == QLatin1String("cropMode"))
        *value = isCropMode() ? QVariant(m_ftView->cropMode) : kv::notApplicableMarker();
    else if (key == QLatin1String("cropModeEnabled"))
        *value = isCropMode();
    else
        return false;
    // True tells the caller that the key belongs to the canvas. For a foreign key the method
    // returns false above and leaves *value untouched.
    return true;
}

// Writes the canvas keys and returns false for others, including cropModeEnabled, which can only
// be read. For cropMode the value is not looked at: the write flips the mode.
bool CCMainWindowController::setCanvasValueForKey(const QVariant &value, const QString &key)
{
    if (key == QLatin1String("lockAllGuidelines"))
        setLockAllGuidelines(value.toBool());
    else if (key == QLatin1String("lockCurrentGuideline"))
        setLockCurrentGuideline(value.toBool());
    else if (key == QLatin1String("cropMode"))
        setCropMode();
    else
        return false;
    return true;
}

QList<CCMainWindowController::CanvasCommand> CCMainWindowController::canvasCommands()
{
    using C = CCMainWindowController;
    // These commands put no condition of their own on being available; those that need a document
    // or view check for it when they run and otherwise do nothing.
    const auto always = [](C *, QAction *) { return true; };
    return {
        {"insertTextExtBox:", [](C *c, QAction *) { c->insertTextExtBox(); }, always},
        {"insertVerticalTextExt:", [](C *c, QAction *) { c->insertVerticalTextExt(); }, always},
        {"insertDataField:", [](C *c, QAction *) { c->insertDataField(); }, always},
        {"insertBarcode:", [](C *c, QAction *item) { c->insertBarcode(item ? item->data().toInt() : 0); }, always},
        {"addCenteredHorizontalLayoutGuideline:", [](C *c, QAction *) { c->addCenteredHorizontalLayoutGuideline(); }, always},
        {"addCenteredVerticalLayoutGuideline:", [](C *c, QAction *) { c->addCenteredVerticalLayoutGuideline(); }, always},
        {"openBarcodeProperties", [](C *c, QAction *) { c->openBarcodeProperties(); }, always},
        // The shape's name is the item's {"shapeName": name}, else its title.
        {"replaceBasicShapeWithMenu:",
         [](C *c, QAction *item) {
             if (!item)
                 return;
             const QVariantMap object = item->data().toMap();
             // The title is used only when the item's data has no shapeName at all. A shapeName
             // that is present but empty gives an empty name, and the command then does nothing.
             const QString name = object.contains(QStringLiteral("shapeName"))
                 ? object.value(QStringLiteral("shapeName")).toString()
                 : item->text();
             if (!name.isEmpty())
                 c->replaceBasicShapeWithName(name);
         },
         always},
    };
}
