/*
 * Keeps a document's values as text in a dictionary of named entries and reads them back with
 * checks of type and range. Each typed setter ends in store, and the getters start from value, so
 * a missing entry or one of another type makes a getter return false. Nested archives go in as
 * dictionaries, singly or as elements of an array opened with BeginArrayData and closed with
 * EndArrayData. When reading, an archive filled from an array serves as the parent from which the
 * indexed constructor takes each element. Archives built from a parent, and copies, hold one
 * shared block with the package names and the text table.
 */
#include "foundation/CDDArchive.h"

#include "foundation/CDDArchive_p.h"
#include "foundation/FTBundle.h"

#include <QDebug>

#include <cmath>
#include <limits>
#include <type_traits>

// The position in this table is the class ID and the text is what gets saved, so reordering or
// rewording entries changes how saved documents are read. "Barcode" (8) and "BarCode" (26) differ
// only in case, and the lookup in GetClassID is case-sensitive.
const char *const classStringKeys[kClassStringKeysCount] = {
    "Abstract Component", "Square Field", "Separator", "Text", "Circle Text",
    "Titled Text", "Picture", "Address Panel", "Barcode", "Address Text",
    "CPosition", "CKnot", "CLeaf", "Counter Field", "File Field",
    "Extended Text", "Extended Text Block", "Layout Guideline", "Smart Field", "Filled Square Field",
    "Table", "Table Cell", "Table Direct Guide", "Table Reserved 1", "Table Reserved 2",
    "Group", "BarCode", "IPhoto Title", "Aperture Title", "Photos Title",
};

namespace FTArchiveFormat {

// Gives the fewest digits that read back as the same double, with a point as decimal separator
// whatever the locale: 0.1 becomes "0.1". The buffer is larger than the longest such form.
QString shortest(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// A separate overload because the shortest form depends on the type: 0.1f gives "0.1" here, but
// widened to double first it would give "0.10000000149011612".
QString shortest(float v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

bool parseDouble(const QString &text, double *out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

} // namespace FTArchiveFormat

using namespace FTArchiveFormat;

namespace {

// Reads the numbers of "{{a, b}, {c, d}}" or "{a, b}": exactly `count` numbers, each inside
// braces and separated by commas, blanks allowed anywhere between the parts.
bool parseBraced(QStringView text, double *values, int count)
{
    // For "{{1, 2}, {3, 4}}" the loop ends with opened 3, closed 3 and found 4.
    int opened = 0, closed = 0, found = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c == QLatin1Char('{')) {
            ++opened;
            ++i;
        } else if (c == QLatin1Char('}')) {
            ++closed;
            ++i;
        } else if (c == QLatin1Char(',')) {
            ++i;
        } else {
            // A number runs up to the next comma, closing brace or blank. An opening brace does
            // not end it, so "1{2" is taken as one piece and fails the conversion.
            const qsizetype from = i;
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('}') && !text[i].isSpace())
                ++i;
            // Tested before the store below, so that a surplus number cannot be written past the
            // end of the caller's array.
            if (found == count)
                return false;
            bool ok = false;
            const double v = text.mid(from, i - from).toDouble(&ok);
            if (!ok || !std::isfinite(v))
                return false;
            values[found++] = v;
        }
    }
    // Four numbers are a rectangle, with one outer pair of braces and two inner ones; otherwise a
    // single pair is expected.
    const int braces = count == 4 ? 3 : 1;
    return found == count && opened == braces && closed == braces;
}

} // namespace

namespace {

// Font dictionary keys.
const QString kFontVersion = QStringLiteral("Font Version");
const QString kFontFamily = QStringLiteral("Family");
const QString kFontStyleName = QStringLiteral("Style Name");
const QString kFontPointSize = QStringLiteral("Point Size");
const QString kFontWeight = QStringLiteral("Weight");
const QString kFontItalic = QStringLiteral("Italic");
const QString kFontStretch = QStringLiteral("Stretch");

} // namespace

