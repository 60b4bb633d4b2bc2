#pragma once

#include "widgets/CCBinding.h"
#include "widgets/ValueTransformers.h"

#include <QString>
#include <QVariant>

class CCNumberFormatter;
class KeyValueArrayController;
class KeyValueObject;
class QAbstractSlider;
class QAbstractSpinBox;
class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

// What a control shows in place of a value (multiple values, no selection, not applicable,
// null), the same for all four.
enum placeholdersType {
    kPlaceholderNone = 0,        // none
    kPlaceholderEmptyString = 1, // ""
    kPlaceholderWhiteColor = 2,  // white
    kPlaceholderMinusOne = 3,    // -1 (a pop-up or radio menu then marks no item)
};

// Decorations that lableFor appends.
enum typeOfLabel {
    kLabelHeader = 0,   // a blank and a rule of 49 U+2500 to the edge of the label
    kLabelColon = 1,    // ":"
    kLabelEllipsis = 2, // "…"
};

// Binding options: the transformers given (one: itself; none or several: a conveyor over
// them, in order) and the placeholders of the kind.
BindingOptions makeOpt(int kind, ValueTransformerPtr t1 = {}, ValueTransformerPtr t2 = {},
                       ValueTransformerPtr t3 = {});

QString lableFor(const QString &text, int decoration);

// Gives a label control its text. A header (a text that ends in the rule of kLabelHeader)
// gets the bold application font and clips; other texts truncate in the middle; a word-
// wrapping label keeps wrapping. The chosen mode is left in the control's "lineBreakMode"
// property ("wordWrap", "clip", "truncateMiddle") for label classes that draw it.
void setLable(const QString &text, QWidget *control);

// The format with the application's complete name ("NSHumanReadableCompleteName" of the
// bundle information) for its "%@" (or "%1").
QString formatWithAppName(const QString &format);

// Wiring of panel controls to key paths in one call each.
class GUIBinder
{
public:
    // A label and a control whose "value" is bound; without a label a button takes the title.
    static void bindTo(KeyValueObject *object, const QString &keyPath, QWidget *label, const QString &title,
                       QObject *control, const BindingOptions &options);

    // A pop-up: its choices from the array controller's content (each entry gives the value
    // written under objectsKey and the title shown under valuesKey), its chosen item bound.
    static void bindTo(KeyValueObject *object, const QString &keyPath, QWidget *label, const QString &title,
                       QComboBox *control, KeyValueArrayController *content, const BindingOptions &options,
                       const QString &objectsKey = QStringLiteral("id"),
                       const QString &valuesKey = QStringLiteral("lname"));

    // One value shown by up to three controls (each may be null): a slider (linear: ticks
    // below; circular QDial: page step 45), a text field with its formatter and limits in
    // model units (infinite: none), a stepper with increment, the field's limits and wrapping.
    static void bindTo(KeyValueObject *object, const QString &keyPath, QWidget *label, const QString &title,
                       QAbstractSlider *slider, double slMin, double slMax, int numberOfTickMarks,
                       const BindingOptions &slOptions, QLineEdit *textFiled, CCNumberFormatter *formatter,
                       double teMin, double teMax, const BindingOptions &tfOptions, QAbstractSpinBox *stepper,
                       double increment, bool valueWraps, const BindingOptions &stOptions);

    // Normalises an angle in radians into [0, 2 pi). No holder: true; not a number: false.
    static bool validateAngle(QVariant *value, QString *error = nullptr);
    // Clamps a number into [min, max]. No holder: true; not a number: false.
    static bool validateMinMax(QVariant *value, QString *error, double min, double max);
};
