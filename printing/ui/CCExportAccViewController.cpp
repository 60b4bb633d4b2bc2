/*
 * Supplies the Format row of a save panel and a modal window with the chosen format's options.
 * fillFormats loads the popup and restores the remembered choice; savePopUp remembers a new one
 * and reports it. exportOptions builds the window afresh each time, reset fills it from the
 * settings, and exportOK writes it back under the same type's key. Controls the format lacks stay
 * null, which reset and exportOK test before using them. Bleed is stored in points and shown in
 * the user's unit.
 */
#include "printing/ui/CCExportAccViewController.h"

#include "document/CCDocument.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUnits.h"
#include "printing/PTAutomatorWorkflow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString caption(const char *key)
{
    return FTLocalizedString(key, "cc") + QLatin1Char(':');
}

QString text(const char *key)
{
    return FTLocalizedString(key, "cc");
}

cardUnits userUnit()
{
    return cardUnits(CCEnvironment::measurementUnits());
}

// Points shown in the user's unit, and the stepper's step in that unit.
double unitFactor()
{
    // Points times this factor give the number shown, and dividing by it leads back to points;
    // reset and exportOK rely on that pair. A unit outside the range from kMillimeters to
    // kCentimeters gets 1.0, so points are shown unchanged.
    const cardUnits unit = userUnit();
    return (unit >= kMillimeters && unit <= kCentimeters) ? convertDotToMeasurementUnits(unit) : 1.0;
}

double unitStep()
{
    switch (userUnit()) {
    case kMillimeters:
        return 1.0;
    case kInches:
        return 0.125;
    case kCentimeters:
        return 0.1;
    default:
        return 1.0;
    }
}

} // namespace

CCExportAccViewController::CCExportAccViewController(CCDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
}

CCExportAccViewController::~CCExportAccViewController()
{
    delete m_optionsWindow;
    // A save panel that has taken the view in is its parent and deletes it, so only a view without
    // a parent is deleted here.
    if (m_saveView && !m_saveView->parent())
        delete m_saveView;
}

QWidget *CCExportAccViewController::saveView()
{
    // Built on first use and then reused, so the popup and the button exist once this has been
    // called.
    if (m_saveView)
        return m_saveView;
    m_saveView = new QWidget;
    auto *layout = new QHBoxLayout(m_saveView);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption("Format"), m_saveView);
    m_savePopup = new QComboBox(m_saveView);
    m_saveOptions = new QPushButton(text("Options") + QChar(0x2026), m_saveView);
    label->setBuddy(m_savePopup);
    layout->addWidget(label);
    layout->addWidget(m_savePopup, 1);
    layout->addWidget(m_saveOptions);
    // activated is sent only for a choice made by the user, so filling the popup in fillFormats
    // neither overwrites the remembered index nor sends saveTypeChanged.
    connect(m_savePopup, &QComboBox::activated, this, &CCExportAccViewController::savePopUp);
    connect(m_saveOptions, &QPushButton::clicked, this, &CCExportAccViewController::exportOptions);
    return m_saveView;
}

void CCExportAccViewController::fillFormats(const QList<CCExportFormat> &formats)
{
    // Makes sure the popup exists, so formats may be filled in before anyone has asked for the
    // view.
    saveView();
    m_savePopup->clear();
    for (const CCExportFormat &format : formats)
        m_savePopup->addItem(format.title.isEmpty() ? format.name : format.title, format.type);
    const int recent = CCEnvironment::recentExportSaveType();
    // The remembered value is a position in the popup, not a type. With four formats, 0 to 3 are
    // used as they are, and 4 or -1 selects the first.
    m_savePopup->setCurrentIndex(recent >= 0 && recent < m_savePopup->count() ? recent : 0);
    m_saveOptions->setEnabled(m_savePopup->count() > 0);
}

QString CCExportAccViewController::selectedType() const
{
    // Empty before the save view has been built and while the popup has no entries.
    return m_savePopup ? m_savePopup->currentData().toString() : QString();
}

