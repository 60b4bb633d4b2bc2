#pragma once

#include <QTextEdit>

// A read-only text whose whole text is one link area: the pointer becomes a hand over it.
class CLinkTextView : public QTextEdit
{
    Q_OBJECT

public:
    explicit CLinkTextView(QWidget *parent = nullptr);

    // The bounding rectangle of all the text's glyphs in the viewport, no wider than it.
    QRectF linkRect() const;

protected:
    bool viewportEvent(QEvent *event) override;
};
