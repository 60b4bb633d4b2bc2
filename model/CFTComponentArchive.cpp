// The archive keys of the component base, the class-identifier factory and the style copy.

#include "model/CFTComponent.h"

#include "foundation/CDDArchive.h"
#include "model/CFTGroup.h"
#include "model/FTComponentFactory.h"
#include "model/FTReadReport.h"

#include <QDebug>

#include <algorithm>
#include <array>

namespace {

// Turns archive records into components and back, and copies the style of one component to
// another. SerializeFromArchive finds the class identifier, looks up its maker in one static
// table, creates the component and lets its Serialize fill it, which in the base goes to
// SerializeBase. Makers must be registered before a record is read, or its class counts as
// unknown. The table is built on the first call, so registration may run at any time during
// start-up. Dropped records yield null, and apart from the skipped text categories they are also
// noted in FTReadReport.
std::array<FTComponentMaker, kClassStringKeysCount> &makers()
{
    static std::array<FTComponentMaker, kClassStringKeysCount> table{};
    return table;
}

// Identifiers the reader treats specially. 27 serves twice: as a text category found in a class 3
// record and as the maker number that this category selects.
constexpr int kClassSeparator = 2;
constexpr int kClassText = 3;
constexpr int kClassAddressText = 9;
constexpr int kClassGroup = 25;
constexpr int kClassIPhotoTitle = 27;

// Text records of these categories are dropped without a note in the report. The range 129 to 135
// includes both ends, so 128, the reader's default category, is still read.
bool isSkippedTextCategory(int category)
{
    switch (category) {
    case -1:
    case 25:
    case 26:
    case 40:
    case 104:
    case 105:
    case 106:
        return true;
    default:
        return category >= 129 && category <= 135;
    }
}

// Shared failure exit: it logs, notes the drop and returns null, so a caller can return its result
// directly.
CFTComponent *unknownClass(int id)
{
    const QString message = QStringLiteral("Unknown nClassID (=%1)").arg(id);
    qWarning().noquote() << message;
    FTReadReport::noteDroppedComponent(message);
    return nullptr;
}

} // namespace

// Returns the maker that was registered before, or null if there was none. A null maker clears the
// entry.
FTComponentMaker FTRegisterComponentClass(int classID, FTComponentMaker maker)
{
    // The range is checked before the cast, since a negative number would become a huge index.
    if (classID < 0 || classID >= kClassStringKeysCount)
        return nullptr;
    return std::exchange(makers()[size_t(classID)], maker);
}

FTComponentMaker FTComponentMakerFor(int classID)
{
    // The group is answered ahead of the table, so it needs no registration. Its maker ignores the
    // template and starts with an empty list.
    if (classID == kClassGroup)
        return [](const CFTComponent *) -> CFTComponent * { return new CFTGroup(FTComponentList{}); };
    if (classID < 0 || classID >= kClassStringKeysCount)
        return nullptr;
    return makers()[size_t(classID)];
}

// The caller receives a new component, which is also appended to the list if one is given. Null
// means that the record was skipped or failed, or that the archive is storing.
CFTComponent *CFTComponent::SerializeFromArchive(const CDDArchive &record, FTComponentList *list,
                                                 const CFTComponent *templateComponent)
{
    if (record.storing)
        return nullptr;
    int id = -1;
    if (!record.GetClassID(&id)) {
        FTReadReport::noteDroppedComponent(QStringLiteral("A component record without a known class"));
        return nullptr;
    }
    int makerID = id;
    // The maker is checked first, so the record is not altered when the class cannot be created.
    // The new keys must be set before Serialize runs, because SerializeBase takes the outline
    // colour and angle from them.
    if (id == kClassSeparator) {
        if (!FTComponentMakerFor(kClassSeparator))
            return unknownClass(id);
        // The line of earlier documents: its colour becomes the outline colour, its angle 0.
        CDDColor colour;
        record.GetData(key_Color, &colour);
        record.SetData(key_OutlineColor, colour);
        record.SetData(key_Angle, 0);
    } else if (id == kClassText) {
        // A class 3 record is made by its category: 27 gives maker 27, 40 gives nothing, and a
        // record without a category keeps 128 and gets maker 9.
        int category = 128;
        record.GetData(key_TextCategory, &category);
        if (category == kClassIPhotoTitle)
            makerID = kClassIPhotoTitle;
        else if (isSkippedTextCategory(category))
            return nullptr;
        else
            makerID = kClassAddressText;
    }
    const FTComponentMaker maker = FTComponentMakerFor(makerID);
    CFTComponent *component = maker ? maker(templateComponent) : nullptr;
    // Covers both a missing maker and one that returned null. The message names the stored
    // identifier, not the maker number derived from it.
    if (!component)
        return unknownClass(id);
    if (!component->Serialize(record, list)) {
        delete component;
        FTReadReport::noteDroppedComponent(
            QStringLiteral("A component of class \"%1\" could not be read").arg(QLatin1String(classStringKeys[id])));
        return nullptr;
    }
    // Serialize was handed the same list, so the search keeps the component from being entered
    // twice.
    if (list && std::find(list->begin(), list->end(), component) == list->end())
        list->push_back(component);
    return component;
}

