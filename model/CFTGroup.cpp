/*
 * Makes several components behave as one object that can be moved, scaled, turned, mirrored,
 * drawn, picked and stored. The children hold their real page geometry, and the group's rectangle
 * is derived from them on demand and cached, so each change to a child's geometry must mark the
 * bounds invalid. Scaling and mirroring first turn the children upright, work along the group's
 * own axes and turn them back. Nested groups work through the same calls, and the group deletes
 * its children.
 */
#include "model/CFTGroup.h"

#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "model/FTReadReport.h"
#include "model/FTSnapTable.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A factor that scales an extent of `from` to `to`; 1 when there is no extent to scale (a
// group of collinear lines has no width or no height).
double scaleFactor(double to, double from)
{
    // A horizontal line grouped alone has height 0, so a request for height 50 gives factor 1 and
    // leaves it flat. The finite test also catches extents so small that the division overflows.
    if (from == 0 || !std::isfinite(to / from))
        return 1.0;
    return to / from;
}

} // namespace

CFTGroup::CFTGroup(const FTComponentList &components)
    : CFTComponent(0, 0, 0, 0)
{
    // Set directly, because SetAngle and the flip setters would also transform the children. A new
    // group is upright whatever the angles of its members.
    mdAngle = 0;
    _flipX = _flipY = false;
    setComponents(components);
}

CFTGroup::~CFTGroup()
{
    // Each child once, even if a faulty caller listed it twice.
    std::set<CFTComponent *> seen;
    for (CFTComponent *c : m_components)
        if (c && seen.insert(c).second)
            delete c;
}

// Takes over the pointers but does not delete the children held before, so their fate must be
// settled by the caller.
void CFTGroup::setComponents(const FTComponentList &components)
{
    m_components = components;
    m_boundsInvalid = true;
}

// Looks through all levels of nested groups but does not count the group itself as its own
// descendant.
bool CFTGroup::containsDescendant(const CFTComponent *component) const
{
    for (const CFTComponent *c : m_components) {
        if (c == component)
            return true;
        if (const auto *g = dynamic_cast<const CFTGroup *>(c); g && g->containsDescendant(component))
            return true;
    }
    return false;
}

