// Design-element formats: kinds and their names, the predefined list and the user-defined list.

#include "formats/CCDDesignElementFormat.h"

#include "formats/CCDCustomElementList.h"
#include "formats/FTFormatsXml.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUnits.h"

#include <QHash>

namespace {

// The names of one design-element type. The user name stands alone, the menu name is a shorter
// form for some types, and a null user name makes name() answer the unknown text.
struct KindNames
{
    const char *identifier; // null: no identifier string
    const char *userName;
    const char *menuName;
};

// A row's position is its type number: "CDDisc" is row 3, and the null rows 1 and 2 keep the later
// numbers in place. Moving a row changes the types of the identifiers after it, and a change of
// the row count must reach the bounds of 44 in the functions below as well.
const KindNames kKinds[44] = {
    {"Label", "Label", "Label"},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {"CDDisc", "CD/DVD Label or Disc", "Label or Disc"},
    {"CDCover", "CD Cover", "Cover"},
    {"CDTrayInsert", "CD Tray Insert", "Tray Insert"},
    {"CDBooklet", "CD Folding Booklet", "Folding Booklet"},
    {"CDSlimCaseInsert", "CD Slim Case Insert", "Slim Case Insert"},
    {"CDSpine", "CD Spine", "Spine"},
    {"CDCore", "CD Core", "Core"},
    {"DVDCover", "DVD Cover", "Cover"},
    {"DVDBooklet", "DVD Folding Booklet", "Folding Booklet"},
    {"DVDInsert", "DVD Insert", "Insert"},
    {"DVDSlimCover", "DVD Slim Cover", "Slim Cover"},
    {"Blu-RayCover", "Blu-Ray Cover", "Cover"},
    {"Blu-RayBooklet", "Blu-Ray Folding Booklet", "Folding Booklet"},
    {"Blu-RayInsert", "Blu-Ray Insert", "Insert"},
    {"CDMini", "CD Mini", "Mini"},
    {"CDBusinessCard", "CD Business Card", "Business Card"},
    {"SuperJewelBoxCDBooklet", "Super Jewel Box CD Booklet", "Super Jewel Box Booklet"},
    {"SuperJewelBoxCDTrayInsertInside", "Super Jewel Box CD Insert Front", "Super Jewel Box Insert Front"},
    {"SuperJewelBoxCDTrayInsertOutside", "Super Jewel Box CD Insert Rear", "Super Jewel Box Insert Rear"},
    {"SuperJewelBoxDVDBooklet", "Super Jewel Box DVD Booklet", "Super Jewel Box Booklet"},
    {"SuperJewelBoxDVDTrayInsertInside", "Super Jewel Box DVD Insert Front", "Super Jewel Box Insert Front"},
    {"SuperJewelBoxDVDTrayInsertOutside", "Super Jewel Box DVD Insert Rear", "Super Jewel Box Insert Rear"},
    {"LightScribeFull", "LightScribe Full Label", "Full Label"},
    {"LightScribeContent", "LightScribe Content Label", "Content Label"},
    {"LightScribeTitle", "LightScribe Title Label", "Title Label"},
    {"LabelFlashFull", "Labelflash\u2122 Full Label", "Labelflash\u2122 Full Label"},
    {"DiscT@2", "DiscT@2\u2122 Label", "DiscT@2\u2122 Label"},
    {"VHSWrap", "VHS Wrap", "Wrap"},
    {"VHSFace", "VHS Face Label", "Face"},
    {"VHSSpine", "VHS Spine Label", "Spine"},
    {"VizavVinylCD", "Vizav Vinyl CD", "Vinyl CD"},
    {"VizavSuperCD", "Vizav Super Coverage", "Super Coverage"},
    {"VizavPartialShort", "Vizav Partial Label short", "Partial Label short"},
    {"VizavPartialMedium", "Vizav Partial Label medium", "Partial Label medium"},
    {"VizavPartialLong", "Vizav Partial Label long", "Partial Label long"},
    {"VizavFullShort", "Vizav Full Label short", "Full Label short"},
    {"VizavFullLong", "Vizav Full Label long", "Full Label long"},
    {"CDDVDEnvelope", "CD/DVD Envelope", "CD/DVD Envelope"},
    {"CDMultipageBooklet", "CD Multipage Booklet", "CD"},
    {"DVDMultipageBooklet", "DVD Multipage Booklet", "DVD"},
    {"BluRayMultipageBooklet", "Blu-Ray Multipage Booklet", "Blu-Ray"},
};

const QString kDatabase = QStringLiteral("DesignElements");

// An unset optional means not loaded yet, which differs from a database that was loaded and held
// no records.
std::optional<QList<CCDDesignElementFormat>> &predefined()
{
    static std::optional<QList<CCDDesignElementFormat>> list;
    return list;
}

// Stays unset until loadCustomDesignElementFormats runs, even when the user has stored elements.
std::optional<QList<CCDDesignElementFormat>> &custom()
{
    static std::optional<QList<CCDDesignElementFormat>> list;
    return list;
}

// The unit starts as millimetres, so that is what a caller gets when the parser sets none. Callers
// that pass no `units` take the value alone and leave the record's unit as it is.
double length(const QString &text, int *units = nullptr)
{
    cardUnits unit = kMillimeters;
    const float value = GetFloatFromCFStringWithUnits(text, &unit);
    if (units)
        *units = unit;
    return value;
}

// A custom element's identifier is the name its user gave, so it is returned untranslated. This is
// tested before the range, so the custom type needs no row in the table. Type 4 gives "CD Cover",
// or "Cover" for a menu.
QString name(int type, const QString &identifier, bool menu)
{
    if (type == kDocTypeCustomElement)
        return identifier;
    if (type < 0 || type >= 44 || !kKinds[type].userName)
        return FTLocalizedString("Unknown document type", "vosk");
    return FTLocalizedString(menu ? kKinds[type].menuName : kKinds[type].userName, "vosk");
}

} // namespace