// --- construction ---------------------------------------------------------------------------

CDDArchive::CDDArchive(bool storing, ::packageType type, const QString &path)
{
    init(storing, type, path, FTBundleVersion());
}

// Makes an archive belonging to the parent's tree. It starts empty unless index names a dictionary
// in the parent's array; an index such as -1 gives an empty one on purpose. Without a parent it
// becomes a storing archive in memory.
CDDArchive::CDDArchive(const CDDArchive *parent, int index)
{
    if (!parent) {
        init(true, kPackageInMemory, QString(), FTBundleVersion());
        return;
    }
    init(parent->storing, parent->packageType, parent->m_archivePath, parent->bundleVersion);
    // Replaces the block that init has just made, so this must come after init; otherwise the
    // child would have package names and a text table of its own.
    m_shared = parent->m_shared;
    if (parent->m_array && index >= 0 && index < parent->m_array->size()) {
        const QVariant &element = parent->m_array->at(index);
        if (element.typeId() == QMetaType::QVariantMap)
            Attach(element.toMap());
    }
}

CDDArchive::CDDArchive(const CDDArchive &other)
{
    *this = other;
}

CDDArchive &CDDArchive::operator=(const CDDArchive &other)
{
    if (this == &other)
        return *this;
    storing = other.storing;
    bundleVersion = other.bundleVersion;
    designElementIndex = other.designElementIndex;
    packageType = other.packageType;
    m_archivePath = other.m_archivePath;
    m_dictionary = other.m_dictionary;
    m_packageContent = other.m_packageContent;
    // An array being built or read stays with the source; the copy has none open and
    // countObjectsInArray gives 0 for it.
    m_array.reset();
    // The block itself is shared, not duplicated: names added through the copy are seen by the
    // source as well.
    m_shared = other.m_shared;
    return *this;
}

CDDArchive::~CDDArchive() = default;

// Starts a tree of its own with a new shared block. A constructor that joins an existing tree has
// to put that tree's block in its place afterwards.
void CDDArchive::init(bool isStoring, ::packageType type, const QString &path, int version)
{
    storing = isStoring;
    packageType = type;
    m_archivePath = path;
    bundleVersion = version;
    designElementIndex = -1;
    m_shared = std::make_shared<Shared>();
}

// Replaces the whole dictionary. The version stored in it wins; without a readable one the archive
// keeps the version it had, which for a child is its parent's.
void CDDArchive::Attach(const QVariantMap &dictionary)
{
    m_dictionary = dictionary;
    int version = 0;
    if (GetData(key_bundleVersion, &version))
        bundleVersion = version;
}

QVariantMap CDDArchive::Dettach() const
{
    // Written last, so that the returned dictionary carries the version that Attach looks for.
    SetData(key_bundleVersion, bundleVersion);
    return m_dictionary;
}

void CDDArchive::setPackageContent(const QList<CDDPackageEntry> &content)
{
    // The list is replaced, while the shared names are only added to: names from an earlier list
    // stay known to the tree.
    m_packageContent = content;
    for (const CDDPackageEntry &entry : content)
        m_shared->packageNames.insert(entry.dataRef, entry.data);
}

// The same table for every archive holding this shared block. The reference is valid only while
// one of them exists.
QHash<qint64, void *> &CDDArchive::forSerializeTextExt() const
{
    return m_shared->textExt;
}

QVariant CDDArchive::value(const char *key) const
{
    // A null key and an absent one both give an invalid QVariant, which the type checks in the
    // getters refuse.
    return key ? m_dictionary.value(QString::fromUtf8(key)) : QVariant();
}

void CDDArchive::store(const char *key, const QVariant &value) const
{
    if (key)
        m_dictionary.insert(QString::fromUtf8(key), value);
}

