/*
 * Turns model numbers into field text and typed text back into model numbers. setFormat splits the
 * pattern once into prefix, decimals and suffix. Display then multiplies by the factor, rounds and
 * adds the literal text, while parsing strips that text, adjusts, checks the limits and divides by
 * the factor. The subclasses mostly preset pattern, factor and limits; the measurement one swaps
 * pattern and factor again whenever the unit notification arrives. A formatter is tied to its
 * control through a dynamic property and becomes the control's child.
 */
#include "widgets/CCNumberFormatter.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTUnits.h"
#include "platform/KeyValueObject.h"
#include "platform/NotificationCenter.h"
#include "foundation/FTUtilities.h"

#include <QCoreApplication>
#include <QWidget>

#include <cmath>

namespace {

// Key of the dynamic property that links a control to its formatter; install writes it and
// formatterOf reads it.
const char *const kFormatterProperty = "lumoraNumberFormatter";

// A default-constructed QLocale follows the application's default locale, so a later change of
// that default shows up at the next formatting.
QLocale displayLocale(bool grouping)
{
    QLocale locale;
    locale.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

// ---- CCNumberFormatter --------------------------------------------------------------------

CCNumberFormatter::CCNumberFormatter(QObject *parent)
    : QObject(parent)
{
}

CCNumberFormatter *CCNumberFormatter::formatterWithFormat(const QString &format, QObject *parent)
{
    auto *formatter = new CCNumberFormatter(parent);
    formatter->setFormat(format);
    return formatter;
}

// Splits the format around its first run of pattern characters. "0.00 pt" gives an empty prefix,
// two fixed decimals and the suffix " pt"; "#,##0.0#" gives grouping, at least one decimal and at
// most two. A run starts only at '0' or '#', so a point or comma before it belongs to the prefix.
void CCNumberFormatter::setFormat(const QString &format)
{
    m_format = format;
    int start = -1;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('0') || format.at(i) == QLatin1Char('#')) {
            start = i;
            break;
        }
    }
    m_hasPattern = start >= 0;
    m_minDecimals = m_maxDecimals = 0;
    m_grouping = false;
    // Without a digit placeholder the whole format becomes literal text in front of the number.
    if (!m_hasPattern) {
        m_prefix = format;
        m_suffix.clear();
    } else {
        int end = start;
        while (end < format.size() && QStringView(u"0#,.").contains(format.at(end)))
            ++end;
        const QString number = format.mid(start, end - start);
        m_prefix = format.left(start);
        m_suffix = format.mid(end);
        m_grouping = number.contains(QLatin1Char(','));
        const int dot = number.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const QString fraction = number.mid(dot + 1);
            m_minDecimals = static_cast<int>(fraction.count(QLatin1Char('0')));
            m_maxDecimals = static_cast<int>(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')));
        }
    }
    Q_EMIT formatChanged();
}

void CCNumberFormatter::setFactor(double factor)
{
    // An unchanged factor sends no signal, which spares the controls a redisplay; setFormat
    // signals on every call.
    if (m_factor == factor)
        return;
    m_factor = factor;
    Q_EMIT formatChanged();
}

// Anything that is not a number, a null variant included, removes the limit. No signal is needed,
// because limits affect parsing and not the displayed text.
void CCNumberFormatter::setMinimum(const QVariant &minimum)
{
    if (kv::isNumber(minimum))
        m_minimum = minimum.toDouble();
    else
        m_minimum.reset();
}

void CCNumberFormatter::setMaximum(const QVariant &maximum)
{
    if (kv::isNumber(maximum))
        m_maximum = maximum.toDouble();
    else
        m_maximum.reset();
}

QVariant CCNumberFormatter::minimum() const
{
    return m_minimum ? QVariant(*m_minimum * m_factor) : QVariant();
}

QVariant CCNumberFormatter::maximum() const
{
    return m_maximum ? QVariant(*m_maximum * m_factor) : QVariant();
}

