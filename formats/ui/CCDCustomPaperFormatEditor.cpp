/*
 * Builds the page on which one custom paper is edited and writes each change straight into the
 * shared CCDPaperFormat object. A control's handler alters the paper or its selected label and
 * then ends in updateControls, which reads everything back from the model into the widgets. Sizes
 * and positions are kept in points; fields take points, while the steppers work in the user's
 * measurement unit. On direct printing papers a label's position is its centre, on others its
 * corner, and the handlers convert between the two. OK and Cancel hand the paper to the
 * controller, which stores it or reloads the list.
 */
#include "formats/ui/CCDCustomPaperFormatEditor.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDCustomElementController.h"
#include "formats/ui/CCDCustomPaperFormatController.h"
#include "formats/ui/CCDCustomPaperView.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDLabelMatrix.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTUnits.h"
#include "widgets/CCNumberFormatter.h"
#include "widgets/GUIBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kZoomScale = 100; // slider steps per unit of zoom

QLabel *caption(const char *text, int kind, QWidget *parent)
{
    auto *l = new QLabel(lableFor(FTVosk(text), kind), parent);
    if (kind == kLabelHeader) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        // The header's rule runs to the edge of its column and is cut there: it widens nothing.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    return l;
}

// Gives the index of the size tab for an element type: 0 disc, 1 business card, 2 tray insert, 3
// cover, or -1 when no tab fits. The numbers must stay in step with the order in which the
// constructor adds the tabs, because fillComboBoxes passes them to setCurrentIndex.
int pageGroup(int type)
{
    switch (type) {
    case 3: case 17: case 33: case 34: case 9:
        return 0;
    case 18:
        return 1;
    case 5: case 10: case 13: case 14: case 30: case 36: case 39:
        return 2;
    case 4: case 6: case 8: case 11: case 12: case 15: case 16: case 31: case 32: case 35: case 37: case 38: case 0:
        return 3;
    default:
        return -1;
    }
}

double decimal(double v)
{
    return QString::asprintf("%f", v).toDouble();
}

} // namespace

