// The Geometry sheet (position, size, rotation, flips, smart shapes) and the Alignment sheet.

#include "inspector/InspectorController.h"
#include "inspector/InspectorSectionKit.h"
#include "inspector/InspectorSections.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTUnits.h"
#include "widgets/CCNumberFormatter.h"

#include <QVBoxLayout>

#include <cmath>

using namespace ikit;

namespace {

// Stands for "no limit" in the ranges handed to GUIBinder::bindTo: positions and the typed angle
// are open at both ends, sizes only upwards.
constexpr double kInf = INFINITY;

// A part of a section whose controls are enabled together (a key of the selection decides).
QWidget *gate(QWidget *parent, QVBoxLayout *into)
{
    // The layout installed here must stay a QGridLayout, because gridOf() casts to that type
    // without a check. Rows share one column plan: label in 0 (at least 62 wide), stretch in 1,
    // field in 2, stepper in 3. Disabling the returned widget disables everything inside it, as Qt
    // passes the disabled state on to children.
    auto *w = new QWidget(parent);
    auto *layout = new QGridLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(4);
    layout->setColumnMinimumWidth(0, 62);
    layout->setColumnStretch(1, 1);
    into->addWidget(w);
    return w;
}

// Meant for widgets made by gate(). The static_cast does not test the layout's type, so a widget
// carrying another kind of layout must not be passed in.
QGridLayout *gridOf(QWidget *w)
{
    return static_cast<QGridLayout *>(w->layout());
}

// The enabled state of a part: every selected whole may change its geometry.
void bindGeometryGate(QWidget *w)
{
    // The binding sits on the container, so the controls inside need no enabled binding of their
    // own. A second enabled binding on the same widget would compete with this one, so a part with
    // a further condition needs a nested widget, as the size rows have.
    CCBinding::bind(w, QStringLiteral("enabled"), app(), selComp2Key(".canChnageGeometry"),
                    makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared(), IsEqualTransformer::transformerWithObject(1)));
}

// A length row: label, field (in the user's unit) and stepper.
void lengthRow(QWidget *part, int row, const char *labelName, const char *title, const char *fieldName,
               const char *stepperName, const QString &path, double minimum, const char *tooltip)
{
    QLabel *l = label(part, labelName);
    QLineEdit *f = field(part, fieldName, 80);
    QDoubleSpinBox *s = stepper(part, stepperName);
    // Column 1 stays empty in these rows and takes the spare width, which pushes field and stepper
    // to the right edge. The rotation part puts its dial there.
    gridOf(part)->addWidget(l, row, 0);
    gridOf(part)->addWidget(f, row, 2);
    gridOf(part)->addWidget(s, row, 3);
    // One call ties label, field and stepper to the same path. The nullptr and the zeros after the
    // label text fill the places where the angle row passes its dial and the dial's range. The
    // minimum is the lower end of the field's range: -kInf lets an object lie left of or above the
    // origin, 0 keeps widths and heights from going negative.
    GUIBinder::bindTo(app(), path, l, lableFor(cc(title), kLabelColon), nullptr, 0, 0, 0, {}, f,
                      CCMeasurementUnitsFormatter::withControl(f), minimum, kInf, oneOrNone(), s, 5, false, oneOrLast());
    tip({f, s}, tooltip);
}