// With "0%" and factor 100, the model value 0.256 becomes 25.6, rounds to 26 and is shown as
// "26%".
QString CCNumberFormatter::stringForObjectValue(const QVariant &value) const
{
    if (!kv::isNumber(value))
        return value.toString();
    const double shown = value.toDouble() * m_factor;
    const QLocale locale = displayLocale(m_grouping);
    // Without a pattern there is no fixed number of decimals, so up to 12 significant digits are
    // shown.
    if (!m_hasPattern)
        return m_prefix + locale.toString(shown, 'g', 12);
    // Infinity and NaN have no decimals to round or trim, so they skip the steps below.
    if (!std::isfinite(shown))
        return m_prefix + locale.toString(shown) + m_suffix;
    const double scale = std::pow(10.0, m_maxDecimals);
    double rounded = std::round(shown * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0.0"
    QString text = locale.toString(rounded, 'f', m_maxDecimals);
    // Removes only the optional zeros. With "0.##", 3 is first written "3.00", loses two zeros and
    // then the bare decimal point. The bound on drop protects the required decimals and the
    // integer part: with "0.#", 10 becomes "10" and not "1".
    if (m_maxDecimals > m_minDecimals) {
        const QChar zero = locale.zeroDigit().at(0);
        const QString point = locale.decimalPoint();
        int drop = 0;
        while (drop < m_maxDecimals - m_minDecimals && text.at(text.size() - 1 - drop) == zero)
            ++drop;
        text.chop(drop);
        if (m_minDecimals == 0 && text.endsWith(point))
            text.chop(point.size());
    }
    return m_prefix + text + m_suffix;
}

// Steps run in a fixed order: strip, parse, adjust, check limits, divide. On failure the output
// value is left untouched, and an empty text fails without an error message.
bool CCNumberFormatter::getObjectValue(QVariant *value, const QString &string, QString *error) const
{
    QString text = string.trimmed();
    if (text.isEmpty())
        return false;
    const QString prefix = m_prefix.trimmed();
    const QString suffix = m_suffix.trimmed();
    // Prefix and suffix are optional and compared without their outer spaces, so "12 mm", "12mm"
    // and "12" all read as 12 when the suffix is " mm".
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text = text.mid(prefix.size()).trimmed();
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text = text.left(text.size() - suffix.size()).trimmed();

    bool ok = false;
    // The C locale is only a second try, for a decimal point typed where the default locale uses a
    // comma. A text valid in both is read the default locale's way.
    double number = QLocale().toDouble(text, &ok);
    if (!ok)
        number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number)) {
        if (error)
            *error = QCoreApplication::translate("CCNumberFormatter", "Invalid number");
        return false;
    }
    number = adjustParsedNumber(number);
    // Both sides are in display units and the limits themselves are allowed: a percent field
    // accepts 100 and refuses 101.
    if (m_minimum && number < *m_minimum * m_factor) {
        if (error)
            *error = QCoreApplication::translate("CCNumberFormatter", "Value is too small");
        return false;
    }
    if (m_maximum && number > *m_maximum * m_factor) {
        if (error)
            *error = QCoreApplication::translate("CCNumberFormatter", "Value is too large");
        return false;
    }
    // A null pointer makes the call a pure validity check. A zero factor cannot be divided out, so
    // the number is then stored as typed.
    if (value)
        *value = m_factor != 0.0 ? number / m_factor : number;
    return true;
}

CCNumberFormatter *CCNumberFormatter::formatterOf(const QObject *control)
{
    if (!control)
        return nullptr;
    return qobject_cast<CCNumberFormatter *>(control->property(kFormatterProperty).value<QObject *>());
}

// Passing null removes the present formatter. Reinstalling the same one must return early, or it
// would be scheduled for deletion below while still in use.
void CCNumberFormatter::install(QWidget *control, CCNumberFormatter *formatter)
{
    if (!control)
        return;
    CCNumberFormatter *old = formatterOf(control);
    if (old == formatter)
        return;
    if (formatter)
        formatter->setParent(control);
    control->setProperty(kFormatterProperty, QVariant::fromValue<QObject *>(formatter));
    // Only a formatter still owned by this control is deleted, so one that was given another
    // parent survives. The deletion waits for the event loop, which allows replacement from within
    // one of its own signals.
    if (old && old->parent() == control)
        old->deleteLater();
}

