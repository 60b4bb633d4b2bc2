/*
 * Supplies the behaviour that page objects inherit when they do not override it: frame changes,
 * fill, stroke, shadow and the text-wrap outline. Two cached results hang on these settings, the
 * wrapping path and the shadow image, and setters mark them stale where a change affects them. The
 * path is rebuilt when GetPathForTextWrap next asks for it, from the outline, angle, flips and
 * wrap settings of that moment. Frame setters also wrap their assignments in a change notice, so
 * code that writes the fields directly must do its own invalidation.
 */
#include "model/CFTComponent.h"

#include "foundation/CDDWrappingPath.h"
#include "model/FTModelLinks.h"
#include "model/FTModelNotifications.h"

#include <QTextDocument>

#include <cmath>
#include <limits>

namespace {
double defaultViewScale(const CFTCoreView *)
{
    return 0; // not known: the caller falls back to the drawer's scale
}
bool defaultCropMode(const CFTCoreView *)
{
    return false;
}
} // namespace

// Both hooks start with a working function, so they can be called without a null check before a
// view engine installs its own.
double (*FTViewHooks::scale)(const CFTCoreView *view) = defaultViewScale;
bool (*FTViewHooks::cropMode)(const CFTCoreView *view) = defaultCropMode;

CFTComponent::CFTComponent(double x, double y, double w, double h)
{
    setEditing(false);
    // The origin must be set before the size, because SetSize shifts the origin when a dimension
    // is negative.
    CFTComponent::SetOrigin(x, y);
    CFTComponent::SetSize(w, h);
}

CFTComponent::~CFTComponent()
{
    // Runs before the members are destroyed, but the subclass part is already gone, so virtual
    // calls from here reach the base versions.
    FTComponentDestroyed(this);
}

double CFTComponent::GetMaxSizeX() const
{
    return std::numeric_limits<double>::infinity();
}

double CFTComponent::GetMaxSizeY() const
{
    return std::numeric_limits<double>::infinity();
}

// --- frame setters ---------------------------------------------------------------------------

void CFTComponent::SetOrigin(double x, double y)
{
    // The notice is built before the fields change and destroyed at the end of the scope, so it
    // spans the assignments.
    FTChangeNotice notice(FTWrapperForComponent(this), {"originX", "originY"});
    mdOriginX = x;
    mdOriginY = y;
    InvalidateLastPathValid();
}

void CFTComponent::SetSize(double w, double h)
{
    // A negative width means the frame was turned over: the flip toggles and the origin moves to
    // the new left edge. With x = 100 and w = -30 the frame becomes x = 70, width 30. Height works
    // alike.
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
    // Tested after the signs are resolved, so passing -30 to a frame 30 wide still flips and moves
    // it, but sends no size notice.
    if (w == mdSizeX && h == mdSizeY)
        return;
    FTChangeNotice notice(FTWrapperForComponent(this), {"sizeX", "sizeY"});
    mdSizeX = w;
    mdSizeY = h;
    InvalidateLastPathValid();
    invalidateShadowImage();
}

void CFTComponent::SetAngle(double a)
{
    // Folds the angle into -pi to pi by keeping the fraction of a turn counted from -pi. For
    // 3pi/2, t is 1.25, f is 0.25 and the result -pi/2. For -3pi/2, t is -0.25, f is raised to
    // 0.75 and the result is pi/2.
    if (a < -M_PI || a > M_PI) {
        const double t = (a + M_PI) / (2 * M_PI);
        double integral = 0;
        double f = std::modf(t, &integral);
        if (f < 0)
            f += 1;
        // A whole t falls on the seam, where pi and -pi are the same direction. The sign of the
        // input picks the end: 3pi gives t = 2 and ends as pi, -3pi gives t = -1 and ends as -pi.
        if (f == 0)
            f = integral > 0 ? 1 : 0;
        a = f * 2 * M_PI - M_PI;
    }
    // Compared after folding, so a full extra turn that lands on the present angle causes no
    // notice.
    if (a == GetAngle())
        return;
    {
        FTChangeNotice notice(FTWrapperForComponent(this), {"rotateAngle"});
        mdAngle = a;
    }
    InvalidateLastPathValid();
    invalidateShadowImage();
}

