/*
 * Converts between what key paths answer and what controls show. Some transformers unpack the
 * merged selection map, some convert numbers and answer null for anything else, and others compare
 * or format. Those without settings are shared instances, while those holding an object, a format
 * or titles are created per use. In a conveyor a transformer that unpacks the map has to come
 * before the numeric ones, since given a plain number it answers the no-selection marker or false.
 */
#include "widgets/ValueTransformers.h"

#include "platform/KeyValueObject.h"
#include "foundation/FTUtilities.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

namespace {

// These two spellings must match IArrayController's valueKey and multipleValueKey; otherwise
// lookups in the map find nothing and yield null or false.
const QString kValue = QStringLiteral("value");
const QString kMultipleValue = QStringLiteral("multipleValue");

// Returns a pointer into the variant's own storage, without a copy, so it is usable only while
// that variant lives unchanged. Null means the value is not a merged answer.
const QVariantMap *asMerged(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return nullptr;
    return static_cast<const QVariantMap *>(value.constData());
}

bool isMultiple(const QVariantMap &merged)
{
    return merged.value(kMultipleValue).toBool();
}

// YES when the objects disagree or their one value equals `wanted`.
QVariant contentIs(const QVariant &value, bool wanted)
{
    const QVariantMap *merged = asMerged(value);
    if (!merged)
        return false;
    if (isMultiple(*merged))
        return true;
    const QVariant v = merged->value(kValue);
    // The comparison is exact: a shared value of 2 satisfies neither the YES nor the NO
    // transformer.
    return kv::isNumber(v) && v.toDouble() == (wanted ? 1.0 : 0.0);
}

template <typename T>
ValueTransformerPtr sharedInstance()
{
    // One instance per transformer type, built on first use and then shared by all bindings, which
    // is why these types carry no settings.
    static const ValueTransformerPtr instance = std::make_shared<T>();
    return instance;
}

} // namespace

ValueTransformer::~ValueTransformer() = default;

ValueTransformerPtr OneOrLastTransformer::shared() { return sharedInstance<OneOrLastTransformer>(); }

QVariant OneOrLastTransformer::transformedValue(const QVariant &value) const
{
    if (const QVariantMap *merged = asMerged(value))
        return merged->value(kValue);
    return kv::noSelectionMarker();
}

ValueTransformerPtr OneOrNoneTransformer::shared() { return sharedInstance<OneOrNoneTransformer>(); }

QVariant OneOrNoneTransformer::transformedValue(const QVariant &value) const
{
    const QVariantMap *merged = asMerged(value);
    if (!merged)
        return kv::noSelectionMarker();
    // The map holds a value even when the objects differ, so this test must come first or one
    // object's value would appear as everyone's.
    if (isMultiple(*merged))
        return kv::multipleValuesMarker();
    return merged->value(kValue);
}

ValueTransformerPtr ContentYESTransformer::shared() { return sharedInstance<ContentYESTransformer>(); }
QVariant ContentYESTransformer::transformedValue(const QVariant &value) const { return contentIs(value, true); }

ValueTransformerPtr ContentNOTransformer::shared() { return sharedInstance<ContentNOTransformer>(); }
QVariant ContentNOTransformer::transformedValue(const QVariant &value) const { return contentIs(value, false); }

ValueTransformerPtr RadianToDegreeAndNormalizeTransformer::shared()
{
    return sharedInstance<RadianToDegreeAndNormalizeTransformer>();
}

QVariant RadianToDegreeAndNormalizeTransformer::transformedValue(const QVariant &value) const
{
    if (!kv::isNumber(value))
        return {};
    // The sign is flipped before normalising, so the result stays in the normalised range: -pi/2
    // becomes pi/2 and shows as 90.
    return FTNormalizeMathAngle(-value.toDouble()) / kPi * 180.0;
}

QVariant RadianToDegreeAndNormalizeTransformer::reverseTransformedValue(const QVariant &value) const
{
    if (!kv::isNumber(value))
        return {};
    // Dividing by -180 undoes the flip: 90 becomes -pi/2, which is normalised to the equivalent 3
    // pi/2.
    return FTNormalizeMathAngle(value.toDouble() / -180.0 * kPi);
}

ValueTransformerPtr AngleSliderTransformer::shared() { return sharedInstance<AngleSliderTransformer>(); }