// Projects the corners of each child onto the group's own axes u and v and takes the extremes. The
// result is the rectangle before rotation, placed about the true centre. For a quarter turn and
// one upright child from (0,0) to (10,4), u runs from 0 to 4 and v from -10 to 0. The centre is
// (5,2) and the result is 4 wide and 10 high, starting at (3,-3).
QRectF CFTGroup::bounds() const
{
    // An empty group has no corners to measure and would end with infinite extremes, so it returns
    // the last known rectangle instead.
    if (!m_boundsInvalid || m_components.empty())
        return m_bounds;
    const double theta = mdAngle;
    const double ux = std::cos(theta), uy = std::sin(theta);
    const double vx = -uy, vy = ux;
    double minU = INFINITY, maxU = -INFINITY, minV = INFINITY, maxV = -INFINITY;
    for (const CFTComponent *c : m_components) {
        const double x = c->GetOriginX(), y = c->GetOriginY(), w = c->GetSizeX(), h = c->GetSizeY();
        const double a = c->GetAngle(), cx = x + w / 2, cy = y + h / 2;
        double px[4] = {x, x + w, x + w, x}, py[4] = {y, y, y + h, y + h};
        for (int i = 0; i < 4; ++i) {
            // Each corner turns about the child's own centre, since a child stores its rectangle
            // unrotated.
            if (a != 0)
                rotatePoint(&px[i], &py[i], a, cx, cy);
            const double u = px[i] * ux + py[i] * uy, v = px[i] * vx + py[i] * vy;
            minU = std::min(minU, u);
            maxU = std::max(maxU, u);
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
    }
    const double mu = (minU + maxU) / 2, mv = (minV + maxV) / 2;
    const double cx = mu * ux + mv * vx, cy = mu * uy + mv * vy;
    const double w = maxU - minU, h = maxV - minV;
    m_bounds = QRectF(cx - w / 2, cy - h / 2, w, h);
    m_boundsInvalid = false;
    return m_bounds;
}

// Turns the children without changing mdAngle. Callers therefore use it in pairs, first with the
// negative and then with the positive angle, so that children and group agree again at the end.
void CFTGroup::applyAngleToComponents(double angle, FTPoint centre)
{
    if (angle == 0)
        return;
    FTRotatePointsOfComponents(m_components, angle, centre);
    m_boundsInvalid = true;
}

void CFTGroup::setGeomForComp(const FTOldObjectsGeometry &geometry, CFTComponent *child)
{
    if (child)
        FTSetGeomForComp(geometry, child);
    // Call this for every child whose geometry is restored; otherwise bounds() would keep
    // answering from the cache.
    m_boundsInvalid = true;
}

void CFTGroup::SetOrigin(double x, double y)
{
    if (doublesEqual(x, GetOriginX()) && doublesEqual(y, GetOriginY()))
        return;
    // The children move by the difference from the old origin: going from (10,10) to (15,8) shifts
    // each by 5 and -2.
    FTTranslatePointsOfComponents(m_components, x - GetOriginX(), y - GetOriginY());
    m_boundsInvalid = true;
    CFTComponent::SetOrigin(x, y);
}

void CFTGroup::SetSize(double w, double h)
{
    if (doublesEqual(w, GetSizeX()) && doublesEqual(h, GetSizeY()))
        return;
    // A negative width means that the group was pulled past its opposite edge. With origin 100 and
    // width -30 the children are mirrored, the origin moves to 70 and the width becomes 30.
    if (w < 0) {
        setFlipX(!IsFlipX());
        SetOrigin(GetOriginX() + w, GetOriginY());
        w = -w;
    }
    if (h < 0) {
        setFlipY(!IsFlipY());
        SetOrigin(GetOriginX(), GetOriginY() + h);
        h = -h;
    }
    const QRectF b = bounds();
    const double sx = scaleFactor(w, b.width()), sy = scaleFactor(h, b.height());
    const FTPoint p{b.x(), b.y()};
    const FTPoint c{b.center().x(), b.center().y()};
    const double theta = mdAngle;
    // Scaling along the page axes would distort a turned group, so the children are made upright
    // first and scaled about the corner p. The turn back uses the scaled centre: with p at (0,0),
    // centre (10,5) and factors 2 and 1, that is (20,5).
    applyAngleToComponents(-theta, c);
    if (FTScalePointsOfComponents(m_components, sx, sy, p)) {
        applyAngleToComponents(theta, FTScalePoint(c, sx, sy, p));
    } else {
        // The scaling was refused, so the children turn back about the same centre that was used
        // to make them upright.
        applyAngleToComponents(theta, c);
    }
    m_boundsInvalid = true;
    CFTComponent::SetSize(w, h);
}

// Tries the factors that SetSize would use on a copy of each child's geometry, without changing a
// child. One child that refuses its new size blocks the whole group.
bool CFTGroup::canHaveSize(double w, double h) const
{
    const QRectF b = bounds();
    const double sx = scaleFactor(w, b.width()), sy = scaleFactor(h, b.height());
    const FTPoint p{b.x(), b.y()};
    for (const CFTComponent *c : m_components) {
        FTOldObjectsGeometry scaled;
        if (!FTGetNewObjectGeometry(*c, sx, sy, p, scaled))
            return false;
        if (!c->canHaveSize(scaled.rect.width, scaled.rect.height))
            return false;
    }
    return true;
}

bool CFTGroup::canRotate() const
{
    // One child that cannot turn is enough to forbid it. An empty group answers true, and the two
    // flip tests below work alike.
    return std::all_of(m_components.begin(), m_components.end(), [](const CFTComponent *c) { return c->canRotate(); });
}

bool CFTGroup::canFlipX() const
{
    return std::all_of(m_components.begin(), m_components.end(), [](const CFTComponent *c) { return c->canFlipX(); });
}

bool CFTGroup::canFlipY() const
{
    return std::all_of(m_components.begin(), m_components.end(), [](const CFTComponent *c) { return c->canFlipY(); });
}

void CFTGroup::SetAngle(double a)
{
    if (anglesEqual(a, GetAngle()))
        return;
    // The centre is taken before the angle changes, because bounds() measures along axes that
    // depend on mdAngle.
    const QPointF c = bounds().center();
    // Children turn by the difference only: from 0.5 to 0.75 radians each turns by 0.25 about the
    // group's centre and keeps its angle relative to the others.
    FTRotatePointsOfComponents(m_components, a - GetAngle(), FTPoint{c.x(), c.y()});
    CFTComponent::SetAngle(a);
    m_boundsInvalid = true;
}

// Mirrors by scaling with -1 about the centre while the children are upright, so the mirror line
// follows the group's axis and not the page's. A child 3 left of the centre ends 3 right of it.
// The flip flag is left to the caller.
void CFTGroup::mirrorChildren(double sx, double sy)
{
    const QPointF centre = bounds().center();
    const FTPoint c{centre.x(), centre.y()};
    const double theta = mdAngle;
    applyAngleToComponents(-theta, c);
    FTScalePointsOfComponents(m_components, sx, sy, c);
    applyAngleToComponents(theta, c);
    m_boundsInvalid = true;
}

void CFTGroup::setFlipX(bool flip)
{
    // Mirroring toggles, so repeating it for an unchanged flag would put the children back on the
    // wrong side.
    if (IsFlipX() == flip)
        return;
    mirrorChildren(-1, 1);
    CFTComponent::setFlipX(flip);
}

void CFTGroup::setFlipY(bool flip)
{
    if (IsFlipY() == flip)
        return;
    mirrorChildren(1, -1);
    CFTComponent::setFlipY(flip);
}

void CFTGroup::Draw(const CDDDrawer *drawer, bool selected, bool b, bool output)
{
    // List order is stacking order: later children are painted over earlier ones.
    for (CFTComponent *c : m_components)
        c->Draw(drawer, selected, b, output);
}

void CFTGroup::DrawSelection(CDDDrawer *drawer, const CFTCoreView *view)
{
    if (!drawer)
        return;
    const QRectF b = bounds();
    drawer->DrawSelectionBox(b.x(), b.y(), b.width(), b.height(), mdAngle);
    CFTComponent::DrawSelection(drawer, view);
}

CFTComponent *CFTGroup::PickMe(double x, double y, bool &flag, double tol, actionType &action, int n)
{
    // A hit on a child selects the group, not the child. The first hit in list order ends the
    // search, so flag and action stay as that child left them.
    for (CFTComponent *c : m_components)
        if (c->PickMe(x, y, flag, tol, action, n))
            return this;
    return nullptr;
}

bool CFTGroup::isIntersectRect(double x1, double y1, double x2, double y2)
{
    return std::any_of(m_components.begin(), m_components.end(),
                       [&](CFTComponent *c) { return c->isIntersectRect(x1, y1, x2, y2); });
}

int CFTGroup::PickMyDot(double x, double y, double tol)
{
    const QRectF b = bounds();
    // The handles are tested against the upright rectangle, so the point is turned back about the
    // centre first.
    if (mdAngle != 0)
        rotatePoint(&x, &y, -mdAngle, b.center().x(), b.center().y());
    return CFTComponent::PickMyDot(x, y, tol);
}

void CFTGroup::MoveDot(int &dot, double dx, double dy, const CFTCoreView *view)
{
    const double theta = mdAngle;
    if (theta != 0)
        rotatePoint(&dx, &dy, -theta, 0, 0);
    // The old centre is kept because the base class resizes as if the group were upright, which
    // moves the centre along unrotated axes.
    const QPointF c0 = bounds().center();
    CFTComponent::MoveDot(dot, dx, dy, view);
    if (theta != 0) {
        const QRectF b = bounds();
        double x = b.center().x(), y = b.center().y();
        // Turns the shift of the centre into the group's direction, so that the side opposite the
        // handle stays in place. After a quarter turn, a centre that moved from (0,0) to (5,0)
        // belongs at (0,5).
        rotatePoint(&x, &y, theta, c0.x(), c0.y());
        SetOrigin(x - b.width() / 2, y - b.height() / 2);
    }
}

void CFTGroup::ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags)
{
    if (!dx || !dy)
        return;
    const double theta = mdAngle;
    if (theta != 0)
        rotatePoint(dx, dy, -theta, 0, 0);
    const bool corner = dot == 5 || dot == 7 || dot == 13 || dot == 15;
    const double w0 = mdLastSizeX, h0 = mdLastSizeY;
    // Corner handles keep the proportions unless Shift is held; the handles on the sides are left
    // free.
    if (!(modifierFlags & kShiftKeyMask) && corner && (w0 > 0 || h0 > 0)) {
        const double sign = (dot == 7 || dot == 13) ? -1 : 1;
        // The larger side is the divisor, so it is above zero here even if the other is 0. For 200
        // by 100 and a dx of 20, dot 5 gives a dy of 10 and dot 7 gives -10, because there the two
        // directions oppose each other.
        if (w0 >= h0)
            *dy = sign * *dx * h0 / w0;
        else
            *dx = sign * *dy * w0 / h0;
    }
    if (theta != 0)
        rotatePoint(dx, dy, theta, 0, 0);
}

