// The bindings of each kind of control: how a control shows a bound value and hands back
// what the user enters.

#include "widgets/CCControlBindings_p.h"

#include "widgets/CCNumberFormatter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kValue = QStringLiteral("value");
const QString kEnabled = QStringLiteral("enabled");
const QString kHidden = QStringLiteral("hidden");
const QString kTitle = QStringLiteral("title");
const QString kContent = QStringLiteral("content");
const QString kContentObjects = QStringLiteral("contentObjects");
const QString kContentValues = QStringLiteral("contentValues");
const QString kSelectedObject = QStringLiteral("selectedObject");
const QString kSelectedTabIndex = QStringLiteral("selectedTabIndex");

void setControlEnabled(QObject *control, bool enabled)
{
    if (auto *w = qobject_cast<QWidget *>(control))
        w->setEnabled(enabled);
    else if (auto *a = qobject_cast<QAction *>(control))
        a->setEnabled(enabled);
}

// The text of a value: through the control's number formatter when it has one.
QString textOf(const QObject *control, const QVariant &value)
{
    // The formatter takes precedence over the rules below, whatever the type of the value.
    if (const CCNumberFormatter *formatter = CCNumberFormatter::formatterOf(control))
        return formatter->stringForObjectValue(value);
    // Twelve significant digits hide binary rounding: 0.30000000000000004 is shown as 0.3. The
    // text follows the default locale, so the decimal sign may be a comma.
    if (kv::isNumber(value) && value.metaType().id() == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'g', 12);
    return value.toString();
}

// A number to show on a control with a range: infinities go to the ends of the range and
// NaN to its start, so a degenerate model value never turns into an undefined integer.
int clampToRange(double value, int minimum, int maximum)
{
    if (std::isnan(value))
        return minimum;
    // Clamping comes before rounding, so lround() never gets an infinity or a number too large for
    // an int. With a range of 0 to 100, 250.7 gives 100 and 49.5 gives 50.
    const double clamped = std::clamp(value, double(minimum), double(maximum));
    return static_cast<int>(std::lround(clamped));
}

// ---- text field ---------------------------------------------------------------------------

class LineEditValueBinding final : public CCBinding
{
public:
    LineEditValueBinding(QLineEdit *edit, const QString &name, KeyValueObject *object, const QString &path,
                         const BindingOptions &options)
        : CCBinding(edit, name, object, path, options)
        , m_edit(edit)
    {
        // Sent on Return or when the field loses focus, so the model gets the finished text and
        // not each keystroke.
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { commit(); });
    }

    void apply(const Shown &s) override
    {
        // Looked up at each refresh, before textOf() uses it, because a formatter may be installed
        // or replaced after the binding was made.
        followFormatter();
        m_edit->setEnabled(s.enabled);
        QString text;
        QString placeholder;
        if (s.isPlaceholder)
            placeholder = s.value.toString();
        else
            text = textOf(m_edit, s.value);
        // Set before the early return below, so the enabled state and the placeholder stay current
        // even while the user is typing.
        m_edit->setPlaceholderText(placeholder);
        // Leave a text the user is typing alone; it is committed or dropped on its own.
        if (m_edit->hasFocus() && m_edit->isModified())
            return;
        // Recorded only when the text really goes into the field; commit() compares against it to
        // tell whether there is anything to write.
        m_shownText = text;
        // Setting an equal text would still move the cursor to the end and clear the field's own
        // undo history.
        if (m_edit->text() != text)
            m_edit->setText(text);
        m_edit->setModified(false);
    }

