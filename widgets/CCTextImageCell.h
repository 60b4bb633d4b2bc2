#pragma once

#include <QImage>
#include <QStyledItemDelegate>

// What the owner of a list of CCTextImageCell rows may say about their captions.
class CCTextImageCellCatalog
{
public:
    virtual ~CCTextImageCellCatalog() = default;
    // The caption's alignment and truncation; false keeps left alignment with the middle elided.
    virtual bool cellCaptionParagraphStyle(Qt::Alignment * /*alignment*/, Qt::TextElideMode * /*elide*/) const
    {
        return false;
    }
};

// A row of a source list: an icon (the decoration) beside a caption (the display text). A row
// without both draws nothing. The caption is white on the selected row.
class CCTextImageCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CCTextImageCell(QObject *parent = nullptr);

    void setIcon(const QImage &icon) { m_iconPicture = icon; }
    void setParentCatalog(const CCTextImageCellCatalog *catalog) { m_parentCatalog = catalog; }

    // The caption's font: the application font at 11 pixels.
    static QFont captionFont();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QImage m_iconPicture;
    const CCTextImageCellCatalog *m_parentCatalog = nullptr;
};
