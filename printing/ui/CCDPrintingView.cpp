/*
 * Draws a label sheet at a zoom and lets the user rearrange its design elements by drag and drop.
 * A press and enough movement pack the element's index and source label into drag data; while the
 * drag moves, dragOperationFor chooses the answer and sets the sheet's highlights, and
 * dropDesignElement then edits the sheet's map and sends mapChanged. Points given to the sheet are
 * first divided by the zoom. Plain paper and label sheets need different edit calls, and booklet
 * sheets neither start nor accept drags.
 */
#include "printing/ui/CCDPrintingView.h"

#include "document/CADocument.h"
#include "formats/ui/CCDFormatsUi.h"
#include "foundation/CCEnvironmentServices.h"
#include "model/CFTADocument.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace CCDPrintingDrag {

// The caller owns the result until it hands it on, as to QDrag. Element 3 dragged from label 5
// gives the texts "3" and "5"; the first format carries no bytes because read only tests that it
// is present.
QMimeData *mimeData(int elementIndex, int containerIndex)
{
    auto *data = new QMimeData;
    data->setData(QLatin1String(kDesignElement), QByteArray());
    data->setData(QLatin1String(kDesignElementIndex), QByteArray::number(elementIndex));
    data->setData(QLatin1String(kContainerIndex), QByteArray::number(containerIndex));
    FTLabelDrag::markAsOurs(data);
    return data;
}

// Writes the results only once both numbers have parsed, so a failed read leaves the caller's
// values alone. Either pointer may be null, which lets dragEnterEvent use this as a plain test.
// Ranges are not checked here; dropDesignElement does that against the document.
bool read(const QMimeData *data, int *elementIndex, int *containerIndex)
{
    if (!data || !FTLabelDrag::isOurs(data) || !data->hasFormat(QLatin1String(kDesignElement))
        || !data->hasFormat(QLatin1String(kDesignElementIndex)) || !data->hasFormat(QLatin1String(kContainerIndex)))
        return false;
    bool ok1 = false, ok2 = false;
    const int e = data->data(QLatin1String(kDesignElementIndex)).trimmed().toInt(&ok1);
    const int c = data->data(QLatin1String(kContainerIndex)).trimmed().toInt(&ok2);
    if (!ok1 || !ok2)
        return false;
    if (elementIndex)
        *elementIndex = e;
    if (containerIndex)
        *containerIndex = c;
    return true;
}

} // namespace CCDPrintingDrag

namespace {

void setCursorOfType(QWidget *widget, int type, Qt::CursorShape fallback)
{
    if (const QCursor *cursor = CCEnvironmentServices::cursorFromType(type))
        widget->setCursor(*cursor);
    else
        widget->setCursor(fallback);
}

} // namespace

CCDPrintingView::CCDPrintingView(CCDPrintingSheet *sheet, QWidget *parent) : QWidget(parent), m_sheet(sheet)
{
    // The sheet must not be null. As a child object it is deleted with the view.
    m_sheet->setParent(this);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sheet, &CCDPrintingSheet::needsDisplay, this, qOverload<>(&QWidget::update));
    // The widget's fixed size is derived from the sheet's print rectangle, so a new sheet size has
    // to pass through setZoom again even though the factor stays the same.
    connect(m_sheet, &CCDPrintingSheet::sheetSizeChanged, this, [this] { setZoom(m_zoom); });
    setZoom(1.0);
    updateCursor();
}

CCDPrintingView::~CCDPrintingView() = default;

bool CCDPrintingView::isBookletSheet() const
{
    return m_sheet->paper() && m_sheet->paper()->isMultipageBooklet();
}

void CCDPrintingView::setZoom(double factor)
{
    // The negated test also refuses NaN, for which factor <= 0 would be false. The zoom must stay
    // above zero because sheetPointFromView divides by it.
    if (!(factor > 0))
        return;
    m_zoom = factor;
    const QSizeF size = m_sheet->printRect().size() * m_zoom;
    // Rounds up so that no part of a pixel is cut off: a width of 595.3 at zoom 0.5 is 297.65,
    // which becomes 298 and then 299. sizeHint has to use the same sum.
    setFixedSize(QSize(int(std::ceil(size.width())) + 1, int(std::ceil(size.height())) + 1));
    update();
}