// Nothing is converted: an entry holding a real number instead of text is refused. The callers
// check out for null before they call.
bool CDDArchive::stringValue(const char *key, QString *out) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString)
        return false;
    *out = v.toString();
    return true;
}

// --- numbers --------------------------------------------------------------------------------
//
// Integers are written whole, 64-bit values included. Reading takes a decimal integer, or a
// decimal number (written by a reader of another kind) truncated toward zero; a value outside
// the target's range is refused.

template <class T>
bool CDDArchive::integerValue(const char *key, T *out) const
{
    // Whole numbers are tried first, because a 64-bit value may not survive a detour through
    // double. Only text that is no integer of that kind goes on to the decimal reading: "3.7"
    // becomes 3.
    QString text;
    if (!out || !stringValue(key, &text))
        return false;
    text = text.trimmed();
    bool ok = false;
    if constexpr (std::is_signed_v<T>) {
        const qlonglong v = text.toLongLong(&ok);
        if (ok) {
            if (v < qlonglong(std::numeric_limits<T>::min()) || v > qlonglong(std::numeric_limits<T>::max()))
                return false;
            *out = T(v);
            return true;
        }
    } else {
        // Text with a minus sign goes to the decimal reading, where "-5" is refused as below the
        // minimum and "-0.4" truncates to zero and is accepted.
        if (!text.startsWith(QLatin1Char('-'))) {
            const qulonglong v = text.toULongLong(&ok);
            if (ok) {
                if (v > qulonglong(std::numeric_limits<T>::max()))
                    return false;
                *out = T(v);
                return true;
            }
        }
    }
    double d = 0;
    if (!parseDouble(text, &d))
        return false;
    d = std::trunc(d);
    // The upper bound is the first value too large, a power of two that double holds exactly. The
    // maximum of a 64-bit type would round up to that power and let it through. For a 32-bit int
    // the bound is 2147483648, so "2147483647.9" still reads as 2147483647.
    if (d < double(std::numeric_limits<T>::min()) || d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
        return false;
    *out = T(d);
    return true;
}

void CDDArchive::SetData(const char *key, int value) const { store(key, QString::number(value)); }
void CDDArchive::SetData(const char *key, unsigned int value) const { store(key, QString::number(value)); }
void CDDArchive::SetData(const char *key, long value) const { store(key, QString::number(value)); }
void CDDArchive::SetData(const char *key, unsigned long value) const { store(key, QString::number(value)); }
void CDDArchive::SetData(const char *key, long long value) const { store(key, QString::number(value)); }
void CDDArchive::SetData(const char *key, unsigned long long value) const { store(key, QString::number(value)); }
// Rounded to three decimals, never with an exponent: 1.23456 is stored as "1.235". Colours, font
// sizes, points and rectangles use shortest instead.
void CDDArchive::SetData(const char *key, double value) const { store(key, QString::number(value, 'f', 3)); }
void CDDArchive::SetData(const char *key, float value) const { store(key, QString::number(double(value), 'f', 3)); }
void CDDArchive::SetData(const char *key, bool value) const
{
    store(key, value ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// The range is that of the target type: "3000000000" is refused for a 32-bit int but accepted for
// an unsigned one.
bool CDDArchive::GetData(const char *key, int *value) const { return integerValue(key, value); }
bool CDDArchive::GetData(const char *key, unsigned int *value) const { return integerValue(key, value); }
bool CDDArchive::GetData(const char *key, long *value) const { return integerValue(key, value); }
bool CDDArchive::GetData(const char *key, unsigned long *value) const { return integerValue(key, value); }
bool CDDArchive::GetData(const char *key, long long *value) const { return integerValue(key, value); }
bool CDDArchive::GetData(const char *key, unsigned long long *value) const { return integerValue(key, value); }

bool CDDArchive::GetData(const char *key, double *value) const
{
    QString text;
    double v = 0;
    if (!value || !stringValue(key, &text) || !parseDouble(text, &v))
        return false;
    *value = v;
    return true;
}

bool CDDArchive::GetData(const char *key, float *value) const
{
    double v = 0;
    // Checked before the cast, since converting a double beyond the float range is undefined:
    // "1e39" is refused.
    if (!value || !GetData(key, &v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        return false;
    *value = float(v);
    return true;
}

bool CDDArchive::GetData(const char *key, bool *value) const
{
    QString text;
    if (!value || !stringValue(key, &text))
        return false;
    // Only the two exact spellings count; "yes" or "1" is refused and *value stays as it was.
    if (text == QLatin1String("YES"))
        *value = true;
    else if (text == QLatin1String("NO"))
        *value = false;
    else
        return false;
    return true;
}

// --- strings, arrays, fonts, colours ---------------------------------------------------------

void CDDArchive::SetData(const char *key, const QString &value) const
{
    // A null string leaves the entry as it is, including an older value under the key; an empty
    // but non-null one is stored.
    if (!value.isNull())
        store(key, value);
}

void CDDArchive::SetData(const char *key, const char *utf8) const
{
    if (utf8)
        store(key, QString::fromUtf8(utf8));
}

bool CDDArchive::GetData(const char *key, QString *value) const
{
    return value && stringValue(key, value);
}

void CDDArchive::SetData(const char *key, const QVariantList &value) const
{
    store(key, value);
}

bool CDDArchive::GetData(const char *key, QVariantList *value) const
{
    // Written with this-> because the parameter hides the method of the same name.
    const QVariant v = this->value(key);
    if (!value || v.typeId() != QMetaType::QVariantList)
        return false;
    *value = v.toList();
    return true;
}

void CDDArchive::SetData(const char *key, const QFont &font) const
{
    QVariantMap d;
    d.insert(kFontVersion, QStringLiteral("1"));
    d.insert(kFontFamily, font.family());
    if (!font.styleName().isEmpty())
        d.insert(kFontStyleName, font.styleName());
    // In shortest form so that the size comes back exactly, without the three-decimal rounding of
    // SetData for doubles.
    d.insert(kFontPointSize, shortest(font.pointSizeF()));
    d.insert(kFontWeight, QString::number(int(font.weight())));
    d.insert(kFontItalic, font.italic() ? QStringLiteral("YES") : QStringLiteral("NO"));
    d.insert(kFontStretch, QString::number(font.stretch()));
    store(key, d);
}

bool CDDArchive::GetData(const char *key, QFont *font) const
{
    const QVariant v = value(key);
    if (!font || v.typeId() != QMetaType::QVariantMap)
        return false;
    // A scratch archive around the font's dictionary, to use the typed getters on its entries. The
    // index -1 selects no array element.
    CDDArchive d(this, -1);
    d.m_dictionary = v.toMap();
    int version = 0;
    QString family;
    double size = 0;
    // Version, family and size are required, and the size must be above 0 and at most 10000;
    // otherwise *font is left alone. Later versions than 1 are accepted.
    if (!d.GetData(kFontVersion.toUtf8().constData(), &version) || version < 1
        || !d.GetData(kFontFamily.toUtf8().constData(), &family)
        || !d.GetData(kFontPointSize.toUtf8().constData(), &size) || size <= 0 || size > 10000)
        return false;
    QFont f(family);
    f.setPointSizeF(size);
    QString styleName;
    if (d.GetData(kFontStyleName.toUtf8().constData(), &styleName))
        f.setStyleName(styleName);
    // From here on a missing or out-of-range entry is skipped and the font keeps its default, so a
    // bad weight does not cost the whole font.
    int weight = 0;
    if (d.GetData(kFontWeight.toUtf8().constData(), &weight) && weight >= 1 && weight <= 1000)
        f.setWeight(QFont::Weight(weight));
    bool italic = false;
    if (d.GetData(kFontItalic.toUtf8().constData(), &italic))
        f.setItalic(italic);
    int stretch = 0;
    if (d.GetData(kFontStretch.toUtf8().constData(), &stretch) && stretch >= 0 && stretch <= 4000)
        f.setStretch(stretch);
    *font = f;
    return true;
}

void CDDArchive::SetData(const char *key, const QColor &color) const
{
    // An invalid colour still gets an entry, so a reader can tell "no colour" from a key that was
    // never written.
    if (!color.isValid()) {
        store(key, QString(QLatin1String(""))); // no colour
        return;
    }
    // Colours given as HSV or CMYK are converted first, so the four parts are always red, green,
    // blue and alpha: opaque red is "1, 0, 0, 1".
    const QColor c = color.toRgb();
    store(key, QStringLiteral("%1, %2, %3, %4")
                   .arg(shortest(c.redF()), shortest(c.greenF()), shortest(c.blueF()), shortest(c.alphaF())));
}

bool CDDArchive::GetData(const char *key, QColor *color) const
{
    QString text;
    if (!color || !stringValue(key, &text))
        return false;
    // Blank text succeeds with an invalid colour, while a missing key returns false above.
    if (text.trimmed().isEmpty()) {
        *color = QColor();
        return true;
    }
    double c[4];
    int i = 0;
    for (const QStringView part : QStringView(text).tokenize(QLatin1Char(','))) {
        bool ok = false;
        // For a fifth part ok stays false, so the function returns before anything is written past
        // c[3].
        const double v = i < 4 ? part.trimmed().toDouble(&ok) : 0;
        if (!ok || !std::isfinite(v))
            return false;
        // Out-of-range parts are limited, not refused: "1.2" counts as 1.
        c[i++] = std::clamp(v, 0.0, 1.0);
    }
    if (i != 4)
        return false;
    *color = QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    return true;
}

// --- rectangles and points ------------------------------------------------------------------
//
// The readable form of a rectangle, "{{x, y}, {width, height}}", and of a point, "{x, y}", with
// single-precision values written in their shortest form.

void CDDArchive::SetRectData(const char *key, double x, double y, double width, double height) const
{
    // Narrowed to float before formatting, so a width of 100.1 is written "100.1" and not with the
    // digits of a double calculation.
    store(key, QStringLiteral("{{%1, %2}, {%3, %4}}")
                   .arg(shortest(float(x)), shortest(float(y)), shortest(float(width)), shortest(float(height))));
}

bool CDDArchive::GetRectData(const char *key, double *x, double *y, double *width, double *height) const
{
    QString text;
    if (!x || !y || !width || !height || !stringValue(key, &text))
        return false;
    // Parsed into a local array, so the four outputs change together or not at all. Each is then
    // rounded to float, giving the same value that SetRectData wrote.
    double v[4];
    if (!parseBraced(text, v, 4))
        return false;
    *x = double(float(v[0]));
    *y = double(float(v[1]));
    *width = double(float(v[2]));
    *height = double(float(v[3]));
    return true;
}

void CDDArchive::SetPointData(const char *key, const QPointF &point) const
{
    store(key, QStringLiteral("{%1, %2}").arg(shortest(float(point.x())), shortest(float(point.y()))));
}

bool CDDArchive::GetPointData(const char *key, QPointF *point) const
{
    QString text;
    if (!point || !stringValue(key, &text))
        return false;
    double v[2];
    if (!parseBraced(text, v, 2))
        return false;
    *point = QPointF(double(float(v[0])), double(float(v[1])));
    return true;
}

// --- texts ----------------------------------------------------------------------------------

void CDDArchive::SetTextData(const char *key, bool contentIsEmpty, const QByteArray &encodedContent,
                             const QByteArray &encodedDefaultText) const
{
    if (!key)
        return;
    // An empty text stores no content, only its default text under the key with the suffix; when
    // that is empty too, nothing is written.
    if (contentIsEmpty) {
        if (!encodedDefaultText.isEmpty())
            store((QByteArray(key) + key_DefValueSuffix).constData(), encodedDefaultText);
        return;
    }
    if (!encodedContent.isEmpty())
        store(key, encodedContent);
}

bool CDDArchive::GetTextData(const char *key, QByteArray *encoded, bool *isDefaultText) const
{
    if (!key || !encoded)
        return false;
    // Sources are tried in order: the key itself, the older common key, then the default text. For
    // a text saved empty with a default, the first is absent, the default's presence bars the
    // second, and the third is returned with *isDefaultText true.
    const QByteArray defKey = QByteArray(key) + key_DefValueSuffix;
    QVariant v = value(key);
    // An older writer kept every text under "Text Storage". A text that our writer stored
    // empty has its "::DefValue" and must not take another text's content.
    if (!v.isValid() && qstrcmp(key, key_Label) != 0 && !value(defKey.constData()).isValid())
        v = value(key_TextStorage);
    bool isDefault = false;
    if (!v.isValid()) {
        v = value(defKey.constData());
        isDefault = true;
    }
    // An entry that exists but holds no bytes fails here without trying the other sources.
    if (v.typeId() != QMetaType::QByteArray)
        return false;
    *encoded = v.toByteArray();
    if (isDefaultText)
        *isDefaultText = isDefault;
    return true;
}

// --- identity -------------------------------------------------------------------------------

bool CDDArchive::SetClassID(int id) const
{
    // An ID outside the table stores nothing, so an earlier class name under the key stays.
    if (id < 0 || id >= kClassStringKeysCount) {
        qWarning("Archived key value for ClassID not specified");
        return false;
    }
    store(key_ClassID, QString::fromLatin1(classStringKeys[id]));
    return true;
}

bool CDDArchive::GetClassID(int *id) const
{
    QString name;
    if (!id || !stringValue(key_ClassID, &name))
        return false;
    for (int i = 0; i < kClassStringKeysCount; ++i) {
        if (name == QLatin1String(classStringKeys[i])) {
            *id = i;
            return true;
        }
    }
    return false;
}

// --- sub-archives and arrays ----------------------------------------------------------------

void CDDArchive::BeginArrayData() const
{
    // From now until EndArrayData, child archives passed to SetData are collected here. An array
    // still open is discarded.
    m_array = QVariantList();
}

void CDDArchive::SetData(const char *key, const CDDArchive &child) const
{
    // While an array is open the key is not used; the list gets its key from EndArrayData.
    if (m_array)
        m_array->append(child.m_dictionary);
    else
        store(key, child.m_dictionary);
    // Appending an archive's package list to itself would double its entries.
    if (&child == this)
        return;
    // Entries climb one level with each child stored, so the outermost archive ends up with those
    // of all its descendants.
    m_packageContent.append(child.m_packageContent);
    // A child made outside this archive tree brings names this tree must not hand out again.
    if (child.m_shared != m_shared)
        for (const CDDPackageEntry &entry : child.m_packageContent)
            if (!m_shared->packageNames.contains(entry.dataRef))
                m_shared->packageNames.insert(entry.dataRef, entry.data);
}

// Without a matching BeginArrayData nothing is stored. An array with no children is stored as an
// empty list.
void CDDArchive::EndArrayData(const char *key) const
{
    if (!m_array)
        return;
    store(key, *m_array);
    m_array.reset();
}

bool CDDArchive::GetData(const char *key, CDDArchive &child) const
{
    // A list goes into the child's array, and its elements are then read with CDDArchive(&child,
    // i) for i below child.countObjectsInArray(). A dictionary is attached directly. Anything else
    // leaves the child untouched.
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QVariantList) {
        child.m_array = v.toList();
        return true;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        child.Attach(v.toMap());
        return true;
    }
    return false;
}

int CDDArchive::countObjectsInArray() const
{
    return m_array ? int(m_array->size()) : 0;
}
