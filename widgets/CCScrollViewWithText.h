#pragma once

#include <QScrollArea>

#include <memory>

class QTextDocument;

// A scroll view that shows a rich-text placeholder ("No Pictures") while it has nothing to
// show. The owner switches the placeholder on and off.
class CCScrollViewWithText : public QScrollArea
{
    Q_OBJECT

public:
    explicit CCScrollViewWithText(QWidget *parent = nullptr);
    ~CCScrollViewWithText() override;

    bool drawsEmptyString() const { return m_drawEmptyString; }
    void setDrawEmptyString(bool flag);
    // Read when first asked for or drawn (most views never show it).
    QTextDocument *emptyString() const;
    // Where the placeholder is drawn: from the middle of the view, 10 points up.
    QRectF emptyStringRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    mutable std::unique_ptr<QTextDocument> m_emptyString;
    bool m_drawEmptyString = true;
};
