// The picture component: image, crop, mask, tint, placing, merge list and archive keys.

#include "model/CFTPicture.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTMaskImage.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kFullSizePrefixLength = 9; // "FULLSIZE_"

// The picture shown for a merged image file that cannot be read; loaded once and kept.
CDDImageRef blankMergedImage()
{
    return CDDImageRegistry::imageOfFile(QStringLiteral(":/resources/model/merged_image_blank.png"),
                                         QStringLiteral("merged_image_blank"), true);
}

} // namespace

CFTPicture::CFTPicture() : CFTComponent(0, 0, 0, 0)
{
    initDefaults();
}

CFTPicture::CFTPicture(const CDDPicture &picture) : CFTComponent(0, 0, 0, 0), mPicture(picture)
{
    initDefaults();
}

CFTPicture::~CFTPicture() = default;

// Shared by both constructors. The gradient colour is set through the base's own setter, called by
// its qualified name, so the override's updateCash does not run while the object is being built.
void CFTPicture::initDefaults()
{
    m_fillType = kFillLinearGradient;
    mColor = CDDColor(0, 0, 1, 0.5f);
    const CDDColor black(0, 0, 0, 1);
    CFTComponent::SetFirstGradientFillColor(&black);
    m_secondGradientColor = CDDColor(1, 1, 1, 1);
}

// --- the image -------------------------------------------------------------------------------

CDDImageRef CFTPicture::objectImage() const
{
    // The image is loaded on first demand: with a reference but no data yet, the file behind the
    // reference is read and kept in mPicture. A failed load stores nothing, so the next call tries
    // again.
    if (!mPicture.getData() && !mPicture.getDataRef().getData().isEmpty()) {
        auto *self = const_cast<CFTPicture *>(this);
        if (CDDImageRef loaded = CDDPicture::getDataFromRef(mPicture.getDataRef()))
            self->mPicture.setData(loaded);
    }
    return mPicture.getData();
}

void CFTPicture::setObjectImage(const CDDImageRef &image)
{
    // A merged picture whose file cannot be read shows the placeholder; a plain one stays empty.
    mPicture.setData(image || !mbPictureSourceState ? image : blankMergedImage());
    // The link-back data and key are dropped with each image set here, so neither outlives the
    // image it came with. Code that needs them has to set them after this call.
    mPicture.setLinkBackData({});
    mPicture.setLinkBackItemKey({});
    mPicture.updateCash();
    invalidateShadowImage();
}

void *CFTPicture::GetObjectData() const
{
    // The caller gets a pointer to the member mObjectCache, not to a copy. It is valid while this
    // picture lives, and the next call overwrites what it points to. SetObjectData expects the
    // same kind of pointer, to a CDDImageRef, and takes null as "no image".
    mObjectCache = objectImage();
    return mObjectCache ? &mObjectCache : nullptr;
}

void CFTPicture::SetObjectData(void *data)
{
    setObjectImage(data ? *static_cast<CDDImageRef *>(data) : CDDImageRef());
}

QUrl CFTPicture::getURL() const
{
    return QUrl(mPicture.getURL());
}

QUrl CFTPicture::getWebSiteURL() const
{
    return QUrl(mPicture.getWebSiteURL());
}

// --- tint, fill and look ---------------------------------------------------------------------

