/*
 * A text edit that allows no editing or selecting and shows a hand over its text. Mouse moves and
 * enter events in the viewport are tested against a rectangle computed afresh from the laid-out
 * lines, so scrolling or new text leaves nothing to update.
 */
#include "widgets/CLinkTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

CLinkTextView::CLinkTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Without tracking, moves arrive only while a button is held down.
    viewport()->setMouseTracking(true);
}

QRectF CLinkTextView::linkRect() const
{
    QRectF bounds;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QRectF line = lines->lineAt(i).naturalTextRect().translated(origin);
            if (line.width() > 0)
                bounds = bounds.isNull() ? line : bounds.united(line);
        }
    }
    // From document to viewport coordinates: scrolled down by 50, a line at y 60 lies at 10.
    bounds.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    if (bounds.width() > viewport()->width())
        bounds.setWidth(viewport()->width());
    return bounds;
}

bool CLinkTextView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // Serves the Enter event; a move carries its own position.
        const QPointF p = viewport()->mapFromGlobal(QCursor::pos());
        QPointF at = p;
        if (event->type() == QEvent::MouseMove)
            at = static_cast<QMouseEvent *>(event)->position();
        if (linkRect().contains(at))
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
    }
    return QTextEdit::viewportEvent(event);
}
