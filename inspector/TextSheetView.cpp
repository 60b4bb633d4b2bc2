/*
 * Builds the text inspector's sheet and keeps it in step with the selection. The constructor
 * stacks the format, barcode, field, capitalisation-and-wrap and column sections, whose controls
 * are bound to selection key paths of the application object. It then registers observers that
 * show or hide sections, recompute the barcode scale limits and refill the data field table. Step
 * buttons, barcode typing and the data field table bypass the bindings and write keys or call the
 * model themselves. Object names are part of the logic, since sections and limits are looked up by
 * name. The sections are built before the observers are registered, because the callbacks use
 * their widgets.
 */
#include "inspector/TextSheetView.h"
#include "widgets/CCWidgetImages.h"

#include "barcode/Barcode.h"
#include "barcode/CFTBarCode.h"
#include "barcode/ui/BarcodeDataFormatter.h"
#include "barcode/ui/BarcodeSelection.h"
#include "barcode/ui/CBarcodeProperties.h"
#include "document/AComponent.h"
#include "document/CComponent.h"
#include "document/ui/CCFontPanel.h"
#include "foundation/FTBundle.h"
#include "inspector/IColorWell.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTTextExt.h"
#include "platform/KeyValueApplication.h"
#include "platform/KeyValueArrayController.h"
#include "platform/KeyValueObjectController.h"
#include "platform/SelectionKeyPaths.h"
#include "platform/UndoManager.h"
#include "text/CDDTextBlock.h"
#include "widgets/CCNumberFormatter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <vector>

using namespace inspector;

namespace {

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

// Texts come from two string tables, so a new key has to be added to the table its helper names.
QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

KeyValueObject *app()
{
    return KeyValueApplication::instance();
}

// The controller of the front document window.
CCMainWindowController *frontController()
{
    // The result can be null, so callers test it before use, as the Fonts button, barcode typing
    // and barcodePropertiesFor do.
    return qobject_cast<CCMainWindowController *>(
        kv::toObject(nilInsteadOfMarker(app()->valueForKeyPath(QStringLiteral("delegate.mainWCController.content")))));
}

// Pictures of the matrix cells, drawn here: lines of text for the alignments, arrows for the
// vertical expansion, a box and text lines for the wrap types.
QIcon cellIcon(const QString &kind, int which)
{
    // Alignment pictures come from the shared drawing function; the other kinds are painted below
    // on a transparent pixmap of 22 by 16.
    if (kind == QLatin1String("align"))
        return CCTextAlignmentIcon(which);
    QPixmap pm(22, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(60, 60, 60), 1.4));
    if (kind == QLatin1String("vertical")) {
        p.drawRect(5, 5, 12, 6);
        // Draws a shaft 3 pixels long and two strokes meeting at its tip. Because y grows
        // downwards, dir is 1 for a down arrow and -1 for an up arrow: arrow(11, 1) runs from y 11
        // to its tip at 14, with the strokes starting at 13.
        const auto arrow = [&](int y, int dir) {
            p.drawLine(11, y, 11, y + 3 * dir);
            p.drawLine(9, y + 2 * dir, 11, y + 3 * dir);
            p.drawLine(13, y + 2 * dir, 11, y + 3 * dir);
        };
        // Choice 0 gets the down arrow alone, 2 the up arrow alone and 1 both, in the order of the
        // vertical expansion tooltips in buildFormat.
        if (which != 2)
            arrow(11, 1);
        if (which != 0)
            arrow(5, -1);
    } else {
        p.setBrush(QColor(150, 150, 150));
        // The box sits on the right for choice 0, on the left for 1 and in the middle for the
        // rest, which leaves room for text lines on the free side.
        const QRect box = which == 0 ? QRect(13, 4, 7, 8) : which == 1 ? QRect(2, 4, 7, 8) : QRect(7, 5, 8, 6);
        p.drawRect(box);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        for (int y = 2; y <= 14; y += 3) {
            // Lines fall at y 2, 5, 8, 11 and 14. QRect::bottom() is the last row inside, so a box
            // with top 4 and height 8 ends at 11 and blocks the lines at 5, 8 and 11.
            const bool blocked = y >= box.top() && y <= box.bottom();
            // Choice 3 draws full lines across the box. Choice 2 has no branch of its own: with
            // its box from 5 to 10 the lines at 5 and 8 are left out, so text appears above and
            // below.
            if (!blocked || which == 3) {
                p.drawLine(1, y, 21, y);
            } else if (which == 0) {
                p.drawLine(1, y, 11, y);
            } else if (which == 1) {
                p.drawLine(11, y, 21, y);
            }
        }
    }
    return QIcon(pm);
}

BindingOptions opt(int placeholder, ValueTransformerPtr t1 = {}, ValueTransformerPtr t2 = {})
{
    return makeOpt(placeholder, std::move(t1), std::move(t2));
}

ValueTransformerPtr oneOrNone()
{
    return OneOrNoneTransformer::shared();
}

ValueTransformerPtr oneOrLast()
{
    return OneOrLastTransformer::shared();
}

// A matrix bound to a choice list and a key.
void bindMatrix(CCIconMatrix *matrix, const QString &suffix, ValueTransformerPtr transformer)
{
    // Both bindings use the same key: the first carries the value, the second enables the matrix
    // whenever the key has a value, whatever that value is. The minus one placeholder leaves the
    // row without a checked cell as long as no choice uses -1 as its id.
    CCBinding::bind(matrix, QStringLiteral("selectedTag"), app(), selCompKey(suffix), opt(kPlaceholderMinusOne, transformer));
    CCBinding::bind(matrix, QStringLiteral("enabled"), app(), selCompKey(suffix), opt(kPlaceholderNone, hasValueTransformer()));
}

// A push button that performs a step by writing its key (the size and capitalisation
// buttons): enabled while the key applies.
void bindActionButton(QPushButton *button, const QString &suffix, const QString &enabledSuffix = {})
{
    // True is a trigger here and not a state to keep: a second click writes true again, and with
    // it asks for the step again.
    QObject::connect(button, &QPushButton::clicked, button, [suffix] {
        app()->setValueForKeyPath(true, selCompKey(suffix));
    });
    // Without an enabling key the step's own key decides, and even a value of false enables the
    // button, since hasValueTransformer turns valid values into true. With one, that key's value
    // itself decides, as for the three capitalisation buttons.
    if (enabledSuffix.isEmpty())
        CCBinding::bind(button, QStringLiteral("enabled"), app(), selCompKey(suffix), opt(kPlaceholderNone, hasValueTransformer()));
    else
        CCBinding::bind(button, QStringLiteral("enabled"), app(), selCompKey(enabledSuffix), opt(kPlaceholderNone, oneOrLast()));
}

QWidget *newSection(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    // The name is the handle by which updateSections finds a section. Renaming one here without
    // its entry there means that section is no longer shown or hidden, because a failed lookup is
    // skipped.
    w->setObjectName(QLatin1String(name));
    return w;
}

