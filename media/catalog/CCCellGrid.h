#pragma once

#include "media/catalog/CCCatalogScroller.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QWidget>

class QImage;
class QMimeData;

// What the picture grids of the browsers share (the clip-art and web-search grid CCPictCatalog,
// the photo-library grids CCLibraryCatalog): cells of 74 x 90 points, 3 points apart (77 a
// column), shifted 2.5 points right and down, in as many columns as the width fits. The grid is
// one widget in a scroll area whose vertical bar is a catalog scroller; it draws only the rows
// in view, and a press and drag on a cell starts the cell's drag.
class CCCellGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kCellWidth = 74, kCellHeight = 90, kSpacing = 3, kShift = 2.5;
    static constexpr double kColumn = kCellWidth + kSpacing, kRow = kCellHeight + kSpacing;

    // Puts the grid into the scroll area with a catalog scroller as its vertical bar; the grid
    // follows the area's width from then on.
    void attachToScrollArea(QScrollArea *area);
    QScrollArea *scrollArea() const { return m_scrollArea; }
    CCCatalogScroller *scroller() const { return m_scroller; }

    // The column count for a new width: columns that fit, one more when the leftover passes
    // 0.4 (shrinking or equal) or 0.5 (growing) of a column, during a live resize never against
    // the drag; but never more columns than the width shows whole (at least one).
    static int columnsForWidth(double newWidth, double oldWidth, bool liveResize, int currentColumns);
    // Refits the columns for a new width; answers the width.
    virtual double fitMatrixWithSize(const QSizeF &newSize, const QSizeF &oldSize, bool liveResize) = 0;

    int columns() const { return m_columns; }
    int rows() const;
    QRectF cellFrame(int index) const;
    // The cell under a point of the grid (the 2.5 shift applied); -1 outside the cells.
    int cellIndexAt(const QPointF &point) const;
    int selectedIndex() const { return m_selected; }
    void selectCell(int index);

Q_SIGNALS:
    void cellActivated(int index);

protected:
    // `liveViewportResize`: whether a resize of the scroll area's view counts as a live resize.
    CCCellGrid(bool liveViewportResize, QWidget *parent);

    // The number of cell places of the grid (the rows are filled up to it).
    virtual int gridCellCount() const = 0;
    virtual void drawCell(QPainter &painter, int index) = 0;
    virtual void startDrag(int index) = 0;
    // The scroller's knob drag ended.
    virtual void scrollerKnobReleased() { update(); }

    // The rounded tile of a cell, highlighted while it is selected or pressed.
    void drawTile(QPainter &painter, int index) const;
    // The picture centred in the cell's picture area: fitted to it, or with `shrinkOnly` kept at
    // its own size where it fits.
    static void drawPicture(QPainter &painter, const QRectF &area, const QImage &picture, bool shrinkOnly);
    // The caption line under the picture, centred, elided where it is too long.
    static void drawCaption(QPainter &painter, const QRectF &frame, const QString &hint);
    // Runs the drag of `data`, showing `shown` half opaque, held by its middle.
    void execDrag(QMimeData *data, const QImage &shown);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    int m_columns = 2;
    int m_selected = -1;
    int m_pressed = -1;
    QPointF m_pressPoint;

private:
    bool m_liveViewportResize;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<CCCatalogScroller> m_scroller;
};