// The returned widget has no parent, so the caller has to take it over. Parts are appended to one
// column from top to bottom, which makes the order of the calls the order on screen.
QWidget *geometryView(InspectorController *)
{
    QWidget *view = new QWidget;
    view->setFixedWidth(232);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Headers are children of the view and not of the part below them, so they keep their look
    // when that part is disabled.
    auto header = [view, column](const char *name, const char *title) {
        QLabel *l = label(view, name);
        setLable(lableFor(cc(title), kLabelHeader), l);
        column->addWidget(l);
    };

    header("_geomPositionLabel", "Position");
    QWidget *position = gate(view, column);
    position->setObjectName(QStringLiteral("geometryPositionPart"));
    lengthRow(position, 0, "_geomXLabel", "X", "_geomXTextField", "_geomXStepper", selComp2Key(".originX"), -kInf,
              "Set horizontal distance from the object's left edge to the origin of the document");
    lengthRow(position, 1, "_geomYLabel", "Y", "_geomYTextField", "_geomYStepper", selComp2Key(".originY"), -kInf,
              "Set vertical distance from the object's top edge to the origin of the document");
    bindGeometryGate(position);

    header("_geomSizeLabel", "Size");
    // Two conditions decide about the size rows: the outer part follows .canChnageGeometry, the
    // inner one .sizeDependsOnContents. In Qt a child is usable only while its ancestors are
    // enabled, so both must allow it. The vertical layout in between is there because gate() adds
    // its widget to a QVBoxLayout; spanning four columns gives the inner part the full width.
    QWidget *sizeGate = gate(view, column);
    bindGeometryGate(sizeGate);
    auto *sizeColumn = new QVBoxLayout;
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    gridOf(sizeGate)->addLayout(sizeColumn, 0, 0, 1, 4);
    QWidget *size = gate(sizeGate, sizeColumn);
    size->setObjectName(QStringLiteral("geometrySizePart"));
    lengthRow(size, 0, "_geomWLabel", "Width", "_geomWTextField", "_geomWStepper", selComp2Key(".sizeX"), 0,
              "Set object's width");
    lengthRow(size, 1, "_geomHLabel", "Height", "_geomHTextField", "_geomHStepper", selComp2Key(".sizeY"), 0,
              "Set object's height");
    // Objects whose size follows their contents keep it.
    CCBinding::bind(size, QStringLiteral("enabled"), app(), selComp2Key(".sizeDependsOnContents"),
                    makeOpt(kPlaceholderNone, ContentNOTransformer::shared()));
    // A child of the view, outside both size parts, so it can still be switched when width and
    // height are disabled.
    QCheckBox *aspect = check(view, "_geomFixAspectRatioButton");
    aspect->setText(cc("Fix aspect ratio"));
    // The environment's flag, which the geometry setters of the wrappers consult.
    aspect->setChecked(CAEnvironment::sharedEnvironment()->fixAspectRatio());
    // Connected after the initial setChecked, so filling in the box does not write the flag back.
    // The flag is read once, while the sheet is built; from then on the box only writes it.
    QObject::connect(aspect, &QCheckBox::toggled, aspect,
                     [](bool on) { CAEnvironment::sharedEnvironment()->setFixAspectRatio(on); });
    tip({aspect}, "Maintain the ratio between the object's width and height when entering new values");
    column->addWidget(aspect);

    header("_geomRotateLabel", "Rotation");
    QWidget *rotation = gate(view, column);
    rotation->setObjectName(QStringLiteral("geometryRotationPart"));
    bindGeometryGate(rotation);
    QLabel *flipLabel = label(rotation, "_geomFlipLabel");
    setLable(lableFor(cc("Flip"), kLabelColon), flipLabel);
    QPushButton *flipX = button(rotation, "_geomFlipXButton", QStringLiteral("\u21c6"));
    QPushButton *flipY = button(rotation, "_geomFlipYButton", QStringLiteral("\u21c5"));
    // The two buttons share a box across columns 1 to 3, because the angle row below uses those
    // columns separately for dial, field and stepper.
    auto *flips = new QHBoxLayout;
    flips->addWidget(flipX);
    flips->addWidget(flipY);
    gridOf(rotation)->addWidget(flipLabel, 0, 0);
    gridOf(rotation)->addLayout(flips, 0, 1, 1, 3);
    // No clicked handler is connected for the flips: the binding to the key is the whole link
    // between button and selection.
    CCBinding::bind(flipX, QStringLiteral("value"), app(), selComp2Key(".toggleFlipX"), oneOrLast());
    CCBinding::bind(flipY, QStringLiteral("value"), app(), selComp2Key(".toggleFlipY"), oneOrLast());
    tip({flipX}, "Flip horizontally");
    tip({flipY}, "Flip vertically");

    QLabel *angleLabel = label(rotation, "_geomAngleLabel");
    QDial *angleDial = dial(rotation, "_geomAngleSlider");
    QLineEdit *angleText = field(rotation, "_geomAngleTextField", 80);
    QDoubleSpinBox *angleStep = stepper(rotation, "_geomAngleStepper");
    gridOf(rotation)->addWidget(angleLabel, 1, 0);
    gridOf(rotation)->addWidget(angleDial, 1, 1, Qt::AlignLeft);
    gridOf(rotation)->addWidget(angleText, 1, 2);
    gridOf(rotation)->addWidget(angleStep, 1, 3);
    // The dial covers 0 to 360 while the field has no limits, so -90 or 450 lies within the
    // field's range though the dial cannot reach it. Dial, field and stepper each get options of
    // their own here, unlike the length rows.
    GUIBinder::bindTo(app(), selComp2Key(".rotateAngle"), angleLabel, lableFor(cc("Angle"), kLabelColon), angleDial, 0, 360, 0,
                      angleSlider(), angleText, new CCAngleFormatter, -kInf, kInf, angleField(), angleStep, 1, true,
                      angleStepper());
    tip({angleDial, angleText, angleStep}, "Set the angle of the object");

    header("_smartShapeLabel", "Smart Shape");
    // Used only for its grid: no enabled binding is set on this part, so its sliders do not follow
    // the geometry gate.
    QWidget *smart = gate(view, column);
    QLabel *curveLabel = label(smart, "_smartShapeCurveLabel");
    QSlider *curve = slider(smart, "_smartShapeCurveSlider");
    QLabel *sidesLabel = label(smart, "_smartShapeSideCountLabel");
    QSlider *sides = slider(smart, "_smartShapeSideCountSlider");
    gridOf(smart)->addWidget(curveLabel, 0, 0);
    gridOf(smart)->addWidget(curve, 0, 1, 1, 3);
    gridOf(smart)->addWidget(sidesLabel, 1, 0);
    gridOf(smart)->addWidget(sides, 1, 1, 1, 3);
    // The curve runs from 0 to 1: the slider holds hundredths through its own scale.
    curve->setProperty("lumoraSliderScale", 100);
    // A QSlider holds whole numbers, so without the scale only the ends 0 and 1 could be reached;
    // with it a curve of 0.25 sits at position 25. The null arguments mean that this row has
    // neither field nor stepper.
    GUIBinder::bindTo(app(), selCompKey(".smartShapeCurveRadius"), curveLabel, lableFor(cc("Curve"), kLabelColon), curve, 0,
                      1, 0, oneOrLast(), nullptr, nullptr, 0, 0, {}, nullptr, 0, false, {});
    // Side counts are whole numbers from 3 to 32, which the slider can hold directly, so no scale
    // is set.
    GUIBinder::bindTo(app(), selCompKey(".smartShapeSideCount"), sidesLabel, lableFor(cc("Side Count"), kLabelColon), sides,
                      3, 32, 0, oneOrLast(), nullptr, nullptr, 0, 0, {}, nullptr, 0, false, {});
    tip({curve}, "Adjust the curvature or the angle between lines for supported Smart Shapes");
    tip({sides}, "Adjust the number of sides of Smart Shapes such as polygons and stars");
    return view;
}