void CCExportAccViewController::savePopUp(int index)
{
    m_saveOptions->setEnabled(true);
    CCEnvironment::setRecentExportSaveType(index);
    Q_EMIT saveTypeChanged(selectedType());
}

double CCExportAccViewController::bleedStepInPoints() const
{
    // One step in the user's unit turned back into points: with a factor of 1/72 for inches, 0.125
    // / (1/72) gives 9 points.
    return unitStep() / unitFactor();
}

// ---- The Options window -------------------------------------------------------------------------------

QSpinBox *CCExportAccViewController::makeResolutionField(QWidget *parent)
{
    auto *field = new QSpinBox(parent);
    // The spin box also clamps values set from code, so a stored 12000 would show as 9600.
    field->setRange(1, 9600);
    field->setSuffix(QStringLiteral(" dpi"));
    return field;
}

QComboBox *CCExportAccViewController::makeColorModelPopUp(QWidget *parent)
{
    auto *popup = new QComboBox(parent);
    // The number attached to each entry is what gets stored; reset finds the entry by it, so the
    // order of the entries may change but the numbers may not.
    popup->addItem(QStringLiteral("RGB"), 0);
    popup->addItem(QStringLiteral("CMYK"), 1);
    return popup;
}

QWidget *CCExportAccViewController::makeTopView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_optionsBleeds = new QCheckBox(text("Use bleeds"), view);
    m_optionsSize = new QDoubleSpinBox(view);
    // The spin box rounds its value and limits to these decimals. Three are enough to hold the
    // 0.125 step used for inches.
    m_optionsSize->setDecimals(3);
    m_optionsSize->setSuffix(QLatin1Char(' ') + nameOfMeasurementUnit(userUnit(), true));
    m_optionsMarks = new QCheckBox(text("Include cut marks"), view);
    form->addRow(m_optionsBleeds);
    form->addRow(caption("Bleed Size"), m_optionsSize);
    form->addRow(m_optionsMarks);
    connect(m_optionsBleeds, &QCheckBox::toggled, this, &CCExportAccViewController::exportBleeds);
    return view;
}

QWidget *CCExportAccViewController::makeBottomView()
{
    auto *view = new QWidget;
    auto *layout = new QHBoxLayout(view);
    layout->addStretch();
    m_exportCancel = new QPushButton(text("Cancel"), view);
    m_exportOK = new QPushButton(text("OK"), view);
    m_exportOK->setDefault(true);
    layout->addWidget(m_exportCancel);
    layout->addWidget(m_exportOK);
    connect(m_exportOK, &QPushButton::clicked, this, &CCExportAccViewController::exportOK);
    connect(m_exportCancel, &QPushButton::clicked, this, [this] { m_optionsWindow->reject(); });
    return view;
}

QWidget *CCExportAccViewController::makeJPEGView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_currOptionsResolution = makeResolutionField(view);
    form->addRow(caption("JPEG resolution (dpi)"), m_currOptionsResolution);
    m_currOptionsCompressionFactor = new QSlider(Qt::Horizontal, view);
    // The slider works in tenths of the stored factor: position 70 stands for 7.0.
    m_currOptionsCompressionFactor->setRange(0, 100);
    m_currOptionsCompressionFactor->setTickPosition(QSlider::TicksBelow);
    m_currOptionsCompressionFactor->setTickInterval(50);
    auto *quality = new QWidget(view);
    auto *qualityLayout = new QVBoxLayout(quality);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    qualityLayout->addWidget(m_currOptionsCompressionFactor);
    auto *marks = new QHBoxLayout;
    marks->addWidget(new QLabel(text("Low"), quality));
    marks->addStretch();
    marks->addWidget(new QLabel(text("Medium"), quality));
    marks->addStretch();
    marks->addWidget(new QLabel(text("High"), quality));
    qualityLayout->addLayout(marks);
    form->addRow(caption("Quality"), quality);
    m_currColorModel = makeColorModelPopUp(view);
    form->addRow(caption("Color Model"), m_currColorModel);
    return view;
}

