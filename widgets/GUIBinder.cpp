/*
 * Connects labels and controls to keys of model objects through CCBinding, and builds the options
 * and texts that go with them. The bindTo overloads serve a single control, a pop-up with its list
 * of choices, and a slider, text field and stepper sharing one key; each of them sets the label
 * first and binds a control only once it is set up. lableFor adds a decoration to a title, and
 * setLable recognises a header by the rule character at its end, so both must go on using the same
 * one.
 */
#include "widgets/GUIBinder.h"

#include "foundation/FTBundle.h"
#include "platform/KeyValueArrayController.h"
#include "foundation/FTUtilities.h"
#include "widgets/CCNumberFormatter.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSlider>
#include <QSpinBox>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcBinder, "lumora.binder")

namespace {

constexpr QChar kRule(0x2500);

const QString &headerRule()
{
    // Built once, kept for the life of the process.
    static const QString rule = QLatin1Char(' ') + QString(49, kRule);
    return rule;
}

} // namespace

BindingOptions makeOpt(int kind, ValueTransformerPtr t1, ValueTransformerPtr t2, ValueTransformerPtr t3)
{
    BindingOptions options;
    std::vector<ValueTransformerPtr> given;
    for (auto &t : {t1, t2, t3})
        if (t)
            given.push_back(t);
    // A single transformer is used directly. Two or three, and also none, go through a
    // ConveyorTransformer, in the order given and with the nulls left out.
    if (given.size() == 1)
        options.valueTransformer = given.front();
    else
        options.valueTransformer = ConveyorTransformer::transformerWithTransformers(std::move(given));

    // Stays an invalid QVariant for a kind not listed below; the one value then serves all four
    // placeholder cases.
    QVariant placeholder;
    switch (kind) {
    case kPlaceholderEmptyString:
        placeholder = QString(QLatin1String(""));
        break;
    case kPlaceholderWhiteColor:
        placeholder = QColor(Qt::white);
        break;
    case kPlaceholderMinusOne:
        placeholder = -1;
        break;
    default:
        break;
    }
    options.multipleValuesPlaceholder = placeholder;
    options.noSelectionPlaceholder = placeholder;
    options.notApplicablePlaceholder = placeholder;
    options.nullPlaceholder = placeholder;
    return options;
}

QString lableFor(const QString &text, int decoration)
{
    switch (decoration) {
    case kLabelHeader:
        return text + headerRule();
    case kLabelColon:
        return text + QLatin1Char(':');
    case kLabelEllipsis:
        return text + QChar(0x2026);
    default:
        return text;
    }
}

void setLable(const QString &text, QWidget *control)
{
    if (!control)
        return;
    if (text.isEmpty()) {
        qCWarning(lcBinder, "setLable: empty label text");
        return;
    }
    // The text itself tells a header from other labels, so any text ending in the rule character
    // gets the header's bold font.
    const bool header = text.endsWith(kRule);

    auto *label = qobject_cast<QLabel *>(control);
    const char *mode = header ? "clip" : "truncateMiddle";
    // Wrapping wins over both modes: a header in a wrapping label is marked "wordWrap" but still
    // becomes bold.
    if (label && label->wordWrap())
        mode = "wordWrap";
    control->setProperty("lineBreakMode", QString::fromLatin1(mode));

    if (header) {
        // Starts from the application's font for this kind of control, not from the control's
        // present font, so repeated calls give the same result.
        QFont font = QApplication::font(control);
        font.setBold(true);
        control->setFont(font);
    }

    if (label)
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(text);
}

QString formatWithAppName(const QString &format)
{
    const QString name = FTBundleInfo(QStringLiteral("NSHumanReadableCompleteName")).toString();
    // "%@" is looked for first and replaced wherever it occurs; "%1" counts only without it. A
    // text with neither is returned as it is, because QString::arg warns when it finds no place
    // marker.
    if (format.contains(QLatin1String("%@"))) {
        QString result = format;
        return result.replace(QLatin1String("%@"), name);
    }
    return format.contains(QLatin1String("%1")) ? format.arg(name) : format;
}

void GUIBinder::bindTo(KeyValueObject *object, const QString &keyPath, QWidget *label, const QString &title,
                       QObject *control, const BindingOptions &options)
{
    // Without a label of its own a button (a check box) shows the title itself.
    if (QWidget *shown = label ? label : qobject_cast<QAbstractButton *>(control); shown && !title.isEmpty())
        setLable(title, shown);
    CCBinding::bind(control, QStringLiteral("value"), object, keyPath, options);
}