void CFTGroup::appendSnapValues(std::vector<float> &values, bool x) const
{
    // Nested groups add their leaves' values straight into one list: every component is asked
    // once per question, however deep the nesting (asking a group for its count and then its
    // values would double the work at every level).
    float buffer[kSnapScratch];
    std::vector<float> large;
    for (const CFTComponent *c : m_components) {
        // The cast below relies on class number 25 belonging to CFTGroup alone; another class that
        // returned it would be read as a group.
        if (c->getClassID() == 25) {
            static_cast<const CFTGroup *>(c)->appendSnapValues(values, x);
            continue;
        }
        // A component may write its centre beyond the two edges it announces.
        const int n = x ? c->getXSnapArrayFrom(nullptr) : c->getYSnapArrayFrom(nullptr);
        if (n < 0)
            continue;
        float *out = buffer;
        int room = kSnapScratch;
        // The heap vector is used only when the stack buffer is too small. It lives outside the
        // loop so that its memory is reused for later children.
        if (n + 3 > kSnapScratch) {
            large.assign(size_t(n) + 3, 0.0f);
            out = large.data();
            room = int(large.size());
        }
        const int m = x ? c->getXSnapArrayFrom(out) : c->getYSnapArrayFrom(out);
        // Limits the reported count to the room provided, so a negative or too large answer cannot
        // lead to reading outside the buffer.
        values.insert(values.end(), out, out + std::clamp(m, 0, room));
    }
}

