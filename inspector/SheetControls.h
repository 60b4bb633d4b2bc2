#pragma once

#include "widgets/GUIBinder.h"

#include <QDoubleSpinBox>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>

class CCNumberFormatter;
class KeyPathObserver;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Small pieces the inspector's sheets are built from.
namespace inspector {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// One row of icon cells (a matrix): exactly one cell is chosen, or none while the objects
// differ. Bound by its "selectedTag" property: the value of the chosen cell, -1 for none.
class CCIconMatrix : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant selectedTag READ selectedTag WRITE setSelectedTag NOTIFY selectedTagChanged)
public:
    explicit CCIconMatrix(QWidget *parent = nullptr);

    // One cell per choice: the value it writes, its picture (or a short text) and tooltip.
    void addCell(const QVariant &value, const QIcon &icon, const QString &text, const QString &toolTip);
    int columnCount() const;
    QAbstractButton *cell(int column) const;

    QVariant selectedTag() const;
    void setSelectedTag(const QVariant &value);

Q_SIGNALS:
    void selectedTagChanged();

private:
    QButtonGroup *m_group;
    QList<QVariant> m_values;
    QVariant m_selected = -1;
};

// The inspector's beep: a refused keystroke or value. Tests count them.
void beep();
int beepCount();

// A header label: the text, a blank and a rule (bold); the rule takes no width of the section's
// minimum.
QLabel *headerLabel(const QString &text, QWidget *parent);
// A caption label with its colon.
QLabel *captionLabel(const QString &text, QWidget *parent);

// A text field, an optional stepper beside it, and their label: the standard number row of
// the sheets. `grid` receives label, field and stepper in the next row.
struct NumberRow
{
    QLabel *label = nullptr;
    QLineEdit *field = nullptr;
    QDoubleSpinBox *stepper = nullptr;
};


// The field's outlet is the prefix and `fieldSuffix` ("TextField", or "TextFiled" where the
// outlet is spelled so).
// A new grid layout for a section of the Text and Design Element sheets: 8-point sides, the
// fourth column taking the spare width.
QGridLayout *sheetGrid(QWidget *section);

NumberRow addNumberRow(QGridLayout *grid, const QString &objectNamePrefix, bool withStepper, QWidget *parent,
                       const char *fieldSuffix = "TextField");

// Binds a number row to a key path (label text with a colon, field through `formatter` with
// its limits, stepper with the same limits and `increment`).
void bindNumberRow(const NumberRow &row, const QString &keyPath, const QString &title, CCNumberFormatter *formatter,
                   double minimum, double maximum, const BindingOptions &fieldOptions, double increment,
                   const BindingOptions &stepperOptions);

// A button that runs a command of the front window controller by writing its key: enabled
// only once the window controller offers the key (until then it is shown, disabled).
void bindCommand(QWidget *control, const char *key);
// A button that sends a menu command ("openPhotosImageNamesSelect:"): enabled only while
// someone answers it.
void connectMenuCommand(QAbstractButton *button, const char *selector);

// Answers true for any value (merged or not); markers skip it and show the placeholder. For
// "enabled" bindings of controls that apply whenever the key has a value at all.
ValueTransformerPtr hasValueTransformer();

} // namespace inspector