private:
    void commit()
    {
        const QString text = m_edit->text();
        // Tabbing through an untouched field writes nothing. Otherwise a value of
        // 0.30000000000000004, shown as 0.3, would be replaced in the model by the shorter number.
        if (text == m_shownText && !m_edit->isModified())
            return;
        if (CCNumberFormatter *formatter = CCNumberFormatter::formatterOf(m_edit)) {
            QVariant value;
            if (!formatter->getObjectValue(&value, text)) {
                // Refused (empty, not a number, out of range): a beep, and the field keeps the
                // old value.
                QApplication::beep();
                // Must come before refresh(): after Return the field still has focus, and apply()
                // would leave a modified text in place instead of restoring the old value.
                m_edit->setModified(false);
                refresh();
                return;
            }
            // Cleared first for the same reason: the refresh at the end of writeFromControl() can
            // then show the value the model kept, formatted anew.
            m_edit->setModified(false);
            writeFromControl(value);
            return;
        }
        // Without a formatter the model is handed the text itself, as a string; turning it into a
        // number is left to the transformer or the model.
        m_edit->setModified(false);
        writeFromControl(text);
    }

    void followFormatter()
    {
        CCNumberFormatter *formatter = CCNumberFormatter::formatterOf(m_edit);
        // The usual case. Returning here also keeps repeated refreshes from connecting the same
        // formatter again, which would multiply the refreshes for one format change.
        if (formatter == m_formatter)
            return;
        // Drops the connection to the former formatter, so its later changes no longer refresh
        // this field. The pointer is null if that formatter has been deleted.
        if (m_formatter)
            QObject::disconnect(m_formatter, nullptr, this, nullptr);
        m_formatter = formatter;
        if (formatter)
            QObject::connect(formatter, &CCNumberFormatter::formatChanged, this, [this] { refresh(); });
    }

    QLineEdit *m_edit;
    QPointer<CCNumberFormatter> m_formatter;
    // The text apply() last put into the field, which can be older than the model's value while
    // the user is typing.
    QString m_shownText;
};

// ---- label --------------------------------------------------------------------------------

class LabelValueBinding final : public CCBinding
{
public:
    LabelValueBinding(QObject *label, const QString &name, KeyValueObject *object, const QString &path,
                      const BindingOptions &options)
        : CCBinding(label, name, object, path, options)
    {
    }
    void apply(const Shown &s) override
    {
        // The cast needs no check because createControlBinding() makes this binding only for a
        // QLabel.
        auto *label = static_cast<QLabel *>(control());
        label->setEnabled(s.enabled);
        // A placeholder is shown as it stands; only real values go through the formatter.
        label->setText(s.isPlaceholder ? s.value.toString() : textOf(label, s.value));
    }
};

// ---- slider (linear or circular) ----------------------------------------------------------

class SliderValueBinding final : public CCBinding
{
public:
    SliderValueBinding(QAbstractSlider *slider, const QString &name, KeyValueObject *object, const QString &path,
                       const BindingOptions &options)
        : CCBinding(slider, name, object, path, options)
        , m_slider(slider)
    {
        // Only the user's moves write: a range set by code must not change the model.
        QObject::connect(slider, &QAbstractSlider::actionTriggered, this, [this](int action) {
            // The slider position is read, not value(), because Qt emits this signal before the
            // new position reaches value(). At a scale of 100, position 37 writes 0.37.
            if (action != QAbstractSlider::SliderNoAction)
                writeFromControl(double(m_slider->sliderPosition()) / scale());
        });
        // A drag from press to release is one undo step.
        QObject::connect(slider, &QAbstractSlider::sliderPressed, this, [this] { beginContinuousEdit(); });
        QObject::connect(slider, &QAbstractSlider::sliderReleased, this, [this] { endContinuousEdit(); });
    }

    void apply(const Shown &s) override
    {
        m_slider->setEnabled(s.enabled);
        // Without a number, such as a marker whose placeholder is not numeric, the handle stays
        // where it was; only the enabled state changes.
        if (!kv::isNumber(s.value))
            return;
        // The inverse of the write above: 0.37 at a scale of 100 gives position 37. setValue()
        // does not emit actionTriggered, so showing a value never writes it back.
        m_slider->setValue(clampToRange(s.value.toDouble() * scale(), m_slider->minimum(), m_slider->maximum()));
    }

private:
    // A slider over fractions holds them scaled ("lumoraSliderScale", 100 for hundredths).
    double scale() const
    {
        // An unset property reads as 0 and so gives a scale of 1, which also keeps the division in
        // the write from dividing by zero.
        const double f = m_slider->property("lumoraSliderScale").toDouble();
        return f > 0 ? f : 1.0;
    }