const std::vector<float> &CFTGroup::snapValues(bool x) const
{
    SnapCache &cache = m_snapCache[x ? 0 : 1];
    const unsigned long long pass = FTSnapSettings::current().pass;
    // Within one snap pass the values are gathered once per axis. Pass 0 never matches, so outside
    // a pass each call gathers afresh. The returned reference holds until the next gathering for
    // that axis.
    if (pass != 0 && cache.pass == pass)
        return cache.values;
    cache.values.clear();
    appendSnapValues(cache.values, x);
    // Sorting has to come first, since unique removes only neighbouring duplicates.
    std::sort(cache.values.begin(), cache.values.end());
    cache.values.erase(std::unique(cache.values.begin(), cache.values.end()), cache.values.end());
    cache.pass = pass;
    return cache.values;
}

namespace {
int answerValues(const std::vector<float> &values, float *out)
{
    // A null out asks for the count alone. The second call must bring room for that many floats,
    // as nothing here checks it.
    if (out)
        std::copy(values.begin(), values.end(), out);
    return int(values.size());
}
} // namespace

int CFTGroup::getXSnapArrayFrom(float *out) const
{
    return answerValues(snapValues(true), out);
}

int CFTGroup::getYSnapArrayFrom(float *out) const
{
    return answerValues(snapValues(false), out);
}

// Geometry changes are answered by the group as a whole, content changes by its children, and any
// other situation by nobody.
FTComponentList CFTGroup::GetRespondingComponents(ft_situation situation)
{
    if (situation == kSituationGeometry)
        return {this};
    if (situation == kSituationContent)
        return GetRespondingComponentsFromComponents(m_components, kSituationContent);
    return {};
}

// Same rule as above, but nested groups append to one list instead of building a list per level;
// null children are skipped.
void CFTGroup::AppendRespondingComponents(ft_situation situation, FTComponentList &out)
{
    if (situation == kSituationGeometry) {
        out.push_back(this);
    } else if (situation == kSituationContent) {
        for (CFTComponent *c : m_components)
            if (c)
                c->AppendRespondingComponents(kSituationContent, out);
    }
}

bool CFTGroup::Serialize(const CDDArchive &archive, FTComponentList *)
{
    if (archive.storing) {
        archive.SetClassID(getClassID());
        // Position and size are not written, because bounds() derives them from the children,
        // which are stored with their page geometry.
        archive.SetData(key_Angle, mdAngle);
        archive.SetData(key_FlipX, _flipX);
        archive.SetData(key_FlipY, _flipY);
        archive.BeginArrayData();
        for (CFTComponent *c : m_components) {
            CDDArchive child(&archive, c, static_cast<FTComponentList *>(nullptr));
            archive.SetData(nullptr, child);
        }
        archive.EndArrayData(key_GroupsCompoments);
        return true;
    }
    // Read into locals first, so a record that lacks one of these keys is refused before the group
    // has changed.
    double angle = 0;
    bool flipX = false, flipY = false;
    if (!archive.GetData(key_Angle, &angle) || !archive.GetData(key_FlipX, &flipX)
        || !archive.GetData(key_FlipY, &flipY))
        return false;
    CDDArchive children(&archive, -1);
    children.SetArchivePath(archive.GetArchivePath());
    if (!archive.GetData(key_GroupsCompoments, children))
        return false;
    // Assigned directly because the stored children are already turned and mirrored; the setters
    // would apply both a second time.
    mdAngle = angle;
    _flipX = flipX;
    _flipY = flipY;
    // A child that does not read is left out (and counted); the others stay in the group. The
    // list goes to the reader: a record of the older form of linked text gives several boxes.
    FTComponentList read;
    const int count = children.countObjectsInArray();
    for (int i = 0; i < count; ++i)
        CFTComponent::SerializeFromArchive(CDDArchive(&children, i), &read, nullptr);
    // A group that lost all its children counts as failed, while one that was stored empty is
    // accepted.
    if (read.empty() && count > 0)
        return false;
    setComponents(read);
    return true;
}
