// Wrapper keys of fill, stroke and shadow, the colour panel's colour, the default shadow and
// the fill picture's file.

#include "document/CComponentKeys_p.h"

#include "document/CCDocumentLinks.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDPicture.h"
#include "foundation/CDDShadow.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUtilities.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDefComponent.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "platform/KeyValueArrayController.h"
#include "platform/UndoManager.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <memory>

namespace ckeys {

namespace {

// One full turn in radians, used to convert between the angle keys and the model's fractions of a
// turn.
constexpr double kTwoPi = 2 * M_PI;

// Reads go through valueForKey, so a key that depends on another one sees the same conditions as
// an outside reader.
QVariant key(const CComponent &w, const char *name)
{
    return w.valueForKey(QString::fromLatin1(name));
}

// A key that does not apply counts as false. A component that cannot be filled or stroked is thus
// treated like one whose fill or stroke is off.
bool isTrue(const CComponent &w, const char *name)
{
    const QVariant v = key(w, name);
    return v.isValid() && v.toBool();
}

// Returns -1 when there is no fill. It cannot be 0, because 0 is a real type, "Color Fill" in
// fillingTypes().
int fillingType(const CComponent &w)
{
    const QVariant v = key(w, "fillingType");
    return v.isValid() ? v.toInt() : -1;
}

// The document's default box, or null when the wrapper has no document. The sticky hooks below
// write a new setting to it as well as to the component, and each tests for null first.
CFTComponent *defBox(const CComponent &w)
{
    CFTCoreDoc *doc = w.currentCoreDoc();
    return doc ? static_cast<CFTComponent *>(doc->getDefComponentBox()) : nullptr;
}

// Counterpart of defBox for text. Only the fill colour and the stroke colour are passed on to it.
CFTComponent *defText(const CComponent &w)
{
    CFTCoreDoc *doc = w.currentCoreDoc();
    return doc ? static_cast<CFTComponent *>(doc->getDefComponentText()) : nullptr;
}

// The window's command that opens the image editor depends on the fill.
void aroundImageEditor(CComponent &w, const std::function<void()> &change)
{
    // The controller is fetched once, so the "will" and "did" notices go to the same object even
    // if the change affects the window. Without a window the change still runs, just unannounced.
    CCWindowController *controller = w.windowController();
    if (controller)
        controller->willChangeValueForKey(QStringLiteral("openImageEditorDialog"));
    change();
    if (controller)
        controller->didChangeValueForKey(QStringLiteral("openImageEditorDialog"));
}

// A colour key that applies only under a condition (instead of a nil old value).
void addColour(CComponent::KeyTable &t, const char *name, Get get, std::function<bool(const CComponent &)> applies,
               Change change, const char *action, Change sticky = {})
{
    Options options;
    // The hook that also updates the defaults; it is empty when the caller leaves it out, as
    // shadowColor does.
    options.sticky = std::move(sticky);
    // The condition is wrapped around the getter, so the colour reads as invalid whenever it does
    // not apply, even though the model may still hold one.
    t.insert(QString::fromLatin1(name),
             pattern(
                 name, [get, applies](const CComponent &w) { return applies(w) ? get(w) : QVariant(); }, asColor,
                 std::move(change), action, options));
}

} // namespace

// Turns a picture's name into the path in the temp folder under which the fill will refer to it,
// and tries to copy the file there. p is the named file and q the candidate tried first when
// secondCandidate is set. The result is empty when nothing is left after the prefix or there is no
// temp folder.
QString resolvePictureReference(const QString &imageName, bool secondCandidate)
{
    QString p, q;
    if (imageName.startsWith(QLatin1String("PREFIX_FILE"))) {
        // The number skipped is the length of the prefix and has to match it: "PREFIX_FILE" has 11
        // characters, so "PREFIX_FILE/a/b.png" becomes "/a/b.png".
        p = q = imageName.mid(11);
    } else if (imageName.startsWith(QLatin1String("PREFIX_URL"))) {
        p = q = imageName.mid(10);
    } else if (imageName.startsWith(QLatin1String("FULLSIZE_"))) {
        // The one case where the candidates differ. "FULLSIZE_x.png" gives x.png in the clip-art
        // folder as p and x.png in the mask folder as q; the second is tried only when
        // secondCandidate is set.
        const QString r = imageName.mid(9);
        p = CCEnvironment::clipArtPath() + QLatin1Char('/') + r;
        q = CCEnvironment::maskPath() + QLatin1Char('/') + r;
    } else if (imageName.startsWith(QLatin1String("PREFIX_MASK"))) {
        p = q = imageName.mid(11);
    } else {
        p = q = imageName;
    }
    if (p.isEmpty())
        return QString();
    const QString temp = CCEnvironment::tempPath();
    if (temp.isEmpty())
        return QString();
    const QString fileName = QFileInfo(p).fileName();
    QString reference;
    // A file that already carries a temp name keeps it, and the entry of that name is removed
    // ahead of the copy. Any other file is given a new name, so that pictures with equal file
    // names from different folders do not share one reference.
    if (CCEnvironment::isValidateTempFileGUID(p)) {
        CCEnvironment::removeFilePathFromTempPath(fileName);
        reference = temp + QLatin1Char('/') + fileName;
    } else {
        reference = CCEnvironment::nextTempFileGUID(fileName, temp);
    }
    // Fill pictures and masks try the first candidate and then the named file; a replaced
    // picture copies the named file once.
    const QString copyName = QFileInfo(reference).fileName();
    // p is copied if q is not wanted or if copying q fails. The result of this last copy is not
    // looked at, so the reference is returned even when no file arrived.
    if (!secondCandidate || !CCEnvironment::copyFilePathToTempFilePath(q, copyName))
        CCEnvironment::copyFilePathToTempFilePath(p, copyName);
    return reference;
}

// Accepts either kind of image and gives an empty reference for everything else, a null QImage
// included, so callers need just one test. CDDImageRef is tried first because it passes through as
// it is, while a QImage has to be wrapped.
CDDImageRef imageOf(const QVariant &value)
{
    if (value.canConvert<CDDImageRef>())
        return value.value<CDDImageRef>();
    if (value.canConvert<QImage>()) {
        const QImage image = value.value<QImage>();
        return image.isNull() ? CDDImageRef() : CDDImage::fromImage(image);
    }
    return {};
}

// An empty reference becomes an invalid QVariant instead of a variant holding an empty one, so
// isValid() on the key means that there is a picture.
QVariant imageValue(const CDDImageRef &image)
{
    return image ? QVariant::fromValue(image) : QVariant();
}

// Registers the fill, stroke and shadow keys. They build on each other: fillingType is valid only
// while hasFill is true, and the colour, picture and gradient keys only under their own filling
// type. Stroke and shadow details depend on hasStroke and hasShadow in the same way. Callers that
// switch something on must therefore write the outer key first.
void addFillKeys(CComponent::KeyTable &t)
{
    // --- fill ---
    {
        Options o;
        // Keeps the default box from losing both fill and stroke. Written false while the box has
        // no stroke, the expression is false || true, so the box stays filled. The stroke key has
        // the mirror rule.
        o.sticky = [](CComponent &w, const QVariant &v) {
            if (CFTComponent *box = defBox(w))
                box->SetFilled(v.toBool() || !box->IsStroked());
        };
        add(
            t, "hasFill",
            [](const CComponent &w) { return comp(w)->canFill() ? QVariant(comp(w)->IsFilled()) : QVariant(); },
            asBool,
            [](CComponent &w, const QVariant &v) { aroundImageEditor(w, [&] { comp(w)->SetFilled(v.toBool()); }); },
            "Set Fill", o);
    }
    addOwn(
        t, "fillingType",
        [](const CComponent &w) { return isTrue(w, "hasFill") ? QVariant(comp(w)->GetFillingType()) : QVariant(); },
        [](CComponent &w, const QVariant &written) {
            // Invalid when the component has no fill, so a filling type cannot be set before
            // hasFill is on.
            const QVariant old = key(w, "fillingType");
            const QVariant value = asInt(written);
            if (!old.isValid() || !value.isValid() || old == value)
                return;
            const int type = value.toInt();
            // A type the component does not support is dropped before either the default box or
            // the undo stack is touched.
            if (!comp(w)->supportedFillingType().count(type))
                return;
            // The default box follows every accepted type except the image fill, which stays with
            // this component.
            if (CFTComponent *box = defBox(w); box && type != kFillImage)
                box->SetFillingType(type);
            w.registerUndoForKey(QStringLiteral("fillingType"), old);
            aroundImageEditor(w, [&] { comp(w)->SetFillingType(type); });
            w.show();
            w.nameAction("Set Filling Style");
        });
    addOwn(
        t, "supportedFillingTypes",
        [](const CComponent &w) {
            // Converted one by one to plain ints, the form the fillingType key itself uses, so
            // callers can look a value up in the list directly.
            QVariantList types;
            for (fillType type : comp(w)->supportedFillingType())
                types << int(type);
            return QVariant(types);
        },
        nullptr);
    {
        Options o;
        // The fill colour is remembered in both the default text and the default box, whereas the
        // opacity below goes to the box alone.
        o.sticky = [](CComponent &w, const QVariant &v) {
            const CDDColor colour = toCDDColor(v);
            if (CFTComponent *text = defText(w))
                text->SetFillColor(&colour);
            if (CFTComponent *box = defBox(w))
                box->SetFillColor(&colour);
        };
        t.insert(QStringLiteral("fillColorColor"),
                 pattern(
                     "fillColorColor",
                     [](const CComponent &w) {
                         return fillingType(w) == kFillColor ? colourOf(comp(w)->GetFillColor()) : QVariant();
                     },
                     asColor,
                     [](CComponent &w, const QVariant &v) {
                         // The setter takes a pointer, so the converted colour needs a named local
                         // that lives until the call returns.
                         const CDDColor colour = toCDDColor(v);
                         comp(w)->SetFillColor(&colour);
                     },
                     "Set Color", o));
    }
    {
        Options o;
        o.sticky = [](CComponent &w, const QVariant &v) {
            if (CFTComponent *box = defBox(w))
                box->SetOpacity(float(v.toDouble()));
        };
        // Offered for a plain colour fill only; under a gradient or picture the key reads as
        // invalid, whatever opacity the model holds.
        add(
            t, "fillColorOpacity",
            [](const CComponent &w) {
                return fillingType(w) == kFillColor ? QVariant(double(comp(w)->GetOpacity())) : QVariant();
            },
            asFloat, [](CComponent &w, const QVariant &v) { comp(w)->SetOpacity(float(v.toDouble())); }, "Set Opacity",
            o);
    }
    addOwn(
        t, "fillImageImage",
        [](const CComponent &w) {
            // The key is invalid in two cases: the fill is no image fill, or it has no picture
            // yet. The setter has to accept the second, so it tests the filling type itself and
            // does not rely on the old value alone.
            if (fillingType(w) != kFillImage)
                return QVariant();
            const CDDPicture *picture = comp(w)->GetFillingPicture();
            return picture ? imageValue(picture->getData()) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            if (fillingType(w) != kFillImage)
                return;
            const CDDImageRef image = imageOf(written);
            const QVariant old = key(w, "fillImageImage");
            // An empty image is refused, so this key cannot take a picture away. Writing the
            // picture already in place does nothing.
            if (!image || (old.isValid() && imageOf(old) == image))
                return;
            if (old.isValid()) {
                w.registerUndoForKey(QStringLiteral("fillImageImage"), old);
            } else {
                // The first picture: undo leaves the fill without one again (and redo puts it back).
                w.registerUndo([image](CComponent &c) {
                    // Registered while Undo is running, so it becomes the redo step. The image is
                    // captured by value and thereby stays available after the component has
                    // dropped it.
                    c.registerUndoForKey(QStringLiteral("fillImageImage"), QVariant::fromValue(image));
                    comp(c)->SetFillingPicture(nullptr, CDDString());
                    c.show();
                });
            }
            w.nameAction("Set Image");
            // A picture whose file could not be copied keeps its bytes and its reference.
            const QString reference = resolvePictureReference(image->name(), true);
            // A local copy, because SetFillingPicture takes the pixels by pointer; it has to live
            // until that call returns.
            const QImage pixels = image->image();
            comp(w)->SetFillingPicture(&pixels, CDDString(reference));
            w.show();
        });
    addOwn(
        t, "fillImageStyle",
        [](const CComponent &w) {
            if (fillingType(w) != kFillImage)
                return QVariant();
            // A data placing of 1 has no single scale style to report, so the key answers with the
            // multiple-values marker. The setter below treats that marker as no usable old value.
            if (comp(w)->GetDataPlacing() == 1)
                return kv::multipleValuesMarker();
            return QVariant(int(comp(w)->GetFillingStyle()));
        },
        [](CComponent &w, const QVariant &written) {
            if (fillingType(w) != kFillImage)
                return;
            // Tiling is switched off before the old style is read, so the value registered for
            // Undo is the one in force without tiling. If the marker is still reported after this,
            // no style is written.
            w.setValueForKey(false, QStringLiteral("imageTiled"));
            const QVariant old = key(w, "fillImageStyle");
            const QVariant value = asInt(written);
            if (!old.isValid() || kv::isMarker(old) || !value.isValid() || old == value)
                return;
            w.registerUndoForKey(QStringLiteral("fillImageStyle"), old);
            comp(w)->SetFillingStyle(fillingMode(value.toInt()));
            w.show();
            w.nameAction("Set Scale Style");
        });
    // Shared condition of the two gradient colours and the swap key. Without a fill, fillingType
    // gives -1 and the answer is false.
    const auto gradient = [](const CComponent &w) {
        const int type = fillingType(w);
        return type == kFillLinearGradient || type == kFillRadialGradient;
    };
    // Builds a sticky hook from a colour setter, so that one setter name serves both the component
    // and the default box.
    const auto boxColour = [](void (CFTComponent::*setter)(const CDDColor *)) {
        return [setter](CComponent &w, const QVariant &v) {
            const CDDColor colour = toCDDColor(v);
            if (CFTComponent *box = defBox(w))
                (box->*setter)(&colour);
        };
    };
    // The matching change for the component itself. Passing different setters here and to
    // boxColour would let the default drift away from what was set.
    const auto compColour = [](void (CFTComponent::*setter)(const CDDColor *)) {
        return [setter](CComponent &w, const QVariant &v) {
            const CDDColor colour = toCDDColor(v);
            (comp(w)->*setter)(&colour);
        };
    };
    addColour(
        t, "fillGradientFirstColor", [](const CComponent &w) { return colourOf(comp(w)->GetFirstGradientFillColor()); },
        gradient, compColour(&CFTComponent::SetFirstGradientFillColor), "Change Gradient Color",
        boxColour(&CFTComponent::SetFirstGradientFillColor));
    addColour(
        t, "fillGradientSecondColor",
        [](const CComponent &w) { return colourOf(comp(w)->GetSecondGradientFillColor()); }, gradient,
        compColour(&CFTComponent::SetSecondGradientFillColor), "Change Gradient Color",
        boxColour(&CFTComponent::SetSecondGradientFillColor));
    // Acts as a command: the getter gives true while a gradient is in use, and the setter ignores
    // the value written.
    addOwn(
        t, "fillGradientSwapColors", [gradient](const CComponent &w) { return gradient(w) ? QVariant(true) : QVariant(); },
        [](CComponent &w, const QVariant &) {
            // Both colours are read before either is written. From red and blue, writing the first
            // straight away would leave blue in both places, with red lost. The writes go through
            // the two colour keys and so get their conversion and undo handling.
            const QVariant first = key(w, "fillGradientFirstColor");
            const QVariant second = key(w, "fillGradientSecondColor");
            w.setValueForKey(second, QStringLiteral("fillGradientFirstColor"));
            w.setValueForKey(first, QStringLiteral("fillGradientSecondColor"));
        });
    add(
        t, "fillGradientOffset",
        [](const CComponent &w) {
            // Linear and radial gradients keep separate offsets in the model, and one key serves
            // whichever type is in use. Changing the filling type can therefore change the value
            // read here.
            const int type = fillingType(w);
            if (type == kFillLinearGradient)
                return QVariant(comp(w)->GetGradientOffset());
            if (type == kFillRadialGradient)
                return QVariant(comp(w)->GetGradientRadialOffset());
            return QVariant();
        },
        asDouble,
        [](CComponent &w, const QVariant &v) {
            // The else branch stands for the radial type, since the getter gives a value for these
            // two types only.
            if (fillingType(w) == kFillLinearGradient)
                comp(w)->SetGradientOffset(v.toDouble());
            else
                comp(w)->SetGradientRadialOffset(v.toDouble());
        },
        "Change Gradient Offset");
    // Angles are fractions of a full turn in the model: linear ones turn the other way, radial
    // ones start a quarter turn on.
    add(
        t, "fillGradientAngle",
        [](const CComponent &w) {
            // A stored linear angle of 0.25 reads as -2π × 0.25 = -π/2, and a radial one of 0.25
            // as π/2 - π/2 = 0, each before normalizing.
            const int type = fillingType(w);
            if (type == kFillLinearGradient)
                return QVariant(FTNormalizeMathAngle(-kTwoPi * comp(w)->GetGradientAngle()));
            if (type == kFillRadialGradient)
                return QVariant(FTNormalizeMathAngle(M_PI / 2 - kTwoPi * comp(w)->GetGradientRadialAngle()));
            return QVariant();
        },
        asAngle,
        [](CComponent &w, const QVariant &v) {
            // Exact inverse of the getter; change both together. The angle is normalized in
            // radians first and divided by a full turn afterwards, so a radial angle of 0 gives
            // (π/2) / 2π = 0.25.
            const double a = v.toDouble();
            if (fillingType(w) == kFillLinearGradient)
                comp(w)->SetGradientAngle(FTNormalizeMathAngle(-a) / kTwoPi);
            else
                comp(w)->SetGradientRadialAngle(FTNormalizeMathAngle(M_PI / 2 - a) / kTwoPi);
        },
        "Change Gradient Angle");
    add(
        t, "fillGradientRadialRadius",
        [](const CComponent &w) {
            return fillingType(w) == kFillRadialGradient ? QVariant(comp(w)->GetGradientRadius()) : QVariant();
        },
        asDouble, [](CComponent &w, const QVariant &v) { comp(w)->SetGradientRadius(v.toDouble()); },
        "Change Gradient Radius");
    // The model holds a hundred times the key's value: a stored width of 50 reads as 0.5, and
    // writing 0.5 stores 50 again.
    add(
        t, "fillGradientLinerWidth",
        [](const CComponent &w) {
            return fillingType(w) == kFillLinearGradient ? QVariant(comp(w)->GetGradientWidth() / 100) : QVariant();
        },
        asDouble, [](CComponent &w, const QVariant &v) { comp(w)->SetGradientWidth(v.toDouble() * 100); },
        "Change Gradient Color");

    // --- stroke ---
    {
        Options o;
        // Mirror of the fill rule: switching the stroke off on a default box without fill leaves
        // its stroke on.
        o.sticky = [](CComponent &w, const QVariant &v) {
            if (CFTComponent *box = defBox(w))
                box->SetStroked(v.toBool() || !box->IsFilled());
        };
        add(
            t, "hasStroke",
            [](const CComponent &w) { return comp(w)->canStrok() ? QVariant(comp(w)->IsStroked()) : QVariant(); },
            asBool, [](CComponent &w, const QVariant &v) { comp(w)->SetStroked(v.toBool()); }, "Set Stroke", o);
    }
    const auto stroked = [](const CComponent &w) { return isTrue(w, "hasStroke"); };
    {
        Options o;
        o.sticky = [](CComponent &w, const QVariant &v) {
            if (CFTComponent *box = defBox(w))
                box->SetLineWidth(v.toDouble());
        };
        add(
            t, "strokeWidth",
            [stroked](const CComponent &w) {
                // Rounded to float precision before it is widened again, so a width of 0.1 reads
                // as about 0.1000000015. Code that compares widths has to allow for this.
                return stroked(w) ? QVariant(double(float(comp(w)->GetStrokeWidth()))) : QVariant();
            },
            asDouble, [](CComponent &w, const QVariant &v) { comp(w)->SetLineWidth(v.toDouble()); }, "Set Line Width",
            o);
    }
    {
        Options o;
        o.sticky = [](CComponent &w, const QVariant &v) {
            if (CFTComponent *box = defBox(w))
                box->SetLineStyle(lineStyle(v.toInt()));
        };
        // The int is the row number from strokeStyles(), 0 to 23, and lineStyle converts it on the
        // way into the model.
        add(
            t, "strokeStyle",
            [stroked](const CComponent &w) { return stroked(w) ? QVariant(int(comp(w)->GetLineStyle())) : QVariant(); },
            asInt, [](CComponent &w, const QVariant &v) { comp(w)->SetLineStyle(lineStyle(v.toInt())); },
            "Change Line Style", o);
    }
    addColour(
        t, "strokeColor", [](const CComponent &w) { return colourOf(comp(w)->GetStrokeColor()); }, stroked,
        compColour(&CFTComponent::SetStrokeColor), "Set Color", [](CComponent &w, const QVariant &v) {
            const CDDColor colour = toCDDColor(v);
            if (CFTComponent *text = defText(w))
                text->SetStrokeColor(&colour);
            if (CFTComponent *box = defBox(w))
                box->SetStrokeColor(&colour);
        });

    // --- shadow ---
    add(
        t, "hasShadow",
        [](const CComponent &w) { return comp(w)->CanHaveShadow() ? QVariant(comp(w)->HasShadow()) : QVariant(); },
        asBool, [](CComponent &w, const QVariant &v) { comp(w)->SetHasShadow(v.toBool()); }, "Set Shadow");
    // Condition for the angle, distance, blur and colour keys; they read as invalid while the
    // shadow is off.
    const auto shadowed = [](const CComponent &w) { return isTrue(w, "hasShadow"); };
    // The shadow's angle is measured the other way round than the model's.
    add(
        t, "shadowAngle",
        [shadowed](const CComponent &w) {
            // Negated and normalized in both directions, so a written value reads back as the same
            // direction: -π/4 is stored as π/4 and negated again when read.
            return shadowed(w) ? QVariant(FTNormalizeMathAngle(-comp(w)->GetShadowOffsetAngle())) : QVariant();
        },
        asAngle,
        [](CComponent &w, const QVariant &v) { comp(w)->SetShadowOffsetAngle(FTNormalizeMathAngle(-v.toDouble())); },
        "Change Shadow");
    add(
        t, "shadowDistance",
        [shadowed](const CComponent &w) { return shadowed(w) ? QVariant(comp(w)->GetShadowOffsetDistance()) : QVariant(); },
        asDouble, [](CComponent &w, const QVariant &v) { comp(w)->SetShadowOffsetDistance(v.toDouble()); },
        "Change Shadow");
    add(
        t, "shadowBlur",
        [shadowed](const CComponent &w) { return shadowed(w) ? QVariant(comp(w)->GetShadowBlurRadius()) : QVariant(); },
        asDouble, [](CComponent &w, const QVariant &v) { comp(w)->SetShadowBlurRadius(v.toDouble()); }, "Change Shadow");
    // No sticky hook is passed, here or for the other shadow keys, so a shadow setting stays with
    // its component and does not reach the default box.
    addColour(
        t, "shadowColor", [](const CComponent &w) { return colourOf(comp(w)->GetShadowColor()); }, shadowed,
        compColour(&CFTComponent::SetShadowColor), "Shadow Color");

    // --- the colour panel's colour ---
    addOwn(
        t, "fillDefaultColor",
        [](const CComponent &w) {
            const CFTComponent *c = comp(w);
            // The kind of component decides which key stands for "its colour", and the order
            // matters: text is tested first, then the types coloured by their stroke, then
            // anything with an image. Whatever remains uses the fill colour, which is invalid
            // unless the fill is a plain colour.
            const int type = c->getType();
            if (dynamic_cast<const CFTText *>(c) || dynamic_cast<const CFTTextExt *>(c) || type == 5 || type == 3)
                return key(w, "textColor");
            if (type == 38 || type == 39)
                return key(w, "strokeColor");
            if (c->hasImage())
                return key(w, "imageTintColor");
            return key(w, "fillColorColor");
        },
        [](CComponent &w, const QVariant &v) { w.setFillDefaultColor(v); });
}

} // namespace ckeys

