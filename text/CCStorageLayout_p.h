#pragma once

#include <QAbstractTextDocumentLayout>
#include <QSizeF>
#include <QTextDocument>

// A text storage only announces its edits (QTextDocument::contentsChange) while it has a
// document layout. Layout managers lay the text out themselves, so a storage gets this one,
// which does no work, unless it already has one (an editor's). It also reports the changes the
// storage makes without announcing them as edits (a new default font or text option).
class CCStorageLayout final : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit CCStorageLayout(QTextDocument *doc) : QAbstractTextDocumentLayout(doc)
    {
        connect(doc, &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
            mAnnounced = {from, removed, added};
            mHaveAnnounced = true;
        });
    }
    // Gives `doc` this layout unless it has had one from us, or has one of its own already.
    static void install(QTextDocument *doc)
    {
        if (doc->property("lumoraStorageLayout").toBool())
            return;
        doc->setProperty("lumoraStorageLayout", true);
        doc->setDocumentLayout(new CCStorageLayout(doc));
    }

    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

signals:
    void changedWithoutEdit();

protected:
    void documentChanged(int from, int removed, int added) override
    {
        const bool announced = mHaveAnnounced && mAnnounced.from == from && mAnnounced.removed == removed
                               && mAnnounced.added == added;
        mHaveAnnounced = false;
        if (!announced)
            emit changedWithoutEdit();
    }

private:
    struct Change
    {
        int from = 0, removed = 0, added = 0;
    } mAnnounced;
    bool mHaveAnnounced = false;
};
