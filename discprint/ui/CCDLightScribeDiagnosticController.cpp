/*
 * Drives one diagnosis and shows its results row by row in a modal window. runFor builds the
 * window over the shared library, starts the diagnosis and then enters the dialog's loop;
 * fieldsChanged refills the value labels and finished releases the controls. The enabled state of
 * OK doubles as the mark that the diagnosis is over, and reject relies on it, so code that starts
 * a diagnosis must also see that the button is enabled again.
 */
#include "discprint/ui/CCDLightScribeDiagnosticController.h"

#include "discprint/CCDLightScribeDiagnostic.h"
#include "discprint/LSLibrary.h"
#include "foundation/FTBundle.h"
#include "widgets/GUIBinder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CCDLightScribeDiagnosticController::CCDLightScribeDiagnosticController(LSLibrary &library, QWidget *parent)
    : QDialog(parent)
    , m_diagnostic(new CCDLightScribeDiagnostic(library, this))
    , m_progress(new QProgressBar(this))
    , m_ok(new QPushButton(this))
{
    setObjectName(QStringLiteral("lightScribeDiagnostics"));
    setWindowTitle(FTLocalizedString("LightScribe Diagnostics", "vosk"));
    static const char *const names[4] = {"Drive", "Manufacturer", "Model", "Media"};
    auto *form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        m_captions[i] = new QLabel(lableFor(FTLocalizedString(names[i], "vosk"), kLabelColon), this);
        m_values[i] = new QLabel(this);
        m_values[i]->setWordWrap(true);
        m_values[i]->setMinimumWidth(300);
        form->addRow(m_captions[i], m_values[i]);
    }
    // With minimum and maximum both 0, Qt draws a moving busy bar instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_ok->setText(FTLocalizedString("OK", "vosk"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // This calls done directly and so bypasses reject; a disabled button cannot be clicked, so the
    // same rule holds.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_diagnostic, &CCDLightScribeDiagnostic::fieldsChanged, this, &CCDLightScribeDiagnosticController::refresh);
    connect(m_diagnostic, &CCDLightScribeDiagnostic::finished, this, [this] {
        m_ok->setEnabled(true);
        m_progress->hide();
    });
}

CCDLightScribeDiagnosticController::~CCDLightScribeDiagnosticController() = default;

int CCDLightScribeDiagnosticController::runFor(int index, QWidget *parent)
{
    CCDLightScribeDiagnosticController window(LSLibrary::shared(), parent);
    // The start must come before exec, which does not return until the window is closed.
    window.detectingMedia(index);
    return window.exec();
}

void CCDLightScribeDiagnosticController::detectingMedia(int index)
{
    m_ok->setEnabled(false);
    m_progress->show();
    m_diagnostic->detectingMedia(index);
    // If nothing is running after the call, the controls are released here without waiting for
    // finished; otherwise reject would keep refusing to close the window.
    if (!m_diagnostic->isRunning()) {
        m_ok->setEnabled(true);
        m_progress->hide();
    }
}

void CCDLightScribeDiagnosticController::reject()
{
    // The window closes only when the diagnosis has ended, as its button does.
    if (m_ok->isEnabled())
        QDialog::reject();
}

void CCDLightScribeDiagnosticController::refresh()
{
    const CCDLightScribeDiagnostic::Fields &f = m_diagnostic->fields();
    m_values[0]->setText(f.drive);
    m_values[1]->setText(f.manufacturer);
    m_values[2]->setText(f.model);
    m_values[3]->setText(f.mediaVersion);
}

QString CCDLightScribeDiagnosticController::valueOf(int row) const
{
    // A row outside 0 to 3 gives a null string instead of reading past the array.
    return row >= 0 && row < 4 ? m_values[row]->text() : QString();
}

QString CCDLightScribeDiagnosticController::captionOf(int row) const
{
    return row >= 0 && row < 4 ? m_captions[row]->text() : QString();
}
