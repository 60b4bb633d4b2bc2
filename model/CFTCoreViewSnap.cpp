// The view engine as a snap source (page edges and fold lines), the collection of snap lines
// before each drag step and the nearest-line rule.

#include "model/CFTCoreView.h"

#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTLayoutGuideline.h"
#include "model/FTSnapTable.h"
#include "model/FTViewOwner.h"

#include <cmath>

namespace {

// Page edge 0, the far edge, then the fold lines across the axis.
int pageLines(const CFTCoreView &view, float *out, bool x)
{
    const CFTCoreDoc *doc = view.ftDocument();
    int n = 0;
    // With a null out nothing is written but n still advances, so a caller can make a first call
    // to learn how many values its buffer must hold.
    auto put = [&](double v) {
        if (out)
            out[n] = float(v);
        ++n;
    };
    put(0);
    // Both edges are put unconditionally, so the count is at least 2 even without a document. A
    // fold line counts for an axis only if its two ends share that coordinate: one from (300, 0)
    // to (300, 800) adds 300 to the x lines and nothing to the y lines.
    put(x ? view.getDocumentSizeX() : view.getDocumentSizeY());
    if (doc)
        for (const _foldLine &f : doc->getFoldLines())
            if (x ? f.x1 == f.x2 : f.y1 == f.y2)
                put(x ? f.x1 : f.y1);
    return n;
}

} // namespace

int CFTCoreView::getXSnapArrayTo(float *out) const { return pageLines(*this, out, true); }
int CFTCoreView::getYSnapArrayTo(float *out) const { return pageLines(*this, out, false); }
float CFTCoreView::getMaxSnapXFrom() const { return float(getDocumentSizeX()); }
float CFTCoreView::getMaxSnapXTo() const { return float(getDocumentSizeX()); }
float CFTCoreView::getMaxSnapYFrom() const { return float(getDocumentSizeY()); }
float CFTCoreView::getMaxSnapYTo() const { return float(getDocumentSizeY()); }

void CFTCoreView::FillSnapArrays(bool)
{
    const FTSnapSettingsScope settings;
    FTSnapTables &t = FTSnapTables::shared();
    t.clear();
    const FTComponentList components = GetCurrentComponents();
    for (CFTComponent *c : components) {
        // Whatever moves with the drag supplies "from" lines and the rest supplies "to" lines, so
        // a moving component can't snap to itself.
        if (c == operObject || isSelected(c)) {
            t.xFrom.add(c, true, true);
            t.yFrom.add(c, false, true);
        } else {
            t.xTo.add(c, true, false);
            t.yTo.add(c, false, false);
        }
    }
    t.xTo.add(this, true, false);
    t.yTo.add(this, false, false);
    // The stamp is set before the early return below, so prepareSnapArrays recognises this fill
    // even when layout elements are hidden.
    t.filledBy = this;
    ++t.generation;
    if (!ownerController || !ownerController->isShowLayoutElements())
        return;
    auto addGuidelines = [&](const FTGuidelineList &guidelines) {
        for (CFTLayoutGuideline *g : guidelines) {
            // A guideline being operated on is left out, or it would be held at its own position.
            if (g == operLayoutGuideline)
                continue;
            const float v = float(g->position);
            (g->guideType == kGuidelineVertical ? t.xTo : t.yTo).addValues(g, &v, 1);
        }
    };
    if (doesCurrentPageHasMaster())
        addGuidelines(GetMasterLayoutGuidelinesByCurrentPage());
    addGuidelines(GetLayoutGuidelines());
}

void CFTCoreView::prepareSnapArrays()
{
    const FTSnapSettingsScope settings;
    FTSnapTables &t = FTSnapTables::shared();
    // The tables are shared, so a fill is reused only within a drag and only if this view made it
    // and no later fill has raised the generation. A zero m_snapFill means there is nothing to
    // reuse.
    if (!m_dragging || m_snapFill == 0 || t.filledBy != this || t.generation != m_snapFill) {
        FillSnapArrays(false);
        m_snapFill = m_dragging ? t.generation : 0;
        return;
    }
    // During a drag just the moving side is collected again; the "to" lines stay as the last full
    // fill left them.
    t.xFrom.clear();
    t.yFrom.clear();
    for (CFTComponent *c : GetCurrentComponents()) {
        if (c == operObject || isSelected(c)) {
            t.xFrom.add(c, true, true);
            t.yFrom.add(c, false, true);
        }
    }
}

float CFTCoreView::getSnap(float value, const FTSnapAxis &axis, float distance, CFTSnapObject **target)
{
    const float *values = axis.values();
    const int count = axis.count();
    // Written as a negation so that a NaN distance is refused too.
    if (!values || !(distance > 0) || count <= 0)
        return 0;
    float best = 0;
    for (int i = 0; i < count; ++i) {
        const float v = values[i];
        // Both bounds are strict: for value 98 and distance 5, a line at 103 is out of reach.
        if (value > v - distance && v + distance > value) {
            // Zero in best can stand for "no line yet" because a zero d is never stored. Of two
            // equally near lines the earlier one stays.
            const float d = v - value;
            // A value already on a line needs no correction: it is no candidate, so a nearby
            // line still snaps whichever comes first.
            if (d != 0 && (std::fabs(d) < std::fabs(best) || best == 0)) {
                best = d;
                if (target)
                    *target = axis.ownerOf(i);
            }
        }
    }
    return best;
}
