/*
 * Connects the font manager to a font dialog made on first use. The presenter callback opens the
 * dialog with a font, while the follower callback updates it only when it is visible. A pick goes
 * to the manager first and then out as fontChosen; m_showing mutes that path while the panel sets
 * the font itself.
 */
#include "document/ui/CCFontPanel.h"

#include "document/CCFontManager.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QFontDialog>

namespace {

// The dialog goes with the application object (a widget must not outlive it).
void releasePanelDialog()
{
    // The pointer is a QPointer, so a dialog that is already gone reads as null and the delete
    // does nothing.
    delete CCFontPanel::shared()->dialog();
}

} // namespace

CCFontPanel *CCFontPanel::shared()
{
    static CCFontPanel *panel = new CCFontPanel;
    return panel;
}

void CCFontPanel::install()
{
    CCFontManager::shared().setPanelPresenter(
        [](const QFont &font, bool multiple) { CCFontPanel::shared()->showFont(font, multiple); });
    CCFontManager::shared().setSelectionFollower(
        [](const QFont &font, bool multiple) { CCFontPanel::shared()->followFont(font, multiple); });
}

void CCFontPanel::followFont(const QFont &font, bool multiple)
{
    Q_UNUSED(multiple);
    if (!m_dialog || !m_dialog->isVisible())
        return;
    // setCurrentFont can emit currentFontChanged before it returns, so the flag must enclose the
    // call.
    m_showing = true;
    m_dialog->setCurrentFont(font);
    m_showing = false;
}

QFontDialog *CCFontPanel::makeDialog()
{
    if (!m_dialog) {
        m_dialog = new QFontDialog;
        ProgramEnd::atApplicationEnd(releasePanelDialog);
        m_dialog->setOption(QFontDialog::NoButtons);
        m_dialog->setOption(QFontDialog::DontUseNativeDialog);
        m_dialog->setWindowTitle(tr("Fonts"));
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_dialog, &QFontDialog::currentFontChanged, this, [this](const QFont &chosen) {
            // Showing a font is no choice of the user's.
            if (m_showing)
                return;
            CCFontManager::shared().setSelectedFont(chosen);
            Q_EMIT fontChosen(chosen);
        });
    }
    return m_dialog;
}

void CCFontPanel::showFont(const QFont &font, bool multiple)
{
    Q_UNUSED(multiple);
    makeDialog();
    m_showing = true;
    m_dialog->setCurrentFont(font);
    m_showing = false;
    m_dialog->show();
    m_dialog->raise();
}