// An unknown identifier answers the disc type, so the result does not tell a caller whether the
// identifier was found.
int documentTypeById(const QString &identifier)
{
    // Built once, at the first call. Rows without an identifier are skipped, and identifiers must
    // be unique, because a later duplicate would replace the earlier type.
    static const QHash<QString, int> byId = [] {
        QHash<QString, int> h;
        for (int i = 0; i < 44; ++i)
            if (kKinds[i].identifier)
                h.insert(QString::fromUtf8(kKinds[i].identifier), i);
        return h;
    }();
    return byId.value(identifier, kDocTypeDisc);
}

// A null string stands for a number outside the table or a row without an identifier.
QString documentTypeIdentifier(int type)
{
    if (type < 0 || type >= 44 || !kKinds[type].identifier)
        return QString();
    return QString::fromUtf8(kKinds[type].identifier);
}

// The user's element of this name decides first, read from the current list rather than from the
// values copied into the format. A round custom element may have an inner diameter of 0, which the
// test below would take for a rectangle.
bool CCDDesignElementFormat::isRectangular() const
{
    if (const QVariantMap *element = CCDCustomElementList::getShared().elementWithName(m_id))
        return CCDCustomElement::isRectangular(*element);
    // Without such an element, a large inner diameter marks a round format; the small margin
    // absorbs rounding.
    return m_format.innerDiameterLarge <= 0.001;
}

bool CCDDesignElementFormat::isMultipageBooklet() const
{
    const int t = m_format.type;
    return t == kDocTypeCDMultipageBooklet || t == kDocTypeDVDMultipageBooklet || t == kDocTypeBluRayMultipageBooklet;
}

