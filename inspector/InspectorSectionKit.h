#pragma once

#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"
#include "widgets/GUIBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QWidget>

// Small builders shared by the inspector's section files: every control is named after its
// outlet, so the layout, the observation handlers and tests find it by name.
namespace ikit {

inline KeyValueObject *app()
{
    return KeyValueApplication::instance();
}

// A localized text of the string table "cc".
QString cc(const char *text);

// A section: a widget with a grid layout of four columns (label, main control, field,
// stepper), 4 points apart, of a fixed width.
QWidget *section(int width = 232);
QGridLayout *grid(QWidget *section);

template<class T>
T *named(T *widget, const char *outlet)
{
    widget->setObjectName(QString::fromLatin1(outlet));
    return widget;
}

QLabel *label(QWidget *parent, const char *outlet);
QLineEdit *field(QWidget *parent, const char *outlet, int width = 62);
// The stepper: only its arrows show.
QDoubleSpinBox *stepper(QWidget *parent, const char *outlet);
QSlider *slider(QWidget *parent, const char *outlet);
QDial *dial(QWidget *parent, const char *outlet);
QCheckBox *check(QWidget *parent, const char *outlet);
QPushButton *button(QWidget *parent, const char *outlet, const QString &title = QString());
QComboBox *popup(QWidget *parent, const char *outlet);

// Tooltips of several controls at once, from "cc".
void tip(std::initializer_list<QWidget *> controls, const char *text);

// Transformer chains of the value rows.
BindingOptions oneOrNone(int placeholder = kPlaceholderEmptyString);
BindingOptions oneOrLast(int placeholder = kPlaceholderNone);
// The angle chains (radians in the model, degrees shown).
BindingOptions angleField();
BindingOptions angleSlider();
BindingOptions angleStepper();

} // namespace ikit