// Creates the three columns, then fills the popup and palette, and connects the signals last. The
// closing updateControls has no paper yet and so puts the page into its disabled state.
CCDCustomPaperFormatEditor::CCDCustomPaperFormatEditor(CCDCustomPaperFormatController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // Paper column.
    m_nameField = new QLineEdit(this);
    m_paperSizePopUp = new QComboBox(this);
    m_paperWidthField = new CCDLengthField(this);
    m_paperHeightField = new CCDLengthField(this);
    m_directPrintingBtn = new QCheckBox(FTVosk("Direct Printing"), this);
    m_labelMatrix = new CCDLabelMatrix(this);
    auto *paletteArea = new QScrollArea(this);
    paletteArea->setWidget(m_labelMatrix);
    paletteArea->setWidgetResizable(false);
    paletteArea->setMinimumWidth(m_labelMatrix->sizeHint().width() + 24);
    m_elementsBtn = new QPushButton(lableFor(FTVosk("Custom Elements"), kLabelEllipsis), this);

    auto *paperForm = new QFormLayout;
    paperForm->addRow(caption("Name", kLabelColon, this), m_nameField);
    paperForm->addRow(caption("Paper Size", kLabelColon, this), m_paperSizePopUp);
    paperForm->addRow(caption("Width", kLabelColon, this), m_paperWidthField);
    paperForm->addRow(caption("Height", kLabelColon, this), m_paperHeightField);
    paperForm->addRow(QString(), m_directPrintingBtn);
    auto *left = new QVBoxLayout;
    left->addWidget(caption("Paper/Tray Size", kLabelHeader, this));
    left->addLayout(paperForm);
    left->addWidget(caption("Design Element Source", kLabelHeader, this));
    left->addWidget(paletteArea, 1);
    left->addWidget(m_elementsBtn);

    // Sheet.
    m_paperScrollView = new QScrollArea(this);
    m_paperScrollView->setAlignment(Qt::AlignCenter);
    m_paperScrollView->setBackgroundRole(QPalette::Dark);
    m_paperView = new CCDCustomPaperView(this);
    m_paperScrollView->setWidget(m_paperView);
    // The sheet view keeps its own size and the area scrolls over it; a resizable area would
    // stretch the view to the viewport.
    m_paperScrollView->setWidgetResizable(false);
    // Small enough for the page to fit a 1366 x 768 screen; the sheet scrolls and zooms.
    m_paperScrollView->setMinimumSize(400, 360);
    m_zoomSlider = new QSlider(Qt::Horizontal, this);
    // Slider values 100 to 200 stand for zoom 1.0 to 2.0.
    m_zoomSlider->setRange(1 * kZoomScale, 2 * kZoomScale);
    m_zoomOutBtn = new QPushButton(QStringLiteral("\u2212"), this);
    m_zoomInBtn = new QPushButton(QStringLiteral("+"), this);
    m_printOutlinesBtn = new QPushButton(lableFor(FTVosk("Print Outlines"), kLabelEllipsis), this);
    m_mailBtn = new QPushButton(FTVosk("Send to Developer"), this);
    auto *zoomRow = new QHBoxLayout;
    zoomRow->addWidget(m_zoomOutBtn);
    zoomRow->addWidget(m_zoomSlider, 1);
    zoomRow->addWidget(m_zoomInBtn);
    zoomRow->addSpacing(12);
    zoomRow->addWidget(m_printOutlinesBtn);
    zoomRow->addWidget(m_mailBtn);
    auto *centre = new QVBoxLayout;
    centre->addWidget(m_paperScrollView, 1);
    centre->addLayout(zoomRow);

    // Selected label.
    m_labelName = new QLabel(this);
    m_labelXField = new CCDLengthField(this);
    m_labelYField = new CCDLengthField(this);
    m_rotateBtn = new QPushButton(FTVosk("Rotate"), this);
    m_duplicateBtn = new QPushButton(FTVosk("Duplicate"), this);
    m_removeBtn = new QPushButton(FTVosk("Remove"), this);
    m_rotateBtn->setToolTip(FTVosk("Rotate"));
    m_duplicateBtn->setToolTip(FTVosk("Duplicate"));
    m_removeBtn->setToolTip(FTVosk("Remove"));
    m_sizesTabView = new QTabWidget(this);
    struct RowInfo
    {
        int page;
        const char *caption;
    };
    // Entry r describes the size row whose enum value is r, so the order here must follow
    // DiscInner, DiscOuter, CardInner and so on, as used with m_sizeFields. A changed order would
    // put captions beside the wrong fields.
    static const RowInfo rows[SizeRowCount] = {
        {0, "Inner Diameter"}, {0, "Outer Diameter"},
        {1, "Inner Diameter"}, {1, "Width"}, {1, "Height"}, {1, "Corner Radius"},
        {2, "Width"}, {2, "Height"}, {2, "Corner Radius"},
        {3, "Width"}, {3, "Height"}, {3, "Corner Radius"},
    };
    static const char *pageNames[] = {"Disc", "Business Card", "Tray Insert", "Cover"};
    QGridLayout *grids[4];
    for (int page = 0; page < 4; ++page) {
        auto *w = new QWidget(m_sizesTabView);
        grids[page] = new QGridLayout(w);
        grids[page]->setRowStretch(5, 1);
        m_sizesTabView->addTab(w, FTVosk(pageNames[page]));
    }
    for (int r = 0; r < SizeRowCount; ++r) {
        QGridLayout *g = grids[rows[r].page];
        const int line = g->count() / 3;
        m_sizeFields[r] = new CCDLengthField(this);
        m_sizeSteppers[r] = new CCDStepper(this);
        g->addWidget(caption(rows[r].caption, kLabelColon, this), line, 0);
        g->addWidget(m_sizeFields[r], line, 1);
        g->addWidget(m_sizeSteppers[r], line, 2);
        connect(m_sizeFields[r], &CCDLengthField::committed, this, [this, r] { sizeFieldChanged(r); });
        // A spin box emits valueChanged for changes made by code as well. That is why updates go
        // through setQuietValue, a signal blocker or the m_updating check.
        connect(m_sizeSteppers[r], &QDoubleSpinBox::valueChanged, this, [this, r] { sizeStepperChanged(r); });
    }
    auto *positionForm = new QFormLayout;
    positionForm->addRow(caption("Name", kLabelColon, this), m_labelName);
    positionForm->addRow(caption("Position", kLabelColon, this), new QWidget(this));
    positionForm->addRow(caption("X", kLabelColon, this), m_labelXField);
    positionForm->addRow(caption("Y", kLabelColon, this), m_labelYField);
    positionForm->addRow(caption("Size", kLabelColon, this), new QWidget(this));
    auto *commands = new QHBoxLayout;
    commands->addWidget(m_rotateBtn);
    commands->addWidget(m_duplicateBtn);
    commands->addWidget(m_removeBtn);
    auto *right = new QVBoxLayout;
    right->addWidget(caption("Selected Element", kLabelHeader, this));
    right->addLayout(positionForm);
    right->addWidget(m_sizesTabView);
    right->addLayout(commands);
    right->addStretch(1);

    m_okBtn = new QPushButton(FTVosk("OK"), this);
    m_cancelBtn = new QPushButton(FTVosk("Cancel"), this);
    m_okBtn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_okBtn);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(centre, 1);
    columns->addLayout(right);
    auto *page = new QVBoxLayout(this);
    page->addLayout(columns, 1);
    page->addLayout(buttons);

    fillPaperSizePopUp();
    m_labelMatrix->loadLabelsWithDirectPrinting(false);

    // textEdited, activated and clicked fire for user actions only, so updateControls can set the
    // name, the popup and the check box without running these handlers.
    connect(m_nameField, &QLineEdit::textEdited, this, &CCDCustomPaperFormatEditor::nameField);
    connect(m_paperSizePopUp, &QComboBox::activated, this, &CCDCustomPaperFormatEditor::paperSizePopUp);
    connect(m_paperWidthField, &CCDLengthField::committed, this, &CCDCustomPaperFormatEditor::customPaperSizeChange);
    connect(m_paperHeightField, &CCDLengthField::committed, this, &CCDCustomPaperFormatEditor::customPaperSizeChange);
    connect(m_labelXField, &CCDLengthField::committed, this, &CCDCustomPaperFormatEditor::labelPositionChange);
    connect(m_labelYField, &CCDLengthField::committed, this, &CCDCustomPaperFormatEditor::labelPositionChange);
    connect(m_directPrintingBtn, &QCheckBox::clicked, this, &CCDCustomPaperFormatEditor::directPrintingBtn);
    connect(m_rotateBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::rotateSelectedLabel);
    connect(m_removeBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::removeSelectedLabel);
    connect(m_duplicateBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::duplicateSelectedLabel);
    connect(m_printOutlinesBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::printOutlinesBtn);
    connect(m_mailBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::sendPaperMail);
    connect(m_elementsBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::editElementList);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &CCDCustomPaperFormatEditor::zoomSlider);
    connect(m_zoomInBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::zoomIn);
    connect(m_zoomOutBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::zoomOut);
    connect(m_okBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::okBtn);
    connect(m_cancelBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatEditor::cancelBtn);
    updateControls();
}