    QAbstractSlider *m_slider;
};

// ---- stepper (spin box) -------------------------------------------------------------------

class SpinBoxValueBinding final : public CCBinding
{
public:
    SpinBoxValueBinding(QAbstractSpinBox *box, const QString &name, KeyValueObject *object, const QString &path,
                        const BindingOptions &options)
        : CCBinding(box, name, object, path, options)
        , m_box(box)
    {
        // A number typed into the box is written once, when it is committed, not per keystroke.
        box->setKeyboardTracking(false);
        // valueChanged is also emitted for setValue() calls from code, so both connections go
        // through userChanged(), which filters out those made by apply(). A whole number is
        // widened to double on the way.
        if (auto *d = qobject_cast<QDoubleSpinBox *>(box))
            QObject::connect(d, &QDoubleSpinBox::valueChanged, this, [this](double v) { userChanged(v); });
        else if (auto *i = qobject_cast<QSpinBox *>(box))
            QObject::connect(i, &QSpinBox::valueChanged, this, [this](int v) { userChanged(v); });
    }

    void apply(const Shown &s) override
    {
        m_box->setEnabled(s.enabled);
        // Without a number there are two cases: a placeholder blanks the box, and any other value
        // leaves its content as it was.
        if (!kv::isNumber(s.value)) {
            if (s.isPlaceholder) {
                // Keeps the box silent while its text is emptied, so blanking it for a marker or
                // null is not taken for an edit.
                const QSignalBlocker block(m_box);
                m_box->clear();
            }
            return;
        }
        const double v = s.value.toDouble();
        if (auto *d = qobject_cast<QDoubleSpinBox *>(m_box)) {
            // NaN leaves the former number standing, whereas clampToRange() sends it to the
            // minimum in the whole-number box below.
            if (!std::isnan(v))
                d->setValue(v);
        } else if (auto *i = qobject_cast<QSpinBox *>(m_box)) {
            i->setValue(clampToRange(v, i->minimum(), i->maximum()));
        }
    }

private:
    void userChanged(double v)
    {
        // Holds back only the changes made by apply(); a value set by other code while no refresh
        // is running is written like a typed one.
        if (!isApplying())
            writeFromControl(v);
    }

    QAbstractSpinBox *m_box;
};

// ---- check box and other two-state buttons ------------------------------------------------

class ButtonValueBinding final : public CCBinding
{
public:
    ButtonValueBinding(QAbstractButton *button, const QString &name, KeyValueObject *object, const QString &path,
                       const BindingOptions &options)
        : CCBinding(button, name, object, path, options)
        , m_button(button)
    {
        // clicked is not emitted by setChecked() or setCheckState(), so apply() needs no guard
        // against writing back. A check box is read by its check state, where anything but
        // unchecked counts as on.
        QObject::connect(button, &QAbstractButton::clicked, this, [this] {
            auto *box = qobject_cast<QCheckBox *>(m_button);
            const bool on = box ? box->checkState() != Qt::Unchecked : m_button->isChecked();
            writeFromControl(on);
        });
    }