// No value means the bytes could not be parsed; a well-formed root without records gives an empty
// list instead.
std::optional<QList<CCDDesignElementFormat>> CCDDesignElementFormat::parseDesignElementFormats(const QByteArray &bytes)
{
    FTFormatsXml::Node root;
    if (FTFormatsXml::parse(bytes, &root) != FTFormatsXml::Status::Ok)
        return std::nullopt;
    return formatsFromRoot(root);
}

// Formats keep the order of the records, which matters to designElementFormat because it takes the
// first match.
QList<CCDDesignElementFormat> CCDDesignElementFormat::formatsFromRoot(const FTFormatsXml::Node &root)
{
    QList<CCDDesignElementFormat> list;
    list.reserve(qsizetype(root.children.size()));
    for (const FTFormatsXml::Node &record : root.children) {
        // A record or field without content is passed over, so an empty field leaves the format's
        // default value standing.
        if (!record.hasChildNodes)
            continue;
        CCDDesignElementFormat f;
        _SDesignElementFormat &r = f.m_format;
        for (const FTFormatsXml::Node &field : record.children) {
            if (!field.hasChildNodes)
                continue;
            const QString &t = field.text;
            // Either tag sets both the identifier and the type, so when a record has both, the
            // later one counts.
            if (field.is(QLatin1StringView("ID")) || field.is(QLatin1StringView("Name"))) {
                f.m_id = t;
                r.type = documentTypeById(t);
            } else if (field.is(QLatin1StringView("Description"))) {
                f.m_description = t;
            } else if (field.is(QLatin1StringView("Width")) || field.is(QLatin1StringView("EnvelopeWidth"))) {
                // Width, height, corner radius and outer diameter also set the record's unit, and
                // the last one read wins: a width in inches followed by an outer diameter in
                // millimetres leaves millimetres.
                r.width = length(t, &r.units);
            } else if (field.is(QLatin1StringView("Height")) || field.is(QLatin1StringView("EnvelopeHeight"))) {
                r.height = length(t, &r.units);
            } else if (field.is(QLatin1StringView("CornerRadius"))) {
                r.cornerRadius = length(t, &r.units);
            } else if (field.is(QLatin1StringView("OuterDiameter"))) {
                r.outerDiameter = length(t, &r.units);
            } else if (field.is(QLatin1StringView("InnerDiameterSmall"))) {
                // The inner diameters, indents and skew values are read with their own units but
                // do not change the record's unit.
                r.innerDiameterSmall = length(t);
            } else if (field.is(QLatin1StringView("InnerDiameterLarge"))) {
                r.innerDiameterLarge = length(t);
            } else if (field.is(QLatin1StringView("LeftIndent"))) {
                r.leftIndent = length(t);
            } else if (field.is(QLatin1StringView("LeftHeightIndent"))) {
                r.leftHeightIndent = length(t);
            } else if (field.is(QLatin1StringView("RightIndent"))) {
                r.rightIndent = length(t);
            } else if (field.is(QLatin1StringView("RightHeightIndent"))) {
                r.rightHeightIndent = length(t);
            } else if (field.is(QLatin1StringView("SkewHeight"))) {
                r.skewHeight = length(t);
            } else if (field.is(QLatin1StringView("SkewLength"))) {
                r.skewLength = length(t);
            } else if (field.is(QLatin1StringView("IsHorizontal"))) {
                r.horizontal = GetIntFromCFString(t) != 0;
            } else if (field.is(QLatin1StringView("IsEllipse"))) {
                r.ellipse = GetIntFromCFString(t) != 0;
            } else if (field.is(QLatin1StringView("FoldLines"))) {
                r.foldLines = FTFormatsXml::readFoldLines(field, true);
            }
        }
        list.append(f);
    }
    return list;
}

// The converter handed to the XML loader. The type it wraps must stay the one named in the
// any_cast of loadDesignElementFormats, which would throw on another.
std::any CCDDesignElementFormat::formatsValue(const FTFormatsXml::Node &root)
{
    return formatsFromRoot(root);
}