QSize CCDPrintingView::sizeHint() const
{
    const QSizeF size = m_sheet->printRect().size() * m_zoom;
    return QSize(int(std::ceil(size.width())) + 1, int(std::ceil(size.height())) + 1);
}

void CCDPrintingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole widget is filled
    // here. This comes before scale because rect() is in widget pixels.
    painter.fillRect(rect(), palette().window());
    painter.scale(m_zoom, m_zoom);
    m_sheet->drawPage(&painter, true);
}

void CCDPrintingView::updateCursor()
{
    if (isBookletSheet())
        setCursor(Qt::ArrowCursor);
    else
        setCursorOfType(this, 8, Qt::OpenHandCursor);
}

// ---- Drags out of a label -------------------------------------------------------------------------

QMimeData *CCDPrintingView::dragDataForLabelAt(QPointF viewPoint, QPixmap *picture) const
{
    if (isBookletSheet())
        return nullptr;
    const int k = m_sheet->designContainerIndexByPoint(sheetPointFromView(viewPoint));
    const CCDPrintingPage page = m_sheet->designElementsMap();
    if (k < 0 || k >= page.size() || page[k].designElementIndex < 0)
        return nullptr;
    const int e = page[k].designElementIndex;
    // The picture is optional and is left untouched when the document has no such element; the
    // drag data is returned either way.
    if (picture) {
        CADocument *document = m_sheet->document();
        CFTADocument *element = document && unsigned(e) < document->designElementsCount()
                                    ? document->designByIndex(unsigned(e))
                                    : nullptr;
        if (element) {
            const QImage image = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 20, true, true);
            QImage framed(image.width() + 2, image.height() + 2, QImage::Format_ARGB32_Premultiplied);
            framed.fill(Qt::transparent);
            QPainter p(&framed);
            p.drawImage(1, 1, image);
            // The painter must let go of the image before it is converted to a pixmap.
            p.end();
            *picture = QPixmap::fromImage(framed);
        }
    }
    return CCDPrintingDrag::mimeData(e, k);
}

void CCDPrintingView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isBookletSheet())
        return;
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    setCursorOfType(this, 9, Qt::ClosedHandCursor);
}

void CCDPrintingView::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is horizontal plus vertical movement, so 6 right and 5 down count as 11.
    if (!m_pressed || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec, which returns only when the drag has ended; otherwise a later move
    // could start a second drag from the same press.
    m_pressed = false;
    QPixmap picture;
    // Uses the press position, since the pointer may have left the pressed label by now.
    QMimeData *data = dragDataForLabelAt(m_pressPos, &picture);
    updateCursor();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    }
    if (const QCursor *cloud = CCEnvironmentServices::cursorFromType(12))
        drag->setDragCursor(cloud->pixmap(), Qt::MoveAction);
    // Both actions are offered because dragMoveEvent answers Copy over a label and Move off the
    // labels. The result is not needed: the map is changed by the drop itself.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void CCDPrintingView::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    updateCursor();
}

// ---- Drops ----------------------------------------------------------------------------------------

CCDPrintingView::DragAnswer CCDPrintingView::dragOperationFor(const QMimeData *data, QPointF viewPoint, bool)
{
    if (isBookletSheet())
        return DragNone;
    int e = -1, src = -1;
    if (!CCDPrintingDrag::read(data, &e, &src))
        return DragNone;
    const int k = m_sheet->designContainerIndexByPoint(sheetPointFromView(viewPoint));
    if (k >= 0) {
        if (m_sheet->isSinglePaper() && !m_sheet->canAddDesignElementIntoPlainPaper(e, k))
            return DragNone;
        // Repaints only when the highlight really changes, as this runs for each move of the
        // pointer.
        if (k != m_sheet->highlightedLabel() || m_sheet->isSheetHighlighted()) {
            m_sheet->setHighlightedLabel(k);
            m_sheet->setSheetHighlighted(false);
            update();
        }
        return DragCopy;
    }
    if (m_sheet->highlightedLabel() != -1) {
        m_sheet->setHighlightedLabel(-1);
        update();
    }
    // Tested before the plain paper case, so an element dragged off its label is removed and not
    // added to the page a second time.
    if (src != -1)
        return DragDelete;
    // Only drags from outside the sheet get this far. The -1 stands for the page as a whole
    // instead of a label on it.
    if (m_sheet->isSinglePaper() && m_sheet->canAddDesignElementIntoPlainPaper(e, -1)) {
        if (!m_sheet->isSheetHighlighted()) {
            m_sheet->setSheetHighlighted(true);
            update();
        }
        return DragCopy;
    }
    if (m_sheet->isSheetHighlighted()) {
        m_sheet->setSheetHighlighted(false);
        update();
    }
    // dragMoveEvent has no case for this answer, so it ignores the event as it does for DragNone.
    return DragGeneric;
}