QWidget *alignmentView(InspectorController *)
{
    QWidget *view = section();
    QGridLayout *g = grid(view);
    struct Row
    {
        // The brace lists below fill these by position. All four are plain C strings, so two
        // swapped entries would still compile and show up only as a wrong name, key or text.
        const char *outlet, *key, *title, *tooltip;
    };
    auto header = [view, g](int row, const char *name, const char *title) {
        QLabel *l = label(view, name);
        setLable(lableFor(cc(title), kLabelHeader), l);
        g->addWidget(l, row, 0, 1, 3);
    };
    auto buttons = [view, g](int row, std::initializer_list<Row> rows) {
        int column = 0;
        for (const Row &r : rows) {
            QPushButton *b = button(view, r.outlet, cc(r.title));
            b->setMinimumWidth(72);
            // Three buttons to a row, wrapping into the next. In the group that starts at row 4,
            // the fourth button has column 3 and lands in row 4 + 3 / 3 = 5, column 3 % 3 = 0.
            g->addWidget(b, row + column / 3, column % 3);
            ++column;
            // These commands belong to the window controller and not to the selection, hence
            // mainWCKey. The dot is added here, so the lists hold bare keys: alignComponentsLeft
            // becomes .alignComponentsLeft.
            CCBinding::bind(b, QStringLiteral("value"), app(), mainWCKey(QStringLiteral(".") + QLatin1String(r.key)));
            b->setToolTip(cc(r.tooltip));
        }
    };
    header(0, "_alignLabel", "Alignment");
    // Six buttons fill rows 1 and 2 exactly. A seventh would wrap into row 3, where the next
    // header sits, so the row numbers of the later groups would have to move down.
    buttons(1, {{"_alignLeftButton", "alignComponentsLeft", "Left",
                 "Align the left edges of selected objects to the left edge of the leftmost object"},
                {"_alignCenterVButton", "alignComponentsCenterVertically", "Center",
                 "Vertically align the centers of selected objects to their common center"},
                {"_alignRightButton", "alignComponentsRight", "Right",
                 "Align the right edges of selected objects to the right edge of the rightmost object"},
                {"_alignTopButton", "alignComponentsTop", "Top", "Align the top edges of selected objects to the top edge of the top object"},
                {"_alignCenterHButton", "alignComponentsCenterHorizontally", "Middle",
                 "Horizontally align the centers of selected objects to their common center"},
                {"_alignBottomButton", "alignComponentsBottom", "Bottom",
                 "Align the bottom edges of selected objects to the bottom edge of the bottom object"}});
    header(3, "_distLabel", "Distribute");
    // Four buttons take row 4 and the first cell of row 5, so the next header goes to row 6.
    buttons(4, {{"_distSpacingHButton", "distributeComponentsSpacingHorizontally", "Spacing H",
                 "Arrange three or more selected objects to make equal horizontal spacings between their edges"},
                {"_distSpacingVButton", "distributeComponentsSpacingVertically", "Spacing V",
                 "Arrange three or more selected objects to make equal vertical spacings between their edges"},
                {"_distCenterHButton", "distributeComponentsCenterHorizontally", "Centers H",
                 "Arrange three or more selected objects to make equal horizontal spacings between their centers"},
                {"_distCenterVButton", "distributeComponentsCenterVertically", "Centers V",
                 "Arrange three or more selected objects to make equal vertical spacings between their centers"}});
    header(6, "_moveToLabel", "Move To");
    buttons(7, {{"_moveToCenterDocHButton", "alignComponentsToHDocumentCenter", "Center H",
                 "Move the selected objects horizontally to the center of the document"},
                {"_moveToCenterDocVButton", "alignComponentsToVDocumentCenter", "Center V",
                 "Move the selected objects vertically to the center of the document"}});
    return view;
}

} // namespace

void InspectorRegisterGeometrySections()
{
    // The builders are local to this source file and are reached through these names. What is
    // passed is the function, not a finished widget.
    InspectorController::registerSection(QStringLiteral("geometryView"), geometryView);
    InspectorController::registerSection(QStringLiteral("alignmentView"), alignmentView);
}
