// Size presets: the predefined list, the user's list in the settings file, and preset names.

#include "formats/CCDSizePresets.h"

#include "formats/CCDCustomElementList.h"
#include "formats/FTFormatsXml.h"
#include "formats/FTUserSettingsFile.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUnits.h"

namespace {

// Provides the size presets offered for a document type, from two sources: a predefined list
// parsed once from an XML resource, and the user's list kept in the settings file. Both are
// process-wide and loaded on first use. User presets pass through storedForm() and
// presetFromStored(), which must stay inverse to each other, because loadUserPresets() compares
// the two forms to decide whether the file needs rewriting. The first load also moves older custom
// design elements into the list. Later changes go through changeUserList(), and the naming methods
// check both sources.
const QString kDatabase = QStringLiteral("SizePresets");
const QString kUserKey = QStringLiteral("UserSizePresets");
// Keys of a stored user preset, written by storedForm() and read by presetFromStored(). Changing
// one makes the values already in users' files unreadable. The XML resource has its own tag names,
// such as "CornerRadius" without a space.
const QString kName = QStringLiteral("Name");
const QString kDesignType = QStringLiteral("Design Type");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kCorner = QStringLiteral("Corner Radius");
const QString kInner = QStringLiteral("Inner Diameter");
const QString kOuter = QStringLiteral("Outer Diameter");
const QString kFoldLines = QStringLiteral("Fold Lines");

// No value means not loaded yet, which is different from a resource that was loaded and holds no
// presets.
std::optional<QList<CCDSizePresetsPtr>> &predefined()
{
    static std::optional<QList<CCDSizePresetsPtr>> list;
    return list;
}

struct UserState
{
    // Set at the start of a load, whether or not it succeeds, so the accessors do not repeat a
    // failed one.
    bool loaded = false;
    QList<CCDSizePresetsPtr> list;
    QVariant stored; // the file's "UserSizePresets" when this process last read or wrote it
};

UserState &user()
{
    static UserState state;
    return state;
}

double length(const QString &text, int *units = nullptr)
{
    cardUnits unit = kMillimeters;
    const float v = GetFloatFromCFStringWithUnits(text, &unit);
    if (units)
        *units = unit;
    return v;
}

// The four disc types count as one group, so a preset for a mini disc is also offered for a normal
// disc. Any other type matches only itself.
bool sameGroup(int a, int b)
{
    auto disc = [](int t) {
        return t == kDocTypeDisc || t == kDocTypeMiniDisc || t == kDocTypeVizavVinylCD || t == kDocTypeVizavSuperCD;
    };
    return a == b || (disc(a) && disc(b));
}

QList<CCDSizePresetsPtr> presetsFromRoot(const FTFormatsXml::Node &root)
{
    QList<CCDSizePresetsPtr> list;
    for (const FTFormatsXml::Node &record : root.children) {
        // A record without contents makes no preset, and a field without contents leaves the
        // preset's default in place.
        if (!record.hasChildNodes)
            continue;
        auto p = std::make_shared<CCDSizePresets>();
        int units = 0;
        for (const FTFormatsXml::Node &f : record.children) {
            if (!f.hasChildNodes)
                continue;
            const QString &t = f.text;
            if (f.is(QLatin1StringView("ID"))) {
                p->setDesignType(documentTypeById(t));
            } else if (f.is(QLatin1StringView("Name"))) {
                p->setName(t);
            } else if (f.is(QLatin1StringView("Width"))) {
                p->setWidth(length(t, &units));
                // The width alone decides the preset's units; the units of the other lengths are
                // not kept.
                p->setUnits(units);
            } else if (f.is(QLatin1StringView("Height"))) {
                p->setHeight(length(t));
            } else if (f.is(QLatin1StringView("CornerRadius"))) {
                p->setCornerRadius(length(t));
            } else if (f.is(QLatin1StringView("InnerDiameter"))) {
                p->setInnerDiameter(length(t));
            } else if (f.is(QLatin1StringView("OuterDiameter"))) {
                p->setOuterDiameter(length(t));
            } else if (f.is(QLatin1StringView("LeftIndent"))) {
                p->setLeftIndent(length(t));
            } else if (f.is(QLatin1StringView("LeftHeightIndent"))) {
                p->setLeftHeightIndent(length(t));
            } else if (f.is(QLatin1StringView("RightIndent"))) {
                p->setRightIndent(length(t));
            } else if (f.is(QLatin1StringView("RightHeightIndent"))) {
                p->setRightHeightIndent(length(t));
            } else if (f.is(QLatin1StringView("SkewHeight"))) {
                p->setSkewHeight(length(t));
            } else if (f.is(QLatin1StringView("SkewLength"))) {
                p->setSkewLength(length(t));
            } else if (f.is(QLatin1StringView("IsHorizontal"))) {
                p->setHorizontal(GetIntFromCFString(t) != 0);
            } else if (f.is(QLatin1StringView("FoldLines"))) {
                p->setFoldLines(FTFormatsXml::readFoldLines(f, true));
            }
        }
        list.append(p);
    }
    return list;
}

// Only the values written here survive storage. Units, indents, skew and orientation are not among
// them, so a preset read back has the defaults for those.
QVariantList storedForm(const QList<CCDSizePresetsPtr> &list)
{
    QVariantList out;
    for (const CCDSizePresetsPtr &p : list) {
        QVariantList lines;
        for (const _foldLine &l : p->foldLines())
            lines.append(QVariantMap{{QStringLiteral("X1"), double(float(l.x1))},
                                     {QStringLiteral("Y1"), double(float(l.y1))},
                                     {QStringLiteral("X2"), double(float(l.x2))},
                                     {QStringLiteral("Y2"), double(float(l.y2))}});
        out.append(QVariantMap{{kName, p->getName()},
                               {kDesignType, p->getDesignType()},
                               {kWidth, double(float(p->getWidth()))},
                               {kHeight, double(float(p->getHeight()))},
                               {kCorner, double(float(p->getCornerRadius()))},
                               {kInner, double(float(p->getInnerDiameter()))},
                               {kOuter, double(float(p->getOuterDiameter()))},
                               {kFoldLines, lines}});
    }
    return out;
}

// Missing keys are read as a null name and zeros, so even a damaged entry yields a preset.
CCDSizePresetsPtr presetFromStored(const QVariantMap &e)
{
    auto p = std::make_shared<CCDSizePresets>();
    p->setName(e.value(kName).toString());
    p->setDesignType(e.value(kDesignType).toInt());
    p->setWidth(e.value(kWidth).toDouble());
    p->setHeight(e.value(kHeight).toDouble());
    p->setCornerRadius(e.value(kCorner).toDouble());
    p->setInnerDiameter(e.value(kInner).toDouble());
    p->setOuterDiameter(e.value(kOuter).toDouble());
    const QVariantList lines = e.value(kFoldLines).toList();
    if (!lines.isEmpty()) {
        const QVariantMap first = lines.first().toMap();
        // The first line decides for the whole list. These keys belong to the older form, which
        // gives no end points; they are calculated from the preset's size, so width and height
        // must be set before this. The next load then finds a different stored form and rewrites
        // the entry with X1 to Y2.
        if (first.contains(QStringLiteral("Size")) || first.contains(QStringLiteral("Size Type"))
            || first.contains(QStringLiteral("Type")) || first.contains(QStringLiteral("Position"))) {
            p->setFoldLines(CalculateFoldLinesCoordinatesFromOldFoldLines(0, 0, p->getWidth(), p->getHeight(), 0, 0, 0,
                                                                          0, 0, 0, p->getDesignType(), lines));
        } else {
            FTFoldLineList list;
            for (const QVariant &v : lines) {
                const QVariantMap l = v.toMap();
                list.push_back({l.value(QStringLiteral("X1")).toDouble(), l.value(QStringLiteral("Y1")).toDouble(),
                                l.value(QStringLiteral("X2")).toDouble(), l.value(QStringLiteral("Y2")).toDouble()});
            }
            p->setFoldLines(list);
        }
    }
    return p;
}

QList<CCDSizePresetsPtr> presetsFromStored(const QVariant &stored)
{
    QList<CCDSizePresetsPtr> list;
    for (const QVariant &v : stored.toList())
        list.append(presetFromStored(v.toMap()));
    return list;
}

// A custom design element of an earlier version as a user preset.
CCDSizePresetsPtr presetFromCustomElement(const QVariantMap &e)
{
    auto p = std::make_shared<CCDSizePresets>();
    // The older elements have no document type, so it is derived from the shape: not rectangular
    // gives a disc, square corners a cover, rounded corners without an inner diameter a spine, and
    // the rest a business card. A corner radius of 3 with an inner diameter of 0 thus becomes a
    // spine.
    int type = kDocTypeDisc;
    if (CCDCustomElement::isRectangular(e)) {
        if (CCDCustomElement::cornerRadius(e) == 0)
            type = kDocTypeCover;
        else if (CCDCustomElement::innerDiameter(e) == 0)
            type = kDocTypeSpine;
        else
            type = kDocTypeBusinessCard;
    }
    p->setDesignType(type);
    p->setName(CCDCustomElement::name(e));
    p->setWidth(CCDCustomElement::width(e));
    p->setHeight(CCDCustomElement::height(e));
    p->setCornerRadius(CCDCustomElement::cornerRadius(e));
    // A cover keeps the default diameters; the other types take them from the element.
    if (type != kDocTypeCover) {
        p->setInnerDiameter(CCDCustomElement::holeDiameter(e));
        p->setOuterDiameter(CCDCustomElement::outerDiameter(e));
    }
    return p;
}

// Applies a change of the user list and stores it under the file's lock, merged with what
// another instance stored meanwhile.
bool changeUserList(const std::function<void(QList<CCDSizePresetsPtr> &)> &change, QString *error)
{
    // The load must come first, since the merge needs both the list and the stored value it was
    // read from. Its result is not checked: the error the caller sees is that of the change
    // itself.
    if (!user().loaded)
        CCDSizePresets::loadUserPresets();
    UserState &state = user();
    return FTUserSettingsFile::changeList(
        kUserKey, state.list, state.stored, change, storedForm,
        [](const QVariant &v) { return presetFromStored(v.toMap()); }, error);
}

} // namespace

