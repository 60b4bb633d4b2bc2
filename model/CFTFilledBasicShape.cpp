// The filled basic shape: colour, gradient and image fills of a shape outline.

#include "model/CFTFilledBasicShape.h"

#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTPicture.h"

#include <QDebug>

CFTFilledBasicShape::CFTFilledBasicShape(const CFTComponent *tmpl) : CFTFilledBasicShape(0, 0, 0, 0, tmpl) {}

CFTFilledBasicShape::CFTFilledBasicShape(double x, double y, double w, double h, const CFTComponent *tmpl)
    : CFTBoxField(x, y, w, h, tmpl)
{
    init(tmpl);
}

CFTFilledBasicShape::~CFTFilledBasicShape() = default;

// Creates the picture holder even for a colour fill, so that an image or its opacity can be set
// later. A template of this class returns a null filling picture unless its image fill is active,
// so Copy has to accept null.
void CFTFilledBasicShape::init(const CFTComponent *tmpl)
{
    mpFillPicture = std::make_unique<CFTPicture>();
    if (tmpl) {
        m_fillType = tmpl->GetFillingType();
        mpFillPicture->Copy(tmpl->GetFTFillingPicture());
        mFillingStyle = tmpl->GetFillingStyle();
    } else {
        m_fillType = kFillColor;
        mFillingStyle = 1;
    }
}

// Gate for the forwarded image settings below. While it is false, their setters drop the value
// silently and their getters give a neutral answer, so the shape must be filled and its type set
// to kFillImage before tint, mask, placing or tile scale are changed.
bool CFTFilledBasicShape::isImageFillActive() const
{
    return mpFillPicture && IsFilled() && GetFillingType() == kFillImage;
}

// --- forwarded image settings ----------------------------------------------------------------

bool CFTFilledBasicShape::isTintedImage() const
{
    return isImageFillActive() && mpFillPicture->isTintedImage();
}

void CFTFilledBasicShape::setTintedImage(bool tinted)
{
    if (isImageFillActive())
        mpFillPicture->setTintedImage(tinted);
    // The cached shadow is dropped even when the value was ignored, which costs at most a redraw.
    // The setters below follow the same pattern.
    invalidateShadowImage();
}

// Null means that no image fill is active, so callers must test the result before using it.
const CDDColor *CFTFilledBasicShape::GetTintImageColor() const
{
    return isImageFillActive() ? mpFillPicture->GetTintImageColor() : nullptr;
}

void CFTFilledBasicShape::SetTintImageColor(const CDDColor *color)
{
    if (isImageFillActive())
        mpFillPicture->SetTintImageColor(color);
    invalidateShadowImage();
}

bool CFTFilledBasicShape::IsMasked() const
{
    return isImageFillActive() && mpFillPicture->IsMasked();
}

void CFTFilledBasicShape::SetMasked(bool masked)
{
    if (isImageFillActive())
        mpFillPicture->SetMasked(masked);
    invalidateShadowImage();
}

const CDDPicture *CFTFilledBasicShape::getMask() const
{
    return isImageFillActive() ? mpFillPicture->getMask() : nullptr;
}

void CFTFilledBasicShape::setMask(const CDDPicture &mask)
{
    if (isImageFillActive())
        mpFillPicture->setMask(mask);
    invalidateShadowImage();
}

placingMode CFTFilledBasicShape::GetDataPlacing() const
{
    // The 0 given without an active image fill is also a possible real mode, so callers that need
    // the difference must ask isImageFillActive.
    return isImageFillActive() ? mpFillPicture->GetDataPlacing() : 0;
}

void CFTFilledBasicShape::SetDataPlacing(placingMode mode)
{
    if (isImageFillActive())
        mpFillPicture->SetDataPlacing(mode);
    invalidateShadowImage();
}

float CFTFilledBasicShape::GetTileScale() const
{
    return isImageFillActive() ? mpFillPicture->GetTileScale() : CFTPicture::kDefaultTileScale;
}

void CFTFilledBasicShape::SetTileScale(float scale)
{
    if (isImageFillActive())
        mpFillPicture->SetTileScale(scale);
    invalidateShadowImage();
}

bool CFTFilledBasicShape::isReplaceable() const
{
    return isImageFillActive() && mpFillPicture->isReplaceable();
}

// Leaves the shadow alone, since Draw never reads this flag and the picture looks the same either
// way.
void CFTFilledBasicShape::setReplaceable(bool replaceable)
{
    if (isImageFillActive())
        mpFillPicture->setReplaceable(replaceable);
}

// Opacity depends only on the holder existing, not on an active image fill, so it can be read and
// prepared while the shape still has a colour fill.
double CFTFilledBasicShape::GetImageOpacity() const
{
    return mpFillPicture ? mpFillPicture->GetImageOpacity() : 1.0;
}