QVariant AngleSliderTransformer::transformedValue(const QVariant &value) const
{
    if (!kv::isNumber(value))
        return {};
    return -kPi / 2.0 - value.toDouble();
}

QVariant AngleSliderTransformer::reverseTransformedValue(const QVariant &value) const
{
    // The mapping is its own inverse: 0 goes to -pi/2, and -pi/2 goes back to 0. Neither direction
    // normalises.
    return transformedValue(value);
}

ValueTransformerPtr StrokSliderTransformer::shared() { return sharedInstance<StrokSliderTransformer>(); }

QVariant StrokSliderTransformer::transformedValue(const QVariant &value) const
{
    if (!kv::isNumber(value))
        return {};
    // Widths between the steps snap to the nearest one: 3 gives log2(12), about 3.58, so step 4,
    // which reverses to a width of 4 rather than 3.
    return std::round(std::log2(value.toDouble() * 4.0));
}

QVariant StrokSliderTransformer::reverseTransformedValue(const QVariant &value) const
{
    if (!kv::isNumber(value))
        return {};
    // A position between steps counts as the lower one: 2.7 becomes 2, and 4 * 0.25 gives a width
    // of 1.
    const double step = std::trunc(value.toDouble());
    return std::pow(2.0, step) * 0.25;
}

ConveyorTransformer::ConveyorTransformer(std::vector<ValueTransformerPtr> transformers)
    : m_transformers(std::move(transformers))
{
}

ValueTransformerPtr ConveyorTransformer::transformerWithTransformers(std::vector<ValueTransformerPtr> transformers)
{
    return std::make_shared<ConveyorTransformer>(std::move(transformers));
}

QVariant ConveyorTransformer::transformedValue(const QVariant &value) const
{
    // Each result feeds the next transformer, markers and nulls included. An empty chain returns
    // the value unchanged. Entries are called without a test, so they must not be null.
    QVariant v = value;
    for (const auto &t : m_transformers)
        v = t->transformedValue(v);
    return v;
}

QVariant ConveyorTransformer::reverseTransformedValue(const QVariant &value) const
{
    QVariant v = value;
    // With OneOrNone followed by RadianToDegree, a typed 90 first becomes radians and then passes
    // OneOrNone's default reverse untouched, so the model receives a plain number and not a map.
    for (auto it = m_transformers.rbegin(); it != m_transformers.rend(); ++it)
        v = (*it)->reverseTransformedValue(v);
    return v;
}

IsEqualTransformer::IsEqualTransformer(const QVariant &object)
    : m_obj(object)
{
}

ValueTransformerPtr IsEqualTransformer::transformerWithObject(const QVariant &object)
{
    return std::make_shared<IsEqualTransformer>(object);
}

QVariant IsEqualTransformer::transformedValue(const QVariant &value) const
{
    // An unset object matches nothing, not even a null value.
    return (m_obj.isValid() && m_obj == value) ? 1 : 0;
}

InStringTransformer::InStringTransformer(const QString &format)
    : m_format(format)
{
}

ValueTransformerPtr InStringTransformer::transformerWithFormat(const QString &format)
{
    return std::make_shared<InStringTransformer>(format);
}

QVariant InStringTransformer::transformedValue(const QVariant &value) const
{
    // Tested before the conversion to text, so that the marker never ends up inside the title.
    if (kv::isMarker(value, KeyValueMarker::MultipleValues))
        return {};
    if (m_format.isNull())
        return {};
    const QString text = value.toString();
    if (m_format.contains(QLatin1String("%@"))) {
        // replace changes the string in place, so it works on a copy and the held format stays
        // reusable: "Column: %@" with 3 gives "Column: 3".
        QString result = m_format;
        return result.replace(QLatin1String("%@"), text);
    }
    return m_format.arg(text);
}

BoolTitleTransformer::BoolTitleTransformer(const QString &yesState, const QString &noState)
    : m_yesState(yesState)
    , m_noState(noState)
{
}

ValueTransformerPtr BoolTitleTransformer::trasformerWithYesState(const QString &yesState, const QString &noState)
{
    return std::make_shared<BoolTitleTransformer>(yesState, noState);
}

QVariant BoolTitleTransformer::transformedValue(const QVariant &value) const
{
    // The number test is needed because toBool also accepts text, where most non-empty strings
    // count as true.
    const bool yes = kv::isNumber(value) && value.toBool();
    return yes ? m_yesState : m_noState;
}