// Takes over a design element's format but keeps this preset's own small inner diameter and
// ellipse flag. Null changes nothing.
void CCDSizePresets::setFormat(const _SDesignElementFormat *format)
{
    if (!format)
        return;
    const double small = m_format.innerDiameterSmall;
    const bool ellipse = m_format.ellipse;
    m_format = *format;
    m_format.innerDiameterSmall = small;
    m_format.ellipse = ellipse;
}

// No value means the bytes could not be parsed; a valid document without records gives an empty
// list. The shared list is not touched.
std::optional<QList<CCDSizePresetsPtr>> CCDSizePresets::parseSizePresets(const QByteArray &bytes)
{
    FTFormatsXml::Node root;
    if (FTFormatsXml::parse(bytes, &root) != FTFormatsXml::Status::Ok)
        return std::nullopt;
    return presetsFromRoot(root);
}

namespace {
// The value must hold exactly the list type that loadSizePresets() casts to, because std::any_cast
// throws on any other type.
std::any presetsValue(const FTFormatsXml::Node &root)
{
    return presetsFromRoot(root);
}
} // namespace

bool CCDSizePresets::loadSizePresets()
{
    std::any presets;
    // On failure a list loaded earlier stays in place.
    if (!FTFormatsXml::loadConverted(kDatabase, &presetsValue, &presets))
        return false;
    predefined() = std::any_cast<QList<CCDSizePresetsPtr>>(std::move(presets));
    return true;
}