void CFTFilledBasicShape::SetImageOpacity(float opacity)
{
    if (mpFillPicture)
        mpFillPicture->SetImageOpacity(opacity);
}

// Also answers while the image fill is off. The pointer leads into the owned holder and dies when
// SetFTFillingPicture or a reading replaces that holder.
const CDDPicture *CFTFilledBasicShape::GetFillingPicture() const
{
    return mpFillPicture ? &mpFillPicture->getData() : nullptr;
}

void CFTFilledBasicShape::SetFillingPicture(const QImage *image, const CDDString &reference)
{
    if (!mpFillPicture)
        mpFillPicture = std::make_unique<CFTPicture>();
    // A missing or null image clears the stored image, but the reference is still recorded. Only
    // these two values change; the holder keeps its mask, tint and placing.
    mpFillPicture->setObjectImage(image && !image->isNull() ? CDDImage::fromImage(*image) : CDDImageRef());
    mpFillPicture->setDataRef(reference);
    invalidateShadowImage();
}

// Lends the holder and returns null unless the image fill is active. The constructor uses this
// call on its template, so a new shape does not take over a switched-off image.
CFTComponent *CFTFilledBasicShape::GetFTFillingPicture() const
{
    return isImageFillActive() ? mpFillPicture.get() : nullptr;
}

// Starts from a fresh holder so that no setting of the former picture survives, then copies; the
// caller keeps its own component.
void CFTFilledBasicShape::SetFTFillingPicture(CFTComponent *picture)
{
    mpFillPicture = std::make_unique<CFTPicture>();
    mpFillPicture->Copy(picture);
    invalidateShadowImage();
}

void CFTFilledBasicShape::SetFillingStyle(fillingMode mode)
{
    mFillingStyle = mode;
    invalidateShadowImage();
}

void CFTFilledBasicShape::SetCurveRadius(double r)
{
    // The base class stores the new radius first, so the refresh of the picture data that follows
    // already sees the changed outline. SetSideCount keeps the same order.
    CFTBoxField::SetCurveRadius(r);
    if (isImageFillActive())
        mpFillPicture->getData().updateCash();
}

void CFTFilledBasicShape::SetSideCount(double n)
{
    CFTBoxField::SetSideCount(n);
    if (isImageFillActive())
        mpFillPicture->getData().updateCash();
}

// --- drawing ---------------------------------------------------------------------------------

