// Wrapper keys of smart shapes, pictures (tint, mask, opacity, tiling, original size,
// replacement, merging) and the geometry sheet (rotation, flips, nudging).

#include "document/CComponentKeys_p.h"

#include "document/CCDocument.h"
#include "document/CCDocumentLinks.h"
#include "foundation/CDDPicture.h"
#include "foundation/FTBundle.h"
#include "foundation/FTMaskImage.h"
#include "foundation/FTUtilities.h"
#include "model/CFTPicture.h"
#include "platform/KeyValueArrayController.h"
#include "platform/UndoManager.h"

#include <cmath>

namespace ckeys {

namespace {

// The tile size t of a tiled picture and the model's tile scale s: s = 487764 / t^3 (a tile
// scale of 1 is a tile of 78.717 points, the cube root of 487764).
constexpr double kTileVolume = 487764.0;

// Reads through the key and not the model, so the conditions in that key's getter apply to whoever
// asks.
QVariant key(const CComponent &w, const char *name)
{
    return w.valueForKey(QString::fromLatin1(name));
}

// Null counts as false, which lets conditions build on one another: imageTintColor asks
// imageTinted, which asks hasImage. A component without an image therefore answers null for the
// tint colour too.
bool isTrue(const CComponent &w, const char *name)
{
    const QVariant v = key(w, name);
    return v.isValid() && v.toBool();
}

// Null for a component that is not a picture, so callers test the result or rely on a getter that
// already did.
CFTPicture *picture(const CComponent &w)
{
    return dynamic_cast<CFTPicture *>(comp(w));
}

// For changes that can alter the area an object covers. The old area is invalidated before the
// change and show() follows it; without the first step, parts of the old outline could stay on
// screen.
Options redrawn()
{
    Options o;
    o.redrawBefore = true;
    return o;
}

} // namespace

// Where a component lacks a feature the getter answers null, and pattern() then drops the write.
// That is why the change callbacks here call the model without checking again.
void addShapeAndPictureKeys(CComponent::KeyTable &t)
{
    // --- smart shapes ---
    add(
        t, "smartShapeType", [](const CComponent &w) { return QVariant(int(comp(w)->getType())); }, asInt,
        [](CComponent &w, const QVariant &v) { comp(w)->setType(compType(v.toInt())); }, "Set Smart Shape Type",
        redrawn());
    add(
        t, "smartShapeSideCount",
        [](const CComponent &w) {
            return comp(w)->canChangeSideCount() ? QVariant(int(comp(w)->GetSideCount())) : QVariant();
        },
        asInt, [](CComponent &w, const QVariant &v) { comp(w)->SetSideCount(v.toInt()); }, "Set Side Count", redrawn());
    add(
        t, "smartShapeCurveRadius",
        [](const CComponent &w) { return comp(w)->canCurved() ? QVariant(comp(w)->GetCurveRadius()) : QVariant(); },
        asDouble, [](CComponent &w, const QVariant &v) { comp(w)->SetCurveRadius(v.toDouble()); }, "Set Curve Radius",
        redrawn());

    // --- pictures ---
    addOwn(t, "hasImage", [](const CComponent &w) { return QVariant(comp(w)->hasImage()); }, nullptr);
    // Captured by value in the getters below, because they live on in the key table after this
    // function has returned.
    const auto withImage = [](const CComponent &w) { return isTrue(w, "hasImage"); };
    add(
        t, "imageTinted",
        [withImage](const CComponent &w) { return withImage(w) ? QVariant(comp(w)->isTintedImage()) : QVariant(); },
        asBool, [](CComponent &w, const QVariant &v) { comp(w)->setTintedImage(v.toBool()); }, "Set Tint");
    add(
        t, "imageTintColor",
        [](const CComponent &w) { return isTrue(w, "imageTinted") ? colourOf(comp(w)->GetTintImageColor()) : QVariant(); },
        asColor,
        [](CComponent &w, const QVariant &v) {
            const CDDColor colour = toCDDColor(v);
            comp(w)->SetTintImageColor(&colour);
        },
        "Change Tint Color");
    add(
        t, "imageMasked",
        [withImage](const CComponent &w) { return withImage(w) ? QVariant(comp(w)->IsMasked()) : QVariant(); }, asBool,
        [](CComponent &w, const QVariant &v) { comp(w)->SetMasked(v.toBool()); }, "Set Mask");
    // This key has its own setter because a mask is an image together with a file reference. The
    // condition is imageMasked and not the old value, so a first mask can be set where there was
    // none.
    addOwn(
        t, "imageMask",
        [](const CComponent &w) {
            const CDDPicture *mask = isTrue(w, "imageMasked") ? comp(w)->getMask() : nullptr;
            return mask ? imageValue(mask->getData()) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            const CDDImageRef image = imageOf(written);
            if (!isTrue(w, "imageMasked") || !image)
                return;
            const QVariant old = key(w, "imageMask");
            // Writing the mask that is already in place stops here, before an undo step is
            // registered.
            if (imageOf(old) == image)
                return;
            w.registerUndoForKey(QStringLiteral("imageMask"), old.isValid() ? old : QVariant());
            // A picture that is a mask already (the mask catalog's) keeps its image and name.
            QImage pixels = image->image();
            CDDPicture mask(convertMaskImage(pixels) ? CDDImage::fromImage(pixels) : image);
            // The reference is resolved from the name of the image that was written, since the
            // converted pixels are a new image. With an empty answer the mask is stored without a
            // reference.
            const QString reference = resolvePictureReference(image->name(), true);
            if (!reference.isEmpty())
                mask.setDataRef(CDDString(reference));
            comp(w)->setMask(mask);
            w.show();
            w.nameAction("Set Mask");
        });
    // Getter and converter both round to single precision, so a rewritten 0.3 compares equal to
    // the stored one and adds no undo step.
    add(
        t, "imageOpacity",
        [withImage](const CComponent &w) {
            return withImage(w) ? QVariant(double(float(comp(w)->GetImageOpacity()))) : QVariant();
        },
        asFloat, [](CComponent &w, const QVariant &v) { comp(w)->SetImageOpacity(float(v.toDouble())); },
        "Set Filling Image Opacity");
    // Placing 1 means tiled. The other placings read as false, and switching tiling off stores 0.
    add(
        t, "imageTiled",
        [withImage](const CComponent &w) { return withImage(w) ? QVariant(comp(w)->GetDataPlacing() == 1) : QVariant(); },
        asBool,
        [](CComponent &w, const QVariant &v) {
            comp(w)->SetDataPlacing(v.toBool() ? 1 : 0);
            // The write came in through imageTiled, so observers of the separate key
            // fillImageStyle are told by hand.
            w.didChangeValueForKey(QStringLiteral("fillImageStyle"));
        },
        "Set Tile");
    // The key speaks in tile size while the model stores a scale, and the two formulas are
    // inverses. A scale of 8 reads as the cube root of 60970.5, about 39.36 points, half the size
    // at scale 1. Writing 100 stores 487764 / 1000000, about 0.488.
    add(
        t, "imageTile",
        [](const CComponent &w) {
            if (!isTrue(w, "imageTiled"))
                return QVariant();
            const double scale = comp(w)->GetTileScale();
            // A scale of zero would divide by zero and a negative one has no meaningful size, so
            // both read as null.
            return scale > 0 ? QVariant(std::cbrt(kTileVolume / scale)) : QVariant();
        },
        asDouble,
        [](CComponent &w, const QVariant &v) {
            const double size = v.toDouble();
            // A size of zero would divide by zero and a negative one would give a negative scale.
            if (size > 0)
                comp(w)->SetTileScale(float(kTileVolume / (size * size * size)));
        },
        "Set Tile Scale");
    // A command in the form of a key: a non-null answer says it can be used, and the setter
    // ignores the written value.
    addOwn(
        t, "imageOriginalSize",
        [](const CComponent &w) {
            const CFTPicture *p = picture(w);
            return p && p->hasImageOriginalSize() ? QVariant(1) : QVariant();
        },
        [](CComponent &w, const QVariant &) {
            CFTPicture *p = picture(w);
            if (!p || !p->hasImageOriginalSize() || !w.document())
                return;
            const double iw = p->getData().getImageSizeX(), ih = p->getData().getImageSizeY();
            // Nothing happens for an image without a usable size, or when the frame already has
            // exactly the image's width and height.
            if (iw <= 0 || ih <= 0 || (p->GetSizeX() == iw && p->GetSizeY() == ih))
                return;
            // Width and height are passed while both origin coordinates stay unset. The frame is
            // changed through the document and not on the model directly.
            w.document()->setFrame(std::nullopt, std::nullopt, iw, ih, false, {&w}, true);
            w.nameAction("Set Original Size");
        });
    addOwn(
        t, "imageMerged",
        [](const CComponent &w) {
            const CFTPicture *p = picture(w);
            return p ? QVariant(p->getPictureSourceState()) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            const QVariant old = key(w, "imageMerged");
            // A null write counts as switching merging off.
            const bool merged = written.isValid() && written.toBool();
            if (!old.isValid() || old.toBool() == merged)
                return;
            w.registerUndoForKey(QStringLiteral("imageMerged"), old);
            // The last argument keeps a name the undo group already has, so a larger command that
            // includes this change is not renamed.
            w.nameAction("Set Merged Image", "cc", true);
            // The two window keys are announced around the whole change, image swap included, and
            // closed in reverse order. Each announcement needs its counterpart below, so do not
            // return between them.
            CCWindowController *controller = w.windowController();
            if (controller) {
                controller->willChangeValueForKey(QStringLiteral("openImageEditorDialog"));
                controller->willChangeValueForKey(QStringLiteral("cropMode"));
            }
            // Not null here: for anything but a picture the getter answered null, and the setter
            // has already returned.
            CFTPicture *p = picture(w);
            p->setPictureSourceState(merged);
            // The image that fits the new state is installed through setForCFTPictureImage, which
            // registers its own undo for image, frame and reference. Passing false leaves the
            // frame as it is. Without a suitable image the current one stays.
            if (CDDImageRef suiting = p->imageSuitableToState())
                w.setForCFTPictureImage(imageValue(suiting), false);
            if (controller) {
                controller->didChangeValueForKey(QStringLiteral("cropMode"));
                controller->didChangeValueForKey(QStringLiteral("openImageEditorDialog"));
            }
            w.show();
        });
    // The source can be read and written only while merging is on, because a null old value stops
    // the setter.
    addOwn(
        t, "imageMergedSourceType",
        [](const CComponent &w) {
            const CFTPicture *p = picture(w);
            return p && isTrue(w, "imageMerged") ? QVariant(p->getPictureSource()) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            const QVariant old = key(w, "imageMergedSourceType");
            const QVariant source = asInt(written);
            if (!old.isValid() || !source.isValid() || old == source)
                return;
            w.registerUndoForKey(QStringLiteral("imageMergedSourceType"), old);
            w.nameAction("Set Merged Image Source", "cc", true);
            CFTPicture *p = picture(w);
            p->setPictureSource(source.toInt());
            if (CDDImageRef suiting = p->imageSuitableToState())
                w.setForCFTPictureImage(imageValue(suiting), false);
            // Each list source has its chooser in the window; "Contacts" has none (there is no
            // address book here).
            static const char *const choosers[] = {nullptr, "openIPhotoImagePathesSelect:", "openListImagePathesSelect:",
                                                   "openApertureImagePathesSelect:", "openPhotosImagePathesSelect:"};
            // The source number is the index into the choosers, so the range test also protects
            // the array: 3 sends the Aperture selector, while 0 sends nothing.
            const int s = source.toInt();
            if (s >= 1 && s <= 4)
                if (CCWindowController *controller = w.windowController())
                    controller->sendAction(QString::fromLatin1(choosers[s]));
            w.show();
        });
    // The getter answers for the list sources 1 to 4. The setter compares with the model's own
    // array, so it also accepts a list while the source is 0.
    addOwn(
        t, "imageMergedDataArray",
        [](const CComponent &w) {
            const CFTPicture *p = picture(w);
            const int source = p ? p->getPictureSource() : 0;
            return source >= 1 && source <= 4 ? QVariant(p->dataArray()) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            CFTPicture *p = picture(w);
            const QVariant list = asStringList(written);
            if (!p || !list.isValid() || QVariant(p->dataArray()) == list)
                return;
            w.registerUndoForKey(QStringLiteral("imageMergedDataArray"), QVariant(p->dataArray()));
            w.nameAction("Set iPhoto Images", "cc", true);
            // The list is stored first, because the picture is asked for its suitable image right
            // after and should answer from the new list.
            p->setDataArray(list.toStringList());
            if (CDDImageRef suiting = p->imageSuitableToState())
                w.setForCFTPictureImage(imageValue(suiting), false);
            w.show();
            w.postBoundsNotice();
        });

    // --- geometry ---
    add(
        t, "rotateAngle",
        // The model keeps its own range of angles; the key answers [0, 2pi).
        [](const CComponent &w) {
            // Normalised here and in asAngle, so the comparison in pattern() sees two angles of
            // the same range. Writing -pi/2 is treated as 3pi/2.
            return comp(w)->canRotate() ? QVariant(FTNormalizeMathAngle(comp(w)->GetAngle())) : QVariant();
        },
        asAngle,
        [](CComponent &w, const QVariant &v) { comp(w)->SetAngle(v.toDouble()); }, "Rotate", redrawn());
    add(
        t, "flipX", [](const CComponent &w) { return comp(w)->canFlipX() ? QVariant(comp(w)->IsFlipX()) : QVariant(); },
        asBool, [](CComponent &w, const QVariant &v) { comp(w)->setFlipX(v.toBool()); }, "Flip", redrawn());
    add(
        t, "flipY", [](const CComponent &w) { return comp(w)->canFlipY() ? QVariant(comp(w)->IsFlipY()) : QVariant(); },
        asBool, [](CComponent &w, const QVariant &v) { comp(w)->setFlipY(v.toBool()); }, "Flip", redrawn());
    // One pass each for toggleFlipX and toggleFlipY. The key name is captured by value because the
    // closures outlive the loop.
    for (const char *axis : {"X", "Y"}) {
        const QString flip = QStringLiteral("flip") + QLatin1String(axis);
        addOwn(
            t, axis[0] == 'X' ? "toggleFlipX" : "toggleFlipY",
            [flip](const CComponent &w) { return w.valueForKey(flip).isValid() ? QVariant(true) : QVariant(); },
            [flip](CComponent &w, const QVariant &) {
                // The toggle writes through flipX or flipY, whose setter registers the undo,
                // redraws and names the action. The written value is ignored, and a component that
                // cannot flip answers null and is left alone.
                const QVariant now = w.valueForKey(flip);
                if (now.isValid())
                    w.setValueForKey(!now.toBool(), flip);
            });
    }
    addOwn(
        t, "sizeDependsOnContents", [](const CComponent &w) { return QVariant(comp(w)->sizeDependsOnContents()); },
        nullptr);
}

} // namespace ckeys