// Passes the same converter as loadSizePresets(), so that the prepared value has the type expected
// there.
void CCDSizePresets::prefetchSizePresets()
{
    // The presets are made where the database is parsed.
    if (!predefined())
        FTFormatsXml::prefetchDatabase(kDatabase, &presetsValue);
}

// Null when the resource cannot be loaded. As the list then stays unset, the next call tries
// again.
const QList<CCDSizePresetsPtr> *CCDSizePresets::sharedSizePresets()
{
    if (!predefined())
        loadSizePresets();
    return predefined() ? &*predefined() : nullptr;
}

const QList<CCDSizePresetsPtr> &CCDSizePresets::userSizePresets()
{
    if (!user().loaded)
        loadUserPresets();
    return user().list;
}

// Loads the user's list in two steps: a plain read that ends here when the file is up to date, and
// otherwise an update that migrates older data and stores the result. False means the update
// failed, yet the list still holds what could be read.
bool CCDSizePresets::loadUserPresets(QString *error)
{
    UserState &state = user();
    state.loaded = true;
    state.list.clear();
    // Presets already stored as they would be written are only read: neither the lock (whose
    // file is written and synced) nor the file is touched. Otherwise they are read again under
    // the lock, and stored.
    if (QVariantMap root; FTUserSettingsFile::read(&root) == FTUserSettingsFile::State::Ok && root.contains(kUserKey)) {
        const QVariant stored = root.value(kUserKey);
        QList<CCDSizePresetsPtr> list = presetsFromStored(stored);
        // Converts the presets back to what would be written. Any difference, such as fold lines
        // in the older form, sends the load on to the update below.
        const QVariant current = FTUserSettingsFile::normalized(storedForm(list));
        if (current == stored) {
            state.list = list;
            state.stored = current;
            return true;
        }
    }
    bool migrated = false;
    QVariant written;
    const bool ok = FTUserSettingsFile::update(
        [&](QVariantMap &root, FTUserSettingsFile::State) {
            QList<CCDSizePresetsPtr> list;
            // Custom design elements of earlier versions move into the presets once: while
            // the file holds no presets yet.
            if (!root.contains(kUserKey)) {
                // Runs only while the key is missing, in which case the stored value read below is
                // empty. The list therefore holds either migrated elements or stored presets, not
                // both.
                for (const QVariantMap &e : CCDCustomElementList::getShared().array()) {
                    list.append(presetFromCustomElement(e));
                    migrated = true;
                }
            }
            list += presetsFromStored(root.value(kUserKey));
            state.list = list;
            written = storedForm(list);
            // Another instance may have stored them as they would be written meanwhile.
            if (!migrated && root.contains(kUserKey) && FTUserSettingsFile::normalized(written) == root.value(kUserKey))
                return false;
            // An empty list is stored as well: the presence of the key is what ends the migration,
            // so later loads do not look at the older elements again.
            root.insert(kUserKey, written);
            return true;
        },
        error);
    if (!ok) {
        // The file could not be written (or read): show what it holds, keep the older list.
        QVariantMap root;
        if (FTUserSettingsFile::read(&root) == FTUserSettingsFile::State::Ok) {
            state.list = presetsFromStored(root.value(kUserKey));
            // Remembers the value actually in the file, so that a later change is compared with
            // that and not with what failed to be written.
            state.stored = root.value(kUserKey);
        }
        return false;
    }
    // Kept in normalized form, as later comparisons are made with values read back from the file.
    state.stored = FTUserSettingsFile::normalized(written);
    // Only now that the presets are stored may the older list go.
    if (migrated)
        CCDCustomElementList::getShared().remove();
    return true;
}

