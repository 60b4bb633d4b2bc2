#pragma once

#include "formats/CCDDesignElementFormat.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QMimeData;

// The palette of label shapes on the custom paper editor's page: three columns of the
// predefined design-element shapes (icon and name), each dragged onto the sheet view.
class CCDLabelMatrix : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr int kCellWidth = 110, kCellHeight = 80, kIconHeight = 64;
    static constexpr int kSpaceX = 3, kSpaceY = 5, kInset = 4;

    explicit CCDLabelMatrix(QWidget *parent = nullptr);

    // Fills the grid: for direct printing the one disc shape, otherwise every predefined
    // shape but the multipage booklets.
    void loadLabelsWithDirectPrinting(bool directPrinting);
    bool isDirectPrinting() const { return m_directPrinting; }

    int shapeCount() const { return int(m_shapes.size()); }
    int rowCount() const { return (shapeCount() + kColumns - 1) / kColumns; }
    const CCDDesignElementFormat &shapeAt(int index) const { return m_shapes.at(index); }
    // The name a cell shows: up to 20 characters whole, else 18 and "...".
    static QString shownName(const QString &name);
    QString cellName(int index) const;
    QRect cellRect(int row, int column) const;
    // The cell under a point; -1 outside every shape.
    int cellAt(const QPoint &point) const;
    int selectedCell() const { return m_selected; }
    // What a drag of the shape carries: its kind ("%d") and its identifier.
    QMimeData *mimeDataForCell(int index) const;
    // The drag picture: the shape's icon at 150 x 150 with a 1-point transparent border.
    QImage dragImageForCell(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<CCDDesignElementFormat> m_shapes;
    QList<QImage> m_icons;
    QStringList m_names;
    bool m_directPrinting = false;
    int m_selected = -1;
    int m_pressed = -1;
    QPoint m_pressPoint;
};

// What the label trash acts on: the print view of the print dialog.
class CCDLabelTrashTarget
{
public:
    virtual ~CCDLabelTrashTarget() = default;
    virtual bool isSinglePaper() const = 0;
    // The number of label positions (or elements on plain paper) of the current page.
    virtual int positionCount() const = 0;
    virtual void removeDEFromPlainPaper(int index) = 0;
    virtual void removeDesignElementFromMap(int index) = 0;
};

// The trash beside the print view: a label position dragged out of the print view and dropped
// here is emptied. Only drags from within Lumora carrying the decimal index of an existing
// position are acted on.
class CCDLabelTrashView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDLabelTrashView(QWidget *parent = nullptr);
    void setTarget(CCDLabelTrashTarget *target) { m_target = target; }
    // The index a drop carries when it is valid for the target; -1 otherwise.
    int validIndex(const QMimeData *data) const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CCDLabelTrashTarget *m_target = nullptr;
};
