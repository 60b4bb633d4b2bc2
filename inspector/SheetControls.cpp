/*
 * Builds and wires the small controls inspector sheets are made of: an icon-cell matrix, caption
 * labels, number rows and command buttons. A sheet makes a grid with sheetGrid, appends rows with
 * addNumberRow and hands the returned NumberRow to bindNumberRow, which ties label, field and
 * stepper to one key path of the application object. The matrix keeps its values and its button
 * group in step by index, so a clicked column maps to a value. Command buttons are wired by
 * controller key or by menu selector, and are disabled when nobody answers.
 */
#include "inspector/SheetControls.h"

#include "inspector/InspectorSectionKit.h"
#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCCaptionLabel.h"
#include "widgets/CCNumberFormatter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace inspector {

namespace {

// Runs for the life of the process and is not reset here, so a caller has to compare counts taken
// before and after.
int g_beeps = 0;

// The stepper's range stands in for "no limit" with a large finite number (a spin box needs
// one to step from).
constexpr double kStepperEnd = 1e9;

// Infinite limits become the stepper's ends and finite ones pass through: -kNoLimit gives -1e9,
// while 72 stays 72.
double stepperBound(double v)
{
    return std::isinf(v) ? (v < 0 ? -kStepperEnd : kStepperEnd) : v;
}

// A valid variant gives true even when it holds 0 or false; an invalid one stays invalid instead
// of turning into false.
class AnyValueTransformer final : public ValueTransformer
{
public:
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override { return value.isValid() ? QVariant(true) : QVariant(); }
};

} // namespace

// ---- the icon matrix ---------------------------------------------------------------------------

CCIconMatrix::CCIconMatrix(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // Exclusivity is ours: with differing values no cell is chosen.
    m_group->setExclusive(false);
    // The button id is the column, so it indexes m_values directly. The click has already toggled
    // the cell; setSelectedTag then rechecks the row, so clicking the chosen cell leaves it
    // chosen. The signal is emitted here and not in the setter, so a value set by code is not
    // announced as a user's choice.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int column) {
        setSelectedTag(m_values.value(column));
        Q_EMIT selectedTagChanged();
    });
}

void CCIconMatrix::addCell(const QVariant &value, const QIcon &icon, const QString &text, const QString &toolTip)
{
    auto *cell = new QToolButton(this);
    cell->setCheckable(true);
    cell->setAutoRaise(false);
    if (!icon.isNull())
        cell->setIcon(icon);
    else
        cell->setText(text);
    cell->setToolTip(toolTip);
    cell->setMinimumSize(28, 22);
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The constructor left a stretch as the last item; inserting before it keeps the cells packed
    // to the left in the order they were added.
    row->insertWidget(row->count() - 1, cell);
    // The id is taken before the value is appended, so the first cell gets id 0 and its value
    // lands at m_values[0].
    m_group->addButton(cell, int(m_values.size()));
    m_values << value;
    // A value set before its cell existed can be shown now.
    setSelectedTag(m_selected);
}

int CCIconMatrix::columnCount() const
{
    return int(m_values.size());
}

QAbstractButton *CCIconMatrix::cell(int column) const
{
    return m_group->button(column);
}

QVariant CCIconMatrix::selectedTag() const
{
    return m_selected;
}

// The value is kept even when no cell has it, and then no cell is checked. QVariant compares
// numbers across integer types, so an int 1 matches a 1 held as a long long.
void CCIconMatrix::setSelectedTag(const QVariant &value)
{
    m_selected = value;
    for (int i = 0; i < m_values.size(); ++i)
        m_group->button(i)->setChecked(value.isValid() && m_values.at(i) == value);
}

// ---- beeps and labels -----------------------------------------------------------------------------

void beep()
{
    ++g_beeps;
    QApplication::beep();
}

int beepCount()
{
    return g_beeps;
}