bool CCDSizePresets::saveUserPresets(QString *error)
{
    // A first load already stores the list when its form differs from the file, so no second write
    // is needed.
    if (!user().loaded)
        return loadUserPresets(error);
    return changeUserList([](QList<CCDSizePresetsPtr> &) {}, error);
}

QList<CCDSizePresetsPtr> CCDSizePresets::predefinedSizePresetsWithDocumentType(int type)
{
    QList<CCDSizePresetsPtr> out;
    // If the resource cannot be loaded the result is simply empty, the same as for a type without
    // presets.
    if (const QList<CCDSizePresetsPtr> *list = sharedSizePresets())
        for (const CCDSizePresetsPtr &p : *list)
            if (sameGroup(p->getDesignType(), type))
                out.append(p);
    return out;
}

QList<CCDSizePresetsPtr> CCDSizePresets::userSizePresetsWithDocumentType(int type)
{
    QList<CCDSizePresetsPtr> out;
    for (const CCDSizePresetsPtr &p : userSizePresets())
        if (sameGroup(p->getDesignType(), type))
            out.append(p);
    return out;
}

// Appends without looking at the name, so duplicates are possible unless the caller checks with
// isValidPresetName(). The list shares the caller's object, and later edits to it show in the
// list. A null preset counts as success.
bool CCDSizePresets::saveAsUserPreset(const CCDSizePresetsPtr &preset, QString *error)
{
    if (!preset)
        return true;
    return changeUserList([&](QList<CCDSizePresetsPtr> &list) { list.append(preset); }, error);
}

