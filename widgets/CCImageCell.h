#pragma once

#include <QAbstractButton>
#include <QImage>

// A picture that can be chosen: a click on it (when it has a picture) selects it, and a
// selected picture is marked with a focus ring. In an exclusive button group (a matrix) the
// click deselects the others.
class CCImageCell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CCImageCell(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // Where the picture is drawn (proportionally scaled into the cell, inside the ring's room).
    QRectF imageRect() const;

    QSize sizeHint() const override { return QSize(64, 64); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    QImage m_image;
};
