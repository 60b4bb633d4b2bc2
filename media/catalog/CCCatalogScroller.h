#pragma once

#include <QScrollBar>

#include <functional>

// The vertical scroller of the picture grids. Grids load their thumbnails lazily and skip
// work while the user drags the knob; the scroller tells its delegate when the knob is let go
// (never for clicks on the arrows or the track), so the grid can load what became visible.
class CCCatalogScroller : public QScrollBar
{
    Q_OBJECT
public:
    explicit CCCatalogScroller(QWidget *parent = nullptr);

    using Delegate = std::function<void(CCCatalogScroller *scroller)>;
    // stopTrackingScrollerKnob: called when a knob drag ends; an empty one is none.
    void setDelegate(Delegate stopTrackingScrollerKnob) { m_delegate = std::move(stopTrackingScrollerKnob); }

private:
    Delegate m_delegate;
};