// On failure the list stays as it was. On success it is replaced, so pointers to single formats
// must not be kept across a reload.
bool CCDDesignElementFormat::loadDesignElementFormats()
{
    std::any formats;
    if (!FTFormatsXml::loadConverted(kDatabase, &formatsValue, &formats))
        return false;
    predefined() = std::any_cast<QList<CCDDesignElementFormat>>(std::move(formats));
    return true;
}

// Does not fill the list itself: loadDesignElementFormats still does that, with the same database
// name and converter.
void CCDDesignElementFormat::prefetchDesignElementFormats()
{
    // The formats are made where the database is parsed.
    if (!predefined())
        FTFormatsXml::prefetchDatabase(kDatabase, &formatsValue);
}

// Null when the database could not be loaded; the list is then still unset, so the next call tries
// again.
const QList<CCDDesignElementFormat> *CCDDesignElementFormat::sharedDesignElementFormats()
{
    if (!predefined())
        loadDesignElementFormats();
    return predefined() ? &*predefined() : nullptr;
}

// The identifier plays no part: the first predefined format of the type is returned as a copy, and
// the user's own formats are not searched.
std::optional<CCDDesignElementFormat> CCDDesignElementFormat::designElementFormat(int type, const QString &)
{
    if (const QList<CCDDesignElementFormat> *list = sharedDesignElementFormats()) {
        for (const CCDDesignElementFormat &f : *list)
            if (f.getDesignType() == type)
                return f;
    }
    return std::nullopt;
}

// Takes a snapshot of the user's elements, so it has to be called again after they are edited for
// customDesignElementFormats to show the change.
void CCDDesignElementFormat::loadCustomDesignElementFormats()
{
    const CCDCustomElementList &elements = CCDCustomElementList::getShared();
    QList<CCDDesignElementFormat> list;
    list.reserve(elements.count());
    for (const QVariantMap &e : elements.array()) {
        CCDDesignElementFormat f;
        f.m_id = CCDCustomElement::name(e);
        _SDesignElementFormat &r = f.m_format;
        r.type = kDocTypeCustomElement;
        r.width = CCDCustomElement::width(e);
        r.height = CCDCustomElement::height(e);
        // With a valid outer diameter the circle shapes the ends and the corners are not rounded,
        // as in getElementPath. A 100 by 60 element with diameter 80 and corner radius 5 therefore
        // keeps the format's default radius, while with diameter 120 it gets 5.
        if (!CCDCustomElement::hasValidOuterDiameter(e))
            r.cornerRadius = CCDCustomElement::cornerRadius(e);
        // The hole becomes the small inner diameter and the element's inner diameter the large
        // one.
        r.innerDiameterSmall = CCDCustomElement::holeDiameter(e);
        r.innerDiameterLarge = CCDCustomElement::innerDiameter(e);
        r.outerDiameter = CCDCustomElement::outerDiameter(e);
        r.ellipse = CCDCustomElement::isEllipse(e);
        r.units = CCDCustomElement::units(e);
        list.append(f);
    }
    custom() = list;
}

// Unlike sharedDesignElementFormats this loads nothing; it answers null until the custom formats
// have been loaded.
const QList<CCDDesignElementFormat> *CCDDesignElementFormat::customDesignElementFormats()
{
    return custom() ? &*custom() : nullptr;
}

QString CCDDesignElementFormat::designElementUserName(int type, const QString &identifier)
{
    return name(type, identifier, false);
}

QString CCDDesignElementFormat::designElementUserNameForMenu(int type, const QString &identifier)
{
    return name(type, identifier, true);
}

// The predefined list comes back by itself at its next use, the custom one only through
// loadCustomDesignElementFormats. The user's element list has a reset of its own.
void CCDDesignElementFormat::resetForTesting()
{
    predefined().reset();
    custom().reset();
}
