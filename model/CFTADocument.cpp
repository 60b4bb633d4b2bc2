/*
 * Sets up a 120 by 120 disc element with a master page, reads and writes its label data, and
 * supplies the outlines that text flows around. Outlines are built when first asked for and kept
 * in three members; setting either diameter or loading throws them away, so the next
 * GetPathsForTextWrap builds them from the current layout. Loading runs the base class first, then
 * reads this class's keys, and last settles a custom element's type from its layout. The
 * LightScribe types have no margins, which also shapes their outlines.
 */
#include "model/CFTADocument.h"

#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDWrappingPath.h"

namespace {

constexpr int kTypeDisc = 3;
constexpr int kTypeCover = 4;
constexpr int kTypeSpine = 8;
constexpr int kTypeBusinessCard = 18;
constexpr int kTypeLightScribeFull = 25;
constexpr int kTypeLightScribeContent = 26;
constexpr int kTypeLightScribeTitle = 27;
constexpr int kTypeCustomElement = 44;

bool isLightScribe(int type)
{
    return type >= kTypeLightScribeFull && type <= kTypeLightScribeTitle;
}

} // namespace

CFTADocument::CFTADocument()
{
    SetLabelSizeX(120);
    SetLabelSizeY(120);
    mLayout.innerDiameter = 37;
    mLayout.outerDiameter = 120;
    setDocumentType(kTypeDisc);
    addMasterPageAt(0);
}

CFTADocument::~CFTADocument() = default;

// Pointers handed out by GetPathsForTextWrap die here, so callers must not hold them across this
// call. The outlines go before the text is told to wrap again, so that it cannot meet the old
// shape.
void CFTADocument::rearrangeWrappingPath()
{
    mHolePath.reset();
    mRightRimPath.reset();
    mLeftRimPath.reset();
    // The text of the element's linked boxes flows around the new outlines.
    invalidateTextWrapping();
}

void CFTADocument::SetInnerDiameter(double d)
{
    mLayout.innerDiameter = d;
    rearrangeWrappingPath();
}

void CFTADocument::SetOuterDiameter(double d)
{
    mLayout.outerDiameter = d;
    rearrangeWrappingPath();
}

double CFTADocument::GetMargineInnerDiameter() const
{
    return isLightScribe(mDocumentType) ? 0 : mMargineInnerDiameter;
}

double CFTADocument::GetMargineOuterDiameter() const
{
    return isLightScribe(mDocumentType) ? 0 : mMargineOuterDiameter;
}

// Looks at page 0 alone; a missing page counts as empty.
bool CFTADocument::isEmpty() const
{
    const ftSide *page = getPage(0, false);
    return !page || (page->background.empty() && page->foreground.empty());
}

bool CFTADocument::Serialize(const CDDArchive &archive)
{
    CFTCoreDoc::Serialize(archive);
    if (archive.storing) {
        archive.SetData(key_PaperFormatName, mPaperFormatName.getData());
        archive.SetData(key_PresetName, mPresetName.getData());
        archive.SetData(key_LeftIndent, mLeftIndent);
        archive.SetData(key_LeftHeightIndent, mLeftHeightIndent);
        archive.SetData(key_RightIndent, mRightIndent);
        archive.SetData(key_RightHeightIndent, mRightHeightIndent);
        archive.SetData(key_SkewLength, mSkewLength);
        archive.SetData(key_SkewHeight, mSkewHeight);
        archive.SetData(key_PredefMargineInnerDiameter, mMargineInnerDiameter);
        archive.SetData(key_PredefMargineOuterDiameter, mMargineOuterDiameter);
        archive.SetData(key_IsWrap, mIsWrap);
        return true;
    }
    QString text;
    // An absent key gives an empty name, so one held before the load does not survive it.
    mPaperFormatName = archive.GetData(key_PaperFormatName, &text) ? CDDString(text) : CDDString(QString());
    text.clear();
    mPresetName = archive.GetData(key_PresetName, &text) ? CDDString(text) : CDDString(QString());
    // The fallback stays when the key is absent: 0 for indents and skews, but 10 for the margins,
    // although a new document starts with 5.
    auto number = [&](const char *key, double absent) {
        double v = absent;
        archive.GetData(key, &v);
        return v;
    };
    mLeftIndent = number(key_LeftIndent, 0);
    mLeftHeightIndent = number(key_LeftHeightIndent, 0);
    mRightIndent = number(key_RightIndent, 0);
    mRightHeightIndent = number(key_RightHeightIndent, 0);
    mSkewLength = number(key_SkewLength, 0);
    mSkewHeight = number(key_SkewHeight, 0);
    mMargineInnerDiameter = number(key_PredefMargineInnerDiameter, 10);
    mMargineOuterDiameter = number(key_PredefMargineOuterDiameter, 10);
    mIsWrap = true;
    archive.GetData(key_IsWrap, &mIsWrap);
    // A corner radius with an inner diameter gives type 18, a corner radius alone 8; without a
    // corner, an outer diameter gives 3 and its absence 4. So radius 0, inner 37 and outer 120
    // become a disc.
    if (mDocumentType == kTypeCustomElement) {
        const bool corner = mLayout.cornerRadius != 0;
        if (corner && mLayout.innerDiameter != 0) {
            setDocumentType(kTypeBusinessCard);
        } else if (corner) {
            setDocumentType(kTypeSpine);
        } else if (mLayout.outerDiameter != 0) {
            setDocumentType(kTypeDisc);
        } else {
            mLayout.innerDiameter = 0;
            setDocumentType(kTypeCover);
        }
    }
    validateObjectsValue(false);
    rearrangeWrappingPath();
    return true;
}