// The named page sizes come first and "Other" is always the last entry. Without a size list it is
// the only one.
void CCDCustomPaperFormatEditor::fillPaperSizePopUp()
{
    m_paperSizePopUp->clear();
    if (const auto *sizes = CCDPageSizeFormats::sharedPageSizeFormats())
        for (const CCDPageSizeFormat &s : *sizes)
            if (!s.getId().isEmpty())
                m_paperSizePopUp->addItem(CCDPageSizeFormats::getLocalizedIdFromString(s.getId()));
    m_paperSizePopUp->addItem(FTVosk("Other"));
}

// Begins a session on the given object itself, not on a copy. The paper must be set before the
// palette and controls are loaded, since both depend on it. The slider goes back to zoom 1.0 with
// its signal blocked; updateControls then passes the zoom to the view.
void CCDCustomPaperFormatEditor::startEditorSheetWithPaperFormat(const CCDPaperFormatPtr &paper)
{
    m_paper = paper;
    {
        const QSignalBlocker block(m_zoomSlider);
        m_zoomSlider->setValue(m_zoomSlider->minimum());
    }
    m_controller->showPageWithIndex(2);
    m_labelMatrix->loadLabelsWithDirectPrinting(m_paper && m_paper->directToDisc());
    updateControls();
}

// Lets go of the paper when the controller has reloaded the list after Cancel, and returns the
// page to its state without a paper.
void CCDCustomPaperFormatEditor::dropPaper()
{
    m_paper.reset();
    updateControls();
}

void CCDCustomPaperFormatEditor::selectLabelAtIndex(int index)
{
    // The view is brought up to date with the paper before a label is selected in it.
    m_paperView->updateView();
    m_paperView->selectLabelWithIndex(index);
    updateControls();
}

int CCDCustomPaperFormatEditor::indexOfSelectedLabel() const
{
    return m_paperView->selectedIndex();
}

// Gives the selected label, or null without a paper or with an index outside the label array, such
// as the -1 that follows removal of the last label. The pointer leads into the paper's own array,
// so it must be fetched again after labels are added or removed.
CCDLabelFormat *CCDCustomPaperFormatEditor::selectedLabel() const
{
    if (!m_paper)
        return nullptr;
    const int i = m_paperView->selectedIndex();
    return i >= 0 && i < m_paper->labelCount() ? &m_paper->labelArray()[i] : nullptr;
}

float CCDCustomPaperFormatEditor::zoomValue() const
{
    return float(m_zoomSlider->value()) / kZoomScale;
}