void CFTPicture::setTintedImage(bool tinted)
{
    // Tinted and filled share this one flag. Turning the tint on also forces the plain colour
    // fill; turning it off leaves the fill type as it is.
    m_bIsFilled = tinted;
    if (tinted)
        m_fillType = kFillColor;
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::SetFilled(bool filled)
{
    m_bIsFilled = filled;
    invalidateShadowImage();
    // Because this goes through setTintedImage, SetFilled(true) replaces a gradient type chosen
    // earlier with the plain colour. A caller that wants a gradient has to call SetFillingType
    // after it.
    setTintedImage(filled);
}

void CFTPicture::SetFillingType(fillType type)
{
    CFTComponent::SetFillingType(type);
    mPicture.updateCash();
    invalidateShadowImage();
}

std::set<fillType> CFTPicture::supportedFillingType() const
{
    return {kFillColor, kFillLinearGradient, kFillRadialGradient};
}

void CFTPicture::SetFillColor(const CDDColor *color)
{
    CFTComponent::SetFillColor(color);
    mPicture.updateCash();
}

void CFTPicture::SetOpacity(float opacity)
{
    // This is the alpha of the fill colour, not of the image, which has its own value in
    // SetImageOpacity. The change is made on a copy and handed to SetFillColor, so that updateCash
    // runs as for any other colour.
    CDDColor colour(mColor);
    colour.setOpacity(opacity);
    SetFillColor(&colour);
}

void CFTPicture::SetTileScale(float scale)
{
    mfTileScale = scale;
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::SetDataPlacing(placingMode mode)
{
    mPlacingMode = mode;
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::SetMasked(bool masked)
{
    mbMasked = masked;
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::setMask(const CDDPicture &mask)
{
    mMask = mask;
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::SetImageOpacity(float opacity)
{
    mfImageOpacity = opacity;
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::SetFirstGradientFillColor(const CDDColor *color)
{
    CFTComponent::SetFirstGradientFillColor(color);
    mPicture.updateCash();
}

void CFTPicture::SetSecondGradientFillColor(const CDDColor *color)
{
    CFTComponent::SetSecondGradientFillColor(color);
    mPicture.updateCash();
}

void CFTPicture::SetGradientAngle(double v)
{
    CFTComponent::SetGradientAngle(v);
    mPicture.updateCash();
}

void CFTPicture::SetGradientRadialAngle(double v)
{
    CFTComponent::SetGradientRadialAngle(v);
    mPicture.updateCash();
}

void CFTPicture::SetGradientOffset(double v)
{
    CFTComponent::SetGradientOffset(v);
    mPicture.updateCash();
}

void CFTPicture::SetGradientRadialOffset(double v)
{
    CFTComponent::SetGradientRadialOffset(v);
    mPicture.updateCash();
}

void CFTPicture::SetGradientWidth(double v)
{
    CFTComponent::SetGradientWidth(v);
    mPicture.updateCash();
}

void CFTPicture::SetGradientRadius(double r)
{
    CFTComponent::SetGradientRadius(r);
    mPicture.updateCash();
}

// --- merging ---------------------------------------------------------------------------------

void CFTPicture::setPictureSource(int source)
{
    mPictureSource = source;
    // The old entries belong to the old source, so the list is emptied. The source therefore has
    // to be set before setDataArray, or the new list is lost.
    setDataArray({});
}

void CFTPicture::setDataArray(const QStringList &list)
{
    if (list != mDataArray)
        mDataArray = list;
    // The remembered image is dropped even when the list is unchanged, so the next label reads its
    // file again.
    mMergedPath.clear();
    mMergedImage.reset();
}

bool CFTPicture::haveIterator() const
{
    // Only the sources that work through a list of files count as iterating; source 0 does not,
    // nor does a picture whose merging state is off.
    return mbPictureSourceState && mPictureSource >= 1 && mPictureSource <= 4;
}

bool CFTPicture::isReadablePictureFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The tests on the file's metadata come before it is opened, and a relative path is refused
    // since it would depend on the current directory.
    const QFileInfo info(path);
    // Regular files only: a device or pipe named in a document must not block or leak.
    if (!info.isAbsolute() || !info.isFile() || !info.isReadable() || info.size() > kMaxMergedImageBytes)
        return false;
    QImageReader reader(path);
    // The format is decided from the content, so a wrong or missing file extension does not
    // matter. canRead does not decode the whole image, which means that a file damaged further in
    // can still pass.
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

CDDImageRef CFTPicture::imageSuitableToState() const
{
    // Outside the merging state the picture's own image is the answer. In it, the result is the
    // file for the current label, and null means that there is nothing suitable to show.
    CDDImageRef image = objectImage();
    if (!mbPictureSourceState)
        return image;
    if (mPictureSource >= 1 && mPictureSource <= 4) {
        if (mDataArray.isEmpty() || mValueIndex < 0)
            return nullptr;
        // The list repeats when there are more labels than files: with three paths, index 7 gives
        // 7 % 3 = 1, the second path.
        const QString path = mDataArray.at(mValueIndex % mDataArray.size());
        // The last file read is kept, so drawing the same label again does not read it again. Both
        // parts of the test are needed: after a failed read the path is remembered but the image
        // is null, and the file is tried once more.
        if (path == mMergedPath && mMergedImage)
            return mMergedImage;
        if (!isReadablePictureFile(path)) {
            qWarning().noquote() << "Merged picture is no readable picture file:" << path;
            return nullptr;
        }
        mMergedPath = path;
        mMergedImage = CDDImage::fromFile(path);
        return mMergedImage;
    }
    // Contacts (source 0): no document of this system supplies a contact record.
    return nullptr;
}

void CFTPicture::SetValue(int value)
{
    // Labels count from 1 and the list from 0, so label 1 takes the first entry. When the merging
    // state has no suitable image, setObjectImage puts the placeholder in its place.
    mValueIndex = value - 1;
    setObjectImage(imageSuitableToState());
}

void CFTPicture::Reset()
{
    // Goes back to the first entry of the list, as SetValue(1) would.
    mValueIndex = 0;
    setObjectImage(imageSuitableToState());
}

void CFTPicture::Clear()
{
    // An empty picture is a transparent image and not a null one, because setObjectImage would
    // turn null into the placeholder while merging. If the registry lacks the image, an equivalent
    // one is made here.
    CDDImageRef transparent = CDDImageRegistry::imageNamed(QStringLiteral("transparent_10x10"));
    if (!transparent) {
        QImage clear(10, 10, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        transparent = CDDImage::fromImage(clear);
    }
    setObjectImage(transparent);
}

// --- crop ------------------------------------------------------------------------------------

void CFTPicture::setSrcRect(double sx, double sy, double sw, double sh)
{
    // Changing the crop also resizes the frame, so that the image keeps its scale: a frame 200
    // wide showing a crop 100 wide becomes 50 * 200 / 100 = 100 wide when the crop shrinks to 50.
    // Without an earlier crop the whole image size is the base. Placing mode 1 leaves the frame
    // alone.
    if (mPlacingMode != 1) {
        double w = GetSizeX(), h = GetSizeY();
        if (hasSrcRect()) {
            if (getSrcRectWidth() != 0)
                w = sw * w / getSrcRectWidth();
            if (getSrcRectHeight() != 0)
                h = sh * h / getSrcRectHeight();
        } else if (mPicture.getImageSizeX() > 0 && mPicture.getImageSizeY() > 0) {
            w = sw * w / mPicture.getImageSizeX();
            h = sh * h / mPicture.getImageSizeY();
        }
        SetSize(w, h);
    }
    // The new rectangle is stored after the sizes are worked out, since they depend on the old
    // one.
    mPicture.setSrcRect(sx, sy, sw, sh);
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::clearSrcRect()
{
    // Going through setSrcRect lets the frame grow back with the crop: a frame 100 wide showing 50
    // of 200 pixels becomes 400 wide. The crop flag is cleared last, after the full rectangle has
    // been set.
    setSrcRect(0, 0, mPicture.getImageSizeX(), mPicture.getImageSizeY());
    mPicture.hasCrop = false;
}

void CFTPicture::setDataWithoutChangingBounds(const CDDImageRef &image, bool crop)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    setObjectImage(image);
    if (crop && image && w > 0 && h > 0) {
        const double iw = image->width(), ih = image->height();
        if (iw > 0 && ih > 0) {
            // The largest centred part of the image with the frame's proportions is chosen. For an
            // image of 400 x 300 in a frame of 200 x 100, the frame is relatively wider, so s =
            // 100 * 400 / 200 = 200 and the crop is (0, 50, 400, 200). In a frame of 100 x 100, s
            // is 300 and the crop is (50, 0, 300, 300).
            const double ri = iw / ih, rf = w / h;
            if (rf > ri) {
                const double s = h * iw / w;
                setSrcRect(0, (ih - s) / 2, iw, s);
            } else {
                const double s = w * ih / h;
                setSrcRect((iw - s) / 2, 0, s, ih);
            }
        }
    }
    // setSrcRect may have resized the frame, so the origin and size saved at the start are put
    // back.
    SetOrigin(x, y);
    SetSize(w, h);
}

// --- operations ------------------------------------------------------------------------------

void CFTPicture::StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot)
{
    if (mode != 2 && mode != 3 && mode != 5 && mode != 8)
        return;
    CFTComponent::StartOperation(mode, view, modifierFlags, dot);
    // An uncropped picture gets the rectangle of the whole image, so that the values remembered
    // below are usable as a starting point. The size is set again because clearSrcRect can change
    // it on the way.
    if (!hasSrcRect()) {
        const double w = GetSizeX(), h = GetSizeY();
        clearSrcRect();
        SetSize(w, h);
    }
    mdLastSrcX = getSrcRectX();
    mdLastSrcY = getSrcRectY();
    mdLastSrcWidth = getSrcRectWidth();
    mdLastSrcHeight = getSrcRectHeight();
}

void CFTPicture::Move(double dx, double dy, const CFTCoreView *view)
{
    const bool crop = view && FTViewHooks::cropMode && FTViewHooks::cropMode(view);
    if (!crop) {
        SetOrigin(GetOriginX() + dx, GetOriginY() + dy);
        return;
    }
    // In crop mode the frame stays and the image slides beneath it, so the crop moves against the
    // drag, turned by the angle and scaled to image units. At angle 0, with 400 image units across
    // a frame 100 wide, dx = 10 shifts the crop by -40. The y sign is the opposite one because the
    // image's y axis points upwards. A frame without width or height would divide by zero and is
    // left out.
    const double a = GetAngle(), sw = getSrcRectWidth(), sh = getSrcRectHeight();
    const double w = GetSizeX(), h = GetSizeY();
    if (w == 0 || h == 0)
        return;
    double ox = -dx * std::cos(a) * sw / w - dy * std::sin(a) * sh / h;
    double oy = dy * std::cos(a) * sh / h - dx * std::sin(a) * sw / w;
    if (IsFlipX())
        ox = -ox;
    if (IsFlipY())
        oy = -oy;
    mPicture.setSrcRect(getSrcRectX() + ox, getSrcRectY() + oy, sw, sh);
    mPicture.updateCash();
    invalidateShadowImage();
}

void CFTPicture::MoveDot(int &dot, double dx, double dy, const CFTCoreView *view)
{
    // The drag is turned back by the angle, so that everything below can work on the unrotated
    // frame.
    const double a = GetAngle();
    if (a != 0)
        rotatePoint(&dx, &dy, -a, 0, 0);
    // The centre is noted before the resize, because turnCentreAbout needs the old one once the
    // frame has changed.
    const double cx0 = GetOriginX() + GetSizeX() / 2, cy0 = GetOriginY() + GetSizeY() / 2;
    const bool crop = view && FTViewHooks::cropMode && FTViewHooks::cropMode(view);
    if (crop && GetSizeX() != 0 && GetSizeY() != 0) {
        if (!hasSrcRect())
            mPicture.setSrcRect(0, 0, mPicture.getImageSizeX(), mPicture.getImageSizeY());
        // Image units per unit of the frame: a crop 400 wide in a frame 100 wide gives kx = 4, so
        // a drag of 10 changes the crop by 40. The crop has to be changed before
        // CFTComponent::MoveDot, while the frame still has its old size.
        const double kx = getSrcRectWidth() / GetSizeX(), ky = getSrcRectHeight() / GetSizeY();
        int code = dot;
        double s = 1;
        // In a dot code, 0x1 marks a dot that acts on y and 0x2 tells its side; 0x4 and 0x8 do the
        // same for x. The side is swapped for the upward axis and once more for each flip: dot 5
        // becomes 7, and with a horizontal flip 15.
        if (code & 0x1) {
            code ^= 0x2; // the image's y axis points upwards
            s = -1;
        }
        double ddx = kx * dx, ddy = s * ky * dy;
        if (IsFlipX()) {
            ddx = -ddx;
            if (code & 0x4)
                code ^= 0x8;
        }
        if (IsFlipY()) {
            ddy = -ddy;
            if (code & 0x1)
                code ^= 0x2;
        }
        double sx = getSrcRectX(), sy = getSrcRectY(), sw = getSrcRectWidth(), sh = getSrcRectHeight();
        CFTComponent::ChangeBoundWithDot(code, ddx, ddy, sx, sy, sw, sh, true);
        mPicture.setSrcRect(sx, sy, sw, sh);
        mPicture.updateCash();
    }
    // MoveDot takes dot by reference and can change it when the drag crosses the opposite side, so
    // the old code is kept for flipForCrossedDot to compare.
    const int before = dot;
    CFTComponent::MoveDot(dot, dx, dy, view);
    flipForCrossedDot(before, dot);
    turnCentreAbout(a, cx0, cy0);
    invalidateShadowImage();
}

void CFTPicture::ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags)
{
    if (!dx || !dy)
        return;
    // Just the four corner dots keep the proportions, and holding Shift lets them go free.
    if (!(dot == 5 || dot == 7 || dot == 13 || dot == 15) || (modifierFlags & kShiftKeyMask))
        return;
    const double a = GetAngle();
    if (a != 0)
        rotatePoint(dx, dy, -a, 0, 0);
    // At dots 7 and 13 the picture grows when x and y move in opposite directions, hence the
    // minus. The longer side leads: from a size of 200 x 100, dx = 20 gives dy = 10 at dot 5 and
    // -10 at dot 7. The zero tests avoid a division by zero.
    const double sign = (dot == 7 || dot == 13) ? -1 : 1;
    if (mdLastSizeX >= mdLastSizeY) {
        if (mdLastSizeX != 0)
            *dy = sign * mdLastSizeY * *dx / mdLastSizeX;
    } else if (mdLastSizeY != 0) {
        *dx = sign * mdLastSizeX * *dy / mdLastSizeY;
    }
    if (a != 0)
        rotatePoint(dx, dy, a, 0, 0);
}

CFTComponent *CFTPicture::PickMe(double px, double py, bool &flag, double tol, actionType &action, int n)
{
    // Turning the point back about the centre allows a test against the unrotated frame. The whole
    // interior counts as a hit, transparent parts included, but the edge itself does not; beyond
    // it, the base is asked only when flag is set.
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    if (x < px && px < x + w && y < py && py < y + h) {
        action = kActionInside;
        return this;
    }
    return flag ? CFTComponent::PickMe(px, py, flag, tol, action, n) : nullptr;
}

int CFTPicture::PickMyDot(double px, double py, double tol)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    return CFTComponent::PickMyDot(px, py, tol);
}

// --- drawing ---------------------------------------------------------------------------------

void CFTPicture::Draw(const CDDDrawer *drawer, bool, bool, bool output)
{
    if (!drawer)
        return;
    // A window's canvas does not wait while the picture's file is read: its place is shown.
    if (drawer->readPicture && !mPicture.getData() && !mPicture.getDataRef().getData().isEmpty()) {
        // If readPicture returns true without an image, the grey place is drawn and the method
        // stops; with an image, that image is kept and later draws skip this step. If it returns
        // false, drawing goes on and objectImage reads the file directly.
        CDDImageRef read;
        if (drawer->readPicture(mPicture.getDataRef().getData(), &read)) {
            if (!read) {
                drawPlaceOfPicture(drawer);
                return;
            }
            mPicture.setData(read);
        }
    }
    // The shadow comes first so that it lies beneath the picture. A drawer already in its shadow
    // pass skips it, or a shadow would be given a shadow.
    if (HasShadow() && !drawer->shadowPass)
        mShadow.draw(this, drawer);
    // Output, and a drawer that checks the image state, leave out a picture without a suitable
    // image. Elsewhere drawing goes on with whatever image is set, such as the placeholder.
    if ((output || drawer->checkImageState) && !imageSuitableToState())
        return;
    // Called for its side effect: it loads a referenced image into mPicture, which does the
    // drawing below.
    objectImage();
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    CDDPictureDrawArgs args;
    args.frame = QRectF(x, y, w, h);
    args.masked = IsMasked();
    args.mask = &mMask;
    args.tinted = isTintedImage();
    if (!mColor.isNil())
        args.tint = mColor.getData();
    args.opacity = mfImageOpacity;
    args.drawer = drawer;
    args.placing = mPlacingMode;
    args.angle = GetAngle();
    args.flipX = IsFlipX();
    args.flipY = IsFlipY();
    args.tileScale = mfTileScale;
    args.outline = drawer->PathRect(x, y, w, h);
    // Merged files can have any proportions, so they are fitted into the frame; a plain picture is
    // stretched to fill it.
    args.filling = mbPictureSourceState ? fillingFit : fillingStretch;
    args.shapeKind = 0;
    if (IsStroked()) {
        args.frameColor = mOutlineColor.getData();
        args.framePen = mOutlinePen;
    }
    args.gradient = IsFilled();
    // Angle and offset are stored separately for linear and radial gradients. A plain colour fill
    // passes the radial pair.
    const bool linear = GetFillingType() == kFillLinearGradient;
    args.gradientAngle = linear ? m_gradientAngle : m_gradientRadialAngle;
    args.gradientOffset = linear ? m_gradientOffset : m_gradientRadialOffset;
    args.gradientRadius = GetGradientRadius();
    args.gradientWidth = m_gradientWidth;
    if (!m_firstGradientColor.isNil())
        args.gradientColor1 = m_firstGradientColor.getData();
    if (!m_secondGradientColor.isNil())
        args.gradientColor2 = m_secondGradientColor.getData();
    args.fillType = GetFillingType();
    mPicture.draw(args);
}

void CFTPicture::drawPlaceOfPicture(const CDDDrawer *drawer) const
{
    QPainter *p = drawer->painter();
    if (!p || drawer->shadowPass)
        return;
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    // Saving and restoring the painter keeps the picture's rotation and flips away from whatever
    // is drawn next.
    p->save();
    p->setTransform(CDDDrawer::figureTransform(x, y, w, h, GetAngle(), IsFlipX(), IsFlipY()), true);
    p->fillRect(QRectF(x, y, w, h), QColor(128, 128, 128, 56));
    p->restore();
}

// --- copying ---------------------------------------------------------------------------------

void CFTPicture::Copy(const CFTComponent *source)
{
    if (!source || source == this)
        return;
    CFTComponent::Copy(source);
    SetFilled(source->IsFilled());
    SetTintImageColor(source->GetTintImageColor());
    SetDataPlacing(source->GetDataPlacing());
    SetTileScale(source->GetTileScale());
    SetImageOpacity(float(source->GetImageOpacity()));
    setDataRef(source->getDataRef());
    setFlipX(source->IsFlipX());
    setFlipY(source->IsFlipY());
    if (void *data = source->GetObjectData())
        SetObjectData(data);
    else
        setObjectImage(nullptr);
    setReplaceable(source->isReplaceable());
    // The crop is set on mPicture directly, because setSrcRect of this class would rescale the
    // frame. It follows the image, which has been replaced above.
    if (const auto *picture = dynamic_cast<const CFTPicture *>(source)) {
        if (picture->hasSrcRect())
            mPicture.setSrcRect(picture->getSrcRectX(), picture->getSrcRectY(), picture->getSrcRectWidth(),
                                picture->getSrcRectHeight());
    }
    SetMasked(source->IsMasked());
    if (const CDDPicture *mask = source->getMask(); mask && mask->getData())
        setMask(CDDPicture(mask->getData()));
}

// --- archive ---------------------------------------------------------------------------------

// A reference read from a document names a file of the package: only a plain file name is
// taken, so a document cannot make the picture point at any other file on the computer.
void CFTPicture::readDataRef(const CDDArchive &archive, const char *key, CDDPicture &picture, QString *value)
{
    // An absent or empty key leaves value and picture untouched. A refused reference leaves the
    // picture as it was and empties value; an accepted one puts the stored name in value and the
    // path in the picture.
    QString stored;
    if (!archive.GetData(key, &stored) || stored.isEmpty())
        return;
    *value = stored;
    if (!CDDArchive::isPlainPackageName(stored)) {
        qWarning().noquote() << QStringLiteral("Refused picture reference '%1': not a file of the document").arg(stored);
        value->clear();
        return;
    }
    // An archive without a path has no package to look in, so the bare name is kept as the
    // reference.
    const QString path = archive.GetArchivePath().isEmpty() ? stored : archive.packageFilePath(stored);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Refused picture reference '%1': not a file of the document").arg(stored);
        value->clear();
        return;
    }
    // Only a regular file of bounded size is ever opened: a pipe would block reading for ever,
    // a huge file would be copied and decoded whole. A missing file is left to the picture's
    // own lookup (clip art, masks).
    QString why;
    if (!archive.GetArchivePath().isEmpty() && QFileInfo::exists(path) && !archive.isReadablePackageFile(stored, &why)) {
        archive.noteLeftOut(QStringLiteral("The picture \"%1\" was left out: %2.").arg(stored, why));
        value->clear();
        return;
    }
    picture.setDataRef(CDDString(path));
}

void CFTPicture::afterPictureRead(const CDDArchive &archive, CDDPicture &picture, const CDDString *maskName)
{
    // An image that came without a reference lends its own name, less the prefix:
    // "FULLSIZE_cat.png" becomes "cat.png".
    if (picture.getDataRef().getData().isEmpty() && picture.getData()) {
        QString name = picture.getData()->name();
        if (name.startsWith(QLatin1String("FULLSIZE_")))
            name = name.mid(kFullSizePrefixLength);
        if (!name.isEmpty())
            picture.setDataRef(CDDString(name));
    }
    const QString ref = picture.getDataRef().getData();
    if (ref.isEmpty() || archive.packageType != kPackageDocument)
        return;
    // A picture of a document that is only shown is drawn from its file in the package.
    if (archive.isShownOnly() && QFileInfo(ref).isFile())
        return;
    if (picture.prefetchData(maskName))
        return;
    // Keep the picture's file apart from the package, which may be rewritten while it is used.
    const QString temp = CCEnvironment::tempPath();
    if (temp.isEmpty() || !QFileInfo(ref).isFile())
        return;
    // The reference moves to the copy only after copying has succeeded; otherwise the picture goes
    // on pointing at the file it had.
    const QString copy = CCEnvironment::nextTempFileGUID(QFileInfo(ref).fileName(), temp);
    if (!copy.isEmpty() && CCEnvironment::copyFilePathToTempFilePath(ref, QFileInfo(copy).fileName()))
        picture.setDataRef(CDDString(copy));
}

bool CFTPicture::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    CFTComponent::Serialize(archive, list);
    if (archive.storing) {
        // Loads a picture that has so far been only a reference, so that its data is there to be
        // stored.
        objectImage();
        archive.SetData(key_Opacity, mfImageOpacity);
        archive.SetData(key_Mask, mbMasked);
        // The reference is remembered and put back after both writes, so that nothing the archive
        // does to it while storing stays in the live picture. It is written after the picture, as
        // it stands at that point.
        const CDDString remembered = mPicture.getDataRef();
        archive.SetData(key_Picture, mPicture);
        archive.SetData(key_DataRef, mPicture.getDataRef());
        mPicture.setDataRef(remembered);
        archive.SetData(key_MaskPicture, mMask);
        archive.SetData(key_MaskDataRef, mMask.getDataRef());
        archive.SetData(key_PlaceMode, int(mPlacingMode));
        archive.SetData(key_TileScale, mfTileScale);
        archive.SetData(key_PictureSource, mPictureSource);
        archive.SetData(key_PictureSourceState, mbPictureSourceState);
        archive.SetData(key_HasSrcRect, hasSrcRect());
        if (hasSrcRect()) {
            archive.SetData(key_SrcRectX, getSrcRectX());
            archive.SetData(key_SrcRectY, getSrcRectY());
            archive.SetData(key_SrcRectWidth, getSrcRectWidth());
            archive.SetData(key_SrcRectHeight, getSrcRectHeight());
        }
        archive.SetData(key_Replaceable, mbReplaceable);
        if (!mDataArray.isEmpty()) {
            QVariantList entries;
            for (const QString &path : mDataArray)
                entries << path;
            archive.SetData(key_DataArray, entries);
        }
        return true;
    }

    QVariantList entries;
    QStringList paths;
    if (archive.GetData(key_DataArray, &entries)) {
        for (const QVariant &entry : entries)
            if (entry.typeId() == QMetaType::QString)
                paths << entry.toString();
    }
    // Entries that are not strings have been dropped, and a record without the key empties the
    // list.
    setDataArray(paths);
    archive.GetData(key_Opacity, &mfImageOpacity);
    archive.GetData(key_Mask, &mbMasked);

    QString dataRef;
    readDataRef(archive, key_DataRef, mPicture, &dataRef);
    archive.GetData(key_Picture, mPicture);
    afterPictureRead(archive, mPicture, nullptr);

    QString maskRef;
    readDataRef(archive, key_MaskDataRef, mMask, &maskRef);
    // When the archive holds no mask picture but names one, the registry is asked first and then
    // the file. A mask read from a file is converted and registered under its name, so that
    // another picture using it finds it there. If both fail, loading continues with a warning.
    if (!archive.GetData(key_MaskPicture, mMask) && !mMask.getDataRef().getData().isEmpty()) {
        CDDImageRef mask = maskRef.isEmpty() ? nullptr : CDDImageRegistry::imageNamed(maskRef);
        if (!mask) {
            if (CDDImageRef loaded = CDDPicture::getDataFromRef(mMask.getDataRef())) {
                QImage alpha = loaded->image();
                if (convertMaskImage(alpha)) {
                    mask = CDDImage::fromImage(alpha);
                    CDDImageRegistry::setName(mask, maskRef);
                }
            }
        }
        if (mask)
            mMask.setData(mask);
        else
            qWarning().noquote() << QStringLiteral("Corrupted Picture Mask: '%1' and '%2' mask data not found. Will be ignored.")
                                        .arg(maskRef, mMask.getDataRef().getData());
    }
    const CDDString maskName(maskRef);
    afterPictureRead(archive, mMask, &maskName);

    int place = mPlacingMode;
    if (archive.GetData(key_PlaceMode, &place))
        mPlacingMode = place;
    // A record without a tile scale gets the image's area, so the picture must have been read by
    // now: 200 x 100 gives 20000. The lower bound of 1 covers an image without a size.
    if (!archive.GetData(key_TileScale, &mfTileScale)) {
        const double area = mPicture.getImageSizeX() * mPicture.getImageSizeY();
        mfTileScale = float(std::max(area, 1.0));
    }
    // The fields are assigned directly, since setPictureSource would empty the list read above.
    // Missing keys leave a plain picture with merging off.
    mPictureSource = 0;
    archive.GetData(key_PictureSource, &mPictureSource);
    mbPictureSourceState = false;
    archive.GetData(key_PictureSourceState, &mbPictureSourceState);
    bool hasCrop = false;
    archive.GetData(key_HasSrcRect, &hasCrop);
    if (hasCrop) {
        float sx = 0, sy = 0, sw = 0, sh = 0;
        archive.GetData(key_SrcRectX, &sx);
        archive.GetData(key_SrcRectY, &sy);
        archive.GetData(key_SrcRectWidth, &sw);
        archive.GetData(key_SrcRectHeight, &sh);
        // Set on mPicture, as in Copy, so that restoring the crop does not rescale the frame.
        mPicture.setSrcRect(sx, sy, sw, sh);
    }
    archive.GetData(key_Replaceable, &mbReplaceable);
    bool tint = false;
    // A true value turns the fill on as a plain colour and then reads that colour; absent or false
    // changes nothing.
    if (archive.GetData("Tint", &tint) && tint) {
        SetFilled(true);
        archive.GetData(key_Color, &mColor);
    }
    // Much of the above was written straight into the fields, past the setters, so the refresh
    // they would have done is made once here.
    mPicture.updateCash();
    invalidateShadowImage();
    return true;
}