QWidget *CCExportAccViewController::makeTIFFView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_currOptionsResolution = makeResolutionField(view);
    form->addRow(caption("TIFF resolution (dpi)"), m_currOptionsResolution);
    m_optionsTIFFUseCompression = new QCheckBox(text("Use LZW compression"), view);
    form->addRow(m_optionsTIFFUseCompression);
    m_currColorModel = makeColorModelPopUp(view);
    form->addRow(caption("Color Model"), m_currColorModel);
    return view;
}

QWidget *CCExportAccViewController::makePDFView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_pdfFiltersPopUpButton = new QComboBox(view);
    form->addRow(caption("PDF Workflow"), m_pdfFiltersPopUpButton);
    m_currConvertTextToCurves = new QCheckBox(text("Convert text to curves"), view);
    form->addRow(m_currConvertTextToCurves);
    // The entries must be in place before reset looks up the stored workflow by its text.
    fillPDFFilters();
    return view;
}

QWidget *CCExportAccViewController::makeEPSView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_currOptionsResolution = makeResolutionField(view);
    form->addRow(caption("EPS resolution (dpi)"), m_currOptionsResolution);
    m_currConvertTextToCurves = new QCheckBox(text("Convert text to curves"), view);
    form->addRow(m_currConvertTextToCurves);
    return view;
}

void CCExportAccViewController::fillPDFFilters()
{
    m_pdfFiltersPopUpButton->clear();
    m_pdfFiltersPopUpButton->addItem(text("None"), QString());
    // The separator takes index 1, so "None" is 0 and the workflows start at 2.
    m_pdfFiltersPopUpButton->insertSeparator(1);
    for (const QString &name : PTAutomatorWorkflow::installedWorkflows())
        m_pdfFiltersPopUpButton->addItem(QFileInfo(name).completeBaseName(), name);
}

void CCExportAccViewController::exportOptions()
{
    delete m_optionsWindow;
    // Deleting the old window deleted these controls with it. They must be null again, because
    // reset and exportOK take a set pointer to mean that the current format has that control.
    m_optionsBleeds = m_optionsMarks = m_optionsTIFFUseCompression = m_currConvertTextToCurves = nullptr;
    m_optionsSize = nullptr;
    m_pdfFiltersPopUpButton = m_currColorModel = nullptr;
    m_currOptionsResolution = nullptr;
    m_currOptionsCompressionFactor = nullptr;
    m_exportOK = m_exportCancel = nullptr;
    // Taken once, so that reset reads and exportOK writes the same settings key.
    m_optionsType = selectedType();

    m_optionsWindow = new QDialog(m_saveView ? m_saveView->window() : nullptr);
    m_optionsWindow->setWindowTitle(text("Export Options"));
    m_optionsWindow->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(m_optionsWindow);
    QWidget *formatView = nullptr;
    if (m_optionsType == QLatin1String(CCExportType::kPDF))
        formatView = makePDFView();
    else if (m_optionsType == QLatin1String(CCExportType::kTIFF))
        formatView = makeTIFFView();
    else if (m_optionsType == QLatin1String(CCExportType::kJPEG))
        formatView = makeJPEGView();
    else if (m_optionsType == QLatin1String(CCExportType::kEPS))
        formatView = makeEPSView();
    // Top, the format's own view, then the buttons; a format without views gets an empty window
    // that only closes.
    if (formatView) {
        layout->addWidget(makeTopView());
        layout->addWidget(formatView);
        layout->addWidget(makeBottomView());
        // Runs only after the top and format views exist, since it uses the bleed controls without
        // testing them. exportOK may do the same, because its button is created only along with
        // them.
        reset();
    }
    m_optionsWindow->adjustSize();
    // Blocks until the window is closed; by then exportOK has already stored the options if OK was
    // pressed.
    m_optionsWindow->exec();
    m_optionsWindow->deleteLater();
}

