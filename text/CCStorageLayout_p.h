#pragma once

#include <QAbstractTextDocumentLayout>
#include <QSizeF>

// A text storage only announces its edits (QTextDocument::contentsChange) while it has a
// document layout. Layout managers lay the text out themselves, so a storage gets this one,
// which does no work, unless it already has one (an editor's).
class CCStorageLayout final : public QAbstractTextDocumentLayout
{
public:
    explicit CCStorageLayout(QTextDocument *doc) : QAbstractTextDocumentLayout(doc) {}
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};