void CFTComponent::setFlipX(bool flip)
{
    // The flips are handed to the wrapping path when it is built, so a path made earlier no longer
    // fits.
    _flipX = flip;
    InvalidateLastPathValid();
    invalidateShadowImage();
}

void CFTComponent::setFlipY(bool flip)
{
    _flipY = flip;
    InvalidateLastPathValid();
    invalidateShadowImage();
}

void CFTComponent::Move(double dx, double dy, const CFTCoreView *)
{
    SetOrigin(GetOriginX() + dx, GetOriginY() + dy);
}

void CFTComponent::setEditing(bool editing)
{
    if (editing == isEditing())
        return;
    FTChangeNotice notice(FTWrapperForComponent(this), {"editing"});
    m_bEditing = editing;
}

void CFTComponent::InvalidateLastPathValid()
{
    // The old path object is kept, merely marked stale, so GetInset and GetWrapType can go on
    // reading from it until the rebuild.
    mbIsLastPathValid = false;
    postFTMaybeChangeTextWrapping(FTWindowControllerForComponent(this), 2);
}

QRectF CFTComponent::GetNSBoundRect() const
{
    return QRectF(GetOriginX(), GetOriginY(), GetSizeX(), GetSizeY());
}

void CFTComponent::SetNSBoundRect(const QRectF &rect)
{
    SetOrigin(rect.x(), rect.y());
    SetSize(rect.width(), rect.height());
}

QRectF CFTComponent::GetNSLastRect() const
{
    return QRectF(mdLastOriginX, mdLastOriginY, mdLastSizeX, mdLastSizeY);
}

void CFTComponent::StartOperation(operModeType mode, const CFTCoreView *, int, int dot)
{
    // Other modes leave the previous snapshot and handle code untouched. GetNSLastRect answers the
    // frame stored here, as it was when the operation began.
    if (mode != 2 && mode != 3 && mode != 5 && mode != 8)
        return;
    mdLastOriginX = GetOriginX();
    mdLastOriginY = GetOriginY();
    mdLastSizeX = GetSizeX();
    mdLastSizeY = GetSizeY();
    mbIsLastPathValid = false;
    mLastOperDot = dot;
}

// --- fill ------------------------------------------------------------------------------------

void CFTComponent::SetFilled(bool filled)
{
    m_bIsFilled = filled;
    invalidateShadowImage();
}

void CFTComponent::SetFillingType(fillType type)
{
    m_fillType = type;
    invalidateShadowImage();
}

// The fill colour and the first gradient colour follow each other, but each keeps its own opacity.
// Setting red at 0.8 with a gradient opacity of 1 stores red at 1 in the gradient, which calls
// back with red at 0.8; that equals mColor, so the early return ends the recursion. Removing
// either equality test risks endless calls.
void CFTComponent::SetFillColor(const CDDColor *color)
{
    if (!color || *color == mColor)
        return;
    mColor = *color;
    CDDColor mirrored = *color;
    const CDDColor *gradient = GetFirstGradientFillColor();
    mirrored.setOpacity(gradient ? gradient->getOpacity() : 1.0f);
    SetFirstGradientFillColor(&mirrored);
}

void CFTComponent::SetFirstGradientFillColor(const CDDColor *color)
{
    if (!color || *color == m_firstGradientColor)
        return;
    m_firstGradientColor = *color;
    CDDColor mirrored = *color;
    const CDDColor *fill = GetFillColor();
    mirrored.setOpacity(fill ? fill->getOpacity() : 0.5f);
    SetFillColor(&mirrored);
}

void CFTComponent::SetSecondGradientFillColor(const CDDColor *color)
{
    if (color)
        m_secondGradientColor = *color;
}

void CFTComponent::SetOpacity(float opacity)
{
    // Changes the fill colour alone; the first gradient colour keeps its own opacity.
    mColor.setOpacity(opacity);
    invalidateShadowImage();
}

// --- stroke ----------------------------------------------------------------------------------

void CFTComponent::SetStroked(bool stroked)
{
    mbHasOutline = stroked;
    invalidateShadowImage();
}