using namespace ckeys;

// The order matters. Switching merging off may install another image through
// imageSuitableToState(), which would replace the new picture if it came second. If merging is off
// already, the key's setter returns without adding a step.
void CComponent::replaceImage(const QVariant &image, bool keepRatio)
{
    // Merging goes off first (its own undo step), then the picture is replaced.
    if (picture(*this))
        setValueForKey(QVariant(false), QStringLiteral("imageMerged"));
    setForCFTPictureImage(image, keepRatio);
}

namespace {

// What replacing a picture changes: its image, its frame and its file reference.
struct PictureState
{
    // Undo closures keep a copy of this struct, so it holds the values themselves and no pointer
    // to the picture.
    CDDImageRef image;
    double x, y, w, h;
    CDDString reference;
};

PictureState pictureState(const CFTPicture *p)
{
    return {p->objectImage(), p->GetOriginX(), p->GetOriginY(), p->GetSizeX(), p->GetSizeY(), p->getDataRef()};
}

// Puts a picture back as it was, exactly, and registers the state it had for redo.
void restorePicture(CComponent &w, const PictureState &state)
{
    auto *p = dynamic_cast<CFTPicture *>(w.ftComponent());
    if (!p)
        return;
    const PictureState now = pictureState(p);
    // The present state is registered before anything is written. Run by undo, this becomes the
    // redo step, and run by redo it becomes the next undo step.
    w.registerUndo([now](CComponent &self) { restorePicture(self, now); });
    p->setObjectImage(state.image);
    p->SetOrigin(state.x, state.y);
    p->SetSize(state.w, state.h);
    // The saved reference goes back as it is, without resolving the file a second time.
    p->setDataRef(state.reference);
    w.show();
}

} // namespace

