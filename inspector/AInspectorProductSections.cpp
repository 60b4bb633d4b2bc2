/*
 * Supplies the product's part of the inspector: whole sections for the design element and for
 * text, and extra rows below the shared geometry, image and alignment sections.
 * InspectorRegisterProductSections() hands InspectorController a maker or an extension function
 * under each section's name. An extension adds a grid to the section it is given with appendPart()
 * and fills it with controls bound to key paths or commands. AInspectorController uses some of the
 * same object names and key paths to set limits and announce changes.
 */
#include "inspector/AInspectorController.h"

#include "foundation/FTBundle.h"
#include "inspector/DesignSheetView.h"
#include "inspector/InspectorSectionKit.h"
#include "inspector/SheetControls.h"
#include "inspector/TextSheetView.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCNumberFormatter.h"

#include <QBoxLayout>
#include <QGridLayout>

using namespace ikit;

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// Appends a part below what a shared section holds.
QGridLayout *appendPart(QWidget *section)
{
    // The part belongs to the section and the grid to the part, so callers reach the part through
    // the returned grid's parentWidget() and nothing here needs deleting.
    auto *part = new QWidget(section);
    auto *g = new QGridLayout(part);
    g->setContentsMargins(0, 4, 0, 0);
    g->setHorizontalSpacing(4);
    // In the rows with a dial or slider, that control stands in column 1 and takes the spare
    // width, while the label, field and stepper keep theirs.
    g->setColumnStretch(1, 1);
    // The section must already have its layout. In a grid the part becomes a new last row across
    // all columns: with 3 rows and 4 columns it goes to row 3, column 0, spanning 4.
    if (auto *grid = qobject_cast<QGridLayout *>(section->layout()))
        grid->addWidget(part, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    else if (auto *box = qobject_cast<QBoxLayout *>(section->layout()))
        box->addWidget(part);
    return g;
}

// Geometry: where the selection stands around the element's centre.
void circularPlacement(QWidget *section, InspectorController *)
{
    QGridLayout *g = appendPart(section);
    QWidget *part = g->parentWidget();
    QLabel *header = label(part, "_geomCircularLabel");
    setLable(lableFor(vosk("Circular"), kLabelHeader), header);
    g->addWidget(header, 0, 0, 1, 4);

    QLabel *angleLabel = label(part, "_geomCircularAngleLabel");
    QDial *angle = dial(part, "_geomCircularAngleSlider");
    QLineEdit *angleField = field(part, "_geomCircularAngleTextField");
    QDoubleSpinBox *angleStepper = stepper(part, "_geomCircularAngleStepper");
    // AInspectorController announces a change of this same key after the selection is moved or
    // resized, so the two spellings must stay equal or the angle shown here would not follow.
    const QString angleKey = QStringLiteral("angleOfSelectedComponentsCenterFromDocumentsCenter");
    if (CCMainMenuBar::answersKey(angleKey)) {
        // Label, dial, field and stepper are all bound to the one key. The dial runs from 0 to 360
        // and takes AngleSliderTransformer besides the conversion it shares with the others; the
        // field is given no bounds.
        GUIBinder::bindTo(app(), mainWCKey(QLatin1Char('.') + angleKey), angleLabel, lableFor(vosk("Angle"), kLabelColon), angle,
                          0, 360, 0, makeOpt(kPlaceholderNone, AngleSliderTransformer::shared(),
                                             RadianToDegreeAndNormalizeTransformer::shared()),
                          angleField, new CCAngleFormatter(angleField), -INFINITY, INFINITY,
                          makeOpt(kPlaceholderEmptyString, RadianToDegreeAndNormalizeTransformer::shared()), angleStepper, 1,
                          true, makeOpt(kPlaceholderNone, RadianToDegreeAndNormalizeTransformer::shared()));
    } else {
        // The window controller does not turn objects about the centre yet.
        setLable(lableFor(vosk("Angle"), kLabelColon), angleLabel);
        // The casts give the list one element type; three different widget pointers could not be
        // deduced as one initializer list.
        for (QWidget *w : {static_cast<QWidget *>(angle), static_cast<QWidget *>(angleField), static_cast<QWidget *>(angleStepper)})
            w->setEnabled(false);
    }
    g->addWidget(angleLabel, 1, 0);
    g->addWidget(angle, 1, 1);
    g->addWidget(angleField, 1, 2);
    g->addWidget(angleStepper, 1, 3);

    QLabel *offsetLabel = label(part, "_geomCircularOffsetLabel");
    QSlider *offset = slider(part, "_geomCircularOffsetSlider");
    QLineEdit *offsetField = field(part, "_geomCircularOffsetTextField");
    QDoubleSpinBox *offsetStepper = stepper(part, "_geomCircularOffsetStepper");
    // The slider's range is set to 1 to 300, and the field starts with a minimum of 1 and no upper
    // bound. observeDependentLimits() names the field and the stepper by their object names and
    // passes half the longer page side as their maximum: a page of 400 by 300 gives 200.
    GUIBinder::bindTo(app(), selComp2Key(".distanceBetweenDocumentsCenterAndCenterOfComponent"), offsetLabel,
                      lableFor(vosk("Offset"), kLabelColon), offset, 1, 300, 0,
                      makeOpt(kPlaceholderNone, OneOrLastTransformer::shared()), offsetField,
                      CCMeasurementUnitsFormatter::withControl(offsetField), 1, INFINITY,
                      makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared()), offsetStepper, 5, false,
                      makeOpt(kPlaceholderNone, OneOrLastTransformer::shared()));
    g->addWidget(offsetLabel, 2, 0);
    g->addWidget(offset, 2, 1);
    g->addWidget(offsetField, 2, 2);
    g->addWidget(offsetStepper, 2, 3);
    const QString angleTip = vosk("Set the object's angle with respect to the center of the design element.");
    for (QWidget *w : {static_cast<QWidget *>(angle), static_cast<QWidget *>(angleField), static_cast<QWidget *>(angleStepper)})
        w->setToolTip(angleTip);
    const QString offsetTip = vosk("Set the object's offset from the center of the design element.");
    for (QWidget *w : {static_cast<QWidget *>(offset), static_cast<QWidget *>(offsetField), static_cast<QWidget *>(offsetStepper)})
        w->setToolTip(offsetTip);
}

