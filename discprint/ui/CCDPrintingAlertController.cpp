/*
 * Shows a printing tip with a link and a check box, and remembers whether to show it again.
 * printingAlert hands out one shared window; its constructor loads the stored choice into m_show,
 * and runIfWanted consults that field before it opens the dialog. Toggling the box updates both
 * the field and the stored setting, so the choice counts for the next call in this run as well as
 * for the next start.
 */
#include "discprint/ui/CCDPrintingAlertController.h"

#include "foundation/FTBundle.h"
#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

const char *const CCDPrintingAlertController::kShowKey = "FTShowPrintingDialogAtStartUp";
const char *const CCDPrintingAlertController::kEasyPrintPage = "https://epson.com/easyprint";

namespace {
// The QPointer turns null by itself when the window is destroyed. printingAlert then makes a new
// one, and releaseAlert deletes a null pointer, which does nothing.
QPointer<CCDPrintingAlertController> &sharedAlert()
{
    static QPointer<CCDPrintingAlertController> shared;
    return shared;
}

void releaseAlert()
{
    delete sharedAlert().data();
}
} // namespace

CCDPrintingAlertController *CCDPrintingAlertController::printingAlert()
{
    QPointer<CCDPrintingAlertController> &shared = sharedAlert();
    if (!shared) {
        shared = new CCDPrintingAlertController;
        // The window is made without a parent, so no parent widget deletes it; its release is
        // registered here instead.
        ProgramEnd::atApplicationEnd(releaseAlert);
    }
    return shared;
}

CCDPrintingAlertController::CCDPrintingAlertController(QWidget *parent)
    : QDialog(parent)
    , m_check(new QCheckBox(this))
    , m_ok(new QPushButton(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("printingAlert"));
    QSettings settings;
    if (!settings.contains(QLatin1String(kShowKey)))
        settings.setValue(QLatin1String(kShowKey), true);
    m_show = settings.value(QLatin1String(kShowKey), true).toBool();

    setWindowTitle(FTLocalizedString("Direct-to-Disc Printing", "vosk"));
    const QString tip = FTLocalizedString(
        "For successful printing on CD/DVD:\n\n1. Make sure the page size in Tray Type > Page Setup... in the Print "
        "dialog was set as required in the printer's manual.\n\n2. Switch the printer on, place the disc onto the "
        "printer's CD/DVD tray and install the tray into the printer.\n\n3. Click Next to print at once: where "
        "the printer's driver offers them, this program chooses the CD/DVD tray and the Media Type of a disc "
        "itself.\nTo choose them yourself, click Print... instead, then Properties in the system's Print dialog, "
        "and set Media Type on its Advanced tab.\n\nCanon printers:\nSet Media Type to Printable Disc.\n\nEpson "
        "printers:\nSet Media Type to CD/DVD.\n\nNote: To avoid setting up Media Type manually, install Epson EasyPrint software:",
        "vosk");
    const QString link = QLatin1String(kEasyPrintPage);
    m_text->setTextFormat(Qt::RichText);
    // The text is escaped before the line breaks are replaced. In the other order the inserted
    // break tags would be escaped too and would appear as text.
    m_text->setText(tip.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) + QLatin1String("<br>")
                    + QStringLiteral("<a href=\"%1\">%1</a>").arg(link.toHtmlEscaped()));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // QLabel emits linkActivated only while it does not open links itself, and the handler below
    // needs that signal to close the window as well.
    m_text->setOpenExternalLinks(false);
    QFont font = m_text->font();
    font.setPointSize(11);
    m_text->setFont(font);
    connect(m_text, &QLabel::linkActivated, this, [this](const QString &url) {
        QDesktopServices::openUrl(QUrl(url));
        done(0);
    });
    m_check->setText(FTLocalizedString("Don't show next time", "vosk"));
    // The box means the opposite of m_show. It is set before toggled is connected, so filling it
    // in does not write the setting.
    m_check->setChecked(!m_show);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { showDialogAtStartupCheck(on); });
    m_ok->setText(FTLocalizedString("OK", "vosk"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(0); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    m_text->setFocus();
}

void CCDPrintingAlertController::showDialogAtStartupCheck(bool dontShow)
{
    m_show = !dontShow;
    QSettings().setValue(QLatin1String(kShowKey), m_show);
}

bool CCDPrintingAlertController::runIfWanted()
{
    // The field is read afresh on each call: once the box has been ticked, the next call returns
    // false without opening the window. The result of exec is not used, so closing with Escape
    // counts as shown too.
    if (!m_show)
        return false;
    exec();
    hide();
    return true;
}
