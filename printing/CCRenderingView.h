#pragma once

#include "model/CFTCoreDoc.h"

#include <QPainterPath>
#include <QRectF>

#include <optional>

class CDDDrawer;
class QPainter;

// The off-screen renderer through which a design becomes PDF or EPS: one page of a design
// element (or given lists of components) inside a margin that can carry cut marks, turned by
// quarter turns, scaled about its centre, clipped to the element's outline, optionally with the
// postal FIM barcode. It never appears on screen: whoever outputs it hands a painter to
// drawRect. A second form fills one path.
//
// The renderer keeps the element, lists and drawer it is given without copies; they must stay
// alive and unchanged while it draws. It links no Widgets.
class CCRenderingView
{
public:
    explicit CCRenderingView(const QRectF &frame);
    CCRenderingView(const QRectF &frame, CFTCoreDoc *document, int rotateMode, CDDDrawer *drawer);
    CCRenderingView(const QRectF &frame, CFTCoreDoc *document, double markerSize, bool cutLines, int rotateMode,
                    CDDDrawer *drawer);
    // The whole design element to a PDF file.
    CCRenderingView(const QRectF &frame, CFTCoreDoc *document, double markerSize, bool cutLines, int rotateMode,
                    const std::optional<QPainterPath> &clip, bool fimBarcodeDrawing, CDDDrawer *drawer);
    // Given lists (no design element), page 1.
    CCRenderingView(const QRectF &frame, double markerSize, const FTComponentList *components,
                    const FTComponentList *backComponents, const std::optional<QPainterPath> &clip, bool cutLines,
                    int rotateMode, bool fimBarcodeDrawing, double scalingFactor, CDDDrawer *drawer);
    // The path form.
    CCRenderingView(const QRectF &frame, const QPainterPath &bezierPath);

    void setMasterComponents(const FTComponentList *masterComponents, const FTComponentList *masterBackComponents);

    QRectF frame() const { return m_frame; }
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF &bounds) { m_bounds = bounds; }

    // The pages to output: (location, length).
    bool knowsPageRange(int *location, int *length) const;
    // Makes the page current and answers the whole bounds.
    QRectF rectForPage(int page);
    // Chooses one page to output (1 when beyond the element's pages).
    bool setRenderVisiblePage(int page);
    int currentPage() const { return m_currPage; }

    // Draws the current page in the bounds' coordinates through the painter.
    void drawRect(QPainter *painter, const QRectF &dirtyRect);

private:
    int m_currPage = 1;
    int m_visiblePage = 0;
    CFTCoreDoc *m_document = nullptr;
    const FTComponentList *m_components = nullptr;
    const FTComponentList *m_backComps = nullptr;
    const FTComponentList *m_masterComponents = nullptr;
    const FTComponentList *m_masterBackComps = nullptr;
    bool m_drawCutLines = false;
    int m_rotateMode = 0;
    std::optional<QPainterPath> m_clipPath;
    double m_markerSize = 0;
    bool m_fimBarcodeDrawing = false;
    std::optional<QPainterPath> m_bezierPath;
    double m_scale = 1.0;
    CDDDrawer *m_drawer = nullptr;
    QRectF m_frame;
    QRectF m_bounds;
};