// Carries the model's state into all controls. Setting a control can trigger handlers that come
// back here, so m_updating turns nested calls into no-ops; it also silences sizeStepperChanged for
// the duration.
void CCDCustomPaperFormatEditor::updateControls()
{
    if (m_updating)
        return;
    m_updating = true;
    const bool havePaper = bool(m_paper);
    // The text is set only when it differs, because setText would move the cursor to the end while
    // the user is typing in the middle of the name.
    if (havePaper && m_nameField->text() != m_paper->idString())
        m_nameField->setText(m_paper->idString());
    m_paperView->updateView();
    zoomSlider();
    CCDLabelFormat *label = selectedLabel();
    const bool direct = havePaper && m_paper->directToDisc();
    if (label) {
        m_labelName->setText(CCDDesignElementFormat::designElementUserName(label->labelType(), label->name()));
        // The fields show the corner in both modes. A direct printing label with centre x 400 and
        // width 340 appears as 400 - 170 = 230. labelPositionChange does the reverse.
        m_labelXField->setPoints(direct ? label->x() - label->width() * 0.5 : label->x());
        m_labelYField->setPoints(direct ? label->y() - label->height() * 0.5 : label->y());
    } else {
        m_labelName->setText(FTVosk("Not Selected"));
        m_labelXField->clearValue();
        m_labelYField->clearValue();
    }
    m_labelXField->setEnabled(label);
    m_labelYField->setEnabled(label);
    // A direct printing paper holds a single centred disc, so rotating and duplicating are off;
    // removing stays possible.
    m_rotateBtn->setEnabled(label && !direct);
    m_duplicateBtn->setEnabled(label && !direct);
    m_removeBtn->setEnabled(label);
    m_paperWidthField->setEnabled(havePaper && m_paper->isCustomFormat());
    m_paperHeightField->setEnabled(havePaper && m_paper->isCustomFormat());
    if (havePaper) {
        const int item = m_paperSizePopUp->findText(m_paper->isCustomFormat()
                                                        ? FTVosk("Other")
                                                        : CCDPageSizeFormats::getLocalizedIdFromString(m_paper->paperSize()));
        m_paperSizePopUp->setCurrentIndex(item);
        const QSizeF sheet = CCDPaperFormat::paperSizeForPaperFormat(*m_paper);
        m_paperWidthField->setPoints(sheet.width());
        m_paperHeightField->setPoints(sheet.height());
    }
    m_directPrintingBtn->setChecked(direct);
    // A paper can be accepted only with a name and at least one label.
    m_okBtn->setEnabled(havePaper && !m_paper->idString().isEmpty() && m_paper->labelCount() > 0);
    // Limits come before values: a spin box clamps to its current range, so a new label's size
    // would otherwise be cut to the range of the label selected before.
    setMinMaxControls();
    fillComboBoxes();
    m_updating = false;
}

// The id follows each keystroke, even to an empty text, which turns OK off. Clashes with other
// papers are not resolved until the controller stores the paper.
void CCDCustomPaperFormatEditor::nameField()
{
    if (!m_paper)
        return;
    m_paper->setId(m_nameField->text());
    updateControls();
}

void CCDCustomPaperFormatEditor::paperSizePopUp()
{
    if (!m_paper)
        return;
    if (m_paperSizePopUp->currentText() == FTVosk("Other")) {
        // Switching from a named size takes over that size as the custom one, so the sheet keeps
        // its dimensions. It has to be read before setPaperSize replaces the id it is looked up
        // by. A paper that is already custom keeps its own size.
        if (!m_paper->isCustomFormat())
            m_paper->setCustomPaperSize(CCDPageSizeFormats::getSizeById(m_paper->paperSize()));
        m_paper->setPaperSize(QStringLiteral("Other"));
    } else {
        m_paper->setCustomPaperSize(QSizeF(0, 0));
        m_paper->setPaperSize(CCDPageSizeFormats::getIdByIndex(m_paperSizePopUp->currentIndex()));
    }
    updateControls();
}

void CCDCustomPaperFormatEditor::customPaperSizeChange()
{
    if (!m_paper)
        return;
    m_paper->setCustomPaperSize(QSizeF(m_paperWidthField->points(), m_paperHeightField->points()));
    updateControls();
}

// Turns the typed corner back into the stored position, adding half the size on direct printing
// papers: 230 with width 340 becomes centre 400. The move by zero then leaves the position as
// typed and just refreshes the controls.
void CCDCustomPaperFormatEditor::labelPositionChange()
{
    CCDLabelFormat *l = selectedLabel();
    if (!l)
        return;
    const bool direct = m_paper->directToDisc();
    l->setX(float(m_labelXField->points() + (direct ? l->width() * 0.5 : 0)));
    l->setY(float(m_labelYField->points() + (direct ? l->height() * 0.5 : 0)));
    moveSelectedLabelDX(0, 0);
}