// A counter's three rows (starting number, increment, minimum digits) in a section of its own,
// bound to the selection's keys; the rows in that order.
std::vector<NumberRow> addCounterRows(QWidget *section, const std::array<const char *, 3> &outlets,
                                      const std::array<const char *, 3> &keys)
{
    QGridLayout *g = sheetGrid(section);
    struct Row
    {
        const char *title, *tip;
        double minimum;
    };
    // These rows, the outlets and the keys share one index, so the three lists must keep the same
    // order. Start and increment may be negative, while the number of digits stops at 1.
    const Row rows[] = {
        {"Starting Number", "Set the starting number for the counter", -kNoLimit},
        {"Increment", "Set the counter step (negative values decrease the counter)", -kNoLimit},
        {"Minimum Digits", "Set the minimum number of digits by adding leading zeros", 1},
    };
    std::vector<NumberRow> made;
    for (size_t i = 0; i < 3; ++i) {
        NumberRow row = addNumberRow(g, QLatin1String(outlets[i]), true, section);
        row.field->setToolTip(cc(rows[i].tip));
        row.stepper->setToolTip(cc(rows[i].tip));
        bindNumberRow(row, selCompKey(keys[i]), cc(rows[i].title), CCNumberFormatter::formatterWithFormat(QStringLiteral("0")),
                      rows[i].minimum, kNoLimit, opt(kPlaceholderEmptyString, oneOrNone()), 1, opt(kPlaceholderNone, oneOrLast()));
        made.push_back(row);
    }
    return made;
}

CCTextSheetView::FieldLabel &fieldLabel()
{
    // The provider is shared by the sheets of the process and created on first use. It starts
    // empty, and labelForDataField tests for that.
    static CCTextSheetView::FieldLabel label;
    return label;
}

// The first selected wrapper whose text holds data fields, with its field numbers.
CComponent *firstWithDataFields(QList<int> *fields)
{
    // Walks the selection in its order and stops at the first text whose block reports data
    // fields. The argument may be null. When it is given, it is cleared just before it is filled,
    // and it stays untouched if nothing is found, so callers must look at the returned wrapper and
    // not at the list.
    const QVariantList wrappers =
        nilInsteadOfMarker(app()->valueForKeyPath(mainWCKey(".selectedComponentsController.selectedObjects"))).toList();
    for (const QVariant &entry : wrappers) {
        auto *wrapper = qobject_cast<CComponent *>(kv::toObject(entry));
        // A wrapper around something other than text fails the cast and is passed over, so a mixed
        // selection still finds its first text with fields.
        auto *box = wrapper ? dynamic_cast<CFTTextExt *>(wrapper->ftComponent()) : nullptr;
        if (!box)
            continue;
        const QStringList tags = box->block().containDataFields();
        if (tags.isEmpty())
            continue;
        if (fields) {
            fields->clear();
            // The tags are strings holding numbers: "7" becomes 7, while a tag that is not an
            // integer would become 0.
            for (const QString &tag : tags)
                fields->append(tag.toInt());
        }
        return wrapper;
    }
    return nullptr;
}

} // namespace

// ---- the sheet --------------------------------------------------------------------------------------

