/*
 * Draws one page of a design, or one filled path, through a painter supplied by the caller. The
 * constructors build on one another and only store settings; all the work happens in drawRect.
 * Page output goes through knowsPageRange for the range, then rectForPage to make a page current,
 * then drawRect. With a document the component lists are looked up for the current page at each
 * draw, otherwise the lists given at construction are used.
 */
#include "printing/CCRenderingView.h"

#include "foundation/CDDDrawer.h"
#include "model/CFTComponent.h"

#include <QPainter>

#include <algorithm>

// The bounds start at the origin whatever the frame's position; callers that need another
// rectangle set it afterwards.
CCRenderingView::CCRenderingView(const QRectF &frame) : m_frame(frame), m_bounds(QPointF(0, 0), frame.size()) {}

CCRenderingView::CCRenderingView(const QRectF &frame, CFTCoreDoc *document, int rotateMode, CDDDrawer *drawer)
    : CCRenderingView(frame)
{
    m_document = document;
    m_rotateMode = rotateMode;
    m_drawer = drawer;
}

CCRenderingView::CCRenderingView(const QRectF &frame, CFTCoreDoc *document, double markerSize, bool cutLines,
                                 int rotateMode, CDDDrawer *drawer)
    : CCRenderingView(frame, document, rotateMode, drawer)
{
    m_markerSize = markerSize;
    m_drawCutLines = cutLines;
}

CCRenderingView::CCRenderingView(const QRectF &frame, CFTCoreDoc *document, double markerSize, bool cutLines,
                                 int rotateMode, const std::optional<QPainterPath> &clip, bool fimBarcodeDrawing,
                                 CDDDrawer *drawer)
    : CCRenderingView(frame, document, markerSize, cutLines, rotateMode, drawer)
{
    m_clipPath = clip;
    m_fimBarcodeDrawing = fimBarcodeDrawing;
}

// No document is stored in this form, so drawRect keeps to these lists and skips the page lookup
// and the validation of values.
CCRenderingView::CCRenderingView(const QRectF &frame, double markerSize, const FTComponentList *components,
                                 const FTComponentList *backComponents, const std::optional<QPainterPath> &clip,
                                 bool cutLines, int rotateMode, bool fimBarcodeDrawing, double scalingFactor,
                                 CDDDrawer *drawer)
    : CCRenderingView(frame)
{
    m_markerSize = markerSize;
    m_components = components;
    m_backComps = backComponents;
    m_clipPath = clip;
    m_drawCutLines = cutLines;
    m_rotateMode = rotateMode;
    m_fimBarcodeDrawing = fimBarcodeDrawing;
    m_scale = scalingFactor;
    m_drawer = drawer;
}

CCRenderingView::CCRenderingView(const QRectF &frame, const QPainterPath &bezierPath) : CCRenderingView(frame)
{
    m_bezierPath = bezierPath;
}

// A list set here takes precedence over the document's master list for the page; a null leaves the
// lookup in place.
void CCRenderingView::setMasterComponents(const FTComponentList *masterComponents,
                                          const FTComponentList *masterBackComponents)
{
    m_masterComponents = masterComponents;
    m_masterBackComps = masterBackComponents;
}

// Zero in m_visiblePage means that no single page was chosen. A two-sided element then answers (1,
// 2), and after setRenderVisiblePage(2) it answers (2, 1).
bool CCRenderingView::knowsPageRange(int *location, int *length) const
{
    *location = m_visiblePage == 0 ? 1 : m_visiblePage;
    *length = (m_visiblePage != 0 || !m_document) ? 1 : m_document->getSidesCount(false);
    return true;
}

// The page is stored unchecked; drawRect copes with one outside the element.
QRectF CCRenderingView::rectForPage(int page)
{
    m_currPage = page;
    return m_bounds;
}

// This narrows the range to output but does not make the page current, which is the job of
// rectForPage.
bool CCRenderingView::setRenderVisiblePage(int page)
{
    const int count = m_document ? m_document->getSidesCount(false) : 1;
    m_visiblePage = (page >= 1 && page <= count) ? page : 1;
    return true;
}