bool CCDPrintingView::dropDesignElement(const QMimeData *data, QPointF viewPoint)
{
    // Comes first so that a refused drop leaves no highlight behind either.
    clearHighlights();
    int e = -1, src = -1;
    if (isBookletSheet() || !CCDPrintingDrag::read(data, &e, &src))
        return false;
    CADocument *document = m_sheet->document();
    // Only an element of this project reaches the sheet.
    if (!document || e < 0 || unsigned(e) >= document->designElementsCount())
        return false;
    const int k = m_sheet->designContainerIndexByPoint(sheetPointFromView(viewPoint));
    const bool plain = m_sheet->isSinglePaper();
    bool accepted = false;
    if (k >= 0) {
        // Asked again here because a drop does not rely on the last answer given to a move.
        if (plain && !m_sheet->canAddDesignElementIntoPlainPaper(e, k))
            return false;
        if (plain)
            m_sheet->replaceDEOnPlainPaper(k, e);
        else
            m_sheet->addDesignElementIntoMap(k, e);
        accepted = true;
    } else if (src != -1) {
        updateCursor();
        // Returns at once because removeDesignElementAt repaints and sends mapChanged itself;
        // going on would do both twice.
        return removeDesignElementAt(src);
    } else if (plain && m_sheet->canAddDesignElementIntoPlainPaper(e, -1)) {
        m_sheet->addDEOnPlainPaper(e);
        accepted = true;
    }
    updateCursor();
    update();
    if (accepted)
        Q_EMIT mapChanged();
    return accepted;
}

bool CCDPrintingView::removeDesignElementAt(int position)
{
    if (isBookletSheet() || position < 0 || position >= m_sheet->designElementsMap().size())
        return false;
    if (m_sheet->isSinglePaper())
        m_sheet->removeDEFromPlainPaper(position);
    else
        m_sheet->removeDesignElementFromMap(position);
    update();
    Q_EMIT mapChanged();
    return true;
}

void CCDPrintingView::clearHighlights()
{
    if (m_sheet->highlightedLabel() != -1 || m_sheet->isSheetHighlighted()) {
        m_sheet->setHighlightedLabel(-1);
        m_sheet->setSheetHighlighted(false);
        update();
    }
}

void CCDPrintingView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
    // Enter must be accepted for the moves to follow; the move answer decides the drop.
    if (!event->isAccepted() && CCDPrintingDrag::read(event->mimeData(), nullptr, nullptr) && !isBookletSheet())
        event->accept();
}

void CCDPrintingView::dragMoveEvent(QDragMoveEvent *event)
{
    const bool fromPicker = event->source() != this;
    switch (dragOperationFor(event->mimeData(), event->position(), fromPicker)) {
    case DragCopy:
        event->setDropAction(Qt::CopyAction);
        event->accept();
        break;
    case DragDelete:
        event->setDropAction(Qt::MoveAction);
        event->accept();
        break;
    default:
        event->ignore();
        break;
    }
}

void CCDPrintingView::dragLeaveEvent(QDragLeaveEvent *)
{
    clearHighlights();
}

void CCDPrintingView::dropEvent(QDropEvent *event)
{
    if (dropDesignElement(event->mimeData(), event->position())) {
        event->setDropAction(event->dropAction() == Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
