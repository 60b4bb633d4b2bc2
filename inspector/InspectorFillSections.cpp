// The Fill & Shadow sheet: fill (colour, picture, linear and radial gradient), line and shadow.

#include "inspector/IColorWell.h"
#include "inspector/IImageView.h"
#include "inspector/InspectorController.h"
#include "inspector/InspectorSectionKit.h"
#include "inspector/InspectorSections.h"

#include "document/CComponent.h"
#include "foundation/CDDPen.h"
#include "foundation/FTUnits.h"
#include "widgets/CCNumberFormatter.h"
#include "widgets/CCSvgIcon.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QStandardItemModel>

#include <cmath>

using namespace ikit;

namespace {

// Passed as a text field's limit where a row leaves that side open. The slider of such a row still
// needs a finite range, so a typed value can lie beyond the slider's end.
constexpr double kInf = INFINITY;

// A value row: label, slider, field and stepper on one line (a row may lack any of them).
struct ValueRow
{
    // Each pointer stays null when its control was not asked for, so code that uses a row has to
    // allow for null. row() always makes the label.
    QLabel *label = nullptr;
    QAbstractSlider *slider = nullptr;
    QLineEdit *field = nullptr;
    QDoubleSpinBox *stepper = nullptr;
};

// Builds the controls of one row and places them on grid line `at`, in fixed columns: label 0,
// slider 1, field 2, stepper 3. A control left out leaves its column empty, so rows of one section
// stay aligned. Outlet names are the prefix plus a suffix: "_lineThickness" gives
// "_lineThicknessLabel", "_lineThicknessSlider", "_lineThicknessTextField" and
// "_lineThicknessStepper". Nothing is bound yet; bindRow() does that.
ValueRow row(QWidget *view, int at, const char *prefix, bool slider, bool field, bool stepper, bool circular = false)
{
    ValueRow r;
    const QString p = QString::fromLatin1(prefix);
    QGridLayout *g = grid(view);
    // Returns a temporary byte array that lives until the end of the full expression, so
    // constData() is good for the call it is passed to and must not be stored.
    auto name = [&p](const char *suffix) { return QString(p + QLatin1String(suffix)).toLatin1(); };
    r.label = label(view, name("Label").constData());
    g->addWidget(r.label, at, 0);
    if (slider) {
        if (circular)
            r.slider = dial(view, name("Slider").constData());
        else
            r.slider = ikit::slider(view, name("Slider").constData());
        // A dial is held to the left at its own size; a straight slider gets no alignment and so
        // fills the cell.
        g->addWidget(r.slider, at, 1, circular ? Qt::AlignLeft : Qt::Alignment());
    }
    if (field) {
        // The bool parameter of the same name hides the helper function, hence the ikit:: prefix
        // here and on the slider and stepper calls.
        r.field = ikit::field(view, name("TextField").constData());
        g->addWidget(r.field, at, 2);
    }
    if (stepper) {
        r.stepper = ikit::stepper(view, name("Stepper").constData());
        g->addWidget(r.stepper, at, 3);
    }
    return r;
}

void bindRow(const ValueRow &r, const QString &path, const char *title, double slMin, double slMax, int ticks,
             const BindingOptions &slOptions, CCNumberFormatter *formatter, double teMin, double teMax,
             const BindingOptions &tfOptions, double increment, bool wraps, const BindingOptions &stOptions)
{
    GUIBinder::bindTo(app(), path, r.label, lableFor(cc(title), kLabelColon), r.slider, slMin, slMax, ticks, slOptions,
                      r.field, r.field ? formatter : nullptr, teMin, teMax, tfOptions, r.stepper, increment, wraps, stOptions);
    // Without a field the binder was given null instead of the formatter, so nothing else took it
    // and it has to be freed here. This lets callers write `new ...Formatter` inline whatever
    // controls the row has.
    if (formatter && !r.field)
        delete formatter;
}

// Binds a row whose stored value is a fraction shown as a percentage: 0.25 reads as 25%, and a
// stepper click of 0.01 is one percent. The slider's range and the field's limits are given
// separately, because they may differ.
void bindFraction(const ValueRow &r, const char *key, const char *title, double slMin, double slMax, int ticks, double teMin,
                  double teMax)
{
    // QAbstractSlider holds whole numbers, so a range of 0 to 1 would have just two positions. The
    // property carries a factor of 100, with which 0 to 1 becomes 0 to 100, and it is set before
    // the row is bound.
    if (r.slider)
        r.slider->setProperty("lumoraSliderScale", 100);
    bindRow(r, selCompKey(key), title, slMin, slMax, ticks, oneOrLast(), new CCPercentFormatter, teMin, teMax, oneOrNone(), 0.01,
            false, oneOrLast());
}

// The dial covers one turn, 0 to 360, while the field has no limit on either side, so its limits
// do not rule out an angle such as -90. The stepper moves by 1 and is bound with wrapping on.
void bindAngle(const ValueRow &r, const char *key, const char *title)
{
    bindRow(r, selCompKey(key), title, 0, 360, 0, angleSlider(), new CCAngleFormatter, -kInf, kInf, angleField(), 1, true,
            angleStepper());
}

// A check box whose title is a section header.
void headerCheck(QCheckBox *box, const char *title)
{
    box->setText(lableFor(cc(title), kLabelHeader));
    // font() gives a copy, so the change takes effect through setFont(). Starting from the box's
    // own font keeps its family and size.
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
}

// Makes a colour well as a child of `view` and binds its value to the selection's `key`, with
// white as the placeholder. The caller still has to put it in a layout.
IColorWell *well(QWidget *view, const char *outlet, const char *key)
{
    auto *w = named(new IColorWell(view), outlet);
    CCBinding::bind(w, QStringLiteral("value"), app(), selCompKey(key), oneOrLast(kPlaceholderWhiteColor));
    return w;
}

// ---- Sections ----------------------------------------------------------------------------------

// The fill-type items the selection may take: the union of what its objects support.
void updateFillTypeItems(QComboBox *popup)
{
    // A disabled popup is left as it is. EnabledWatcher runs this function again once the popup is
    // enabled, so the items catch up then.
    if (!popup->isEnabled())
        return;
    // With one object supporting types 0 and 1 and another 1 and 2, the set is 0, 1 and 2. An
    // enabled item is therefore one that at least one selected object supports, not necessarily
    // all of them.
    QSet<int> supported;
    // A result that holds no list converts to an empty one: the loop adds nothing and every item
    // ends up disabled.
    const QVariant list = nilInsteadOfMarker(app()->valueForKeyPath(mainWCKey(".selectedComponentsController.selectedObjects")));
    for (const QVariant &item : list.toList())
        if (auto *w = qobject_cast<KeyValueObject *>(kv::toObject(item)))
            for (const QVariant &type : w->valueForKey(QStringLiteral("supportedFillingTypes")).toList())
                supported.insert(type.toInt());
    // A QComboBox uses a QStandardItemModel by default, and its items can be disabled one by one.
    // Items are disabled rather than removed, so their indexes and data stay the same. With
    // another model the cast gives null and the loop ends at once.
    auto *model = qobject_cast<QStandardItemModel *>(popup->model());
    for (int i = 0; model && i < popup->count(); ++i)
        if (QStandardItem *item = model->item(i))
            item->setEnabled(supported.contains(popup->itemData(i).toInt()));
}

// Refreshes the fill types when the popup's enabled state changes, which the observer of the
// selected objects alone would not catch. Qt sends EnabledChange after the state has changed, so
// isEnabled() already gives the new value.
class EnabledWatcher : public QObject
{
public:
    // The popup is both the watched object and the parent, so the watcher is deleted with it and
    // m_popup needs no guard.
    EnabledWatcher(QComboBox *popup) : QObject(popup), m_popup(popup) { popup->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            updateFillTypeItems(m_popup);
        // Returning false passes the event on, so the popup still repaints itself for its new
        // state.
        return false;
    }

private:
    QComboBox *m_popup;
};

QWidget *fillHeaderView(InspectorController *inspector)
{
    QWidget *view = section();
    QCheckBox *has = check(view, "_fillHasButton");
    headerCheck(has, "Fill");
    CCBinding::bind(has, QStringLiteral("value"), app(), selCompKey(".hasFill"), oneOrNone(kPlaceholderNone));
    QComboBox *type = popup(view, "_fillStylePopUpButton");
    new EnabledWatcher(type);
    GUIBinder::bindTo(app(), selCompKey(".fillingType"), nullptr, QString(), type, CComponent::fillingTypes(),
                      oneOrNone(kPlaceholderMinusOne));
    // Runs once at once, so it comes after the binding that is given the popup's items. The raw
    // pointer may be captured because sections live as long as the inspector, as observers do.
    inspector->observe(mainWCKey(".selectedComponentsController.selectedObjects"), [type] { updateFillTypeItems(type); });
    grid(view)->addWidget(has, 0, 0, 1, 4);
    grid(view)->addWidget(type, 1, 0, 1, 4);
    tip({has}, "Select to set the object's fill");
    tip({type}, "Choose color, gradient or image fill");
    return view;
}

QWidget *fillColorView(InspectorController *)
{
    QWidget *view = section();
    QLabel *colorLabel = label(view, "_fillColorColorLabel");
    IColorWell *color = well(view, "_fillColorColorColorWell", ".fillColorColor");
    setLable(lableFor(cc("Color"), kLabelColon), colorLabel);
    grid(view)->addWidget(colorLabel, 0, 0);
    grid(view)->addWidget(color, 0, 1, Qt::AlignLeft);
    const ValueRow opacity = row(view, 1, "_fillColorOpacity", true, true, true);
    bindFraction(opacity, ".fillColorOpacity", "Opacity", 0, 1, 5, 0, 1);
    tip({color}, "Click to set fill color");
    tip({opacity.slider, opacity.stepper, opacity.field}, "Set fill opacity");
    return view;
}

QWidget *fillImageView(InspectorController *inspector)
{
    QWidget *view = section();
    QLabel *styleLabel = label(view, "_fillImageStyleLabel");
    QComboBox *style = popup(view, "_fillImageStylePopUpButton");
    GUIBinder::bindTo(app(), selCompKey(".fillImageStyle"), styleLabel, lableFor(cc("Scale type"), kLabelColon), style,
                      CComponent::fillImageStyles(), oneOrNone(kPlaceholderMinusOne));
    auto *container = named(new IImageView(view), "_fillImageContainer");
    CCBinding::bind(container, QStringLiteral("value"), app(), selCompKey(".fillImageImage"), oneOrLast());
    QPushButton *browse = button(view, "_fillImageBrowseButton", lableFor(cc("Browse"), kLabelEllipsis));
    // The method is looked up by name at run time, so it must stay Q_INVOKABLE, and renaming it
    // without changing this string would still compile but do nothing on a click. The inspector as
    // context object ends the connection when it is destroyed.
    QObject::connect(browse, &QPushButton::clicked, inspector, [inspector] {
        QMetaObject::invokeMethod(inspector, "fillImageBrowseButton");
    });
    grid(view)->addWidget(styleLabel, 0, 0);
    grid(view)->addWidget(style, 0, 1, 1, 3);
    grid(view)->addWidget(container, 1, 1, Qt::AlignLeft);
    grid(view)->addWidget(browse, 1, 2, 1, 2, Qt::AlignBottom);
    tip({style}, "Change the image size");
    tip({container}, "Drag and drop an image into this box");
    tip({browse}, "Select an image file");
    return view;
}

QWidget *fillGradHeadView(InspectorController *)
{
    QWidget *view = section();
    IColorWell *first = well(view, "_fillGradientFirstColorWell", ".fillGradientFirstColor");
    IColorWell *second = well(view, "_fillGradientSecondColorWell", ".fillGradientSecondColor");
    QPushButton *swap = button(view, "_fillGradientSwapColorsButton");
    swap->setIcon(CCSvgIcon(QStringLiteral(":/resources/inspector/swapColors.svg")));
    swap->setFixedWidth(32);
    // The button has no click handler here: it is bound like a value, so a press reaches the
    // selection through this key path, and the exchange of the two colours is left to whatever
    // answers the key.
    CCBinding::bind(swap, QStringLiteral("value"), app(), selCompKey(".fillGradientSwapColors"), oneOrNone(kPlaceholderNone));
    auto *line = new QHBoxLayout;
    line->addWidget(first);
    line->addWidget(swap);
    line->addWidget(second);
    // The stretch takes the spare width, which keeps the two wells and the button together at the
    // left.
    line->addStretch();
    grid(view)->addLayout(line, 0, 0, 1, 4);
    tip({first}, "Click to set the start color for a gradient fill");
    tip({second}, "Click to set the end color for a gradient fill");
    tip({swap}, "Click to swap the start and end colors of a gradient fill");
    return view;
}

QWidget *fillGradRadialView(InspectorController *)
{
    QWidget *view = section();
    const ValueRow radius = row(view, 0, "_fillGradientRadialRadius", true, true, true);
    // The slider ends at 2, that is 200%, but the field has no upper limit, so 250% can be typed.
    bindFraction(radius, ".fillGradientRadialRadius", "Radius", 0, 2, 5, 0, kInf);
    tip({radius.slider, radius.stepper, radius.field}, "Set the radius of the gradient fill");
    return view;
}

QWidget *fillGradLinerView(InspectorController *)
{
    QWidget *view = section();
    const ValueRow blend = row(view, 0, "_fillGradientLinerWidth", true, true, true);
    // A signed fraction: slider and field both run from -100% to 100%, with 0 in the middle.
    bindFraction(blend, ".fillGradientLinerWidth", "Blend", -1, 1, 0, -1, 1);
    tip({blend.slider, blend.stepper, blend.field}, "Set color transition");
    return view;
}

QWidget *fillGradTailView(InspectorController *)
{
    QWidget *view = section();
    const ValueRow angle = row(view, 0, "_fillGradientAngle", true, true, true, true);
    bindAngle(angle, ".fillGradientAngle", "Angle");
    const ValueRow offset = row(view, 1, "_fillGradientOffset", true, false, false);
    // This row has a slider alone, so the formatter is null and the field and stepper arguments
    // are fillers. The range is 0 to 100 in whole numbers, so it needs no slider factor and goes
    // through bindRow() instead of bindFraction().
    bindRow(offset, selCompKey(".fillGradientOffset"), "Center", 0, 100, 0, oneOrLast(), nullptr, 0, 0, {}, 0, false, {});
    tip({angle.slider, angle.stepper, angle.field}, "Set the gradient angle");
    tip({offset.slider}, "Move the gradient off the center");
    return view;
}

// The sample line of each pattern, drawn once per process.
QImage patternImage(int style)
{
    // Filled on the first call with styles 0 to 23 and reused afterwards. The filling is not
    // locked, so calls belong on one thread. A style outside that range gives a null image, and so
    // an empty icon.
    static QHash<int, QImage> images;
    if (images.isEmpty())
        for (int s = 0; s < 24; ++s) {
            QImage image(96, 16, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has uninitialised pixels, so it must be cleared before drawing.
            image.fill(Qt::transparent);
            QPainter p(&image);
            QPen pen(Qt::black);
            CDDPen(1, s).set(pen);
            // Set after CDDPen has set up the pen, so that this cap wins. A square or round cap
            // would lengthen every dash and narrow the gaps.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            // A line one unit wide centred on 8.5 covers 8 to 9, exactly one pixel row; centred on
            // 8 it would straddle two.
            p.drawLine(QPointF(0, 8.5), QPointF(96, 8.5));
            images.insert(s, image);
        }
    return images.value(style);
}

// The first two rows of the line and shadow sections: the check box that turns the property on
// (its outlet `<prefix>HasButton`) and the colour (`<prefix>ColorLabel`, `<prefix>ColorColorWell`).
IColorWell *switchAndColor(QWidget *view, const char *prefix, const char *title, const char *hasKey,
                           const char *colorKey, QCheckBox **has)
{
    const QByteArray p(prefix);
    *has = check(view, (p + "HasButton").constData());
    headerCheck(*has, title);
    CCBinding::bind(*has, QStringLiteral("value"), app(), selCompKey(hasKey), oneOrNone(kPlaceholderNone));
    // The header spans the four columns that row() uses. Rows 0 and 1 are taken here, so callers
    // add their own rows from 2 on.
    grid(view)->addWidget(*has, 0, 0, 1, 4);
    QLabel *colorLabel = label(view, (p + "ColorLabel").constData());
    setLable(lableFor(cc("Color"), kLabelColon), colorLabel);
    IColorWell *color = well(view, (p + "ColorColorWell").constData(), colorKey);
    grid(view)->addWidget(colorLabel, 1, 0);
    grid(view)->addWidget(color, 1, 1, Qt::AlignLeft);
    return color;
}

QWidget *lineView(InspectorController *inspector)
{
    QWidget *view = section();
    QCheckBox *has = nullptr;
    IColorWell *color = switchAndColor(view, "_line", "Line", ".hasStroke", ".strokeColor", &has);
    const ValueRow thickness = row(view, 2, "_lineThickness", true, true, true);
    // The default page step of 10 is larger than the whole 0 to 5 range, so one click in the
    // groove would run from end to end.
    if (auto *s = qobject_cast<QSlider *>(thickness.slider))
        s->setPageStep(1);
    // The slider has its own transformer, so its position from 0 to 5 need not equal the width in
    // points. The field takes the width itself, from 0.01 up without limit, and the stepper
    // changes it by 1.
    bindRow(thickness, selCompKey(".strokeWidth"), "Thickness", 0, 5, 6,
            makeOpt(kPlaceholderNone, OneOrLastTransformer::shared(), StrokSliderTransformer::shared()),
            CCNumberFormatter::formatterWithFormat(QStringLiteral("0.00 pt")), 0.01, kInf, oneOrNone(), 1, false, oneOrLast());
    QLabel *patternLabel = label(view, "_linePatternLabel");
    QComboBox *pattern = popup(view, "_linePatternPopUpButton");
    // Same size as the images patternImage() draws, so the samples are shown unscaled; change both
    // together.
    pattern->setIconSize(QSize(96, 16));
    GUIBinder::bindTo(app(), selCompKey(".strokeStyle"), patternLabel, lableFor(cc("Pattern"), kLabelColon), pattern,
                      CComponent::strokeStyles(), oneOrNone(kPlaceholderMinusOne));
    grid(view)->addWidget(patternLabel, 3, 0);
    grid(view)->addWidget(pattern, 3, 1, 1, 3);
    // Gives each item its sample line, chosen by the item's data (the style number) and not by its
    // position. It runs once at once, after the popup's binding, and again when the stroke style
    // may have changed; a disabled popup is skipped.
    inspector->observe(selCompKey(".strokeStyle"), [pattern] {
        if (!pattern->isEnabled())
            return;
        for (int i = 0; i < pattern->count(); ++i)
            pattern->setItemIcon(i, QIcon(QPixmap::fromImage(patternImage(pattern->itemData(i).toInt()))));
    });
    tip({has}, "Select to make the stroke visible");
    tip({color}, "Click to set the line color");
    tip({thickness.slider, thickness.stepper, thickness.field}, "Change the line thickness");
    tip({pattern}, "Choose the line pattern");
    return view;
}

QWidget *shadowView(InspectorController *)
{
    QWidget *view = section();
    QCheckBox *has = nullptr;
    IColorWell *color = switchAndColor(view, "_shadow", "Shadow", ".hasShadow", ".shadowColor", &has);
    const ValueRow distance = row(view, 2, "_shadowDistance", true, true, true);
    // The slider stops at 99.9 but the field is open above, so a larger distance can be typed.
    // Blur below works the same way with a slider end of 50.
    bindRow(distance, selCompKey(".shadowDistance"), "Distance", 0, 99.9, 0, oneOrLast(),
            CCMeasurementUnitsFormatter::withUnits(kPoints), 0, kInf, oneOrNone(), 1, false, oneOrLast());
    const ValueRow angle = row(view, 3, "_shadowAngle", true, true, true, true);
    bindAngle(angle, ".shadowAngle", "Angle");
    const ValueRow blur = row(view, 4, "_shadowBlur", true, true, true);
    bindRow(blur, selCompKey(".shadowBlur"), "Blur", 0, 50, 0, oneOrLast(), CCMeasurementUnitsFormatter::withUnits(kPoints), 0,
            kInf, oneOrNone(), 1, false, oneOrLast());
    tip({has}, "Select to enable the object's shadow");
    tip({angle.slider, angle.stepper, angle.field}, "Change the angle of the shadow");
    tip({distance.slider, distance.stepper, distance.field}, "Change the offset of the shadow");
    tip({blur.slider, blur.stepper, blur.field}, "Change how much to soften the edges of the shadow");
    tip({color}, "Click to set the shadow color");
    return view;
}

} // namespace

// Stores the factories without building any widget; each runs when its section is first needed.
// The names are the keys by which sheets and section() find them, so a renamed section must be
// renamed there too. Call this before the inspector lays out a sheet that uses these sections.
void InspectorRegisterFillSections()
{
    InspectorController::registerSection(QStringLiteral("fillHeaderView"), fillHeaderView);
    InspectorController::registerSection(QStringLiteral("fillColorView"), fillColorView);
    InspectorController::registerSection(QStringLiteral("fillImageView"), fillImageView);
    InspectorController::registerSection(QStringLiteral("fillGradHeadView"), fillGradHeadView);
    InspectorController::registerSection(QStringLiteral("fillGradRadialView"), fillGradRadialView);
    InspectorController::registerSection(QStringLiteral("fillGradLinerView"), fillGradLinerView);
    InspectorController::registerSection(QStringLiteral("fillGradTailView"), fillGradTailView);
    InspectorController::registerSection(QStringLiteral("lineView"), lineView);
    InspectorController::registerSection(QStringLiteral("shadowView"), shadowView);
}