// Moves the selected label, judging the two axes separately. The test looks at the position before
// the step, not after it, so a label can cross an edge once and is then held there.
void CCDCustomPaperFormatEditor::moveSelectedLabelDX(double dx, double dy)
{
    CCDLabelFormat *l = selectedLabel();
    if (!l)
        return;
    const bool direct = m_paper->directToDisc();
    const QSizeF sheet = CCDPaperFormat::paperSizeForPaperFormat(*m_paper);
    // An edge already crossed cannot be crossed further; a label can always come back.
    auto axis = [direct](double pos, double size, double limit, double delta) {
        const double a = direct ? size * 0.5 : 0;
        if (pos - a < 0) {
            if (delta < 0)
                return pos;
        } else {
            // Worked case for a corner position: sheet width 612 and label width 340 give a limit
            // of 272. From 270 a step of 10 leads to 280; from 280 a further positive step changes
            // nothing, while a step of -10 returns to 270.
            const double b = direct ? size * 0.5 : size;
            if (pos > limit - b && delta > 0)
                return pos;
        }
        return pos + delta;
    };
    l->setX(float(axis(l->x(), l->width(), sheet.width(), dx)));
    l->setY(float(axis(l->y(), l->height(), sheet.height(), dy)));
    updateControls();
}

// Adds an element of the given type centred on a point, then selects it. The point's y counts
// upwards from the sheet's bottom edge and a label's y downwards from the top, hence the
// subtraction from H: with H 792, point y 500 and label height 100, the corner lies at 792 - 500 -
// 50 = 242. An unknown type or name adds nothing.
void CCDCustomPaperFormatEditor::addLabelWithType(int type, const QString &name, const QPointF &point)
{
    if (!m_paper)
        return;
    const auto format = CCDDesignElementFormat::designElementFormat(type, name);
    if (!format)
        return;
    CCDLabelFormat label = CCDLabelFormat::labelFormatWithDesignElementFormat(*format, false);
    const double H = CCDPaperFormat::paperSizeForPaperFormat(*m_paper).height();
    if (m_paper->directToDisc()) {
        label.setX(float(point.x()));
        label.setY(float(H - point.y()));
        // On a direct printing paper the new disc takes the place of the present one, so the old
        // label goes before the new one is added.
        if (m_paper->labelCount() > 0)
            m_paper->removeLabelAtIndex(0);
    } else {
        label.setX(float(point.x() - label.width() * 0.5));
        label.setY(float(H - point.y() - label.height() * 0.5));
    }
    m_paper->addLabel(label);
    m_paperView->updateView();
    m_paperView->selectLabelWithIndex(m_paper->labelCount() - 1);
    moveSelectedLabelDX(0, 0);
    m_paperView->setFocus();
}

void CCDCustomPaperFormatEditor::removeSelectedLabel()
{
    if (!selectedLabel())
        return;
    m_paper->removeLabelAtIndex(m_paperView->selectedIndex());
    m_paperView->updateView();
    // The last remaining label becomes selected. With none left the index is -1, which
    // selectedLabel reports as no selection.
    m_paperView->selectLabelWithIndex(m_paper->labelCount() - 1);
    updateControls();
}

void CCDCustomPaperFormatEditor::rotateSelectedLabel()
{
    CCDLabelFormat *l = selectedLabel();
    if (!l)
        return;
    l->rotateFoldLines();
    l->rotate();
    moveSelectedLabelDX(0, 0);
}

void CCDCustomPaperFormatEditor::duplicateSelectedLabel()
{
    const CCDLabelFormat *l = selectedLabel();
    if (!l)
        return;
    CCDLabelFormat d;
    d.setLabelType(l->labelType());
    // The copy sits 10 points away on both axes so that it does not hide the original.
    d.setX(l->x() + 10.0f);
    d.setY(l->y() + 10.0f);
    d.setWidth(l->width());
    d.setHeight(l->height());
    d.setHoleDiameter(l->holeDiameter());
    d.setCornerRadius(l->cornerRadius());
    d.setEllipse(l->isEllipse());
    d.setName(l->name());
    d.setDescription(l->description());
    // Adding may move the array that l points into, so everything taken from l is read above this
    // line.
    m_paper->addLabel(d);
    m_paperView->updateView();
    m_paperView->selectLabelWithIndex(m_paper->labelCount() - 1);
    updateControls();
}