// Replaces the image and with it the file reference; with keepRatio the frame takes the new
// proportions. No action name is set here, so the caller names the step.
void CComponent::setForCFTPictureImage(const QVariant &value, bool keepRatio)
{
    auto *p = dynamic_cast<CFTPicture *>(m_comp);
    if (!p)
        return;
    const CDDImageRef image = imageOf(value);
    // The old image and the old frame together: one Undo puts both back exactly.
    const PictureState old = pictureState(p);
    registerUndo([old](CComponent &self) { restorePicture(self, old); });
    p->setObjectImage(image);
    // Read after setObjectImage, so these are the dimensions of the new image.
    const double iw = p->getData().getImageSizeX(), ih = p->getData().getImageSizeY();
    // An image without width or height has no proportions: the frame stays.
    if (keepRatio && p->GetDataPlacing() != 1 && iw > 0 && ih > 0 && old.w > 0 && old.h > 0) {
        // The frame keeps its area and its centre and takes the image's proportions. A 200 x 100
        // frame given a square image has ratio 1 and area 20000, so it becomes about 141.4 x
        // 141.4, and its origin moves by about +29.3 and -20.7. Tiled pictures are excluded above.
        const double ratio = ih / iw;
        const double w = std::sqrt(old.w * old.h / ratio);
        const double h = ratio * w;
        p->SetSize(w, h);
        p->SetOrigin(old.x - (w - old.w) / 2, old.y - (h - old.h) / 2);
    }
    // An image without a name, or no image at all, clears the reference so that the old file is
    // not kept for the new content.
    const QString name = image ? image->name() : QString();
    p->setDataRef(CDDString(name.isEmpty() ? QString() : resolvePictureReference(name, false)));
    show();
}