    void apply(const Shown &s) override
    {
        m_button->setEnabled(s.enabled);
        auto *box = qobject_cast<QCheckBox *>(m_button);
        // A numeric placeholder for differing values takes the place of the mixed state: with 1
        // the box is shown checked, with 0 unchecked.
        const bool mixed = s.marker == KeyValueMarker::MultipleValues && !kv::isNumber(s.value);
        if (box) {
            // Differing values show the mixed state; a click from there turns the option on.
            box->setTristate(mixed);
            // The third state is allowed only while the values differ, so clicking an ordinary box
            // switches between on and off and cannot land on mixed.
            box->setCheckState(mixed ? Qt::PartiallyChecked : (isOn(s) ? Qt::Checked : Qt::Unchecked));
            return;
        }
        // Buttons other than check boxes have no mixed state and show differing values as off.
        m_button->setChecked(!mixed && isOn(s));
    }

private:
    // Only numbers above zero count as on: 0.5 is on, while 0, -1 and a missing value are off.
    static bool isOn(const Shown &s) { return kv::isNumber(s.value) && s.value.toDouble() > 0.0; }

    QAbstractButton *m_button;
};

// ---- menu item state ----------------------------------------------------------------------

class ActionValueBinding final : public CCBinding
{
public:
    ActionValueBinding(QAction *action, const QString &name, KeyValueObject *object, const QString &path,
                       const BindingOptions &options)
        : CCBinding(action, name, object, path, options)
        , m_action(action)
    {
        // A checkable action has already flipped its state when triggered arrives, so that state
        // is written. A plain action has none, so the opposite of the state last stored by apply()
        // is written.
        QObject::connect(action, &QAction::triggered, this, [this](bool checked) {
            // Choosing the item toggles its state and writes the new state to the key.
            const bool on = m_action->isCheckable() ? checked : !m_action->property("lumoraState").toBool();
            writeFromControl(on);
        });
    }

    void apply(const Shown &s) override
    {
        m_action->setEnabled(s.enabled);
        // Placeholders are ignored here, even numeric ones: differing values show as off, and
        // choosing the item then writes true.
        const bool on = !s.isPlaceholder && kv::isNumber(s.value) && s.value.toDouble() > 0.0;
        // Stored for every action, since the triggered handler has no other record of the state
        // when the action is not checkable.
        m_action->setProperty("lumoraState", on);
        if (m_action->isCheckable())
            m_action->setChecked(on);
    }

private:
    QAction *m_action;
};

// ---- pop-up button: choices and the chosen one --------------------------------------------

class ComboBinding final : public CCBinding
{
public:
    ComboBinding(QComboBox *combo, const QString &name, KeyValueObject *object, const QString &path,
                 const BindingOptions &options)
        : CCBinding(combo, name, object, path, options)
        , m_combo(combo)
    {
        // The names for the content only fill the list; this is the one name that writes.
        if (name == kSelectedObject) {
            // activated is emitted for the user's choice and not for changes made by code, so
            // neither rebuild() nor apply() writes through it. The value written is the item data
            // that rebuild() stored, not the title.
            QObject::connect(combo, &QComboBox::activated, this, [this](int index) {
                if (index >= 0)
                    writeFromControl(m_combo->itemData(index));
            });
        }
    }

    void apply(const Shown &s) override
    {
        if (name() == kSelectedObject) {
            m_combo->setEnabled(s.enabled);
            // A placeholder clears the choice and its text is not shown. findData() also gives -1
            // when the value is not among the items, so an unknown value leaves nothing chosen.
            const int index = s.isPlaceholder ? -1 : m_combo->findData(s.value);
            if (m_combo->currentIndex() != index)
                m_combo->setCurrentIndex(index);
            return;
        }
        // A change to any one of the lists rebuilds all the items, because titles and objects are
        // matched by position.
        rebuild();
    }

private:
    static QVariantList listOf(const QVariant &value)
    {
        // A marker, null or any other type counts as an empty list, so the pop-up is emptied
        // instead of keeping old choices.
        return value.metaType().id() == QMetaType::QVariantList ? value.toList() : QVariantList();
    }

