// The canvas as a drop destination: which drags it takes, which object it marks as the target,
// and what each drop does (components, pictures, files, addresses, text, colours, and on the
// product canvas the record lists of the import pane), and the placing of new smart fields.

#include "mainwindow/CCDocView.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "document/CCComponentsDragData.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCCanvasDrag.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCNewObjectPlacement.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCSmartFieldEditor.h"
#include "model/CFTCircleText.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTabStops.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>

#include <cmath>
#include <memory>

using namespace CCCanvasDragTypes;

namespace {

bool offersImage(const QMimeData *data)
{
    if (data->hasImage())
        return true;
    const QStringList types = data->formats();
    return std::any_of(types.begin(), types.end(),
                       [](const QString &type) { return type.startsWith(QLatin1String("image/")); });
}

// The local files of a drag's address list, in list order.
QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    if (data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

// Text that becomes a text box: not the names of dragged files or of a dragged colour, which
// desktops add as plain text.
bool offersText(const QMimeData *data)
{
    return (data->hasHtml() || data->hasText()) && !data->hasColor() && localFiles(data).isEmpty();
}

// A number written with "%f"; what does not read counts as 0.
double readNumber(const QByteArray &text)
{
    bool ok = false;
    const double value = QString::fromLatin1(text).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Components read from document data, deleted with the holder.
struct ReadComponents
{
    explicit ReadComponents(const QByteArray &data)
    {
        ok = CCDocument::listObjectsWithData(data, &list, CCDocument::DataSource::Outside, &tooLarge);
    }
    ~ReadComponents()
    {
        for (CFTComponent *component : list)
            delete component;
    }
    ReadComponents(const ReadComponents &) = delete;
    ReadComponents &operator=(const ReadComponents &) = delete;
    FTComponentList list;
    bool ok = false;
    bool tooLarge = false;
};

} // namespace

// ---- The drop target ------------------------------------------------------------------------

void CCDocView::setPickedComponent(CFTComponent *component)
{
    if (component == m_pickedComponent)
        return;
    m_pickedComponent = component;
    setNeedsDisplay();
}

void CCDocView::drawDropTarget(CDDDrawer *drawer)
{
    CFTCoreView *view = engine();
    if (!m_pickedComponent || !view)
        return;
    // Only a component still on the page shown is drawn.
    const FTComponentList shown = GetRespondingComponentsFromComponents(view->GetCurrentComponents(), kSituationContent);
    if (std::find(shown.begin(), shown.end(), m_pickedComponent) == shown.end())
        return;
    const CFTComponent *c = m_pickedComponent;
    drawer->DrawSelectionDropBox(c->GetOriginX(), c->GetOriginY(), c->GetSizeX(), c->GetSizeY(), c->GetAngle());
}

// ---- Drag events ----------------------------------------------------------------------------

namespace {

void answer(QDragMoveEvent *event, Qt::DropAction action)
{
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    if (!(event->possibleActions() & action))
        action = event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : event->proposedAction();
    event->setDropAction(action);
    event->accept();
}

} // namespace

void CCDocView::dragEnterEvent(QDragEnterEvent *event)
{
    setPickedComponent(nullptr);
    m_dragFromThisProgram = event->source() != nullptr;
    answer(event, dragOperationFor(event->mimeData(), pagePointFromWidget(event->position())));
    // A colour drag over an unselected place answers none here and may still reach a selected
    // object: the canvas keeps receiving the moves of every drag it can read.
    const QMimeData *data = event->mimeData();
    if (!event->isAccepted() && data && data->hasColor()) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

void CCDocView::dragMoveEvent(QDragMoveEvent *event)
{
    m_dragFromThisProgram = event->source() != nullptr;
    answer(event, dragOperationFor(event->mimeData(), pagePointFromWidget(event->position())));
}

void CCDocView::dragLeaveEvent(QDragLeaveEvent *)
{
    setPickedComponent(nullptr);
}

void CCDocView::dropEvent(QDropEvent *event)
{
    setPickedComponent(nullptr);
    const QMimeData *data = event->mimeData();
    if (!data || !engine()) {
        event->ignore();
        return;
    }
    m_dragFromThisProgram = event->source() != nullptr;
    concludeDrop(data, pagePointFromWidget(event->position()));
    // What was dropped is copied: the source never deletes its own.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::OtherFocusReason);
}

// ---- What a drag shows ----------------------------------------------------------------------

Qt::DropAction CCDocView::dragOperationFor(const QMimeData *data, const QPointF &p)
{
    CFTCoreView *view = engine();
    if (!view || !data)
        return Qt::IgnoreAction;
    bool inside = false;
    if (data->hasColor()) {
        if (view->TestObject(p.x(), p.y(), inside, true))
            return Qt::CopyAction;
    } else if (!localFiles(data).isEmpty()) {
        return Qt::CopyAction;
    }
    if (offersImage(data)) {
        CFTComponent *hit = view->TestObject(p.x(), p.y(), inside, true);
        if (hit && !hit->canSetImage())
            hit = nullptr;
        setPickedComponent(hit);
        return hit ? Qt::MoveAction : Qt::CopyAction;
    }
    if (offersText(data) || data->hasFormat(kComponents))
        return Qt::CopyAction;
    // A picture file named by a catalogue of this program.
    if (m_dragFromThisProgram && data->hasFormat(QLatin1String(CCContentMakers::dataRefMimeType())))
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// ---- What a drop does -----------------------------------------------------------------------

void CCDocView::concludeDrop(const QMimeData *data, const QPointF &p)
{
    CCMainWindowController *controller = m_controller;
    CFTCoreView *view = engine();
    if (!controller || !view)
        return;
    // A window assembled without the modules that make objects takes no drop of them.
    CCObjectCommands *commands = CCObjectCommands::of(controller);
    CCContentMakers *makers = CCContentMakers::of(controller);
    bool insert = true;
    UndoManager *undo = controller->undoManager();
    const quint64 serial = undo ? undo->changeSerial() : 0;
    if (data->hasFormat(kComponents)) {
        QPointF move;
        QSizeF size(0, 0);
        if (data->hasFormat(kStartX) && data->hasFormat(kStartY)) {
            // Dragged out of a canvas: displaced by the drag, whatever window it came from.
            const QPointF start(readNumber(data->data(kStartX)), readNumber(data->data(kStartY)));
            move = p - pagePointFromWidget(mapFrom(window(), start));
        } else {
            // The top-left corner at the drop point; a text box made for the drag fills the
            // page to its right and bottom edges.
            move = p;
            if (data->data(kNewTextBox).trimmed() == "YES") {
                const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
                const double rw = W - p.x(), rh = H - p.y();
                if (rw > 0 && rw < W && rh > 0 && rh < H)
                    size = QSizeF(rw, rh);
            }
        }
        if (!commands) {
        } else if (auto *made = qobject_cast<const CCComponentsDragData *>(data)) {
            // Made for a drag in this program: taken as made, nothing written and read back.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            commands->makeNewObjects(made->makeComponents(), move.x(), move.y(), size);
            QGuiApplication::restoreOverrideCursor();
        } else {
            bool tooLarge = false;
            const QByteArray components = data->data(kComponents);
            if (!commands->makeNewObjectsWithData(components, move.x(), move.y(), size,
                                                  CCDocument::DataSource::Outside, &tooLarge)
                && !components.isEmpty())
                commands->alertUnreadData(FTLocalizedString("The dragged objects could not be inserted.", "cc"),
                                          tooLarge, true);
        }
    } else if (data->hasUrls() && offersImage(data)) {
        dropPicture(data, p);
    } else if (offersText(data)) {
        if (makers)
            makers->makeNewTextFromPasteboard(data, p);
    } else if (data->hasColor()) {
        insert = false;
        dropColor(qvariant_cast<QColor>(data->colorData()), p);
    } else if (const QStringList files = localFiles(data); !files.isEmpty()) {
        // Each picture 10 points further right and down than the one before.
        if (makers)
            makers->insertPictureFiles(files, p, false, "Insert");
    } else if (data->hasUrls()) {
        if (makers)
            makers->makeNewImageFromURL(data->urls().constFirst(), p);
    } else {
        dropPicture(data, p);
    }
    // Named only when something was inserted: a drop that changed nothing renames no earlier step.
    if (insert && undo && undo->changeSerial() != serial)
        undo->setActionName(FTLocalizedString("Insert", "cc"));
}

void CCDocView::dropPicture(const QMimeData *data, const QPointF &p)
{
    CFTCoreView *view = engine();
    bool inside = false;
    CFTComponent *hit = view->TestObject(p.x(), p.y(), inside, true);
    if (hit && !hit->canSetImage())
        hit = nullptr;
    // A filled shape takes the picture as its fill.
    CCContentMakers *makers = CCContentMakers::of(m_controller);
    if (!makers)
        return;
    if (hit && hit->getClassID() == 19)
        makers->makeNewImageFromPasteboard(data, p, hit->GetFTFillingPicture(), hit, true, m_dragFromThisProgram);
    else
        makers->makeNewImageFromPasteboard(data, p, hit, nullptr, false, m_dragFromThisProgram);
}

void CCDocView::dropColor(const QColor &colour, const QPointF &p)
{
    CFTCoreView *view = engine();
    bool inside = false;
    CFTComponent *hit = view->TestObject(p.x(), p.y(), inside, true);
    if (!hit || !colour.isValid())
        return;
    CComponent *w = CComponent::componentWithFTComponent(hit, m_controller->document());
    if (!w)
        return;
    const int type = hit->getType();
    if (dynamic_cast<CFTText *>(hit) || dynamic_cast<CFTTextExt *>(hit) || type == 5 || type == 3) {
        w->setValueForKey(colour, QStringLiteral("textColor"));
    } else if (type == 36 || type == 37 || type == 38 || type == 39 || type == 2) {
        // Lines draw no fill: every kind of line takes the colour as its stroke.
        w->setValueForKey(true, QStringLiteral("hasStroke"));
        w->setValueForKey(colour, QStringLiteral("strokeColor"));
    } else if (hit->hasImage()) {
        w->setValueForKey(true, QStringLiteral("imageTinted"));
        w->setValueForKey(colour, QStringLiteral("imageTintColor"));
    } else {
        w->setValueForKey(true, QStringLiteral("hasFill"));
        w->setValueForKey(0, QStringLiteral("fillingType"));
        w->setValueForKey(colour, QStringLiteral("fillColorColor"));
    }
}

// ---- The product canvas: text lists of the import pane -----------------------------------------

CFTComponent *CADocView::textDropTarget(const QMimeData *, const QPointF &p) const
{
    CFTCoreView *view = engine();
    if (!view)
        return nullptr;
    bool inside = false;
    CFTComponent *hit = view->TestObject(p.x(), p.y(), inside, false);
    if (!hit || !hit->canSetText())
        return nullptr;
    if (auto *box = dynamic_cast<CFTTextExt *>(hit); box && box->IsVerticalForms())
        return nullptr;
    return hit;
}

namespace {

CADocView::DesignPlacer &designPlacer()
{
    static CADocView::DesignPlacer placer;
    return placer;
}

} // namespace

void CADocView::setDesignPlacer(DesignPlacer placer)
{
    designPlacer() = std::move(placer);
}

Qt::DropAction CADocView::dragOperationFor(const QMimeData *data, const QPointF &p)
{
    if (data && designPlacer() && (data->hasFormat(collageMimeType()) || data->hasFormat(backgroundMimeType())))
        return Qt::CopyAction;
    if (data && data->hasFormat(kAttributedText)) {
        CFTComponent *target = textDropTarget(data, p);
        setPickedComponent(target);
        return target ? Qt::MoveAction : Qt::CopyAction;
    }
    return CCDocView::dragOperationFor(data, p);
}

void CADocView::concludeDrop(const QMimeData *data, const QPointF &p)
{
    if (designPlacer() && windowController()) {
        const bool background = data->hasFormat(backgroundMimeType());
        if (background || data->hasFormat(collageMimeType())) {
            const QString path = QString::fromUtf8(data->data(background ? backgroundMimeType() : collageMimeType()));
            designPlacer()(windowController(), path, background);
            return;
        }
    }
    if (data->hasFormat(kAttributedText) && dropAttributedText(data, p))
        return;
    CCDocView::concludeDrop(data, p);
}

bool CADocView::dropAttributedText(const QMimeData *data, const QPointF &p)
{
    CFTComponent *target = textDropTarget(data, p);
    if (!target || !data->hasFormat(kComponents) || !windowController())
        return false;
    auto *made = qobject_cast<const CCComponentsDragData *>(data);
    // Both parts of a drag from outside are read through the checked readers, and anything
    // damaged changes nothing; a drag of this program hands its box over as made.
    ReadComponents read(made ? QByteArray() : data->data(kComponents));
    if (made) {
        read.list = made->makeComponents();
    } else if (!read.ok || read.list.empty()) {
        if (CCObjectCommands *commands = CCObjectCommands::of(windowController()))
            commands->alertUnreadData(FTLocalizedString("The dragged text could not be inserted.", "cc"), read.tooLarge,
                                      true);
        return true;
    }
    if (read.list.empty())
        return true;
    auto *source = dynamic_cast<CFTTextExt *>(read.list.front());
    auto *box = dynamic_cast<CFTTextExt *>(target);
    auto *circle = dynamic_cast<CFTCircleText *>(target);
    if (!source || (!box && !circle))
        return true;
    CCDataHolderCommands *holders = CCDataHolderCommands::of(windowController());
    if (!holders)
        return false;
    UndoManager *undo = windowController()->undoManager();
    const quint64 serial = undo ? undo->changeSerial() : 0;
    // A text without a format of its own (a song title, lyrics) fills the holder and leaves it
    // a holder: its format and delimiter stay.
    QString format = source->GetFormatString().getData(), delimiter = source->GetDelimiterString().getData();
    if (format.isEmpty()) {
        format = box ? box->GetFormatString().getData() : circle->GetFormatString().getData();
        delimiter = box ? box->GetDelimiterString().getData() : circle->GetDelimiterString().getData();
    }
    const auto named = [&] {
        if (undo && undo->changeSerial() != serial)
            undo->setActionName(FTLocalizedString("Change Text", "vosk"));
    };
    // Records dragged from the import pane pour into a text box a part at a time, in its look:
    // a long list shows at once.
    if (made && box && holders->pourText(*made, format, delimiter, target)) {
        named();
        return true;
    }
    std::unique_ptr<QTextDocument> dragged = made ? source->GetAttributedString() : std::make_unique<QTextDocument>();
    if (!dragged)
        return true;
    QTextDocument &text = *dragged;
    CCText::prepareStorage(&text);
    if (!made && !CCTextStorageCoding::decode(data->data(kAttributedText), &text))
        return true;
    if (box) {
        box->block().copyAttributesToString(&text);
        if (box->needAutoAdjustTabstops())
            adjustTabstopsForString(&text);
        else
            defaultTabstopsForString(&text);
    } else {
        circle->copyAttributesToString(&text);
    }
    holders->replaceText(text, format, delimiter, target);
    named();
    return true;
}

// ---- New smart fields -------------------------------------------------------------------------

void CCDocView::insertTextualObject(CFTComponent *component, CCSmartFieldEditor *sender)
{
    CFTCoreView *view = engine();
    if (!component || !sender || !view || !m_controller)
        return;
    // 1 top, 4 bottom, 8 left, 16 centred, 32 right; 0 leaves the field where it is.
    const int code = sender->positionFieldOnPage();
    if (code != 0) {
        const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
        const double w = component->GetSizeX(), h = component->GetSizeY();
        const double y = code & 4 ? H - h : 0;
        const double x = code & 16 ? (W - w) / 2 : code & 32 ? W - w : 0;
        // On the printable surface, as every new object lands (on a disc: inside its ring).
        const QPointF at = CCNewObjectPlacement::placedOnSurface(m_controller, QRectF(x, y, w, h)).topLeft();
        component->SetOrigin(at.x(), at.y());
        if (code & 32)
            component->SetAlignment(kTextAlignmentRight);
        else if (code & 16)
            component->SetAlignment(kTextAlignmentCenter);
    }
    m_controller->insertNewObject(component);
}