// The move goes through the originX and originY keys, so it takes effect by way of their setters
// and not by a direct write to the model.
void CComponent::moveBy(double dx, double dy)
{
    if (!m_comp)
        return;
    setValueForKey(m_comp->GetOriginX() + dx, QStringLiteral("originX"));
    setValueForKey(m_comp->GetOriginY() + dy, QStringLiteral("originY"));
}

KeyValueArrayController *CComponent::imageMergedSourceTypes()
{
    // "Photos", "iPhoto" and "Aperture" are names, not localized; every Linux system has the
    // newest photo library, so all five rows stay.
    static KeyValueArrayController *list = [] {
        // The ids are the source numbers that imageMergedSourceType stores and uses to pick a
        // chooser, so they must stay in step with that table. The order here is the order of the
        // rows and is independent of the ids.
        KeyValueArrayController *l = sharedTypeList("imageMergedSourceTypes",
                                                    {{0, "Contacts"}, {4, "Photos"}, {1, "iPhoto"}, {3, "Aperture"},
                                                     {2, "Image List"}},
                                                    false);
        QVariantList rows = l->content();
        for (QVariant &row : rows) {
            // toMap() hands out a copy, so the edited map is assigned back to the row, and the
            // edited rows are handed back to the controller after the loop.
            QVariantMap map = row.toMap();
            const int id = map.value(QStringLiteral("id")).toInt();
            if (id == 0 || id == 2)
                map[QStringLiteral("lname")] = FTLocalizedString(map.value(QStringLiteral("lname")).toString(),
                                                                 QStringLiteral("cc"));
            row = map;
        }
        l->setContent(rows);
        return l;
    }();
    return list;
}