CCTextSheetView::CCTextSheetView(InspectorController *inspector, QWidget *parent)
    : QWidget(parent)
    , m_inspector(inspector)
{
    setObjectName(QStringLiteral("_textView"));
    // The typing filter of the data field finds the barcode behind each selected wrapper.
    setComponentOfWrapperLookup([](const QObject *wrapper) -> CFTComponent * {
        // The lambda captures nothing, so it does not depend on the lifetime of this sheet. An
        // object of another class gives null.
        auto *w = qobject_cast<const CComponent *>(wrapper);
        return w ? w->ftComponent() : nullptr;
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(buildFormat());
    column->addWidget(buildBarcodeSections());
    column->addWidget(buildFieldSections());
    column->addWidget(buildCapitalisationAndWrap());
    column->addWidget(buildColumns());
    column->addStretch(1);

    // Input type and symbology each affect which parts apply. updateSections works everything out
    // from the current values, so several observers firing for one change of selection do no harm:
    // a repeated run finds nothing to change and emits no signal.
    m_inspector->observe(selCompKey(".barcodeInputType"), [this] { updateSections(); });
    m_inspector->observe(selCompKey(".barcodeType"), [this] { updateSections(); });
    for (const char *key : {".counterStart", ".fileFieldOptions", ".photosTitleDataArray", ".iPhotoTitleDataArray",
                            ".apertureTitleDataArray"})
        m_inspector->observe(selCompKey(key), [this] { updateSections(); });
    // The permitted scale depends on which barcodes are selected and on whether they keep to the
    // standard size, so both keys lead to a new calculation.
    m_inspector->observe(selCompKey(".barcodeScale"), [this] { updateScaleLimits(); });
    m_inspector->observe(selCompKey(".barcodeConstrainStandard"), [this] { updateScaleLimits(); });
    // The Line Up and Default buttons write these same keys. Observed here, they tell the sheet
    // that the column names may have to be listed again.
    for (const char *key : {".addjustTabstopsAttrString", ".defaultTabstopsAttrString"})
        m_inspector->observe(selCompKey(key), [this] { updateDataFields(); });
}

CCTextSheetView::~CCTextSheetView() = default;

QWidget *CCTextSheetView::section(const QString &name) const
{
    // The search goes through nested children, which is needed because the barcode and field parts
    // sit inside container widgets. An unknown name gives null.
    return findChild<QWidget *>(name);
}

QWidget *CCTextSheetView::buildFormat()
{
    QWidget *s = newSection(this, "_textFormatSection");
    QGridLayout *g = sheetGrid(s);
    auto *header = headerLabel(cc("Format"), s);
    header->setObjectName(QStringLiteral("_textFormatLabel"));
    g->addWidget(header, 0, 0, 1, 4);

    // Alignment and vertical expansion: rows of icon cells over the wrapper's choice lists.
    auto *alignLabel = captionLabel(cc("Alignment"), s);
    alignLabel->setObjectName(QStringLiteral("_textAlignmentLabel"));
    auto *align = new CCIconMatrix(s);
    align->setObjectName(QStringLiteral("_textAlignmentMatrix"));
    const char *alignTips[] = {"Align text to the left", "Center text", "Align text to the right", "Justify text"};
    int i = 0;
    // The cell writes the entry's id and not its position. The counter i pairs a choice with its
    // picture and tooltip, and a list longer than the tips gives cells without a tooltip instead
    // of reading past the array.
    for (const QVariant &entry : CComponent::textAlignments()->content()) {
        align->addCell(entry.toMap().value(QStringLiteral("id")), cellIcon(QStringLiteral("align"), i), {},
                       i < 4 ? cc(alignTips[i]) : QString());
        ++i;
    }
    bindMatrix(align, QStringLiteral(".textAlignment"), oneOrNone());
    g->addWidget(alignLabel, 1, 0);
    g->addWidget(align, 1, 1, 1, 3, Qt::AlignLeft);

    auto *vLabel = captionLabel(cc("Vertical Expansion"), s);
    vLabel->setObjectName(QStringLiteral("_verticalAlignmentLabel"));
    auto *vertical = new CCIconMatrix(s);
    vertical->setObjectName(QStringLiteral("_verticalAlignmentMatrix"));
    const char *vTips[] = {"Set the object to grow from top to bottom", "Set the object to grow up and down from the center",
                           "Set the object to grow from bottom to top"};
    // The counter starts over because pictures and tips are numbered within one list.
    i = 0;
    for (const QVariant &entry : CComponent::textVAlignments()->content()) {
        vertical->addCell(entry.toMap().value(QStringLiteral("id")), cellIcon(QStringLiteral("vertical"), i), {},
                          i < 3 ? cc(vTips[i]) : QString());
        ++i;
    }
    bindMatrix(vertical, QStringLiteral(".vAlignment"), oneOrNone());
    g->addWidget(vLabel, 2, 0);
    g->addWidget(vertical, 2, 1, 1, 3, Qt::AlignLeft);

    // Colour.
    auto *colorLabel = captionLabel(cc("Text Color"), s);
    colorLabel->setObjectName(QStringLiteral("_textColorLabel"));
    auto *well = new IColorWell(s);
    well->setObjectName(QStringLiteral("_textColorColorWell"));
    well->setToolTip(cc("Click to choose the text color"));
    CCBinding::bind(well, QStringLiteral("value"), app(), selCompKey(".textColor"), opt(kPlaceholderWhiteColor, oneOrLast()));
    CCBinding::bind(well, QStringLiteral("enabled"), app(), selCompKey(".textColor"), opt(kPlaceholderNone, hasValueTransformer()));
    g->addWidget(colorLabel, 3, 0);
    g->addWidget(well, 3, 1, Qt::AlignLeft);

    // Size: slider, field, smaller and bigger, the Fonts button.
    auto *sizeLabel = new QLabel(s);
    sizeLabel->setObjectName(QStringLiteral("_textSizeLabel"));
    auto *slider = new QSlider(Qt::Horizontal, s);
    slider->setObjectName(QStringLiteral("_textSizeSlider"));
    slider->setToolTip(cc("Set the font size"));
    auto *sizeField = new QLineEdit(s);
    sizeField->setObjectName(QStringLiteral("_textSizeTextField"));
    sizeField->setToolTip(cc("Set the font size"));
    sizeField->setMaximumWidth(70);
    // The slider runs from 5 to 72, while the field accepts 0 and up without limit, so a size of
    // 144 can be typed although the slider ends before it.
    GUIBinder::bindTo(app(), selCompKey(".textFontSize"), sizeLabel, lableFor(cc("Size"), kLabelColon), slider, 5, 72, 0,
                      opt(kPlaceholderNone, oneOrLast()), sizeField, CCMeasurementUnitsFormatter::withUnits(2, sizeField), 0,
                      kNoLimit, opt(kPlaceholderEmptyString, oneOrNone()), nullptr, 0, false, {});
    auto *smaller = new QPushButton(QStringLiteral("A−"), s);
    smaller->setObjectName(QStringLiteral("_textDecSizeButton"));
    smaller->setToolTip(cc("Decrease the font size by 1 pt"));
    bindActionButton(smaller, QStringLiteral(".textDecreseFontSize"));
    auto *bigger = new QPushButton(QStringLiteral("A+"), s);
    bigger->setObjectName(QStringLiteral("_textIncSizeButton"));
    bigger->setToolTip(cc("Increase the font size by 1 pt"));
    bindActionButton(bigger, QStringLiteral(".textIncreseFontSize"));
    auto *fonts = new QPushButton(cc("Fonts (InspectorButton)"), s);
    fonts->setObjectName(QStringLiteral("_textFontsButton"));
    fonts->setToolTip(cc("Click to show the Font window"));
    // Shows the application's font panel, or hides it when it is shown.
    connect(fonts, &QPushButton::clicked, this, [] {
        // The dialog pointer is tested before use, so a missing dialog is treated like a hidden
        // one and the click goes on to show the panel.
        QFontDialog *panel = CCFontPanel::shared()->dialog();
        if (panel && panel->isVisible()) {
            panel->hide();
            return;
        }
        // Showing goes through the window controller's action and not through the dialog itself,
        // so without a front document window the click does nothing.
        if (CCMainWindowController *controller = frontController())
            controller->performAction(QStringLiteral("orderFrontFontPanel:"));
    });
    g->addWidget(sizeLabel, 4, 0);
    // The four controls share one nested layout that spans the grid's last three columns; the
    // slider alone has a stretch factor and takes the spare width.
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(slider, 1);
    sizeRow->addWidget(sizeField);
    sizeRow->addWidget(smaller);
    sizeRow->addWidget(bigger);
    g->addLayout(sizeRow, 4, 1, 1, 3);
    g->addWidget(fonts, 5, 1, 1, 2, Qt::AlignLeft);

    // List.
    auto *listLabel = new QLabel(s);
    listLabel->setObjectName(QStringLiteral("_textListLabel"));
    auto *lists = new QComboBox(s);
    lists->setObjectName(QStringLiteral("_textListsPopUpButton"));
    lists->setToolTip(cc("Convert selected paragraphs to a bulleted or numbered list."));
    GUIBinder::bindTo(app(), selCompKey(".textListType"), listLabel, lableFor(cc("List"), kLabelColon), lists,
                      CComponent::textListTypes(), opt(kPlaceholderMinusOne, oneOrNone()));
    g->addWidget(listLabel, 6, 0);
    g->addWidget(lists, 6, 1, 1, 3);

    // Spacing rows: fields in points, steppers.
    auto *spacing = headerLabel(cc("Spacing"), s);
    spacing->setObjectName(QStringLiteral("_textSpaacingLabel"));
    g->addWidget(spacing, 7, 0, 1, 4);
    struct Row
    {
        const char *prefix, *key, *title, *tip;
        double minimum, increment;
    };
    // Character and line spacing may go below zero to tighten the text, while the paragraph
    // spacings and the inset stop at 0. Character spacing steps by 0.1 and the others by 1, so one
    // click takes it from 0.5 to 0.6.
    const Row rows[] = {
        {"_textBetweenCharacter", ".textBetweenCharecter", "Between Characters", "Set the space between text characters.", -kNoLimit, 0.1},
        {"_textBetweenLine", ".textBetweenLine", "Between Lines", "Set the space between lines of text.", -kNoLimit, 1},
        {"_textBeforeParagraph", ".textBeforeParagraph", "Before Paragraph", "Set the space before a paragraph.", 0, 1},
        {"_textAfterParagraph", ".textAfterParagraph", "After Paragraph", "Set the space after a paragraph.", 0, 1},
        {"_textInsetMargin", ".textInsetMargin", "Inset Margin", "Set the space between text and the borders of the text box.", 0, 1},
    };
    for (const Row &r : rows) {
        // Rows are appended at the grid's row count: with the Spacing header on row 7, the five
        // rows land on 8 to 12. The rows placed by number must therefore be added before this
        // loop, or the new ones would overlap them.
        NumberRow row = addNumberRow(g, QLatin1String(r.prefix), true, s);
        row.field->setToolTip(cc(r.tip));
        row.stepper->setToolTip(cc(r.tip));
        bindNumberRow(row, selCompKey(r.key), cc(r.title), CCMeasurementUnitsFormatter::withUnits(2, row.field), r.minimum,
                      kNoLimit, opt(kPlaceholderEmptyString, oneOrNone()), r.increment, opt(kPlaceholderNone, oneOrLast()));
    }
    return s;
}

QWidget *CCTextSheetView::buildCapitalisationAndWrap()
{
    QWidget *s = newSection(this, "_textCapitalisationSection");
    QGridLayout *g = sheetGrid(s);
    auto *caps = captionLabel(cc("Capitalization"), s);
    caps->setObjectName(QStringLiteral("_textChangingLabel"));
    g->addWidget(caps, 0, 0);
    auto *capsRow = new QHBoxLayout;
    struct Cap
    {
        const char *name, *title, *key, *tip;
    };
    const Cap capButtons[] = {{"_textUppercaseButton", "AB", ".textUppercase", "Make all letters capital"},
                              {"_textLowercaseButton", "ab", ".textLowercase", "Make all letters small"},
                              {"_textCapitalizeButton", "Ab", ".textCapitalize", "Capitalize the first letter of each word"}};
    for (const Cap &c : capButtons) {
        auto *b = new QPushButton(QLatin1String(c.title), s);
        b->setObjectName(QLatin1String(c.name));
        b->setToolTip(cc(c.tip));
        // The key written and the key that enables differ here: one shared key decides for the
        // three buttons whether the selection's capitalisation can be set.
        bindActionButton(b, QLatin1String(c.key), QStringLiteral(".canSetTextCapitalization"));
        capsRow->addWidget(b);
    }
    capsRow->addStretch(1);
    g->addLayout(capsRow, 0, 1, 1, 3);

    // Circular text direction (product control).
    auto *direction = new QCheckBox(s);
    direction->setObjectName(QStringLiteral("_textRightTextDirectionButton"));
    direction->setToolTip(vosk("Change the direction and position of circular text."));
    GUIBinder::bindTo(app(), selCompKey(".rightTextDirection"), nullptr, {}, direction, opt(kPlaceholderNone, oneOrNone()));
    direction->setText(vosk("Clockwise Text Direction"));
    g->addWidget(direction, 1, 0, 1, 4);

    // Wrap: whether the object makes text wrap around it, how, and how far.
    auto *wrap = new QCheckBox(lableFor(cc("Object causes wrap"), kLabelHeader), s);
    wrap->setObjectName(QStringLiteral("_textWrapHasButton"));
    QFont bold = wrap->font();
    bold.setBold(true);
    wrap->setFont(bold);
    // Its rule, as a header's, asks for no width of its own.
    {
        // A throwaway check box, which is not shown, measures the box and its title without the
        // rule. It needs the same bold font, because bold words are wider and a plain measurement
        // would let a narrow sheet cut into the title instead of the rule.
        QCheckBox title(cc("Object causes wrap"));
        title.setFont(bold);
        wrap->setMinimumWidth(title.sizeHint().width());
    }
    wrap->setToolTip(cc("Select to wrap text around the object."));
    CCBinding::bind(wrap, QStringLiteral("value"), app(), selCompKey(".textHasWrap"), opt(kPlaceholderNone, oneOrNone()));
    g->addWidget(wrap, 2, 0, 1, 4);
    auto *typeLabel = captionLabel(cc("Type"), s);
    typeLabel->setObjectName(QStringLiteral("_textWrapTypeLabel"));
    auto *types = new CCIconMatrix(s);
    types->setObjectName(QStringLiteral("_textWrapTypeMatrix"));
    const char *wrapTips[] = {"Wrap text to the left of the object.", "Wrap text to the right of the object.",
                              "Wrap text above and below the object.", "Wrap text to the inward side of the object."};
    int i = 0;
    for (const QVariant &entry : CComponent::textWrapTypes()->content()) {
        // As in buildFormat, the id is the value written and the index picks the picture and the
        // tooltip, which must stay in the order of the choice list.
        types->addCell(entry.toMap().value(QStringLiteral("id")), cellIcon(QStringLiteral("wrap"), i), {},
                       i < 4 ? cc(wrapTips[i]) : QString());
        ++i;
    }
    bindMatrix(types, QStringLiteral(".textWrapType"), oneOrLast());
    g->addWidget(typeLabel, 3, 0);
    g->addWidget(types, 3, 1, 1, 3, Qt::AlignLeft);
    // Appended on row 4, right after the type matrix on row 3, so it has to come after the rows
    // placed by number.
    NumberRow inset = addNumberRow(g, QStringLiteral("_textWrapInset"), true, s);
    inset.field->setToolTip(cc("Set the space between the object and text around it."));
    inset.stepper->setToolTip(inset.field->toolTip());
    bindNumberRow(inset, selCompKey(".textWrapInset"), cc("Extra Space"), CCMeasurementUnitsFormatter::withUnits(2, inset.field),
                  0, kNoLimit, opt(kPlaceholderEmptyString, oneOrNone()), 1, opt(kPlaceholderNone, oneOrLast()));
    return s;
}

QWidget *CCTextSheetView::buildColumns()
{
    QWidget *s = newSection(this, "_textColumnsSection");
    QGridLayout *g = sheetGrid(s);
    auto *header = headerLabel(vosk("Columns"), s);
    header->setObjectName(QStringLiteral("_textColumnsLabel"));
    g->addWidget(header, 0, 0, 1, 4);
    auto *lineUp = new QPushButton(vosk("Line Up"), s);
    lineUp->setObjectName(QStringLiteral("_textLineUpButton"));
    lineUp->setToolTip(vosk("Align text into columns."));
    auto *standard = new QPushButton(vosk("Default"), s);
    standard->setObjectName(QStringLiteral("_textDefaultButton"));
    standard->setToolTip(vosk("Restore original formatting."));
    // Both buttons work as triggers through bindActionButton. The constructor observes the keys
    // they write, which leads back to updateDataFields and the table below.
    bindActionButton(lineUp, QStringLiteral(".addjustTabstopsAttrString"));
    bindActionButton(standard, QStringLiteral(".defaultTabstopsAttrString"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lineUp);
    buttons->addWidget(standard);
    buttons->addStretch(1);
    g->addLayout(buttons, 1, 0, 1, 4);

    // The table starts without rows; updateDataFields fills it once a selected text with data
    // fields is found and disables it otherwise.
    m_dataFieldsTable = new QTableWidget(0, 1, s);
    m_dataFieldsTable->setObjectName(QStringLiteral("_textDataFieldsTableView"));
    m_dataFieldsTable->setHorizontalHeaderLabels({vosk("Select Column by Name")});
    m_dataFieldsTable->horizontalHeader()->setStretchLastSection(true);
    m_dataFieldsTable->verticalHeader()->hide();
    // With single selection and one column there is at most one selected item, which is why
    // dataFieldRowSelected can simply take the first.
    m_dataFieldsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dataFieldsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dataFieldsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dataFieldsTable->setFixedHeight(110);
    m_dataFieldsTable->setToolTip(vosk("Click a name to select the column in the text."));
    // This signal also fires when code changes the selection. The methods that fill the table or
    // select a row therefore block its signals; otherwise a mere refresh could put the text into
    // editing through dataFieldRowSelected.
    connect(m_dataFieldsTable, &QTableWidget::itemSelectionChanged, this, [this] { dataFieldRowSelected(); });
    g->addWidget(m_dataFieldsTable, 2, 0, 1, 4);
    return s;
}

// ---- barcodes --------------------------------------------------------------------------------------

QWidget *CCTextSheetView::buildBarcodeSections()
{
    // The five parts are all created up front and stacked without spacing, so hidden ones leave no
    // gap. updateSections shows head and tail for a barcode, with at most one of the value, file
    // and counter parts between them.
    QWidget *all = newSection(this, "_barcodeSections");
    auto *column = new QVBoxLayout(all);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Head: the symbology and where its data come from.
    QWidget *head = newSection(all, "_barcodeHeadView");
    {
        QGridLayout *g = sheetGrid(head);
        auto *label = headerLabel(cc("Barcode"), head);
        label->setObjectName(QStringLiteral("_barcodeLabel"));
        g->addWidget(label, 0, 0, 1, 4);
        auto *type = new QComboBox(head);
        type->setObjectName(QStringLiteral("_barcodeTypePopUpButton"));
        type->setToolTip(cc("Choose the barcode type"));
        GUIBinder::bindTo(app(), selCompKey(".barcodeType"), nullptr, {}, type, AComponent::barcodeTypes(),
                          opt(kPlaceholderMinusOne, oneOrLast()));
        g->addWidget(type, 1, 0, 1, 2);
        auto *panel = new QPushButton(lableFor(vosk("Barcode Properties"), kLabelEllipsis), head);
        panel->setObjectName(QStringLiteral("_barcodePropertiesButton"));
        // The front window is looked up at the click and not when the sheet is built, so the panel
        // that opens belongs to the window in front at that moment.
        connect(panel, &QPushButton::clicked, this, [] {
            openBarcodeProperties(frontController());
        });
        g->addWidget(panel, 1, 2, 1, 2, Qt::AlignLeft);
        auto *inputLabel = new QLabel(head);
        inputLabel->setObjectName(QStringLiteral("_barcodeInputLabel"));
        auto *input = new QComboBox(head);
        input->setObjectName(QStringLiteral("_barcodeInputPopUpButton"));
        input->setToolTip(cc("Choose from where barcode data is taken"));
        GUIBinder::bindTo(app(), selCompKey(".barcodeInputType"), inputLabel, lableFor(cc("Input"), kLabelColon), input,
                          CComponent::barcodeInputTypes(), opt(kPlaceholderMinusOne, oneOrLast()));
        g->addWidget(inputLabel, 2, 0);
        g->addWidget(input, 2, 1, 1, 2);
    }
    column->addWidget(head);

    // The typed value.
    QWidget *value = newSection(all, "_barcodeValueView");
    {
        QGridLayout *g = sheetGrid(value);
        m_barcodeData = new QLineEdit(value);
        m_barcodeData->setObjectName(QStringLiteral("_barcodeDataTextField"));
        g->addWidget(m_barcodeData, 0, 0, 1, 4);
        // Works on m_barcodeData, so it has to follow the assignment above.
        bindBarcodeData();
    }
    column->addWidget(value);

    // A data file: its name, the column and how many values it gave.
    QWidget *file = newSection(all, "_barcodeFileView");
    {
        QGridLayout *g = sheetGrid(file);
        auto *name = new QLineEdit(file);
        name->setObjectName(QStringLiteral("_barcodeDataFromFileNameTextField"));
        name->setReadOnly(true);
        CCBinding::bind(name, QStringLiteral("value"), app(), selCompKey(".barcodeDataArrayFileName"),
                        opt(kPlaceholderEmptyString, oneOrNone()));
        // The field's tooltip repeats the file name.
        connect(name, &QLineEdit::textChanged, name, [name](const QString &text) { name->setToolTip(text); });
        auto *choose = new QPushButton(lableFor(cc("Choose"), kLabelEllipsis), file);
        choose->setObjectName(QStringLiteral("_barcodeDataFromFileButton"));
        choose->setToolTip(cc("Select the file with barcode values"));
        inspector::bindCommand(choose, "openDataFileForBarcode");
        auto *columnLabel = new QLabel(file);
        columnLabel->setObjectName(QStringLiteral("_barcodeDataFromFileColumnLabel"));
        // The format wraps the value in localized text: in the untranslated form a column of 3
        // reads "Column: 3". Without a value the placeholder leaves the label empty.
        CCBinding::bind(columnLabel, QStringLiteral("value"), app(), selCompKey(".barcodeDataArrayFileColumn"),
                        opt(kPlaceholderEmptyString, oneOrNone(), InStringTransformer::transformerWithFormat(cc("Column: %@"))));
        auto *qty = new QLabel(file);
        qty->setObjectName(QStringLiteral("_barcodeDataFromFileQtyLabel"));
        CCBinding::bind(qty, QStringLiteral("value"), app(), selCompKey(".barcodeDataArrayQty"),
                        opt(kPlaceholderEmptyString, oneOrNone(), InStringTransformer::transformerWithFormat(cc("%@ barcodes accepted"))));
        g->addWidget(name, 0, 0, 1, 3);
        g->addWidget(choose, 0, 3);
        g->addWidget(columnLabel, 1, 0, 1, 2);
        g->addWidget(qty, 1, 2, 1, 2);
    }
    column->addWidget(file);

    // A counter.
    QWidget *counter = newSection(all, "_barcodeCounterView");
    {
        // The rows come back as start, increment and digits, so rows[2] below is the digits row.
        // Its field and stepper are bound separately to the same key and so change state together.
        // The casts give the list a single element type, since the two widgets have different
        // classes.
        const std::vector<NumberRow> rows =
            addCounterRows(counter, {"_barcodeCounterStart", "_barcodeCounterIncrement", "_barcodeCounterMakeDigits"},
                           {".barcodeCounterStart", ".barcodeCounterIncrement", ".barcodeCounterQtyDigits"});
        // Some symbologies fix the number of digits.
        for (QWidget *control : {static_cast<QWidget *>(rows[2].field), static_cast<QWidget *>(rows[2].stepper)})
            CCBinding::bind(control, QStringLiteral("enabled"), app(), selCompKey(".barcodeCanChangeQtyDigits"),
                            opt(kPlaceholderNone, ContentYESTransformer::shared()));
    }
    column->addWidget(counter);

    // Tail: the options and the scale.
    QWidget *tail = newSection(all, "_barcodeTailView");
    {
        QGridLayout *g = sheetGrid(tail);
        struct Check
        {
            const char *name, *title, *key, *enabledKey, *tip;
            bool oneOrNoneValue;
        };
        // A box has one key for its state and another that says whether the state may be changed,
        // so it can be checked and still be disabled. The last flag picks the transformer for the
        // state and is true for the human-readable text alone.
        const Check checks[] = {
            {"_barcodeChecksumButton", "Include checksum", ".barcodeHaveChecksum", ".barcodeCanChangeHaveChecksum",
             "Select to include the checksum digit", false},
            {"_barcodeBearerBarButton", "Show bearer bar", ".barcodeHaveBearerBar", ".barcodeCanChangeHaveBearerBar",
             "Select to display bars around the Interleaved barcode", false},
            {"_barcodeHaveHumanReadableText", "Show human-readable text", ".barcodeHaveHumanReadableText",
             ".barcodeCanChangeHaveHumanReadableText", "Select to show the text encoded in the barcode", true},
        };
        int line = 0;
        for (const Check &c : checks) {
            auto *box = new QCheckBox(tail);
            box->setObjectName(QLatin1String(c.name));
            box->setToolTip(cc(c.tip));
            GUIBinder::bindTo(app(), selCompKey(c.key), nullptr, {}, box,
                              opt(kPlaceholderNone, c.oneOrNoneValue ? oneOrNone() : oneOrLast()));
            box->setText(cc(c.title));
            CCBinding::bind(box, QStringLiteral("enabled"), app(), selCompKey(c.enabledKey),
                            opt(kPlaceholderNone, ContentYESTransformer::shared()));
            g->addWidget(box, line++, 0, 1, 4);
        }
        // The three boxes fill rows 0 to 2, so this row lands on 3 and the constrain box, placed
        // at the row count, on 4.
        NumberRow scale = addNumberRow(g, QStringLiteral("_barcodeScale"), true, tail);
        scale.field->setToolTip(cc("Set the barcode size"));
        scale.stepper->setToolTip(cc("Set the barcode size"));
        // The range from 0 to 1 is a starting value that updateScaleLimits replaces. The scale is
        // a fraction of the nominal size, so a step of 0.01 is one percentage point.
        bindNumberRow(scale, selCompKey(".barcodeScale"), cc("Scale"), new CCPercentFormatter(scale.field), 0, 1,
                      opt(kPlaceholderEmptyString, oneOrNone()), 0.01, opt(kPlaceholderNone, oneOrLast()));
        auto *constrain = new QCheckBox(tail);
        constrain->setObjectName(QStringLiteral("_barcodeConstarinStandardButton"));
        constrain->setToolTip(cc("Select to keep the barcode within recommended dimensions"));
        GUIBinder::bindTo(app(), selCompKey(".barcodeConstrainStandard"), nullptr, {}, constrain,
                          opt(kPlaceholderNone, oneOrLast()));
        constrain->setText(cc("Constrain to standard size"));
        g->addWidget(constrain, g->rowCount(), 0, 1, 4);
    }
    column->addWidget(tail);
    return all;
}

void CCTextSheetView::bindBarcodeData()
{
    QLineEdit *field = m_barcodeData;
    // Only values every selected barcode can encode may be typed; a refused key beeps.
    field->setValidator(new BarcodeDataFormatter(field));
    CCBinding::bind(field, QStringLiteral("value"), app(), selCompKey(".barcodeData"),
                    opt(kPlaceholderEmptyString, oneOrLast()));
    connect(field, &QLineEdit::inputRejected, this, [] { inspector::beep(); });
    // Every keystroke goes to the barcodes at once, so they redraw while the user types. A run of
    // keystrokes is one undo step while nothing else came in between (no other edit, undo or
    // redo, no other value shown): the first key records the value before the run, the others
    // record nothing. Undo and redo work in the middle of a run, which then starts anew.
    connect(field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The selection's barcodes and the front window's undo manager are looked up on each
        // keystroke, since either may have changed since the previous one. Without a front window
        // the text is still written, but keystrokes are not merged.
        const QString key = selCompKey(".barcodeData");
        CCMainWindowController *controller = frontController();
        UndoManager *undo = controller ? controller->undoManager() : nullptr;
        // Read before the write below, because it must tell what the barcodes held when the key
        // was pressed. A value that differs from the last text typed means something else changed
        // it.
        const QVariant held = OneOrLastTransformer::shared()->transformedValue(app()->valueForKeyPath(key));
        // Typing "12" shows the test at work. At "1" there is no run yet, so the write is recorded
        // and the run remembers the manager, its serial and "1". At "12" all three still match, so
        // nothing is recorded and one undo goes back to the value before "1". An edit elsewhere
        // moves the serial, and the next key is recorded again.
        const bool merged = undo && undo == m_barcodeRun.undo && undo->changeSerial() == m_barcodeRun.serial
                            && held == m_barcodeRun.text;
        // The same flag guards the matching enable after the write. A return placed between the
        // two would leave the undo manager recording nothing from then on.
        if (merged)
            undo->disableUndoRegistration();
        app()->setValueForKeyPath(text, key);
        if (merged)
            undo->enableUndoRegistration();
        // The serial is read after the write, so the change just made does not count as something
        // that came in between. Reading it earlier would break the run at its second key.
        m_barcodeRun = {undo, undo ? undo->changeSerial() : 0, text};
        // The field shows what the barcodes hold: a change from elsewhere (an undo) shows at once.
        m_barcodeData->setModified(false);
    });
    // Enter or leaving the field ends the run, so the next typed key records an undo step of its
    // own.
    connect(field, &QLineEdit::editingFinished, this, [this] { m_barcodeRun = {}; });
}

// Intersects the scale ranges of the selected barcodes that keep to the standard size. A scale is
// a module width divided by the nominal one: nominal 10, minimum 8 and maximum 20 allow 0.8 to 2.
// A second barcode allowing 0.5 to 1.5 narrows that to 0.8 to 1.5. When none is constrained, the
// range is 0 to no limit.
void CCTextSheetView::updateScaleLimits()
{
    double minimum = 0;
    double maximum = kNoLimit;
    const QVariant wrappers = nilInsteadOfMarker(app()->valueForKeyPath(mainWCKey(".selectedComponentsController.selectedObjects")));
    for (const QVariant &entry : wrappers.toList()) {
        auto *wrapper = qobject_cast<CComponent *>(kv::toObject(entry));
        auto *code = wrapper ? dynamic_cast<CFTBarCode *>(wrapper->ftComponent()) : nullptr;
        Barcode *symbol = code ? code->symbology() : nullptr;
        // Barcodes that are not constrained put no limit on the others. The test for a positive
        // nominal width also keeps the divisions below from dividing by zero.
        if (!symbol || !symbol->constrainStandard() || symbol->moduleWidthNominal() <= 0)
            continue;
        minimum = std::max(minimum, symbol->minModuleWidth() / symbol->moduleWidthNominal());
        maximum = std::min(maximum, symbol->maxModuleWidth() / symbol->moduleWidthNominal());
    }
    // These names are what addNumberRow makes from the prefix "_barcodeScale" with its default
    // field suffix; changing the prefix means changing them here too.
    m_inspector->setLimits(QStringLiteral("_barcodeScaleTextField"), QStringLiteral("_barcodeScaleStepper"), minimum, maximum);
}

// ---- fields ------------------------------------------------------------------------------------------

QWidget *CCTextSheetView::buildFieldSections()
{
    QWidget *all = newSection(this, "_fieldSections");
    auto *column = new QVBoxLayout(all);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget *head = newSection(all, "_textFieldsHeaderView");
    {
        QGridLayout *g = sheetGrid(head);
        auto *label = headerLabel(cc("Field"), head);
        label->setObjectName(QStringLiteral("_textFieldsLabel"));
        g->addWidget(label, 0, 0, 1, 4);
        auto *type = new QComboBox(head);
        type->setObjectName(QStringLiteral("_textFieldsTypePopUpButton"));
        type->setToolTip(cc("Choose what information to display in the text field"));
        // The order matters: updateSections selects index 0 for a counter and 1 for file data.
        type->addItems({cc("Counter"), cc("File Data"), cc("Photos Titles")});
        // A field keeps its kind: the pop-up names it.
        type->setEnabled(false);
        g->addWidget(type, 1, 0, 1, 3);
    }
    column->addWidget(head);

    QWidget *counter = newSection(all, "_textFieldsCounterView");
    {
        // The returned rows are not needed, because here the number of digits is not tied to an
        // enabling key as it is for the barcode counter.
        addCounterRows(counter, {"_textFieldsCounterStart", "_textFieldsCounterIncrement", "_textFieldsCounterQtyDigits"},
                       {".counterStart", ".counterIncrement", ".counterQtyDigits"});
    }
    column->addWidget(counter);

    QWidget *file = newSection(all, "_textFieldsFromFileView");
    {
        QGridLayout *g = sheetGrid(file);
        auto *name = new QLineEdit(file);
        name->setObjectName(QStringLiteral("_textFieldsFileDataNameTextField"));
        name->setReadOnly(true);
        CCBinding::bind(name, QStringLiteral("value"), app(), selCompKey(".fileFieldFilename"),
                        opt(kPlaceholderEmptyString, oneOrNone()));
        auto *browse = new QPushButton(lableFor(cc("Choose"), kLabelEllipsis), file);
        browse->setObjectName(QStringLiteral("_textFieldsFileDataBrowseButton"));
        browse->setToolTip(cc("Select a plain text file"));
        inspector::bindCommand(browse, "openDataFileForFileField");
        auto *columnLabel = new QLabel(file);
        columnLabel->setObjectName(QStringLiteral("_textFieldsFileDataColumnLabel"));
        CCBinding::bind(columnLabel, QStringLiteral("value"), app(), selCompKey(".fileFieldColumn"),
                        opt(kPlaceholderEmptyString, oneOrNone(), InStringTransformer::transformerWithFormat(cc("Column: %@"))));
        auto *qty = new QLabel(file);
        qty->setObjectName(QStringLiteral("_textFieldsFileDataFileQtyLabel"));
        CCBinding::bind(qty, QStringLiteral("value"), app(), selCompKey(".fileFieldDataArrayQty"),
                        opt(kPlaceholderEmptyString, oneOrNone(), InStringTransformer::transformerWithFormat(cc("%@ lines"))));
        g->addWidget(name, 0, 0, 1, 3);
        g->addWidget(browse, 0, 3);
        g->addWidget(columnLabel, 1, 0, 1, 2);
        g->addWidget(qty, 1, 2, 1, 2);
    }
    column->addWidget(file);

    // Picture titles: the imported titles; the buttons open the photo library's picker once
    // someone answers its command (until then they are shown disabled).
    struct Titles
    {
        const char *view, *table, *button, *key, *command;
    };
    const Titles titles[] = {
        {"_photosTitleView", "_photosTitleTable", "_photosTitleBrowseButton", ".photosTitleDataArray", "openPhotosImageNamesSelect:"},
        {"_iPhotoTitleView", "_iPhotoTitleTable", "_iPhotoTitleBrowseButton", ".iPhotoTitleDataArray", "openIPhotoImageNamesSelect:"},
        {"_apertureTitleView", "_apertureTitleTable", "_apertureTitleBrowseButton", ".apertureTitleDataArray",
         "openApertureImageNamesSelect:"},
    };
    // The three picture sources differ in names, key and command alone, so one loop builds them.
    // Their views start empty and are shown by updateSections when their key applies.
    for (const Titles &t : titles) {
        QWidget *view = newSection(all, t.view);
        QGridLayout *g = sheetGrid(view);
        auto *table = new QTableWidget(0, 1, view);
        table->setObjectName(QLatin1String(t.table));
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFixedHeight(90);
        table->setToolTip(cc("The list of imported titles"));
        const QString key = QLatin1String(t.key);
        // Table and key are captured by value because both are locals of the loop and the callback
        // runs later. The key's value is a map whose "value" entry holds the titles; without it
        // the list is empty and the table is cleared.
        m_inspector->observe(selCompKey(key), [table, key] {
            const QVariant v = nilInsteadOfMarker(app()->valueForKeyPath(selCompKey(key)));
            const QStringList lines = v.toMap().value(QStringLiteral("value")).toStringList();
            // The rows must exist before setItem can fill them. The table owns the items it is
            // given and deletes the ones it replaces or drops.
            table->setRowCount(int(lines.size()));
            for (int i = 0; i < lines.size(); ++i)
                table->setItem(i, 0, new QTableWidgetItem(lines.at(i)));
        });
        auto *browse = new QPushButton(lableFor(cc("Choose"), kLabelEllipsis), view);
        browse->setObjectName(QLatin1String(t.button));
        browse->setToolTip(cc("Click to import image titles"));
        connectMenuCommand(browse, t.command);
        g->addWidget(table, 0, 0, 1, 4);
        g->addWidget(browse, 1, 3);
        column->addWidget(view);
    }
    return all;
}

// ---- what is shown ------------------------------------------------------------------------------------

void CCTextSheetView::updateSections()
{
    // A key applies when it has a valid value that is not a marker. The value itself does not
    // matter, so an empty list, 0 or false still shows the section.
    const auto applies = [](const char *key) {
        const QVariant v = app()->valueForKeyPath(selCompKey(key));
        return v.isValid() && !kv::isMarker(v);
    };
    const QVariant input = nilInsteadOfMarker(app()->valueForKeyPath(selCompKey(".barcodeInputType")));
    // Without an input type the result is -1, which matches none of the three source parts. With a
    // barcode selected, type 1 shows the head, the file part and the tail, while the value and
    // counter parts are hidden.
    const int inputType = input.isValid() ? OneOrLastTransformer::shared()->transformedValue(input).toInt() : -1;
    const bool barcode = applies(".barcodeType");
    const bool counter = applies(".counterStart");
    const bool file = applies(".fileFieldOptions");
    const struct
    {
        const char *name;
        bool shown;
    } visibility[] = {
        {"_barcodeHeadView", barcode},
        {"_barcodeValueView", barcode && inputType == 0},
        {"_barcodeFileView", barcode && inputType == 1},
        {"_barcodeCounterView", barcode && inputType == 2},
        {"_barcodeTailView", barcode},
        {"_textFieldsHeaderView", counter || file},
        {"_textFieldsCounterView", counter},
        {"_textFieldsFromFileView", file},
        {"_photosTitleView", applies(".photosTitleDataArray")},
        {"_iPhotoTitleView", applies(".iPhotoTitleDataArray")},
        {"_apertureTitleView", applies(".apertureTitleDataArray")},
    };
    bool changed = false;
    for (const auto &v : visibility) {
        QWidget *w = section(QLatin1String(v.name));
        // isVisibleTo tells whether the section would show if this sheet did, so the comparison
        // also works while the sheet is hidden. isVisible() would be false for the sections then,
        // and the layout would be redone on each call as soon as one of them should be shown.
        if (w && w->isVisibleTo(this) != v.shown) {
            w->setVisible(v.shown);
            changed = true;
        }
    }
    // A counter wins when both kinds apply. The index -1 leaves the pop-up blank when neither
    // does; its header part is hidden in that case.
    if (auto *type = findChild<QComboBox *>(QStringLiteral("_textFieldsTypePopUpButton")))
        type->setCurrentIndex(counter ? 0 : file ? 1 : -1);
    if (changed) {
        // The sheet may be hidden (another sheet is shown), where layouts put off taking in what
        // was shown or hidden: they learn of it now, so that the sheet asks for its whole size
        // when it is laid out.
        for (const char *name : {"_barcodeSections", "_fieldSections"})
            if (QWidget *part = findChild<QWidget *>(QLatin1String(name))) {
                // The containers drop their cached sizes before the sheet does, since the sheet's
                // size is worked out from theirs.
                part->layout()->invalidate();
                part->updateGeometry();
            }
        // adjustSize takes its size from this layout, so the cached one has to go first. The
        // signal comes last, when the sheet already has its new size, and is sent just when some
        // section was shown or hidden.
        layout()->invalidate();
        adjustSize();
        Q_EMIT layoutChanged();
    }
}

// ---- data fields --------------------------------------------------------------------------------------

void CCTextSheetView::setImportDataFields(const QList<int> &fields)
{
    // An unchanged list leaves the table alone, which keeps the row the user selected. The row
    // count is compared too, so a table that is out of step with the stored list is still filled.
    if (fields == m_importDataFields && m_dataFieldsTable->rowCount() == fields.size())
        return;
    m_importDataFields = fields;
    // Fewer rows can drop the selected one, and that must not reach dataFieldRowSelected as if the
    // user had clicked. The blocker silences the table alone; its model still tells the view to
    // redraw.
    const QSignalBlocker block(m_dataFieldsTable);
    m_dataFieldsTable->setRowCount(int(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        m_dataFieldsTable->setItem(i, 0, new QTableWidgetItem(labelForDataField(fields.at(i))));
}

void CCTextSheetView::setDataFieldLabelProvider(FieldLabel label)
{
    // Applies to rows filled from now on. Since an unchanged list is not filled again, the
    // provider should be set before the table is first used. An empty function brings back the
    // default labels.
    fieldLabel() = std::move(label);
}

QString CCTextSheetView::labelForDataField(int tag)
{
    // An installed provider decides the label. Otherwise tag 3 reads "Field 3" in the untranslated
    // form.
    if (fieldLabel())
        return fieldLabel()(tag);
    return cc("Field") + QStringLiteral(" %1").arg(tag);
}

void CCTextSheetView::updateDataFields()
{
    QList<int> fields;
    CComponent *wrapper = firstWithDataFields(&fields);
    // Without a suitable text an explicit empty list clears the table, so names from the previous
    // selection do not stay behind.
    setImportDataFields(wrapper ? fields : QList<int>{});
    m_dataFieldsTable->setEnabled(wrapper != nullptr);
    if (!wrapper)
        return;
    auto *box = dynamic_cast<CFTTextExt *>(wrapper->ftComponent());
    // While the text is being edited, the table follows the field highlighted in it. A highlighted
    // number that is not in the list gives -1 and leaves the table's selection as it is.
    if (box && box->isEditing()) {
        const int row = int(fields.indexOf(box->block().GetHighlightedDataField()));
        if (row >= 0) {
            // Selecting the row here would otherwise come back through dataFieldRowSelected and
            // set the highlight it was just read from.
            const QSignalBlocker block(m_dataFieldsTable);
            m_dataFieldsTable->selectRow(row);
        }
    }
}

void CCTextSheetView::dataFieldRowSelected()
{
    // The fields are read afresh and not taken from m_importDataFields, since the selection may
    // have changed after the table was filled. The row is then checked against this list: with
    // fields 4 and 7, row 1 highlights field 7, and a row 2 left over from a longer list is
    // ignored.
    QList<int> fields;
    CComponent *wrapper = firstWithDataFields(&fields);
    if (!wrapper)
        return;
    const QList<QTableWidgetItem *> selected = m_dataFieldsTable->selectedItems();
    // Clearing the selection also fires the signal; -1 then ends the call before the text is
    // touched.
    const int row = selected.isEmpty() ? -1 : selected.first()->row();
    if (row < 0 || row >= fields.size())
        return;
    auto *box = dynamic_cast<CFTTextExt *>(wrapper->ftComponent());
    if (!box)
        return;
    // Editing starts before the highlight is set, matching updateDataFields, which reads the
    // highlight back from a text being edited.
    if (!box->isEditing())
        box->startEditText(nullptr);
    box->block().SetHighlightedDataField(fields.at(row));
    wrapper->show();
}

// ---- the barcode panel --------------------------------------------------------------------------------

CBarcodeProperties *CCTextSheetView::barcodePropertiesFor(CCMainWindowController *controller)
{
    // No document window means no panel, and the null is passed on to the caller.
    if (!controller)
        return nullptr;
    // One panel per document window, kept by the window's controller.
    auto *panel = controller->findChild<QObject *>(QStringLiteral("lumoraBarcodePropertiesHolder"));
    if (!panel) {
        // The holder is a child of the controller and is found again by its name, so later calls
        // for the same window return the same panel.
        panel = new QObject(controller);
        panel->setObjectName(QStringLiteral("lumoraBarcodePropertiesHolder"));
        auto *properties = new CBarcodeProperties(controller, controller->window());
        // When the controller goes, it deletes the holder as its child, and the holder's end
        // schedules the deletion of the panel, which therefore needs no cleanup code elsewhere.
        QObject::connect(panel, &QObject::destroyed, properties, &QObject::deleteLater);
        // Stored as a plain QObject pointer because that is the type read back below; a variant
        // holding the derived pointer type would be a different metatype. The qobject_cast then
        // restores the class.
        panel->setProperty("panel", QVariant::fromValue(static_cast<QObject *>(properties)));
    }
    return qobject_cast<CBarcodeProperties *>(panel->property("panel").value<QObject *>());
}

void CCTextSheetView::openBarcodeProperties(CCMainWindowController *controller)
{
    // With no front window there is no panel, and the request is dropped silently.
    if (CBarcodeProperties *panel = barcodePropertiesFor(controller))
        panel->startBarcodeProperties();
}