// Switches between centre and corner positions. Turning direct printing on discards all labels and
// puts one disc in the middle of the sheet; turning it off keeps the disc.
void CCDCustomPaperFormatEditor::directPrintingBtn()
{
    if (!m_paper)
        return;
    const bool on = m_directPrintingBtn->isChecked();
    m_paper->setDirectToDisc(on);
    if (CCDLabelFormat *l = selectedLabel()) {
        // Turning it off converts the centre back to a corner: x 306 with width 340 becomes 306 -
        // 170 = 136, so the disc stays where it was on the sheet.
        const float sign = on ? 1.0f : -1.0f;
        l->setX(l->x() + sign * l->width() * 0.5f);
        l->setY(l->y() + sign * l->height() * 0.5f);
    }
    if (on) {
        m_paper->removeAll();
        // If element type 3 is not available the paper stays empty, and updateControls then
        // disables OK.
        if (const auto disc = CCDDesignElementFormat::designElementFormat(3)) {
            CCDLabelFormat label = CCDLabelFormat::labelFormatWithDesignElementFormat(*disc, false);
            const QSizeF sheet = CCDPaperFormat::paperSizeForPaperFormat(*m_paper);
            label.setX(float(sheet.width()) * 0.5f);
            label.setY(float(sheet.height()) * 0.5f);
            m_paper->addLabel(label);
            m_paperView->updateView();
            m_paperView->selectLabelWithIndex(0);
        }
    }
    updateControls();
    m_labelMatrix->loadLabelsWithDirectPrinting(on);
}

void CCDCustomPaperFormatEditor::printOutlinesBtn()
{
    m_paperView->print();
}

void CCDCustomPaperFormatEditor::sendPaperMail()
{
    FTPaperChoice::sendPaperFormat(m_paper.get());
}

void CCDCustomPaperFormatEditor::editElementList()
{
    CCDCustomElementController *dialog = CCDCustomElementController::sharedCustomElementController(window());
    dialog->prepareToRun(QString());
    // The dialog is shared and opened again and again, so the connection serves one closing only;
    // permanent ones would pile up and reload the palette several times. open() returns at once,
    // so the palette is reloaded from this handler, and not after Cancel, whose code is 0.
    connect(dialog, &QDialog::finished, this, [this](int code) {
        if (code != 0)
            m_labelMatrix->loadLabelsWithDirectPrinting(m_paper && m_paper->directToDisc());
    }, Qt::SingleShotConnection);
    dialog->open();
}

void CCDCustomPaperFormatEditor::zoomSlider()
{
    m_paperView->setZoom(zoomValue());
}

// Each press multiplies the slider value by 1.5 and stops at the maximum: 100, 150, then 225 cut
// to 200.
void CCDCustomPaperFormatEditor::zoomIn()
{
    m_zoomSlider->setValue(std::min(int(std::lround(m_zoomSlider->value() * 1.5)), m_zoomSlider->maximum()));
    zoomSlider();
}

// The steps down are rounded too: 200 gives 133, then 89 is raised to the minimum 100. They need
// not meet the values passed on the way up.
void CCDCustomPaperFormatEditor::zoomOut()
{
    m_zoomSlider->setValue(std::max(int(std::lround(m_zoomSlider->value() / 1.5)), m_zoomSlider->minimum()));
    zoomSlider();
}

void CCDCustomPaperFormatEditor::okBtn()
{
    // The result is settled before the chooser's page is shown, so that page appears with its
    // table, preview and label already renewed.
    m_controller->editorPageDidEndWithReturnCode(1, m_paper);
    m_controller->showPageWithIndex(1);
}

void CCDCustomPaperFormatEditor::cancelBtn()
{
    // The controller receives m_paper by reference and empties it through dropPaper during this
    // call, so it must not use that argument after dropping the paper.
    m_controller->editorPageDidEndWithReturnCode(0, m_paper);
    m_controller->showPageWithIndex(1);
}

// ---- Size controls ---------------------------------------------------------------------------