// ---- CCPercentFormatter -------------------------------------------------------------------

CCPercentFormatter::CCPercentFormatter(QObject *parent)
    : CCNumberFormatter(parent)
{
    setFormat(QStringLiteral("0%"));
    setFactor(100.0);
    // The limits are fractions, since they are kept in model units and scaled only when compared.
    setMinimum(0.0);
    setMaximum(1.0);
}

// ---- CCAngleFormatter ---------------------------------------------------------------------

CCAngleFormatter::CCAngleFormatter(QObject *parent)
    : CCNumberFormatter(parent)
{
    setFormat(QStringLiteral("0.0") + QChar(0x00B0));
}

// The normalising function works in radians, hence the conversion there and back. Only typed
// angles pass through here; a model value of 370 is still displayed as 370.0.
double CCAngleFormatter::adjustParsedNumber(double degrees) const
{
    constexpr double kPi = 3.141592653589793;
    return FTNormalizeMathAngle(degrees / 180.0 * kPi) / kPi * 180.0;
}

// ---- CCMeasurementUnitsFormatter ----------------------------------------------------------

CCMeasurementUnitsFormatter::CCMeasurementUnitsFormatter(QObject *parent)
    : CCNumberFormatter(parent)
{
}

CCMeasurementUnitsFormatter *CCMeasurementUnitsFormatter::withUnits(int units, QObject *parent)
{
    auto *formatter = new CCMeasurementUnitsFormatter(parent);
    formatter->changeMeasuremetUnits(units);
    return formatter;
}

CCMeasurementUnitsFormatter *CCMeasurementUnitsFormatter::withCurrentUnits(QObject *parent)
{
    return withUnits(currentUnits(), parent);
}

// The control becomes both the parent and the widget repainted on a unit change. The formatter is
// not installed yet; setFormatterForControl does that.
CCMeasurementUnitsFormatter *CCMeasurementUnitsFormatter::withControl(QWidget *control)
{
    auto *formatter = withCurrentUnits(control);
    formatter->m_control = control;
    formatter->followPreference();
    return formatter;
}

CCMeasurementUnitsFormatter *CCMeasurementUnitsFormatter::setFormatterForControl(QWidget *control)
{
    CCMeasurementUnitsFormatter *formatter = withControl(control);
    install(control, formatter);
    return formatter;
}

void CCMeasurementUnitsFormatter::followPreference()
{
    NotificationCenter::defaultCenter()->addObserver(
        this, changeNotificationName(), nullptr, [this](const Notification &n) {
            // The new unit is the notification's object; read the preference when it is not.
            changeMeasuremetUnits(kv::isNumber(n.object) ? n.object.toInt() : currentUnits());
        });
}

void CCMeasurementUnitsFormatter::changeMeasuremetUnits(int units)
{
    m_units = units;
    // Indexed by the cardUnits value, so the order must match that enumeration and a new unit
    // needs its own pattern here.
    static const char *const patterns[kCardUnitsCount] = {"0.0", "0.000", "0.0", "0.0", "0.00"};
    if (units >= 0 && units < kCardUnitsCount) {
        const QString name = nameOfMeasurementUnit(static_cast<cardUnits>(units), true);
        setFormat(QLatin1String(patterns[units]) + QLatin1Char(' ') + name);
    } else {
        // An unknown unit gets an empty format, which shows a bare number without a unit name.
        setFormat(QString());
    }
    // The factor is the size of one point in the new unit, so a single multiplication converts any
    // length.
    setFactor(SizeToSize(1.0f, kPoints2, static_cast<cardUnits>(units)));
    // The limits are kept in points and applied with the new factor (see CCNumberFormatter).
    if (m_control)
        m_control->update();
}

int CCMeasurementUnitsFormatter::currentUnits()
{
    return CCEnvironment::measurementUnits();
}

QString CCMeasurementUnitsFormatter::changeNotificationName()
{
    return QLatin1String(CCEnvironment::kMeasurementUnitsChangedNotify);
}