    void rebuild()
    {
        // Siblings are found by name among the children of the combo box, so the bindings can be
        // made in any order; each new one rebuilds the items with those present so far.
        const CCBinding *content = bindingFor(m_combo, kContent);
        const CCBinding *objects = bindingFor(m_combo, kContentObjects);
        const CCBinding *values = bindingFor(m_combo, kContentValues);
        const QVariantList entries = content ? listOf(content->currentValue()) : QVariantList();
        // Missing lists fall back on one another: the objects on the content, the titles on the
        // objects. If only titles are bound there are no objects, and so no items.
        const QVariantList ids = objects ? listOf(objects->currentValue()) : entries;
        const QVariantList titles = values ? listOf(values->currentValue()) : ids;
        {
            const QSignalBlocker block(m_combo);
            m_combo->clear();
            // The objects decide how many items there are. Objects 3 and 7 with the single title
            // "A" give the items "A" and "7"; surplus titles are dropped.
            for (qsizetype i = 0; i < ids.size(); ++i)
                m_combo->addItem(i < titles.size() ? titles.at(i).toString() : ids.at(i).toString(), ids.at(i));
        }
        // Clearing lost the choice, and a combo box picks its first item by itself when it is
        // filled, so the bound choice has to be shown again.
        if (CCBinding *selected = bindingFor(m_combo, kSelectedObject))
            selected->refresh();
    }

    QComboBox *m_combo;
};

// ---- tab widget ---------------------------------------------------------------------------

class TabIndexBinding final : public CCBinding
{
public:
    TabIndexBinding(QTabWidget *tabs, const QString &name, KeyValueObject *object, const QString &path,
                    const BindingOptions &options)
        : CCBinding(tabs, name, object, path, options)
        , m_tabs(tabs)
    {
        // Unlike a pop-up's activated, currentChanged is also emitted when code switches the page,
        // so the guard keeps apply() from writing back what it has just shown.
        QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
            if (!isApplying())
                writeFromControl(index);
        });
    }

    void apply(const Shown &s) override
    {
        // Without a number the current page stays, and the tabs are not disabled when there is no
        // selection.
        if (kv::isNumber(s.value))
            m_tabs->setCurrentIndex(s.value.toInt());
    }

private:
    QTabWidget *m_tabs;
};

// ---- enabled, hidden, title of any control ------------------------------------------------

class StateBinding final : public CCBinding
{
public:
    // Connects no signal of the control, so these names only show the model's value and never
    // write to it.
    StateBinding(QObject *control, const QString &name, KeyValueObject *object, const QString &path,
                 const BindingOptions &options)
        : CCBinding(control, name, object, path, options)
    {
    }

    void apply(const Shown &s) override
    {
        QObject *c = control();
        if (name() == kTitle) {
            // A placeholder serves as the title like any other value; null without a placeholder
            // empties it. Buttons, labels and group boxes are widgets too, so they must be tested
            // before the last branch, which sets a window title.
            const QString text = s.value.toString();
            if (auto *a = qobject_cast<QAction *>(c))
                a->setText(text);
            else if (auto *b = qobject_cast<QAbstractButton *>(c))
                b->setText(text);
            else if (auto *l = qobject_cast<QLabel *>(c))
                l->setText(text);
            else if (auto *g = qobject_cast<QGroupBox *>(c))
                g->setTitle(text);
            else if (auto *w = qobject_cast<QWidget *>(c))
                w->setWindowTitle(text);
            return;
        }
        // Any number other than zero is on, negative ones included. A marker or null without a
        // numeric placeholder counts as off, which disables a control bound to "enabled" but
        // leaves one bound to "hidden" visible.
        const bool on = kv::isNumber(s.value) && s.value.toDouble() != 0.0;
        if (name() == kEnabled) {
            setControlEnabled(c, on);
        } else if (name() == kHidden) {
            // An action has no hidden state to set, so the value is inverted into its visibility.
            if (auto *a = qobject_cast<QAction *>(c))
                a->setVisible(!on);
            else if (auto *w = qobject_cast<QWidget *>(c))
                w->setHidden(on);
        }
    }
};

// ---- any Qt property of a control ---------------------------------------------------------