// Image: whether imported pictures replace the picture.
void replaceableImage(QWidget *section, InspectorController *)
{
    QGridLayout *g = appendPart(section);
    QCheckBox *replaceable = check(g->parentWidget(), "_imageReplacable");
    // No label is passed because the check box carries its own text.
    GUIBinder::bindTo(app(), selCompKey(".imageReplaceable"), nullptr, {}, replaceable,
                      makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared()));
    replaceable->setText(vosk("Replace image at import"));
    replaceable->setToolTip(vosk("Select to have the image replaced with imported images."));
    g->addWidget(replaceable, 0, 0, 1, 4);
}

// Alignment: equal distances and equal angles around the element's centre.
void circularAlignment(QWidget *section, InspectorController *)
{
    QGridLayout *g = appendPart(section);
    QWidget *part = g->parentWidget();
    QLabel *header = label(part, "_alignCircularLabel");
    setLable(lableFor(vosk("Circular"), kLabelHeader), header);
    g->addWidget(header, 0, 0, 1, 4);
    QPushButton *spacing = button(part, "_alignCircularSpacing", vosk("Equal Distance"));
    spacing->setToolTip(vosk("Position objects at equal distances from the center of the design element."));
    inspector::bindCommand(spacing, "circularSpacing");
    QPushButton *middle = button(part, "_alignCircularAlignMiddle", vosk("Equal Angles"));
    middle->setToolTip(vosk("Position objects at equal angles with respect to the center of the design element."));
    inspector::bindCommand(middle, "circularAlignMiddle");
    g->addWidget(spacing, 1, 0, 1, 2);
    g->addWidget(middle, 1, 2, 1, 2);
}

} // namespace

// The product's sections register here: the design element, text, barcode and field sections,
// the presets, and the product's rows on the shared sheets.
void InspectorRegisterProductSections()
{
    // The name must match what sectionsForSheet() returns: the layout skips a name that yields no
    // section.
    InspectorController::registerSection(QStringLiteral("documentView"), [](InspectorController *inspector) -> QWidget * {
        auto *view = new CCDesignElementSheetView(inspector);
        // resizeWindowAndSetSubviews() reads a section's height when it runs, so a view whose
        // content grows or shrinks has to ask for a new layout.
        QObject::connect(view, &CCDesignElementSheetView::layoutChanged, inspector, &InspectorController::setNeedsLayout);
        return view;
    });
    // The Text sheet holds the barcode and field sections; showing or hiding one of them
    // sizes the window again.
    InspectorController::registerSection(QStringLiteral("textView"), [](InspectorController *inspector) -> QWidget * {
        auto *view = new CCTextSheetView(inspector);
        QObject::connect(view, &CCTextSheetView::layoutChanged, inspector, &InspectorController::setNeedsLayout);
        return view;
    });
    // These names belong to shared sections, which install() registers just before it calls this
    // function.
    InspectorController::registerSectionExtension(QStringLiteral("geometryView"), circularPlacement);
    InspectorController::registerSectionExtension(QStringLiteral("imageView"), replaceableImage);
    InspectorController::registerSectionExtension(QStringLiteral("alignmentView"), circularAlignment);
}