void CCDCustomPaperFormatEditor::setMinMaxControls()
{
    // Sets the limits of the paper size, and for the selected label those of its size fields and
    // steppers. Some limits depend on the label's present measures, so this has to run again after
    // each size change; changeLabelSize sees to that through updateControls.
    if (!m_paper)
        return;
    m_paperWidthField->setLimits(0.0, 10000.0);
    m_paperHeightField->setLimits(0.0, 10000.0);
    const CCDLabelFormat *l = selectedLabel();
    if (!l)
        return;
    // Positions have no limits, since a label may lie partly off the sheet and have negative
    // coordinates.
    m_labelXField->setLimits(std::nullopt, std::nullopt);
    m_labelYField->setLimits(std::nullopt, std::nullopt);
    const int unit = CCEnvironment::measurementUnits();
    // Turns the unit setting into a column of the tables below: 0, 1 and 2 stay, 4 becomes 3, and
    // any other value gives -1, for which no table entry may be read.
    const int u = unit == 0 ? 0 : unit == 1 ? 1 : unit == 2 ? 2 : unit == 4 ? 3 : -1;
    const double f = convertDotToMeasurementUnits(cardUnits(unit));
    // H is the hole diameter here, not the height.
    const double W = l->width(), H = l->holeDiameter();
    static const double increments[] = {0.5, 0.125, 5, 0.1};

    struct Limit
    {
        int row;
        double fieldMin, fieldMax;     // points
        double stepMin[4], stepMax[4]; // per unit; NaN: the field limit converted
    };
    // NaN marks a stepper limit that has no fixed number per unit and is converted from the field
    // limit. It is unequal to itself, so it has to be found with std::isnan.
    const double conv = std::nan("");
    auto apply = [&](const QList<Limit> &limits) {
        for (const Limit &lim : limits) {
            // For a unit without a column the field limits are lifted and the stepper is left as
            // it is. The check must come before the arrays are indexed with u.
            if (u < 0) {
                m_sizeFields[lim.row]->setLimits(std::nullopt, std::nullopt);
                continue;
            }
            m_sizeFields[lim.row]->setLimits(decimal(lim.fieldMin), decimal(lim.fieldMax));
            CCDStepper *s = m_sizeSteppers[lim.row];
            // A narrower range can clamp the stepper's value and emit valueChanged, which would
            // resize the label while its limits are being set.
            const QSignalBlocker block(s);
            s->setSingleStep(increments[u]);
            // Field limits are in points, and column 2 takes them unchanged; the other columns
            // multiply by f.
            const double lo = std::isnan(lim.stepMin[u]) ? lim.fieldMin * (u == 2 ? 1 : f) : lim.stepMin[u];
            const double hi = std::isnan(lim.stepMax[u]) ? lim.fieldMax * (u == 2 ? 1 : f) : lim.stepMax[u];
            s->setRange(lo, hi);
        }
    };
    const int type = l->labelType();
    const double twoThirds = W * 0.6666666666666666;
    switch (type) {
    case 3: case 17: case 33: case 34:
        // Hole and outer diameter limit each other. With width 340 the hole may grow to 226.67,
        // and with a hole of 65 the disc may shrink to 75, so a ring always remains.
        apply({{DiscInner, 28, twoThirds, {10, 0.39, 28, 1}, {conv, conv, conv, conv}},
               {DiscOuter, H + 10, 425.2, {conv, conv, conv, conv}, {150, 5.9, 425.2, 15}}});
        break;
    case 9:
        // The ranges here are fixed and do not meet: the largest hole, 82, stays below the
        // smallest outer diameter, 84.9.
        apply({{DiscInner, 28, 82, {10, 0.39, 28, 1}, {29, 1.14, 82, 2.9}},
               {DiscOuter, 84.9, 141, {30, 1.18, 84.9, 3}, {50, 1.96, 141, 5}}});
        break;
    case 18:
        // The smallest width equals the largest height, 194, so a card set within these limits is
        // never taller than wide. The hole's maximum of 82 stays below the smallest height of 84.
        apply({{CardWidth, 194, 280, {70, 2.7, 194, 7}, {100, 3.9, 280, 10}},
               {CardHeight, 84, 194, {30, 1.18, 84, 3}, {70, 2.7, 194, 7}},
               {CardInner, 28, 82, {10, 0.39, 28, 1}, {29, 1.14, 82, 2.9}},
               {CardCorner, 0, 50.4, {0, 0, 0, 0}, {20, 0.7, 50.4, 2}}});
        break;
    default: {
        const int group = pageGroup(type);
        // Type 0 has the cover tab but gets no limits of its own; its controls keep those set
        // before.
        if ((group != 2 && group != 3) || type == 0)
            break;
        // A corner radius can reach half the shorter side: a label of 340 by 100 allows 50.
        const double M = std::min(l->width(), l->height()) * 0.5;
        // Width, height and corner radius must follow one another in the enum for both groups,
        // because the rows are addressed as base, base + 1 and base + 2.
        const int base = group == 2 ? TrayWidth : CoverWidth;
        apply({{base, 2.8, 1699, {1, 0.039, 2.8, 0.1}, {600, 23.6, 1699, 60}},
               {base + 1, 2.8, 1699, {1, 0.039, 2.8, 0.1}, {600, 23.6, 1699, 60}},
               {base + 2, 0, M, {0, 0, 0, 0}, {conv, conv, conv, conv}}});
        break;
    }
    }
}