void CCExportAccViewController::reset()
{
    const QVariantMap stored = QSettings().value(CCExportType::optionsKey(m_optionsType)).toMap();
    const CCExportOptions options = CCExportOptions::fromMap(stored);
    const double f = unitFactor();
    // The range has to be set before the value, which would otherwise be clamped to the spin box's
    // default limits. The upper limit is 72 points in the user's unit.
    m_optionsSize->setRange(0, 72 * f);
    m_optionsSize->setSingleStep(unitStep());
    m_optionsSize->setValue(options.bleedsSize * f);
    m_optionsBleeds->setChecked(options.useBleeds);
    m_optionsMarks->setChecked(options.printCutMarks);
    if (m_optionsTIFFUseCompression)
        m_optionsTIFFUseCompression->setChecked(options.useTIFFCompression);
    if (m_pdfFiltersPopUpButton) {
        // The stored name is looked up only if the settings hold one. A workflow that is no longer
        // installed gives -1, and the popup falls back to "None" at index 0.
        const int found = stored.contains(QStringLiteral("PDFFilterName"))
            ? m_pdfFiltersPopUpButton->findText(options.pdfFilterName) : -1;
        m_pdfFiltersPopUpButton->setCurrentIndex(found > 0 ? found : 0);
    }
    if (m_currConvertTextToCurves)
        m_currConvertTextToCurves->setChecked(options.convertTextToCurves);
    if (m_currColorModel) {
        const int index = m_currColorModel->findData(options.colorModel);
        m_currColorModel->setCurrentIndex(index >= 0 ? index : 0);
    }
    if (m_currOptionsResolution)
        m_currOptionsResolution->setValue(options.resolution > 0 ? options.resolution : 600);
    if (m_currOptionsCompressionFactor)
        m_currOptionsCompressionFactor->setValue(
            int(std::lround((stored.contains(QStringLiteral("CompressionFactor")) ? options.compressionFactor : 7.0)
                            * 10)));
    // Called directly because setChecked sends toggled only on a change: a new check box is off,
    // so with bleeds off no signal comes and the two fields would stay enabled.
    exportBleeds(options.useBleeds);
}

void CCExportAccViewController::exportBleeds(bool on)
{
    m_optionsMarks->setEnabled(on);
    m_optionsSize->setEnabled(on);
}

void CCExportAccViewController::exportOK()
{
    CCExportOptions options;
    // Undoes the factor applied in reset, so the stored size does not depend on the unit and
    // remains valid when the user changes it.
    options.bleedsSize = m_optionsSize->value() / unitFactor();
    options.printCutMarks = m_optionsMarks->isChecked();
    options.useBleeds = m_optionsBleeds->isChecked();
    // Formats without a control still store a full set of options: 600 dpi here, and below it
    // factor 0, color model 0, no workflow path and both switches off.
    options.resolution = m_currOptionsResolution && m_currOptionsResolution->value() > 0
        ? m_currOptionsResolution->value() : 600;
    options.compressionFactor = m_currOptionsCompressionFactor ? m_currOptionsCompressionFactor->value() / 10.0 : 0;
    options.useTIFFCompression = m_optionsTIFFUseCompression && m_optionsTIFFUseCompression->isChecked();
    options.colorModel = m_currColorModel ? m_currColorModel->currentData().toInt() : 0;
    options.pdfFilterName = m_pdfFiltersPopUpButton ? m_pdfFiltersPopUpButton->currentText() : text("None");
    options.pdfFilterPath = m_pdfFiltersPopUpButton ? m_pdfFiltersPopUpButton->currentData().toString() : QString();
    options.convertTextToCurves = m_currConvertTextToCurves && m_currConvertTextToCurves->isChecked();
    QSettings settings;
    settings.setValue(CCExportType::optionsKey(m_optionsType), options.toMap());
    // Writes the settings out before accept ends the modal loop in exportOptions.
    settings.sync();
    m_optionsWindow->accept();
}
