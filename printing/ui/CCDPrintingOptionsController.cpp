/*
 * Edits resolution, bleed and marks in one shared dialog, filled from an options map and read
 * through getters. Both numbers pair a field with an arrow stepper: the field holds the value that
 * counts, with bleed in points, while the bleed stepper works in the user's unit. As the dialog is
 * reused, the map has to be loaded before a new showing, or the previous values remain.
 */
#include "printing/ui/CCDPrintingOptionsController.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUnits.h"
#include "printing/CCDPrintInfo.h"
#include "printing/ui/CCDValueField.h"
#include "widgets/CCNumberFormatter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

struct BleedSteps
{
    double increment, maximum;
};

// The bleed stepper's steps in the user's unit; its limit is always 100 mm.
BleedSteps bleedSteps(int units)
{
    switch (units) {
    // 3.9 inches is 99.06 mm, so the arrows stop just short of the limit, while a larger bleed can
    // still stand in the field.
    case kInches: return {0.125, 3.9};
    case kPoints:
    // The field's maximum is already in points and needs no conversion here.
    case kPoints2: return {5, CCDPrintDefaults::kMaximumBleeds};
    case kCentimeters: return {0.1, 10};
    default: return {0.5, 100};
    }
}

// Factor from points to the user's unit: multiply to fill the stepper, divide to return to the
// field. In inches, 9 points become 0.125, one step.
double pointsToUnit()
{
    return convertDotToMeasurementUnits(cardUnits(CCMeasurementUnitsFormatter::currentUnits()));
}

} // namespace

CCDPrintingOptionsController *CCDPrintingOptionsController::printingOptionsController()
{
    // QPointer turns null when the dialog is deleted, so the next call builds a new one instead of
    // returning a dangling pointer.
    static QPointer<CCDPrintingOptionsController> shared;
    if (!shared)
        shared = new CCDPrintingOptionsController;
    return shared;
}

CCDPrintingOptionsController::CCDPrintingOptionsController(QWidget *parent)
    : QDialog(parent)
    , m_dpiField(CCDMakeIntegerField(CCDPrintDefaults::kMinimumDpi, CCDPrintDefaults::kMaximumDpi, this))
    , m_dpiStepper(new QSpinBox(this))
    , m_bleedsField(new CCDValueField(CCMeasurementUnitsFormatter::withControl(nullptr), this))
    , m_bleedsStepper(new QDoubleSpinBox(this))
    , m_cutLineCheck(new QCheckBox(vosk("Print cut marks"), this))
    , m_dotMarkCheck(new QCheckBox(vosk("Print dotted outlines"), this))
    , m_mirrorImageCheck(new QCheckBox(vosk("Mirror image"), this))
{
    setObjectName(QStringLiteral("PrintingOptions"));
    setWindowTitle(vosk("Print Options"));
    m_dpiField->setObjectName(QStringLiteral("dpiField"));
    m_bleedsField->setObjectName(QStringLiteral("bleedsField"));
    m_bleedsField->formatter()->setMinimum(0.0);
    m_bleedsField->formatter()->setMaximum(CCDPrintDefaults::kMaximumBleeds);
    m_dpiStepper->setRange(CCDPrintDefaults::kMinimumDpi, CCDPrintDefaults::kMaximumDpi);
    m_dpiStepper->setSingleStep(1);
    m_dpiStepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_dpiStepper->setFixedWidth(20);
    // The spin box rounds its value to its decimals. With the default two, a step of 0.125 inch
    // would land on 0.13.
    m_bleedsStepper->setDecimals(4);
    m_bleedsStepper->setFixedWidth(20);
    for (QAbstractSpinBox *stepper : {static_cast<QAbstractSpinBox *>(m_dpiStepper), static_cast<QAbstractSpinBox *>(m_bleedsStepper)}) {
        stepper->setKeyboardTracking(false);
        // Only the arrows stay visible, since typing belongs to the field beside them. The spin
        // box's own accessor to its line edit is protected, hence the child search.
        if (QLineEdit *edit = stepper->findChild<QLineEdit *>())
            edit->setVisible(false);
    }

    auto pair = [](QWidget *field, QWidget *stepper) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(field);
        row->addWidget(stepper);
        return row;
    };
    auto *form = new QFormLayout;
    form->addRow(vosk("Print Resolution (dpi)") + QLatin1Char(':'), pair(m_dpiField, m_dpiStepper));
    form->addRow(vosk("Bleed Size") + QLatin1Char(':'), pair(m_bleedsField, m_bleedsStepper));
    auto *marks = new QVBoxLayout;
    marks->addWidget(m_cutLineCheck);
    marks->addWidget(m_dotMarkCheck);
    marks->addWidget(m_mirrorImageCheck);
    form->addRow(vosk("Marking") + QLatin1Char(':'), marks);

    auto *buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(vosk("Cancel"), QDialogButtonBox::RejectRole);
    m_okButton = buttons->addButton(vosk("OK"), QDialogButtonBox::AcceptRole);
    m_okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A field still being typed in is read first; a refused value keeps the one shown.
        m_dpiField->commit();
        m_bleedsField->commit();
        done(1);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_dpiField, &CCDValueField::committed, this, [this] {
        // Without the blocker the stepper's valueChanged would write the number straight back into
        // the field.
        const QSignalBlocker block(m_dpiStepper);
        m_dpiStepper->setValue(m_dpiField->intValue());
    });
    connect(m_dpiStepper, &QSpinBox::valueChanged, this, [this](int value) { m_dpiField->setValue(value); });
    connect(m_bleedsField, &CCDValueField::committed, this, &CCDPrintingOptionsController::bleedsFieldChanged);
    connect(m_bleedsStepper, &QDoubleSpinBox::valueChanged, this, &CCDPrintingOptionsController::bleedsStepperChanged);
}

