#pragma once

#include <functional>

#include "formats/CCDPaperFormat.h"

#include <QWidget>

class CCDCustomPaperFormatEditor;
class QPrinter;

// The sheet of the custom paper editor: the paper and its labels at their places, the
// selected label with guide lines to the sheet's left and top edges and its distances. Click
// selects, dragging and the arrow keys move, space rotates, the delete keys remove; shapes
// dropped from the label palette are added. One view unit is one point of the sheet; the
// view's own coordinates (labelIndexContainingPoint, drops) have y growing upwards from the
// sheet's bottom edge.
class CCDCustomPaperView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDCustomPaperView(CCDCustomPaperFormatEditor *editor, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    // -1 to count - 1; any other index is ignored.
    void selectLabelWithIndex(int index);
    // Takes the editor's paper (a new paper clears the selection), sizes the view, redraws.
    void updateView();
    void setZoom(float zoom);
    float zoom() const { return m_zoom; }
    // The topmost label whose outline holds the point (y up); -1 for none.
    int labelIndexContainingPoint(const QPointF &point) const;
    // A point of the widget in view coordinates (points, y up), and back.
    QPointF toViewPoint(const QPointF &widgetPoint) const;
    QPointF toWidgetPoint(const QPointF &viewPoint) const;
    QSizeF sheetSize() const;

    // Prints the labels' outlines, dashed, on `printer` (set to the sheet's size, no margins),
    // after the disc-tray page set-up of the paper.
    void printOutlines(QPrinter *printer);
    // The disc-tray page set-up (the tray's paper and options for a tray paper), installed by
    // the printing layer, which comes later in the build order; none: nothing is set up.
    using TrayPageSetup = std::function<void(QPrinter *printer, const CCDPaperFormat *paper)>;
    static void setTrayPageSetup(TrayPageSetup setup);
    // Asks with the print panel, then prints on a copy of the shared print settings, which
    // stay as they were.
    void print();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void drawSheet(QPainter &p, bool printing);
    bool acceptsDrag(const QDropEvent *event) const;

    CCDCustomPaperFormatEditor *m_editor;
    CCDPaperFormatPtr m_paper;
    int m_selected = -1;
    float m_zoom = 1;
    bool m_dragging = false;
    QPointF m_lastPoint;
};