// Overwrites the first preset with the same name and exactly the same type; the disc types are not
// treated as one group here. Without a match nothing is added, which is the difference from
// saveAsUserPreset().
bool CCDSizePresets::saveUserPreset(const CCDSizePresetsPtr &preset, QString *error)
{
    if (!preset)
        return true;
    return changeUserList(
        [&](QList<CCDSizePresetsPtr> &list) {
            for (CCDSizePresetsPtr &p : list) {
                if (p->getName() == preset->getName() && p->getDesignType() == preset->getDesignType()) {
                    // A copy takes the place in the list, so the caller can go on editing its own
                    // preset, and holders of the previous object keep the old values.
                    auto replacement = std::make_shared<CCDSizePresets>(*preset);
                    p = replacement;
                    return;
                }
            }
        },
        error);
}

bool CCDSizePresets::removeUserPreset(const QString &name, int type, QString *error)
{
    if (name.isNull())
        return true;
    return changeUserList(
        [&](QList<CCDSizePresetsPtr> &list) {
            for (int i = 0; i < list.size(); ++i) {
                if (list[i]->getName() == name && list[i]->getDesignType() == type) {
                    list.removeAt(i);
                    // Stops at the first match, so the index is not used after the list has
                    // shifted. A second preset with the same name and type would stay.
                    return;
                }
            }
        },
        error);
}

// Does not check whether the new name is free; isValidPresetName() answers that beforehand. Only
// null names are refused, and they return true without a change.
bool CCDSizePresets::renameUserPreset(const QString &newName, const QString &oldName, int type, QString *error)
{
    if (newName.isNull() || oldName.isNull())
        return true;
    return changeUserList(
        [&](QList<CCDSizePresetsPtr> &list) {
            for (CCDSizePresetsPtr &p : list) {
                if (p->getName() == oldName && p->getDesignType() == type) {
                    // Renames a copy and swaps it in, so that code still holding the old pointer
                    // sees the old name.
                    auto renamed = std::make_shared<CCDSizePresets>(*p);
                    renamed->setName(newName);
                    p = renamed;
                    return;
                }
            }
        },
        error);
}

// Numbers the name from 1 until it is free. With "Photo 1" taken, "Photo" gives "Photo 2"; a
// number already in the name is kept, so "Photo 1" gives "Photo 1 1". An empty or standard name
// starts from the localized "Custom".
QString CCDSizePresets::getUniquePresetNameWithName(const QString &name, int type)
{
    const QString standard = FTLocalizedString("Standard", "vosk");
    const QString base = (name.isEmpty() || name == standard) ? FTLocalizedString("Custom", "vosk") : name;
    // Ends because the preset lists are finite, so some number is unused.
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral(" %1").arg(n);
        if (isValidPresetName(candidate, type))
            return candidate;
    }
}

// A name is valid when no predefined or user preset of the type's group has it, so a mini disc
// preset also blocks its name for normal discs. The comparison is case-sensitive, and the
// localized standard name is reserved.
bool CCDSizePresets::isValidPresetName(const QString &name, int type)
{
    if (name.isNull() || name == FTLocalizedString("Standard", "vosk"))
        return false;
    for (const CCDSizePresetsPtr &p : predefinedSizePresetsWithDocumentType(type))
        if (p->getName() == name)
            return false;
    for (const CCDSizePresetsPtr &p : userSizePresetsWithDocumentType(type))
        if (p->getName() == name)
            return false;
    return true;
}

void CCDSizePresets::resetForTesting()
{
    // Pointers from sharedSizePresets() are invalid after this, and both lists are loaded again on
    // their next use.
    predefined().reset();
    user() = UserState();
}