void CCDPrintingOptionsController::initWithOptionsDictionary(const QVariantMap &options)
{
    bool ok = false;
    int dpi = options.value(QStringLiteral("FTCustomDPI")).toInt(&ok);
    // A missing, unreadable or out-of-range resolution falls back to the default, whereas a bleed
    // out of range is moved to the nearest limit.
    if (!ok || !CCDPrintDefaults::isValidDpi(dpi))
        dpi = CCDPrintDefaults::kDefaultDpi;
    m_dpiField->setValue(dpi);
    {
        const QSignalBlocker block(m_dpiStepper);
        m_dpiStepper->setValue(dpi);
    }

    const BleedSteps steps = bleedSteps(CCMeasurementUnitsFormatter::currentUnits());
    const double bleeds = qBound(0.0, options.value(QStringLiteral("Bleeds")).toDouble(), CCDPrintDefaults::kMaximumBleeds);
    {
        // Blocked because a new range alone can change the value, which would run
        // bleedsStepperChanged. The range comes before the value, which is clamped to it: after a
        // switch from inches to millimetres, 10 would otherwise be cut to 3.9.
        const QSignalBlocker block(m_bleedsStepper);
        m_bleedsStepper->setSingleStep(steps.increment);
        m_bleedsStepper->setRange(0, steps.maximum);
        m_bleedsStepper->setValue(bleeds * pointsToUnit());
    }
    m_bleedsField->setValue(bleeds);
    // Cleared after both bleed controls are filled, so loading leaves no change recorded.
    m_bleedsIsChanged = false;

    m_cutLineCheck->setChecked(options.value(QStringLiteral("CutLines")).toBool());
    m_dotMarkCheck->setChecked(options.value(QStringLiteral("DottedMark")).toBool());
    m_mirrorImageCheck->setChecked(options.value(QStringLiteral("MirrorImage")).toBool());
}

void CCDPrintingOptionsController::bleedsFieldChanged()
{
    m_bleedsIsChanged = true;
    // Keeps the stepper's rounding out of the field: 10 points are 0.13888… inch, rounded to
    // 0.1389, which would come back as 10.0008 points.
    const QSignalBlocker block(m_bleedsStepper);
    m_bleedsStepper->setValue(m_bleedsField->value() * pointsToUnit());
}

void CCDPrintingOptionsController::bleedsStepperChanged(double value)
{
    m_bleedsIsChanged = true;
    // Rounding in the stepper or the conversion can put its top value slightly above the field's
    // maximum, so the result is capped.
    m_bleedsField->setValue(qMin(value / pointsToUnit(), CCDPrintDefaults::kMaximumBleeds));
}

int CCDPrintingOptionsController::dpi() const
{
    return m_dpiField->intValue();
}

// In points whatever unit is shown, and free of the stepper's rounding unless the arrows set it.
double CCDPrintingOptionsController::bleeds() const
{
    return m_bleedsField->value();
}

bool CCDPrintingOptionsController::cutLines() const
{
    return m_cutLineCheck->isChecked();
}

bool CCDPrintingOptionsController::dotMarks() const
{
    return m_dotMarkCheck->isChecked();
}

bool CCDPrintingOptionsController::mirrorImageCheck() const
{
    return m_mirrorImageCheck->isChecked();
}