using namespace ckeys;

// Sets the colour that suits the kind of component, switching on whatever that colour needs to
// show. It works entirely through other keys, so each part goes through its own conversion and
// undo handling.
void CComponent::setFillDefaultColor(const QVariant &value)
{
    const QVariant colour = asColor(value);
    // m_comp is tested before the key is read, as the getter dereferences the component. When the
    // key reads as invalid, for instance with the fill off, it differs from the new colour and the
    // work goes on.
    if (!m_comp || !colour.isValid() || valueForKey(QStringLiteral("fillDefaultColor")) == colour)
        return;
    const int type = m_comp->getType();
    if (dynamic_cast<const CFTText *>(m_comp) || dynamic_cast<const CFTTextExt *>(m_comp) || type == 5 || type == 3) {
        setValueForKey(colour, QStringLiteral("textColor"));
    } else if (type == 38 || type == 39 || type == 2) {
        // The stroke has to be on first, because strokeColor applies only while hasStroke is true.
        setValueForKey(true, QStringLiteral("hasStroke"));
        setValueForKey(colour, QStringLiteral("strokeColor"));
    } else if (m_comp->hasImage()) {
        setValueForKey(true, QStringLiteral("imageTinted"));
        setValueForKey(colour, QStringLiteral("imageTintColor"));
    } else {
        // Each write opens the way for the next: fillingType needs a fill, and fillColorColor
        // needs the colour type. In another order the later keys would still be invalid when
        // written.
        setValueForKey(true, QStringLiteral("hasFill"));
        setValueForKey(int(kFillColor), QStringLiteral("fillingType"));
        setValueForKey(colour, QStringLiteral("fillColorColor"));
    }
    // Comes after the nested writes, which name actions of their own.
    nameAction("Change Default Color", "cc", true);
}