bool CFTComponent::Serialize(const CDDArchive &archive, FTComponentList *)
{
    return SerializeBase(archive);
}

// One method serves both directions, so a key added to one half needs its counterpart in the
// other.
bool CFTComponent::SerializeBase(const CDDArchive &archive)
{
    if (archive.storing) {
        archive.SetClassID(getClassID());
        archive.SetRectData(key_Bounds, mdOriginX, mdOriginY, mdSizeX, mdSizeY);
        archive.SetData(key_Angle, mdAngle);
        archive.SetData(key_FlipX, _flipX);
        archive.SetData(key_FlipY, _flipY);
        // No flag is stored for the shadow: the presence of its horizontal offset tells the reader
        // that there is one.
        if (HasShadow()) {
            archive.SetData(key_ShadowHorizontalOffset, mShadow.getShadowOffsetX());
            archive.SetData(key_ShadowVerticalOffset, mShadow.getShadowOffsetY());
            archive.SetData(key_ShadowBlurRadius, mShadow.getShadowBlurRadius());
            archive.SetData(key_ShadowColor, *mShadow.getShadowColor());
        }
        archive.SetData(key_Stroke, mbHasOutline);
        if (IsStroked()) {
            archive.SetData(key_OutlineColor, mOutlineColor);
            archive.SetData(key_PenWidth, mOutlinePen);
        }
        archive.SetData(key_FillBackground, m_bIsFilled);
        if (IsFilled()) {
            archive.SetData(key_FillType, int(m_fillType));
            // Only the keys of the current kind of fill are written. A solid fill therefore does
            // not store its gradient settings, nor a gradient the plain colour.
            const int kind = GetFillingType();
            if (kind == kFillColor) {
                archive.SetData(key_Color, mColor);
            } else if (kind == kFillLinearGradient || kind == kFillRadialGradient) {
                archive.SetData(key_GradientFirstColor, m_firstGradientColor);
                archive.SetData(key_GradientSecondColor, m_secondGradientColor);
                archive.SetData(key_GradientAngle, m_gradientAngle);
                archive.SetData(key_GradientOffset, m_gradientOffset);
                archive.SetData(key_GradientRadialAngle, m_gradientRadialAngle);
                archive.SetData(key_GradientRadialOffset, m_gradientRadialOffset);
                archive.SetData(key_GradientRadius, m_gradientRadius);
                archive.SetData(key_GradientWidth, m_gradientWidth);
            }
        }
        archive.SetData(key_Textwrapping, mTextWrapType);
        archive.SetData(key_TextWrappingInset, mdInset);
        return true;
    }

    // Cleared first, so that no size set by the maker survives a record without bounds.
    mdSizeX = mdSizeY = 0;
    archive.GetRectData(key_Bounds, &mdOriginX, &mdOriginY, &mdSizeX, &mdSizeY);
    // A stored frame is never negative: a negative size is taken as its mirror.
    if (mdSizeX < 0) {
        // The origin must move before the sign is turned: x 50 with width -20 becomes x 30 with
        // width 20, covering the same span.
        mdOriginX += mdSizeX;
        mdSizeX = -mdSizeX;
    }
    if (mdSizeY < 0) {
        mdOriginY += mdSizeY;
        mdSizeY = -mdSizeY;
    }
    mdAngle = 0;
    archive.GetData(key_Angle, &mdAngle);
    archive.GetData(key_FlipX, &_flipX);
    archive.GetData(key_FlipY, &_flipY);

    double shadowX = 0;
    mbHasShadow = archive.GetData(key_ShadowHorizontalOffset, &shadowX);
    if (mbHasShadow) {
        // A record missing the other numbers takes those of the default shadow.
        const CDDShadow defaults;
        double shadowY = defaults.getShadowOffsetY();
        double blur = defaults.getShadowBlurRadius();
        archive.GetData(key_ShadowVerticalOffset, &shadowY);
        archive.GetData(key_ShadowBlurRadius, &blur);
        // The fallback colour is set here and not taken from the default shadow.
        CDDColor colour(1, 1, 1, 1);
        archive.GetData(key_ShadowColor, &colour);
        mShadow = CDDShadow(shadowX, shadowY, blur, &colour);
    }

    // The order matters: the flag is read before IsFilled is asked, and the type before
    // GetFillingType chooses which keys to read.
    archive.GetData(key_FillBackground, &m_bIsFilled);
    if (IsFilled()) {
        archive.GetData(key_FillType, &m_fillType);
        const int kind = GetFillingType();
        if (kind == kFillColor) {
            archive.GetData(key_Color, &mColor);
        } else if (kind == kFillLinearGradient || kind == kFillRadialGradient) {
            archive.GetData(key_GradientFirstColor, &m_firstGradientColor);
            archive.GetData(key_GradientSecondColor, &m_secondGradientColor);
            archive.GetData(key_GradientAngle, &m_gradientAngle);
            archive.GetData(key_GradientOffset, &m_gradientOffset);
            archive.GetData(key_GradientRadialAngle, &m_gradientRadialAngle);
            archive.GetData(key_GradientRadialOffset, &m_gradientRadialOffset);
            archive.GetData(key_GradientRadius, &m_gradientRadius);
            archive.GetData(key_GradientWidth, &m_gradientWidth);
        }
    }
    archive.GetData(key_Stroke, &mbHasOutline);
    if (IsStroked()) {
        archive.GetData(key_OutlineColor, &mOutlineColor);
        archive.GetData(key_PenWidth, &mOutlinePen);
    }
    // Starts from the component's own answer, which stands if the record has no wrapping key.
    mTextWrapType = GetWrapType();
    archive.GetData(key_Textwrapping, &mTextWrapType);
    archive.GetData(key_TextWrappingInset, &mdInset);
    // The frame and style have changed, so the cached path and shadow image no longer fit.
    mbIsLastPathValid = false;
    invalidateShadowImage();
    return true;
}

