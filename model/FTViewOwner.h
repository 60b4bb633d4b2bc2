#pragma once

class CFTComponent;
class CFTCoreDoc;

// What the view engine asks of the document window that owns it. The window controller
// implements it; every answer has a harmless default, so an engine can run without a window
// (tests, benchmarks).
class FTViewOwner
{
public:
    virtual ~FTViewOwner() = default;

    // The design element shown in the window; null when the window has no document.
    virtual CFTCoreDoc *ftDocument() = 0;
    // Guidelines shown (they are then picked, drawn and snapped to).
    virtual bool isShowLayoutElements() { return true; }
    virtual void setShowLayoutElements(bool /*show*/) {}
    // While the background layer is edited: whether the foreground is shown (half opacity).
    virtual bool showForegroundObjects() { return true; }
    // Redraws the area of one component.
    virtual void invalidateObject(CFTComponent * /*component*/) {}
    // Redraws the whole canvas.
    virtual void setNeedsDisplay() {}
};