// Answers the right rim, the left rim and the hole, in that order, as far as each applies; the
// document keeps ownership of them.
std::vector<CDDWrappingPath *> CFTADocument::GetPathsForTextWrap(const CDDDrawer *drawer, const QRectF &testRect,
                                                                 bool flag, textWrap wrapType)
{
    std::vector<CDDWrappingPath *> result;
    if (!mIsWrap || (mLayout.cornerRadius == 0 && mLayout.innerDiameter == 0 && mLayout.outerDiameter == 0))
        return result;
    CDDDrawer ownDrawer(false);
    const CDDDrawer *d = drawer ? drawer : &ownDrawer;
    const double cx = getDocumentSizeX(0, false) / 2, cy = getDocumentSizeY(0, false) / 2;
    if (mLayout.cornerRadius == 0 && mLayout.outerDiameter != 0) {
        double w = getDocumentSizeX(0, false), h = getDocumentSizeY(0, false), diameter = mLayout.outerDiameter;
        if (mDocumentType == kTypeLightScribeContent || mDocumentType == kTypeLightScribeTitle)
            w = h = diameter = 206.92913385826773;
        // The margin pulls the rim inwards: outer diameter 120 with margin 5 gives a radius of 120
        // / 2 - 5 = 55.
        const double m = GetMargineOuterDiameter();
        const QRectF clip(-1000000, -1000000, 2000000, 2000000);
        const QPainterPath right = d->PathArcWithCentre(cx, cy, w - 2 * m, h - 2 * m, diameter / 2 - m, false, flag, clip);
        const QPainterPath left = d->PathArcWithCentre(cx, cy, w - 2 * m, h - 2 * m, diameter / 2 - m, true, flag, clip);
        // The arcs are worked out on each call for the bounding tests below, while the wrapping
        // path is made once and kept until the next reset.
        if (!mRightRimPath)
            mRightRimPath = std::make_unique<CDDWrappingPath>(right, 0, 0, 0, false, false);
        if (!mLeftRimPath)
            mLeftRimPath = std::make_unique<CDDWrappingPath>(left, 1, 0, 0, false, false);
        if (right.boundingRect().intersects(testRect) && wrapType == 5)
            result.push_back(mRightRimPath.get());
        if (left.boundingRect().intersects(testRect) && wrapType == 5)
            result.push_back(mLeftRimPath.get());
    }
    // The margin widens the hole: inner diameter 37 with margin 5 gives a circle 47 across. Unlike
    // the rims, it is returned whatever testRect and wrapType are.
    if (!mHolePath && mLayout.innerDiameter != 0) {
        double w = mLayout.innerDiameter, h = mLayout.innerDiameter;
        if (mDocumentType == kTypeLightScribeContent)
            w = h = 142.0157480314961;
        else if (mDocumentType == kTypeLightScribeTitle)
            w = h = 178.01574803149606;
        const double k = GetMargineInnerDiameter();
        const QPainterPath hole = d->PathCircle(cx - w / 2 - k, cy - h / 2 - k, w + 2 * k, h + 2 * k, 0);
        mHolePath = std::make_unique<CDDWrappingPath>(hole, 4, 0, 0, false, false);
    }
    if (mHolePath)
        result.push_back(mHolePath.get());
    return result;
}
