#pragma once

#include "model/CFTSnapObject.h"
#include "model/FTComponentTypes.h"

#include <vector>

class CDDArchive;
class CDDDrawer;
class CFTComponent;
class CFTCoreView;

// 0 vertical (the line x = position), 1 horizontal (the line y = position).
using guidelineType = int;
inline constexpr guidelineType kGuidelineVertical = 0;
inline constexpr guidelineType kGuidelineHorizontal = 1;

// A horizontal or vertical line on a page or master page that components align and snap to.
// It can be dragged and locked. Not a component: it shares only the snap protocol. The core
// document owns every guideline.
class CFTLayoutGuideline : public CFTSnapObject
{
public:
    CFTLayoutGuideline() = default;
    CFTLayoutGuideline(guidelineType type, double position);
    ~CFTLayoutGuideline() override = default;

    int getXSnapArrayFrom(float *out) const override;
    int getYSnapArrayFrom(float *out) const override;
    int getXSnapArrayTo(float *out) const override { return getXSnapArrayFrom(out); }
    int getYSnapArrayTo(float *out) const override { return getYSnapArrayFrom(out); }
    float getMinSnapXFrom() const override;
    float getMaxSnapXFrom() const override;
    float getMinSnapYFrom() const override;
    float getMaxSnapYFrom() const override;
    float getMinSnapXTo() const override;
    float getMaxSnapXTo() const override;
    float getMinSnapYTo() const override;
    float getMaxSnapYTo() const override;

    virtual int getClassID() const { return 17; }
    virtual void setLock(bool locked);
    virtual bool isLocked() const { return locked; }
    virtual CFTLayoutGuideline *PickMe(double x, double y, bool &hit, double tolerance, actionType &action,
                                       int modifiers);
    // (x, y, w, h): the visible rectangle.
    virtual void Draw(const CDDDrawer *drawer, double x, double y, double w, double h) const;
    virtual int getCursorRectsByType(cursorType type, SRect *rects, bool flag, double tolerance) const;
    virtual void StartOperation(operModeType mode, const CFTCoreView *engine, int modifiers, int dot);
    virtual void Move(double dx, double dy, const CFTCoreView *engine);
    virtual void GetDrawRect(double *left, double *top, double *right, double *bottom) const;
    virtual bool Serialize(const CDDArchive &archive, std::vector<CFTComponent *> *list);

    // Reading only: a new guideline read from the record and appended to the list.
    static CFTLayoutGuideline *SerializeFromArchive(const CDDArchive &archive,
                                                    std::vector<CFTLayoutGuideline *> *list);

    guidelineType guideType = kGuidelineHorizontal;
    double position = 0;
    double startPosition = 0;
    double lineWidth = 1.0;
    bool locked = false;
};

using FTGuidelineList = std::vector<CFTLayoutGuideline *>;
