/*
 * Keeps one tip dialog for the whole run and ties its check box to a stored setting.
 * collageAlert() builds the dialog on first use and registers its deletion with ProgramEnd; later
 * calls get the same object. The setting says "show" while the check box says "don't show", so
 * each passage between them is negated. runOn() reads the setting again before the dialog appears,
 * and a toggle writes it back at once, without waiting for OK.
 */
#include "media/designs/CCDCollageAlertController.h"

#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "platform/ProgramEnd.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString kShowKey = QStringLiteral("FTShowCollageDialogAtStartUp");

QPointer<CCDCollageAlertController> &sharedAlert()
{
    // A QPointer turns null when the dialog is deleted, so the deletion at the end does nothing if
    // the dialog has already gone, and collageAlert() would then build a new one.
    static QPointer<CCDCollageAlertController> shared;
    return shared;
}

// The window has no parent: it goes before the application does.
void releaseCollageAlert()
{
    delete sharedAlert().data();
}

} // namespace

CCDCollageAlertController *CCDCollageAlertController::collageAlert()
{
    if (!sharedAlert()) {
        sharedAlert() = new CCDCollageAlertController;
        ProgramEnd::atApplicationEnd(releaseCollageAlert);
    }
    return sharedAlert();
}

CCDCollageAlertController::CCDCollageAlertController() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("CollageAlert"));
    setWindowTitle(FTLocalizedString("Collages", "vosk"));
    QSettings settings;
    if (!settings.contains(kShowKey))
        settings.setValue(kShowKey, true);

    m_alertTextLabel = new QLabel(
        FTLocalizedString("The selected collage will be added to the document.\n\nTo replace the default pictures using "
                          "your own:\n-Select the collage\n-Drag and drop the desired picture to one of the picture "
                          "frames.\n\nTo replace the default pictures automatically:\n-Make sure that the "
                          "\"Automatically replace text and images\" option is checked in the program's "
                          "Preferences\n-Choose the import source in the Import Tab of the Source Panel and import "
                          "the desired pictures.",
                          "vosk"),
        this);
    m_alertTextLabel->setWordWrap(true);
    m_alertTextLabel->setMinimumWidth(380);
    m_showDialogAtStartupCheck = new QCheckBox(FTLocalizedString("Don't show next time", "vosk"), this);
    m_showDialogAtStartupCheck->setChecked(!showDialogAtStartupCheck());
    m_okButton = new QPushButton(FTLocalizedString("OK", "vosk"), this);
    m_okButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_showDialogAtStartupCheck);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_alertTextLabel);
    layout->addLayout(buttons);

    // Connected after the first setChecked(), so filling in the box does not itself write the
    // setting.
    connect(m_showDialogAtStartupCheck, &QCheckBox::toggled, this, [this] { showDialogAtStartupCheckChanged(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { done(0); });
}

bool CCDCollageAlertController::showDialogAtStartupCheck() const
{
    return QSettings().value(kShowKey, true).toBool();
}

void CCDCollageAlertController::showDialogAtStartupCheckChanged()
{
    QSettings().setValue(kShowKey, !m_showDialogAtStartupCheck->isChecked());
}

void CCDCollageAlertController::runOn(CCMainWindowController *controller)
{
    // The dialog outlives a showing, so the box could be out of date here. If this changes its
    // state, toggled fires and stores the value just read, which alters nothing.
    m_showDialogAtStartupCheck->setChecked(!showDialogAtStartupCheck());
    if (controller)
        controller->runSheet(this);
    else
        exec();
}

void CCDCollageAlertController::showWindow()
{
    show();
    raise();
}