void CCRenderingView::drawRect(QPainter *painter, const QRectF &)
{
    const FTComponentList *master = m_masterComponents, *masterBack = m_masterBackComps;
    const FTComponentList *fore = m_components, *back = m_backComps;
    // Pages count from 1 here and sides from 0 in the document.
    const int p = m_currPage - 1;
    if (m_document) {
        if (p >= 0 && m_document->doesPageHasMasterPage(p)) {
            if (!masterBack)
                masterBack = m_document->GetMasterPageComponentsPtrForPage(p, true);
            if (!master)
                master = m_document->GetMasterPageComponentsPtrForPage(p, false);
        }
        // A page beyond the element's sides gets null lists, so it draws no components of its own.
        const bool exists = p >= 0 && p < m_document->getSidesCount(false);
        fore = exists ? m_document->GetComponentsPtr(p, false, false) : nullptr;
        back = exists ? m_document->GetComponentsPtr(p, true, false) : nullptr;
    }
    if (!master && !masterBack && !fore && !back) {
        if (m_bezierPath)
            painter->fillPath(*m_bezierPath, painter->brush().style() == Qt::NoBrush ? QBrush(Qt::black)
                                                                                     : painter->brush());
        return;
    }

    // The size without the margin, which the turns, the scaling and the cut marks all measure
    // from.
    const double W = m_bounds.width() - 2 * m_markerSize, H = m_bounds.height() - 2 * m_markerSize;
    // Two states are saved: the outer one holds the shift by the margin, the inner one the turn,
    // scale and clip, which must be gone before the cut marks are drawn.
    painter->save();
    if (m_markerSize > 0)
        painter->translate(m_markerSize, m_markerSize);
    painter->save();
    // Each turn is followed by a shift that brings the page back into the positive quadrant. In
    // mode 1 a point (x, y) lands at (y, H - x), so the corner (0, 0) goes to (0, H).
    switch (m_rotateMode) {
    case 1:
        painter->rotate(-90);
        painter->translate(-H, 0);
        break;
    case 2:
        painter->rotate(-180);
        painter->translate(-W, -H);
        break;
    case 3:
        painter->rotate(-270);
        painter->translate(0, -W);
        break;
    default:
        break;
    }
    const double s = m_scale;
    // The shift is divided by s because it is applied in scaled units. With W = 200 and s = 0.5 it
    // is 100 units, or 50 points, which centres the 100 point wide result.
    if (s != 1.0 && s > 0) {
        painter->scale(s, s);
        painter->translate(W * (1 - s) * 0.5 / s, H * (1 - s) * 0.5 / s);
    }
    // Set after the turn and the scaling so that the outline follows the design; intersecting
    // keeps a clip the painter already had.
    if (m_clipPath)
        painter->setClipPath(*m_clipPath, Qt::IntersectClip);
    if (m_document) {
        m_document->validateObjectsValue(false);
        if (p >= 0 && m_document->doesPageHasMasterPage(p))
            m_document->validateMasterPageObjectsValueForPage(p);
    }

    // The given drawer belongs to the caller, so its painter is remembered and put back after
    // drawing. Without one, a local drawer serves for this call.
    QPainter *previous = m_drawer ? m_drawer->painter() : nullptr;
    CDDDrawer fallback(painter, 1.0, false);
    CDDDrawer *drawer = m_drawer ? m_drawer : &fallback;
    drawer->setPainter(painter);
    auto drawList = [drawer](const FTComponentList *list) {
        if (list)
            for (CFTComponent *component : *list)
                component->Draw(drawer, false, false, true);
    };
    // Later lists paint over earlier ones: master back, master front, page back, barcode, page
    // front.
    drawList(masterBack);
    drawList(master);
    drawList(back);
    // The barcode sits at a fixed distance from the right edge: 144 + 9 * 4.5 = 184.5, so W = 684
    // puts it at 499.5. Narrower pages than 184.5 put it at 0.
    if (m_fimBarcodeDrawing)
        drawer->DrawFIMBarcode(std::max(W - 144 - 9 * (2.25 + 2.25), 0.0), 45, kFIMTypeA);
    drawList(fore);
    if (m_drawer)
        m_drawer->setPainter(previous);
    painter->restore();

    if (m_drawCutLines) {
        const double m = m_markerSize;
        QPen pen(Qt::black, 0.5);
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        // Two marks per corner, lying in the margin and stopping 4.5 points short of the edge.
        // With a margin of 9 the left ones run from -9 to -4.5.
        const QLineF marks[] = {
            {-m, 0, -4.5, 0},        {-m, H, -4.5, H},        {W + 4.5, 0, W + m, 0},  {W + 4.5, H, W + m, H},
            {0, -m, 0, -4.5},        {W, -m, W, -4.5},        {0, H + 4.5, 0, H + m},  {W, H + 4.5, W, H + m},
        };
        // A margin of 4.5 or less would give marks of no length or reversed ones, so none are
        // drawn.
        for (const QLineF &mark : marks)
            if (m > 4.5)
                painter->drawLine(mark);
    }
    painter->restore();
}