QLabel *headerLabel(const QString &text, QWidget *parent)
{
    auto *label = new CCCaptionLabel(parent);
    setLable(lableFor(text, kLabelHeader), label);
    // The rule fills what the section is given and asks for none of it: a sheet laid out
    // narrower (beside its scroll bar) cuts it shorter.
    label->setMinimumWidth(1);
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new CCCaptionLabel(parent);
    setLable(lableFor(text, kLabelColon), label);
    return label;
}

// ---- number rows ----------------------------------------------------------------------------------

// ----------------------------------------------------------------------------------

QGridLayout *sheetGrid(QWidget *section)
{
    auto *g = new QGridLayout(section);
    g->setContentsMargins(8, 4, 8, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    g->setColumnStretch(3, 1);
    return g;
}

NumberRow addNumberRow(QGridLayout *grid, const QString &prefix, bool withStepper, QWidget *parent, const char *fieldSuffix)
{
    NumberRow row;
    // Read once, before anything is added, so the three widgets share a new row. An empty
    // QGridLayout already counts one row, so in a fresh grid the first number row lands on row 1.
    const int line = grid->rowCount();
    row.label = new CCCaptionLabel(parent);
    row.label->setObjectName(prefix + QStringLiteral("Label"));
    row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.field = new QLineEdit(parent);
    row.field->setObjectName(prefix + QLatin1String(fieldSuffix));
    row.field->setAlignment(Qt::AlignRight);
    row.field->setMaximumWidth(90);
    grid->addWidget(row.label, line, 0);
    grid->addWidget(row.field, line, 1);
    if (withStepper) {
        // The temporary byte array lives until the end of this statement, which is enough because
        // ikit::stepper copies the name.
        row.stepper = ikit::stepper(parent, (prefix + QStringLiteral("Stepper")).toLatin1().constData());
        grid->addWidget(row.stepper, line, 2);
    }
    return row;
}

void bindNumberRow(const NumberRow &row, const QString &keyPath, const QString &title, CCNumberFormatter *formatter,
                   double minimum, double maximum, const BindingOptions &fieldOptions, double increment,
                   const BindingOptions &stepperOptions)
{
    // The range goes in before the value is bound: a QDoubleSpinBox clamps to its range, which
    // starts as 0 to 99.99, so an incoming 120 would be cut.
    if (row.stepper)
        row.stepper->setRange(stepperBound(minimum), stepperBound(maximum));
    GUIBinder::bindTo(KeyValueApplication::instance(), keyPath, row.label, lableFor(title, kLabelColon), nullptr, 0, 0, 0,
                      {}, row.field, formatter, minimum, maximum, fieldOptions, nullptr, 0, false, {});
    if (row.stepper) {
        row.stepper->setSingleStep(increment);
        row.stepper->setWrapping(false);
        CCBinding::bind(row.stepper, QStringLiteral("value"), KeyValueApplication::instance(), keyPath, stepperOptions);
    }
}

void bindCommand(QWidget *control, const char *key)
{
    const QString name = QString::fromLatin1(key);
    // Decided once, when the control is built; a control whose key is not answered is left
    // unbound.
    if (CCMainMenuBar::answersKey(name))
        CCBinding::bind(control, QStringLiteral("value"), KeyValueApplication::instance(), mainWCKey(QLatin1Char('.') + name));
    else
        control->setEnabled(false);
}

void connectMenuCommand(QAbstractButton *button, const char *selector)
{
    const QString name = QString::fromLatin1(selector);
    const CCMainMenuBar::Command command = CCMainMenuBar::command(name);
    button->setEnabled(bool(command.perform));
    if (command.perform)
        QObject::connect(button, &QAbstractButton::clicked, button, [name] {
            // Looked up again at click time, so the handler and the enabled test are the current
            // ones. A command without such a test counts as enabled.
            const CCMainMenuBar::Command c = CCMainMenuBar::command(name);
            if (c.perform && (!c.enabled || c.enabled(nullptr)))
                c.perform(nullptr);
        });
}

ValueTransformerPtr hasValueTransformer()
{
    static const ValueTransformerPtr shared = std::make_shared<AnyValueTransformer>();
    return shared;
}

} // namespace inspector