void CFTComponent::SetStrokeColor(const CDDColor *color)
{
    if (color)
        mOutlineColor = *color;
    // Setting a colour, width or style turns the outline on, here even for a null colour. To end
    // with the outline off, call SetStroked(false) after these setters.
    mbHasOutline = true;
}

void CFTComponent::SetLineWidth(double width)
{
    mOutlinePen.width = width;
    mbHasOutline = true;
}

void CFTComponent::SetLineStyle(lineStyle style)
{
    mOutlinePen.style = style;
    mbHasOutline = true;
    invalidateShadowImage();
}

// --- shadow ----------------------------------------------------------------------------------

void CFTComponent::SetHasShadow(bool shadow)
{
    mbHasShadow = shadow;
    invalidateShadowImage();
}

void CFTComponent::SetShadowOffsetDistance(double d)
{
    mShadow.setDistance(d);
}

void CFTComponent::SetShadowOffsetAngle(double a)
{
    mShadow.setAngle(a);
}

void CFTComponent::SetShadowBlurRadius(double r)
{
    mShadow.setShadowBlurRadius(r);
}

void CFTComponent::SetShadowColor(const CDDColor *color)
{
    if (color)
        mShadow.setShadowColor(color);
}

// --- text ------------------------------------------------------------------------------------

std::unique_ptr<QTextDocument> CFTComponent::GetAttributedString() const
{
    // Null stands for "no text", so callers must check before using the document.
    return nullptr;
}

QFont CFTComponent::GetFont(bool *mixed) const
{
    if (mixed)
        *mixed = false;
    return QFont();
}

CCTextAttributes CFTComponent::GetFontAttr(bool *mixed) const
{
    if (mixed)
        *mixed = false;
    return {};
}

// --- responding objects ----------------------------------------------------------------------

FTComponentList CFTComponent::GetRespondingComponents(ft_situation)
{
    return {this};
}

void CFTComponent::AppendRespondingComponents(ft_situation, FTComponentList &out)
{
    out.push_back(this);
}

FTComponentList GetRespondingComponentsFromComponents(const FTComponentList &list, ft_situation situation)
{
    FTComponentList result;
    // Reserves for one answer per component; a component may append more and the list then grows.
    // Null entries are skipped.
    result.reserve(list.size());
    for (CFTComponent *c : list)
        if (c)
            c->AppendRespondingComponents(situation, result);
    return result;
}

// --- text wrap -------------------------------------------------------------------------------

double CFTComponent::GetInset() const
{
    // Once a path exists it is the source of the answer; before that the member is.
    return mLastPath ? mLastPath->getInset() : mdInset;
}

void CFTComponent::SetInset(double inset)
{
    // Both copies are written: the path answers GetInset, while the member feeds the next rebuild.
    // Updating one alone would make the value jump when the path is rebuilt. SetWrapType follows
    // the same rule.
    if (mLastPath)
        mLastPath->setInset(inset);
    mdInset = inset;
    InvalidateLastPathValid();
}

textWrap CFTComponent::GetWrapType() const
{
    return mLastPath ? mLastPath->getWrapType() : mTextWrapType;
}

void CFTComponent::SetWrapType(textWrap type)
{
    if (mLastPath)
        mLastPath->setWrapType(type);
    mTextWrapType = type;
    InvalidateLastPathValid();
}

QPainterPath CFTComponent::GetPath() const
{
    QPainterPath path;
    // Angle and flips are left out here because GetPathForTextWrap passes them separately; an
    // override that applied them would have them counted twice.
    path.addRect(QRectF(GetOriginX(), GetOriginY(), GetSizeX(), GetSizeY()));
    return path;
}

std::vector<CDDWrappingPath *> CFTComponent::GetPathForTextWrap()
{
    if (!mbIsLastPathValid || !mLastPath) {
        // Assigning the new path destroys the old one, so pointers from an earlier call must not
        // be kept across a change.
        mLastPath = std::make_unique<CDDWrappingPath>(GetPath(), mTextWrapType, mdInset, mdAngle, IsFlipX(),
                                                      IsFlipY());
        mbIsLastPathValid = true;
    }
    return {mLastPath.get()};
}
