#include "inspector/InspectorSectionKit.h"

#include "foundation/FTBundle.h"
#include "widgets/CCCaptionLabel.h"

#include <QPalette>

namespace {

// A stepper's number is its row's field: its own box shows no text (and so lays out and measures
// none, whatever its value and decimals). Its value is kept, and stepped, as a spin box keeps it.
class StepperBox final : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    QString textFromValue(double) const override { return QString(); }
};

} // namespace

namespace ikit {

QString cc(const char *text)
{
    return FTLocalizedString(QString::fromUtf8(text), QStringLiteral("cc"));
}

QWidget *section(int width)
{
    auto *view = new QWidget;
    view->setFixedWidth(width);
    auto *layout = new QGridLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(4);
    layout->setColumnStretch(1, 1);
    return view;
}

QGridLayout *grid(QWidget *section)
{
    return static_cast<QGridLayout *>(section->layout());
}

QLabel *label(QWidget *parent, const char *outlet)
{
    return named(new CCCaptionLabel(parent), outlet);
}

QLineEdit *field(QWidget *parent, const char *outlet, int width)
{
    auto *edit = named(new QLineEdit(parent), outlet);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QDoubleSpinBox *stepper(QWidget *parent, const char *outlet)
{
    QDoubleSpinBox *box = named<QDoubleSpinBox>(new StepperBox(parent), outlet);
    box->setFixedWidth(18);
    box->setDecimals(6);
    box->setKeyboardTracking(false);
    box->setFocusPolicy(Qt::NoFocus);
    // Only its arrows show: its box's cursor and selection are clear too. A palette rather than a
    // style sheet, which would give every stepper a style sheet engine of its own to polish and
    // draw with.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, Qt::transparent);
    palette.setColor(QPalette::Highlight, Qt::transparent);
    box->setPalette(palette);
    return box;
}

QSlider *slider(QWidget *parent, const char *outlet)
{
    auto *s = named(new QSlider(Qt::Horizontal, parent), outlet);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

QDial *dial(QWidget *parent, const char *outlet)
{
    auto *d = named(new QDial(parent), outlet);
    d->setFixedSize(32, 32);
    d->setWrapping(true);
    d->setFocusPolicy(Qt::NoFocus);
    return d;
}

QCheckBox *check(QWidget *parent, const char *outlet)
{
    auto *box = named(new QCheckBox(parent), outlet);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QPushButton *button(QWidget *parent, const char *outlet, const QString &title)
{
    auto *b = named(new QPushButton(title, parent), outlet);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QComboBox *popup(QWidget *parent, const char *outlet)
{
    auto *combo = named(new QComboBox(parent), outlet);
    combo->setFocusPolicy(Qt::NoFocus);
    return combo;
}

void tip(std::initializer_list<QWidget *> controls, const char *text)
{
    for (QWidget *c : controls)
        if (c)
            c->setToolTip(cc(text));
}

BindingOptions oneOrNone(int placeholder)
{
    return makeOpt(placeholder, OneOrNoneTransformer::shared());
}

BindingOptions oneOrLast(int placeholder)
{
    return makeOpt(placeholder, OneOrLastTransformer::shared());
}

BindingOptions angleField()
{
    return makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared(), RadianToDegreeAndNormalizeTransformer::shared());
}

BindingOptions angleSlider()
{
    return makeOpt(kPlaceholderNone, OneOrLastTransformer::shared(), AngleSliderTransformer::shared(),
                   RadianToDegreeAndNormalizeTransformer::shared());
}

BindingOptions angleStepper()
{
    return makeOpt(kPlaceholderNone, OneOrLastTransformer::shared(), RadianToDegreeAndNormalizeTransformer::shared());
}

} // namespace ikit