void CFTFilledBasicShape::Draw(const CDDDrawer *drawer, bool, bool, bool)
{
    if (!drawer)
        return;
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    const bool line = isLineKind(mType);
    // Line kinds enclose no area, so they get an empty path, take no image fill and are drawn by
    // DrawSeparator further down.
    const QPainterPath path = line ? QPainterPath() : GetPath();
    const bool imageFill = isImageFillActive() && !line && !path.isEmpty();
    if (imageFill) {
        // The holder has a geometry of its own, which is brought in line with the shape at every
        // draw. Moving or resizing the shape therefore needs no update of the picture.
        mpFillPicture->SetOrigin(x, y);
        mpFillPicture->SetSize(w, h);
        // A shadow pass leaves the holder's angle and flips as they are. The drawing below takes
        // its flips from the holder but its angle from the shape.
        if (!drawer->shadowPass) {
            mpFillPicture->SetAngle(a);
            mpFillPicture->setFlipX(IsFlipX());
            mpFillPicture->setFlipY(IsFlipY());
        }
    }
    // The shadow comes before fill and outline so that it lies beneath them. Testing shadowPass
    // keeps a shadow pass from starting a shadow of its own.
    if (HasShadow() && !drawer->shadowPass)
        mShadow.draw(this, drawer);
    if (imageFill) {
        mpFillPicture->objectImage();
        CDDPictureDrawArgs args;
        args.frame = QRectF(x, y, w, h);
        args.masked = mpFillPicture->IsMasked();
        args.mask = mpFillPicture->getMask();
        args.tinted = mpFillPicture->isTintedImage();
        // A nil tint is not passed on, so args.tint then keeps its default.
        if (const CDDColor *tint = mpFillPicture->GetTintImageColor(); tint && !tint->isNil())
            args.tint = tint->getData();
        args.opacity = mpFillPicture->GetImageOpacity();
        args.drawer = drawer;
        args.placing = mpFillPicture->GetDataPlacing();
        args.angle = a;
        args.flipX = mpFillPicture->IsFlipX();
        args.flipY = mpFillPicture->IsFlipY();
        args.tileScale = mpFillPicture->GetTileScale();
        args.outline = path;
        // How the image fills the outline is a setting of the shape, whereas placing and tile
        // scale come from the holder.
        args.filling = mFillingStyle;
        args.shapeKind = mType;
        args.fillType = 0;
        mpFillPicture->getData().draw(args);
    }
    if (line) {
        // Separator kinds are numbered from 0 while shape kinds for lines start counting at 36, so
        // kind 37 is passed as 1. Without a stroke a line draws nothing.
        if (IsStroked())
            drawer->DrawSeparator(x, y, w, h, a, mType - 36, &mOutlineColor, &mOutlinePen, IsFlipX(), IsFlipY());
        return;
    }
    if (path.isEmpty())
        return;
    // Null for stroke and pen tells the drawer to leave out the outline; the fill colours below
    // use null in the same way.
    const CDDColor *stroke = IsStroked() ? &mOutlineColor : nullptr;
    const CDDPen *pen = IsStroked() ? &mOutlinePen : nullptr;
    switch (GetFillingType()) {
    case kFillColor:
    case kFillImage:
        // With an image fill the picture is already painted, so the fill colour is null and this
        // call adds only the outline on top. Passing mColor would cover the image.
        drawer->StrokeAndFillFigure(path, x, y, w, h, a, stroke, pen,
                                    IsFilled() && GetFillingType() == kFillColor ? &mColor : nullptr, IsFlipX(),
                                    IsFlipY());
        break;
    case kFillLinearGradient:
    case kFillRadialGradient:
        if (drawer->shadowPass) {
            // The shadow is cast by a solid shape.
            drawer->StrokeAndFillFigure(path, x, y, w, h, a, stroke, pen,
                                        IsFilled() ? &m_firstGradientColor : nullptr, IsFlipX(), IsFlipY());
        } else if (GetFillingType() == kFillLinearGradient) {
            drawer->StrokeAndFillGradientLinearFigure(path, x, y, w, h, a, stroke, pen, IsFlipX(), IsFlipY(),
                                                      m_gradientAngle, m_gradientOffset, m_gradientWidth,
                                                      IsFilled() ? &m_firstGradientColor : nullptr,
                                                      IsFilled() ? &m_secondGradientColor : nullptr);
        } else {
            drawer->StrokeAndFillGradientRadialFigure(path, x, y, w, h, a, stroke, pen, IsFlipX(), IsFlipY(),
                                                      m_gradientRadialAngle, m_gradientRadialOffset,
                                                      GetGradientRadius(),
                                                      IsFilled() ? &m_firstGradientColor : nullptr,
                                                      IsFilled() ? &m_secondGradientColor : nullptr);
        }
        break;
    default:
        break;
    }
}

// --- archive ---------------------------------------------------------------------------------

bool CFTFilledBasicShape::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    CFTBoxField::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData(key_FillingMode, int(mFillingStyle));
        // Stored whether or not the image fill is on, so an image that is switched off survives
        // saving and loading.
        if (mpFillPicture) {
            const CDDArchive child(&archive, mpFillPicture.get(), list);
            archive.SetData(key_FTPicture, child);
        }
        return true;
    }
    // Starts from the present mode, which therefore stays in force when the record has no such
    // key.
    int mode = mFillingStyle;
    if (archive.GetData(key_FillingMode, &mode)) {
        // Documents of version 478 and earlier numbered "Stretch" and "Fill" the other way.
        if (archive.bundleVersion <= 478 && (mode == 0 || mode == 1))
            mode = 1 - mode;
        // In a version 478 document a stored 0 becomes 1 and a stored 1 becomes 0, while 2 stays
        // 2. From version 479 on every value is taken as it is.
        mFillingStyle = mode;
    }
    CDDArchive child(&archive, -1);
    // Stays -1 when there is no picture record or it names no class. Neither branch below then
    // runs, and the shape keeps the holder it has.
    int childClass = -1;
    if (archive.GetData(key_FTPicture, child) && child.GetClassID(&childClass) && childClass != CFTPicture::kClassID) {
        // Only a picture can fill a shape; anything else is not even made.
        qWarning("The image fill of a shape holds no picture; it is ignored");
    } else if (childClass == CFTPicture::kClassID) {
        FTComponentList made;
        // The unique_ptr owns the component read, so one that turns out not to be a picture is
        // freed at the end of the block.
        std::unique_ptr<CFTComponent> component(CFTComponent::SerializeFromArchive(child, &made, nullptr));
        if (auto *picture = dynamic_cast<CFTPicture *>(component.get())) {
            // Ownership is given up here before the holder takes the same pointer, so that exactly
            // one owner remains.
            component.release();
            mpFillPicture.reset(picture);
        } else if (component) {
            qWarning("The image fill of a shape holds no picture; it is ignored");
        }
    }
    // A bad image fill costs only the image; the shape itself still counts as read.
    return true;
}
