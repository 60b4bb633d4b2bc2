#pragma once

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

class QScrollArea;

// One picture of a photo dialog's grid: its library key (or Photoquill item), the album it was
// listed from, its caption and its thumbnail file.
struct CCPhotoGridEntry
{
    QString key;
    int albumIndex = -1;
    QString caption;
    QString thumbPath;
    QVariantMap item; // Photos: the item dictionary
};

// The thumbnail grid of the photo import dialogs: cells of 150 x 168 points, 16 apart across and
// 8 down, 32 points from the left edge and 16 from the top, in as many columns as the width
// gives (a column is added only when growing leaves more than a third of one spare, removed only
// when shrinking leaves two thirds or less). It is one widget inside a scroll area: cells are
// drawn, not made, and only the rows in view are drawn, so an album of 20,000 pictures costs no
// more than its entries. Thumbnails come from CCPhotoThumbnails, asked for when a cell first
// shows. Selection: click, Shift-click (a range), Ctrl-click (toggle), Ctrl+A and a rubber band
// dragged over the cells (the rectangle of cells between its two ends).
class CCPhotoCatalogForDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kCellWidth = 150, kCellHeight = 168, kSpacingX = 16, kSpacingY = 8;
    static constexpr double kLeftMargin = 32, kTopMargin = 16;
    static constexpr double kColumnPitch = kCellWidth + kSpacingX; // 166
    static constexpr int kMaxRecords = 10000;

    explicit CCPhotoCatalogForDialog(QWidget *parent = nullptr);

    // Puts the grid into the scroll area; the columns follow the area's width from then on.
    void attachToScrollArea(QScrollArea *area);
    QScrollArea *scrollArea() const { return m_scrollArea; }

    // The column count for a new width of the enclosing view.
    static int columnsForWidth(double width, double oldWidth, int currentColumns);
    // Refits the columns for a width change of the enclosing view.
    void resizeWithOldSuperviewSize(double width, double oldWidth);

    // Replaces the pictures (the selection goes).
    void setEntries(QVector<CCPhotoGridEntry> entries);
    void clearMatrix() { setEntries({}); }
    const QVector<CCPhotoGridEntry> &entries() const { return m_entries; }
    int numberOfImages() const { return int(m_entries.size()); }
    int columns() const { return m_columns; }
    int rows() const;

    QRectF cellFrame(int index) const;
    // The cell under a point of the grid; -1 outside every cell (or a cell with no picture).
    int cellIndexAt(const QPointF &point) const;

    // The selection, in reading order.
    QVector<int> selectedIndexes() const;
    bool isSelected(int index) const { return m_selection.contains(index); }
    void selectAll();
    void deselectAllCells();
    void selectCell(int index, bool extend = false);
    // Whether the cell's thumbnail has been read (so the cell shows it).
    bool showsThumbnail(int index) const;
    void scrollCellToVisible(int index);
    // The rubber band under way (empty when none).
    QRectF getSelectionBoxRect() const;

    // Where a picture of `imageSize` is drawn in a cell whose frame is `frame`: inside a box 10
    // narrower and 28 lower than the frame, 5 in from its left and top, fitted and centred.
    static QRectF pictureRect(const QRectF &frame, const QSizeF &imageSize);

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sizeToCells();
    void drawCell(QPainter &painter, int index);
    void updateRubberBand(const QPointF &current);

    QScrollArea *m_scrollArea = nullptr;
    QVector<CCPhotoGridEntry> m_entries;
    QSet<int> m_selection;
    int m_anchor = -1;
    int m_columns = 3;
    double m_viewportWidth = 0;
    QPointF m_pressPoint;
    bool m_pressed = false;
    bool m_rubberBand = false;
    QPointF m_start, m_current;
};