void GUIBinder::bindTo(KeyValueObject *object, const QString &keyPath, QWidget *label, const QString &title,
                       QComboBox *control, KeyValueArrayController *content, const BindingOptions &options,
                       const QString &objectsKey, const QString &valuesKey)
{
    if (label && !title.isEmpty())
        setLable(title, label);
    if (!control)
        return;
    // The list is bound before the selection, so that the choices are in place by the time the
    // selected object is bound. Without `content` only the selection is bound and the pop-up's
    // items are left as they are.
    if (content) {
        const QString base = KeyValueArrayController::contentKey();
        CCBinding::bind(control, QStringLiteral("content"), content, base);
        CCBinding::bind(control, QStringLiteral("contentObjects"), content, base + QLatin1Char('.') + objectsKey);
        CCBinding::bind(control, QStringLiteral("contentValues"), content, base + QLatin1Char('.') + valuesKey);
    }
    CCBinding::bind(control, QStringLiteral("selectedObject"), object, keyPath, options);
}

void GUIBinder::bindTo(KeyValueObject *object, const QString &keyPath, QWidget *label, const QString &title,
                       QAbstractSlider *slider, double slMin, double slMax, int numberOfTickMarks,
                       const BindingOptions &slOptions, QLineEdit *textFiled, CCNumberFormatter *formatter,
                       double teMin, double teMax, const BindingOptions &tfOptions, QAbstractSpinBox *stepper,
                       double increment, bool valueWraps, const BindingOptions &stOptions)
{
    if (label && !title.isEmpty())
        setLable(title, label);

    // Each control is set up before it is bound, so that setting its range never reads as an
    // edit of the user.
    if (slider) {
        // A slider over fractions holds them scaled ("lumoraSliderScale").
        if (const double scale = slider->property("lumoraSliderScale").toDouble(); scale > 0) {
            // Qt's sliders hold whole numbers: with a scale of 100, the range 0 to 1 becomes 0 to
            // 100. A slider without the property reads 0 here and keeps its limits unscaled.
            slMin *= scale;
            slMax *= scale;
        }
        if (auto *dial = qobject_cast<QDial *>(slider)) {
            dial->setPageStep(45);
        } else if (auto *linear = qobject_cast<QSlider *>(slider)) {
            if (numberOfTickMarks > 0) {
                linear->setTickPosition(QSlider::TicksBelow);
                // The marks include both ends, so 11 marks over 0 to 100 leave 10 intervals of 10,
                // and a single mark takes the whole span. The interval is kept at 1 or more, since
                // 0 makes Qt choose one itself.
                const double span = slMax - slMin;
                const int interval = numberOfTickMarks > 1 ? int(std::lround(span / (numberOfTickMarks - 1))) : int(span);
                linear->setTickInterval(std::max(1, interval));
            }
        }
        slider->setRange(int(std::lround(slMin)), int(std::lround(slMax)));
        CCBinding::bind(slider, QStringLiteral("value"), object, keyPath, slOptions);
    }

    if (textFiled) {
        if (formatter) {
            // An open end is passed as an empty QVariant instead of infinity: minus infinity opens
            // the lower end, plus infinity the upper.
            formatter->setMinimum(std::isinf(teMin) && teMin < 0 ? QVariant() : QVariant(teMin));
            formatter->setMaximum(std::isinf(teMax) && teMax > 0 ? QVariant() : QVariant(teMax));
            CCNumberFormatter::install(textFiled, formatter);
        }
        CCBinding::bind(textFiled, QStringLiteral("value"), object, keyPath, tfOptions);
    }

    if (stepper) {
        stepper->setWrapping(valueWraps);
        if (auto *d = qobject_cast<QDoubleSpinBox *>(stepper)) {
            d->setSingleStep(increment);
            d->setRange(teMin, teMax);
        } else if (auto *i = qobject_cast<QSpinBox *>(stepper)) {
            // The limits may be infinite, and converting a double beyond int's range is undefined,
            // so they are clamped first: plus infinity becomes 2147483647.
            const auto clampInt = [](double v) {
                return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
            };
            // An increment of 0.25 would round to 0 and the stepper would not move, so
            // whole-number steppers go by at least 1.
            i->setSingleStep(std::max(1, int(std::lround(increment))));
            i->setRange(clampInt(teMin), clampInt(teMax));
        }
        CCBinding::bind(stepper, QStringLiteral("value"), object, keyPath, stOptions);
    }
}

// Corrects an angle in place rather than refusing it: any number is accepted and replaced by its
// normalized value. Something that is no number is refused and left unchanged, and a null `value`
// passes. No error text is set.
bool GUIBinder::validateAngle(QVariant *value, QString * /*error*/)
{
    if (!value)
        return true;
    if (!kv::isNumber(*value))
        return false;
    *value = FTNormalizeMathAngle(value->toDouble());
    return true;
}

// A number outside the limits is moved to the nearer one and accepted: with 0 to 100, 130 becomes
// 100 and the answer is still true. A number inside keeps its own type, while a corrected one
// becomes a double. False is answered only for something that is no number.
bool GUIBinder::validateMinMax(QVariant *value, QString * /*error*/, double min, double max)
{
    if (!value)
        return true;
    if (!kv::isNumber(*value))
        return false;
    const double v = value->toDouble();
    if (v < min)
        *value = min;
    else if (v > max)
        *value = max;
    return true;
}