// Takes over frame, angle, shadow, outline and fill. The flips, text wrapping and inset of this
// component stay as they are. A null source or the component itself changes nothing.
void CFTComponent::Copy(const CFTComponent *source)
{
    if (!source || source == this)
        return;
    SetNSBoundRect(source->GetNSBoundRect());
    SetAngle(source->GetAngle());
    mbHasShadow = source->HasShadow();
    m_gradientAngle = source->GetGradientAngle();
    m_gradientOffset = source->GetGradientOffset();
    m_gradientRadialAngle = source->GetGradientRadialAngle();
    m_gradientRadialOffset = source->GetGradientRadialOffset();
    SetGradientRadius(source->GetGradientRadius());
    m_gradientWidth = source->GetGradientWidth();
    // Without a source shadow only the flag is cleared, and the old shadow numbers remain here
    // unused.
    if (mbHasShadow)
        mShadow.copy(source->GetShadow());
    mOutlineColor.copy(source->GetStrokeColor());
    mOutlinePen.width = source->GetStrokeWidth();
    mOutlinePen.style = source->GetLineStyle();
    mbHasOutline = source->IsStroked();
    SetFilled(source->IsFilled());
    m_fillType = source->GetFillingType();
    SetFillColor(source->GetFillColor());
    SetFirstGradientFillColor(source->GetFirstGradientFillColor());
    m_secondGradientColor.copy(source->GetSecondGradientFillColor());
    invalidateShadowImage();
}
