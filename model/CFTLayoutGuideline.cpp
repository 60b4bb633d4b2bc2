/*
 * Gives a straight guide line its behaviour on the page: it offers a snap value, draws itself, can
 * be picked, dragged and locked, and writes and reads its own record. Nearly everything branches
 * on guideType, which decides whether position is an x or a y; on the other axis the line has no
 * snap value. A drag goes from PickMe to StartOperation, which notes the position, and then to
 * Move, which adds each step to position. The lock stops Move and the cursor rectangles, but not
 * PickMe, and drawing shows it by colour.
 */
#include "model/CFTLayoutGuideline.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "model/FTModelLinks.h"

#include <cmath>

namespace {
// Stands for "no position": the min and max snap getters give it, or its negative, on the axis the
// line does not have.
constexpr float kFar = 1000000.0f;
}

CFTLayoutGuideline::CFTLayoutGuideline(guidelineType type, double pos)
    : guideType(type)
    , position(pos)
{
}

int CFTLayoutGuideline::getXSnapArrayFrom(float *out) const
{
    if (guideType != kGuidelineVertical)
        return 0;
    if (out)
        out[0] = float(position);
    return 1;
}

int CFTLayoutGuideline::getYSnapArrayFrom(float *out) const
{
    if (guideType != kGuidelineHorizontal)
        return 0;
    if (out)
        out[0] = float(position);
    return 1;
}

float CFTLayoutGuideline::getMinSnapXFrom() const { return guideType == kGuidelineVertical ? float(position) : kFar; }
float CFTLayoutGuideline::getMaxSnapXFrom() const { return guideType == kGuidelineVertical ? float(position) : kFar; }
float CFTLayoutGuideline::getMinSnapXTo() const { return getMinSnapXFrom(); }
float CFTLayoutGuideline::getMaxSnapXTo() const { return guideType == kGuidelineVertical ? float(-position) : -kFar; }
float CFTLayoutGuideline::getMinSnapYFrom() const { return guideType == kGuidelineHorizontal ? float(position) : kFar; }
float CFTLayoutGuideline::getMaxSnapYFrom() const { return guideType == kGuidelineHorizontal ? float(position) : kFar; }
float CFTLayoutGuideline::getMinSnapYTo() const { return getMinSnapYFrom(); }
float CFTLayoutGuideline::getMaxSnapYTo() const { return guideType == kGuidelineHorizontal ? float(-position) : -kFar; }

void CFTLayoutGuideline::setLock(bool lock)
{
    // The notice lives until the method returns, so the flag changes within its lifetime.
    FTChangeNotice notice(FTFrontMainWindowController(), {"lockAllGuidelines"});
    locked = lock;
}

CFTLayoutGuideline *CFTLayoutGuideline::PickMe(double x, double y, bool &, double tolerance, actionType &, int)
{
    const double d = guideType == kGuidelineHorizontal ? std::fabs(y - position) : std::fabs(x - position);
    // The comparison is strict: with position 100 and tolerance 3, a point at 102.9 hits and one
    // at 103 does not.
    return tolerance > d ? this : nullptr;
}

void CFTLayoutGuideline::Draw(const CDDDrawer *drawer, double x, double y, double w, double h) const
{
    if (!drawer)
        return;
    const QColor colour = locked ? CCEnvironment::lockedLayoutGuidelineColor()
                                 : CCEnvironment::unlockedLayoutGuidelineColor();
    // Dividing by the scale keeps the line equally thick on screen: a lineWidth of 1 at scale 2 is
    // drawn 0.5 wide.
    const double scale = drawer->scale > 0 ? drawer->scale : 1.0;
    const float width = float(lineWidth / scale);
    if (guideType == kGuidelineVertical)
        drawer->peAxisLine(1, float(y), 0, 0, float(y + h), 0, 0, float(position), width, colour);
    else
        drawer->peAxisLine(0, float(x), 0, 0, float(x + w), 0, 0, float(position), width, colour);
}

int CFTLayoutGuideline::getCursorRectsByType(cursorType type, SRect *rects, bool, double t) const
{
    if (locked)
        return 0;
    // The strip is centred on the line: position 100, lineWidth 1 and t 4 cover 97.5 to 102.5.
    SRect r;
    if (type == 15 && guideType == kGuidelineVertical)
        r = SRect{position - lineWidth / 2 - t / 2, -1000000, t + lineWidth, 2000000};
    else if (type == 16 && guideType == kGuidelineHorizontal)
        r = SRect{-1000000, position - lineWidth / 2 - t / 2, 2000000, t + lineWidth};
    else
        return 0;
    if (rects)
        rects[0] = r;
    return 1;
}

void CFTLayoutGuideline::StartOperation(operModeType, const CFTCoreView *, int, int)
{
    startPosition = position;
}

void CFTLayoutGuideline::Move(double dx, double dy, const CFTCoreView *)
{
    if (locked)
        return;
    position += guideType == kGuidelineVertical ? dx : dy;
}

void CFTLayoutGuideline::GetDrawRect(double *left, double *top, double *right, double *bottom) const
{
    const bool vertical = guideType == kGuidelineVertical;
    if (left)
        *left = vertical ? position : -1000000;
    if (right)
        *right = vertical ? position : 1000000;
    if (top)
        *top = vertical ? -1000000 : position;
    if (bottom)
        *bottom = vertical ? 1000000 : position;
}

bool CFTLayoutGuideline::Serialize(const CDDArchive &archive, std::vector<CFTComponent *> *)
{
    if (archive.storing) {
        archive.SetClassID(getClassID());
        archive.SetData(key_Origin, position);
        archive.SetData(key_Locked, locked);
        archive.SetData(key_LayoutGuidelineType, int(guideType));
        return true;
    }
    archive.GetData(key_Origin, &position);
    archive.GetData(key_Locked, &locked);
    int type = guideType;
    // Any stored type but 0 reads as horizontal, so guideType ends up as one of its two values.
    if (archive.GetData(key_LayoutGuidelineType, &type))
        guideType = type == kGuidelineVertical ? kGuidelineVertical : kGuidelineHorizontal;
    return true;
}

CFTLayoutGuideline *CFTLayoutGuideline::SerializeFromArchive(const CDDArchive &archive, FTGuidelineList *list)
{
    if (archive.storing)
        return nullptr;
    // The list and the caller get the same pointer, so it must be deleted once.
    auto *guideline = new CFTLayoutGuideline;
    guideline->Serialize(archive, nullptr);
    if (list)
        list->push_back(guideline);
    return guideline;
}