void CComponent::setDefaultShadow()
{
    // hasShadow is invalid for a component that cannot have a shadow, and then nothing is done. A
    // shadow that is merely off reads as false, which is valid, and is switched on below.
    if (!valueForKey(QStringLiteral("hasShadow")).isValid())
        return;
    // 10 points along each axis, down and to the right, softly blurred, grey.
    const double angle = -M_PI / 4;
    // The length of a diagonal of 10 by 10: √(100 + 100) ≈ 14.14. At 45 degrees each part is again
    // 14.14 × 0.7071 ≈ 10.
    const double distance = std::sqrt(200.0);
    // Must come first, since the angle, distance, colour and blur keys apply only once the shadow
    // is on.
    setValueForKey(true, QStringLiteral("hasShadow"));
    setValueForKey(angle, QStringLiteral("shadowAngle"));
    setValueForKey(distance, QStringLiteral("shadowDistance"));
    setValueForKey(QColor(Qt::gray), QStringLiteral("shadowColor"));
    setValueForKey(10.0, QStringLiteral("shadowBlur"));
    nameAction("Set Shadow");
}

KeyValueArrayController *CComponent::fillingTypes()
{
    // The numbers are the values of the fillingType key. They are listed in menu order, with the
    // image fill (1) last, so a row's position must not be taken for its type.
    return sharedTypeList("fillingTypes", {{0, "Color Fill"}, {2, "Linear Gradient Fill"}, {3, "Radial Gradient Fill"},
                                           {1, "Image Fill"}});
}

// The numbers are what fillImageStyle reads and writes. "Fill" comes first although its value is
// 1, and "Stretch" is 0.
KeyValueArrayController *CComponent::fillImageStyles()
{
    return sharedTypeList("fillImageStyles", {{1, "Fill"}, {0, "Stretch"}, {2, "Fit"}});
}

KeyValueArrayController *CComponent::strokeStyles()
{
    // Twenty-four line patterns, each titled with a single space (the menu draws the pattern).
    std::vector<TypeRow> rows;
    // Each row number is also the strokeStyle value, so row 0 is style 0 and the last row is style
    // 23.
    for (int i = 0; i < 24; ++i)
        rows.push_back({i, " "});
    // The final false is the same argument barcodeTypes passes to keep its titles from being
    // localized; a single space has nothing to translate.
    return sharedTypeList("strokeStyles", rows, false);
}