class PropertyBinding final : public CCBinding
{
public:
    PropertyBinding(QObject *control, const QString &name, KeyValueObject *object, const QString &path,
                    const BindingOptions &options, const QMetaProperty &property)
        : CCBinding(control, name, object, path, options)
        , m_property(property)
    {
        if (property.hasNotifySignal()) {
            // The signal is known only at run time, so the connection is made by index. The slot
            // is declared in CCBinding, and being virtual it ends up in the override below.
            // Without a notify signal the binding only shows the value.
            const int slot = metaObject()->indexOfSlot("controlPropertyChanged()");
            QMetaObject::connect(control, property.notifySignalIndex(), this, slot);
        }
    }

    void apply(const Shown &s) override
    {
        // A "value" well is disabled without a selection, as the standard controls are.
        if (name() == QLatin1String("value"))
            if (auto *w = qobject_cast<QWidget *>(control()))
                w->setEnabled(s.enabled);
        // Null without a placeholder leaves the property as it was.
        if (s.value.isValid())
            m_property.write(control(), s.value);
    }

    void controlPropertyChanged() override
    {
        // Writing the property in apply() makes the control announce the change, which must not go
        // back to the model.
        if (!isApplying())
            writeFromControl(m_property.read(control()));
    }

private:
    QMetaProperty m_property;
};

} // namespace

// Picks the binding class from the name and the kind of control. A null result means the control
// does not support that name; bind() then logs a warning and returns null.
CCBinding *lumora::detail::createControlBinding(QObject *control, const QString &name, KeyValueObject *object,
                                                const QString &path, const BindingOptions &options)
{
    // Tested first, so "enabled" on a widget gets a StateBinding although QWidget also has a
    // property of that name.
    if (name == kEnabled || name == kHidden || name == kTitle) {
        if (qobject_cast<QWidget *>(control) || qobject_cast<QAction *>(control))
            return new StateBinding(control, name, object, path, options);
        return nullptr;
    }
    if (name == kValue) {
        // The standard classes come before the property lookup below. A slider also has a writable
        // "value" property, and bound that way it would lose its scale and its single undo step
        // per drag.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return new LineEditValueBinding(edit, name, object, path, options);
        if (auto *slider = qobject_cast<QAbstractSlider *>(control))
            return new SliderValueBinding(slider, name, object, path, options);
        if (auto *box = qobject_cast<QAbstractSpinBox *>(control))
            return new SpinBoxValueBinding(box, name, object, path, options);
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            return new ButtonValueBinding(button, name, object, path, options);
        if (qobject_cast<QLabel *>(control))
            return new LabelValueBinding(control, name, object, path, options);
        if (auto *action = qobject_cast<QAction *>(control))
            return new ActionValueBinding(action, name, object, path, options);
        // A control of our own that declares a "value" property (a colour or picture well).
        const int index = control->metaObject()->indexOfProperty("value");
        // A read-only property is refused, since the binding could not show anything in it.
        if (index >= 0 && control->metaObject()->property(index).isWritable())
            return new PropertyBinding(control, name, object, path, options, control->metaObject()->property(index));
        return nullptr;
    }
    if (name == kSelectedObject || name == kContent || name == kContentObjects || name == kContentValues) {
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return new ComboBinding(combo, name, object, path, options);
        return nullptr;
    }
    // A control that is not a QTabWidget is not refused here but goes on to the lookup below,
    // where a "selectedTabIndex" property of its own can be bound.
    if (name == kSelectedTabIndex) {
        if (auto *tabs = qobject_cast<QTabWidget *>(control))
            return new TabIndexBinding(tabs, name, object, path, options);
    }
    // Finds declared properties only, not dynamic ones. "toolTip" on a widget is found this way
    // and, having no notify signal, is shown but not written back.
    const int index = control->metaObject()->indexOfProperty(name.toLatin1().constData());
    if (index >= 0 && control->metaObject()->property(index).isWritable())
        return new PropertyBinding(control, name, object, path, options, control->metaObject()->property(index));
    return nullptr;
}
