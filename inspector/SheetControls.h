#pragma once

#include "widgets/GUIBinder.h"

#include <QColor>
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

// A header label: the text, a blank and a rule (bold).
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

// A stepper: the arrows of a spin box; the field beside it shows the value.
class CCStepper : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit CCStepper(QWidget *parent = nullptr);
};
NumberRow addNumberRow(QGridLayout *grid, const QString &objectNamePrefix, bool withStepper, QWidget *parent);

// Binds a number row to a key path (label text with a colon, field through `formatter` with
// its limits, stepper with the same limits and `increment`).
void bindNumberRow(const NumberRow &row, const QString &keyPath, const QString &title, CCNumberFormatter *formatter,
                   double minimum, double maximum, const BindingOptions &fieldOptions, double increment,
                   const BindingOptions &stepperOptions);

// Sets new limits on a row's formatter and stepper. A maximum below the minimum is raised to
// the minimum, so that at least the minimum stays acceptable.
void setRowLimits(const NumberRow &row, double minimum, double maximum);
void setRowMinimum(const NumberRow &row, double minimum);
void setRowMaximum(const NumberRow &row, double maximum);

// Answers true for any value (merged or not); markers skip it and show the placeholder. For
// "enabled" bindings of controls that apply whenever the key has a value at all.
ValueTransformerPtr hasValueTransformer();

// Watches key paths from the application object and calls back when one changes; the calls
// stop when the owner goes away.
class Observations
{
public:
    Observations();
    ~Observations();
    void observe(const QString &keyPath, std::function<void()> changed);

private:
    std::vector<std::unique_ptr<KeyPathObserver>> m_observers;
};

} // namespace inspector

namespace inspector {

// A colour well: a swatch that, when clicked, becomes the active well and shows the
// application's colour panel; colours picked there while it is active are its value. One well
// is active at a time; the window controller and the text editors ask activeWell() so that a
// picked colour goes to the well and not also to the document.
class CCColorWell : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit CCColorWell(QWidget *parent = nullptr);
    ~CCColorWell() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isActive() const { return activeWell() == this; }
    void activate();
    void deactivate();
    static CCColorWell *activeWell();

Q_SIGNALS:
    void colorChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color = Qt::white;
};

} // namespace inspector
