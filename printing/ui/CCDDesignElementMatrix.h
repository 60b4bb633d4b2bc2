#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class CADocument;

// The print dialog's picker: the project's design elements as 100 × 75 previews in three
// columns (spacing 5 across, 10 down, a 6-point margin). A click selects an element (one
// is always selected); dragging one starts a drag onto the label sheet (CCDPrintingDrag, from label -1).
class CCDDesignElementMatrix : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr int kCellWidth = 100, kCellHeight = 75, kSpacingX = 5, kSpacingY = 10, kMargin = 6;

    explicit CCDDesignElementMatrix(QWidget *parent = nullptr);

    // Makes one cell for each design element (previews made once, here).
    void loadDesignElements(CADocument *document);
    int elementCount() const { return int(m_images.size()); }
    int rows() const;
    // The selected element's index, -1 when none.
    int selectedIndex() const { return m_selected; }
    // Selects without telling anyone (-1 for none; outside the elements: ignored).
    void selectIndex(int index);
    // The cell under a point of the widget, -1 outside every element cell.
    int indexAt(QPoint point) const;
    QRect cellRect(int index) const;
    const QImage &previewAt(int index) const { return m_images.at(index); }

Q_SIGNALS:
    // A click selected another element.
    void designElementChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void startDrag(int index);

    CADocument *m_document = nullptr;
    QList<QImage> m_images;
    QStringList m_toolTips;
    int m_selected = -1;
    int m_pressed = -1;
    QPoint m_pressPoint;
};
