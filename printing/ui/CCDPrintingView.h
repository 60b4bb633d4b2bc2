#pragma once

#include "formats/ui/CCDLabelMatrix.h"
#include "printing/CCDPrintingSheet.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QMimeData;

// The drag data of design elements on the label sheet. Every drag Lumora starts carries this
// process's token as well (FTLabelDrag::markAsOurs); drops without it are refused.
namespace CCDPrintingDrag {
// Marks a design-element drag (no data of its own).
inline const char kDesignElement[] = "application/x-lumora-design-element";
// The element's index, a decimal string.
inline const char kDesignElementIndex[] = "application/x-lumora-design-element-index";
// The label position the drag started from, "-1" from outside the sheet (the picker).
inline const char kContainerIndex[] = "application/x-lumora-design-container-index";
// The data of a drag of element `elementIndex` from label `containerIndex` (-1: the picker).
QMimeData *mimeData(int elementIndex, int containerIndex);
// The element and label of a drag; false unless it is a complete design-element drag of this
// program with decimal numbers.
bool read(const QMimeData *data, int *elementIndex, int *containerIndex);
} // namespace CCDPrintingDrag

// The label sheet in the print dialog's preview: draws its CCDPrintingSheet at the zoom, and
// lets the user drag design elements onto labels (a copy: the source label keeps its element),
// off labels (the label empties) and, on plain paper, onto the page.
class CCDPrintingView : public QWidget, public CCDLabelTrashTarget
{
    Q_OBJECT
public:
    // The answers to a drag over the sheet.
    enum DragAnswer { DragNone = 0, DragCopy = 1, DragGeneric = 4, DragDelete = 32 };

    // The view takes the sheet (and becomes its parent).
    explicit CCDPrintingView(CCDPrintingSheet *sheet, QWidget *parent = nullptr);
    ~CCDPrintingView() override;

    CCDPrintingSheet *sheet() const { return m_sheet; }
    // The view's tag: the label trash finds the view by it.
    static constexpr int kTag = 27;
    int tag() const { return kTag; }

    // 1 = actual size (one point per logical pixel); the view takes the sheet's size at it.
    void setZoom(double factor);
    double zoom() const { return m_zoom; }
    QPointF sheetPointFromView(QPointF viewPoint) const { return viewPoint / m_zoom; }
    QPointF viewPointFromSheet(QPointF sheetPoint) const { return sheetPoint * m_zoom; }

    // The destination's answer for drag data at a point of the view (sets the highlights).
    DragAnswer dragOperationFor(const QMimeData *data, QPointF viewPoint, bool fromPicker);
    // Applies a drop as the sheet's rules say; false when it is refused.
    bool dropDesignElement(const QMimeData *data, QPointF viewPoint);
    // Empties the label at a position of the current page (a drag off the labels or onto the
    // label trash) and tells mapChanged; false when the page has no such label.
    bool removeDesignElementAt(int position);
    // CCDLabelTrashTarget: the label trash beside the preview empties labels through these.
    bool isSinglePaper() const override { return m_sheet->isSinglePaper(); }
    int positionCount() const override { return int(m_sheet->designElementsMap().size()); }
    void removeDEFromPlainPaper(int index) override { removeDesignElementAt(index); }
    void removeDesignElementFromMap(int index) override { removeDesignElementAt(index); }
    // The drag data and picture of the label at a point (null when it holds no element).
    QMimeData *dragDataForLabelAt(QPointF viewPoint, QPixmap *picture = nullptr) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The map changed through a drag or drop.
    void mapChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void clearHighlights();
    void updateCursor();
    bool isBookletSheet() const;

    CCDPrintingSheet *m_sheet;
    double m_zoom = 1.0;
    QPoint m_pressPos;
    bool m_pressed = false;
};