// Shows the selected label's measures on the tab for its type. Without a label all size controls
// are disabled and keep their last values.
void CCDCustomPaperFormatEditor::fillComboBoxes()
{
    const CCDLabelFormat *l = selectedLabel();
    for (int r = 0; r < SizeRowCount; ++r) {
        m_sizeFields[r]->setEnabled(l);
        m_sizeSteppers[r]->setEnabled(l);
    }
    if (!l)
        return;
    // The disc of a direct printing paper has a fixed size, so its diameters are shown but cannot
    // be changed.
    if (m_paper->directToDisc())
        for (int r : {DiscInner, DiscOuter}) {
            m_sizeFields[r]->setEnabled(false);
            m_sizeSteppers[r]->setEnabled(false);
        }
    const double f = convertDotToMeasurementUnits(cardUnits(CCEnvironment::measurementUnits()));
    // The field takes points, the stepper the same length in the user's unit. setQuietValue keeps
    // the stepper from reporting this as a change by the user.
    auto fill = [&](int row, double points) {
        m_sizeFields[row]->setPoints(points);
        m_sizeSteppers[row]->setQuietValue(points * f);
    };
    const int group = pageGroup(l->labelType());
    switch (group) {
    case 0:
        fill(DiscOuter, l->width());
        fill(DiscInner, l->holeDiameter());
        break;
    case 1:
        fill(CardWidth, l->width());
        fill(CardHeight, l->height());
        fill(CardCorner, l->cornerRadius());
        fill(CardInner, l->holeDiameter());
        break;
    case 2:
        fill(TrayWidth, l->width());
        fill(TrayHeight, l->height());
        fill(TrayCorner, l->cornerRadius());
        break;
    case 3:
        fill(CoverWidth, l->width());
        fill(CoverHeight, l->height());
        fill(CoverCorner, l->cornerRadius());
        break;
    default:
        // Types without a tab leave the tab that is open in front.
        return;
    }
    m_sizesTabView->setCurrentIndex(group);
}

// Converts the stepper's value to points for the field, then takes the length from the field, so
// label and field hold the same number. Changes made while updateControls runs are ignored, as
// they come from the label itself.
void CCDCustomPaperFormatEditor::sizeStepperChanged(int row)
{
    if (m_updating)
        return;
    const double f = convertDotToMeasurementUnits(cardUnits(CCEnvironment::measurementUnits()));
    m_sizeFields[row]->setPoints(m_sizeSteppers[row]->value() / f);
    changeLabelSize(row, m_sizeFields[row]->points());
}

// The reverse way: the committed field sets the stepper quietly, since a signal from it would
// change the label a second time.
void CCDCustomPaperFormatEditor::sizeFieldChanged(int row)
{
    const double f = convertDotToMeasurementUnits(cardUnits(CCEnvironment::measurementUnits()));
    m_sizeSteppers[row]->setQuietValue(m_sizeFields[row]->points() * f);
    changeLabelSize(row, m_sizeFields[row]->points());
}

// Writes a length in points into the label property behind the row. The updateControls at the end
// also recomputes the limits that depend on it, such as the largest hole after a new disc width.
void CCDCustomPaperFormatEditor::changeLabelSize(int row, double value)
{
    if (CCDLabelFormat *l = selectedLabel()) {
        const float v = float(value);
        switch (row) {
        // A disc has one diameter, so width and height change together.
        case DiscOuter:
            l->setWidth(v);
            l->setHeight(v);
            break;
        case DiscInner:
        case CardInner:
            l->setHoleDiameter(v);
            break;
        case CardWidth:
            l->setWidth(v);
            break;
        case CardHeight:
            l->setHeight(v);
            break;
        case CardCorner:
        case TrayCorner:
        case CoverCorner:
            l->setCornerRadius(v);
            break;
        case TrayWidth:
        case CoverWidth: {
            // The old width is kept because the fold lines are adjusted by the difference: from
            // 300 to 320 they receive 20.
            const float old = l->width();
            l->setWidth(v);
            // If the new width is the shorter side, the radius is cut to half of it: width 60,
            // height 100 and radius 40 give 30. Otherwise the height sets the bound, and it has
            // not changed.
            if (l->height() > v && l->cornerRadius() > v * 0.5f)
                l->setCornerRadius(v * 0.5f);
            l->calculateNewFoldLinesWidth(double(v) - old);
            break;
        }
        case TrayHeight:
        case CoverHeight: {
            // The same with the sides exchanged: the height's difference goes to the fold lines,
            // and the radius is cut when the height is now the shorter side.
            const float old = l->height();
            l->setHeight(v);
            if (l->width() > v && l->cornerRadius() > v * 0.5f)
                l->setCornerRadius(v * 0.5f);
            l->calculateNewFoldLinesHeigth(double(v) - old);
            break;
        }
        default:
            break;
        }
    }
    updateControls();
}
