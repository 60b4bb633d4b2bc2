#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

// A number formatter with a display factor: a model value is shown as value x factor, and a
// parsed number is divided by it, so a field shows interface units (percent, millimetres)
// while the model keeps its own (fractions, points).
//
// Formats are patterns such as "0", "0.0", "0.000", "0.00 pt", "0%": a run of '0' and '#'
// (with an optional '.' and ',' for grouping) between literal text. '0' after the point is a
// decimal always shown, '#' one shown when needed. Numbers follow the default QLocale.
//
// Limits are given in model units. They are kept in model units and applied with the factor
// current when a text is parsed, so they stay right when the factor changes.
class CCNumberFormatter : public QObject
{
    Q_OBJECT
public:
    explicit CCNumberFormatter(QObject *parent = nullptr);
    static CCNumberFormatter *formatterWithFormat(const QString &format, QObject *parent = nullptr);

    QString format() const { return m_format; }
    void setFormat(const QString &format);

    double factor() const { return m_factor; }
    void setFactor(double factor);

    // Null: no limit. A number: the limit in model units.
    void setMinimum(const QVariant &minimum);
    void setMaximum(const QVariant &maximum);
    // The limits as the field shows them (model limit x current factor); null when none.
    QVariant minimum() const;
    QVariant maximum() const;

    // A number: value x factor, formatted. Other values: their text, unchanged.
    virtual QString stringForObjectValue(const QVariant &value) const;
    // False for an empty text, a text that is not a number, or a number outside the limits
    // (then `error` says why). Otherwise `value` receives the number divided by the factor.
    virtual bool getObjectValue(QVariant *value, const QString &string, QString *error = nullptr) const;

    // The formatter installed on a control (see install), or null.
    static CCNumberFormatter *formatterOf(const QObject *control);
    // Installs `formatter` on `control`; the control owns it from then on.
    static void install(QWidget *control, CCNumberFormatter *formatter);

Q_SIGNALS:
    // The format or the factor changed: controls showing values through it redisplay.
    void formatChanged();

protected:
    // Parsing hook: the number typed, in display units, before the factor is taken off.
    virtual double adjustParsedNumber(double number) const { return number; }

private:
    QString m_format;
    QString m_prefix;
    QString m_suffix;
    int m_minDecimals = 0;
    int m_maxDecimals = 0;
    bool m_grouping = false;
    bool m_hasPattern = false;
    double m_factor = 1.0;
    std::optional<double> m_minimum; // model units
    std::optional<double> m_maximum;
};

// Opacities and other fractions as whole percentages: "0%", factor 100, limits 0 to 1.
class CCPercentFormatter : public CCNumberFormatter
{
    Q_OBJECT
public:
    explicit CCPercentFormatter(QObject *parent = nullptr);
};

// Degrees with one decimal and the degree sign; a typed angle is brought into [0, 360).
class CCAngleFormatter : public CCNumberFormatter
{
    Q_OBJECT
public:
    explicit CCAngleFormatter(QObject *parent = nullptr);

protected:
    double adjustParsedNumber(double degrees) const override;
};

// Lengths (points in the model) in a measurement unit: "0.0 mm", "0.000 in", "0.0 pt",
// "0.00 cm". Made with a control, it follows the user's unit preference while it lives.
class CCMeasurementUnitsFormatter : public CCNumberFormatter
{
    Q_OBJECT
public:
    // Fixed to one unit; does not follow the preference.
    static CCMeasurementUnitsFormatter *withUnits(int units, QObject *parent = nullptr);
    // The current unit of the preference, once; does not follow it.
    static CCMeasurementUnitsFormatter *withCurrentUnits(QObject *parent = nullptr);
    // The current unit, following every "MeasurementUnitsChangedNotify"; redisplays the control.
    static CCMeasurementUnitsFormatter *withControl(QWidget *control);
    // withControl, installed as the control's formatter.
    static CCMeasurementUnitsFormatter *setFormatterForControl(QWidget *control);

    int units() const { return m_units; }
    void changeMeasuremetUnits(int units);

    QWidget *control() const { return m_control; }

    // The unit preference of the application environment.
    static int currentUnits();

    // The notification that announces a new unit preference ("MeasurementUnitsChangedNotify").
    static QString changeNotificationName();

private:
    explicit CCMeasurementUnitsFormatter(QObject *parent);
    void followPreference();

    int m_units = -1;
    QPointer<QWidget> m_control;
};
