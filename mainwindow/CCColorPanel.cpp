/*
 * Keeps one Qt colour dialog for the whole process, built at the first call that needs it and
 * handed to ProgramEnd for deletion. Changes in the dialog reach listeners through colorChosen,
 * except while showColor sets the colour. Whether a panel's colour well is active is asked of a
 * query installed from outside; until one is set, the answer is false.
 */
#include "mainwindow/CCColorPanel.h"

#include "foundation/FTBundle.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>

namespace {

void releasePanelDialog()
{
    delete CCColorPanel::shared()->dialog();
}

std::function<bool()> &wellActiveQuery()
{
    static std::function<bool()> query;
    return query;
}

} // namespace

void CCColorPanel::setWellActiveQuery(std::function<bool()> query)
{
    wellActiveQuery() = std::move(query);
}

bool CCColorPanel::isWellActive()
{
    return wellActiveQuery() && wellActiveQuery()();
}

CCColorPanel *CCColorPanel::shared()
{
    static CCColorPanel *panel = new CCColorPanel;
    return panel;
}

QColorDialog *CCColorPanel::dialog()
{
    if (!m_dialog) {
        m_dialog = new QColorDialog;
        ProgramEnd::atApplicationEnd(releasePanelDialog);
        m_dialog->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
        m_dialog->setWindowTitle(FTLocalizedString("Colors", "cc"));
        connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor &chosen) {
            if (!m_showing)
                Q_EMIT colorChosen(chosen);
        });
    }
    return m_dialog;
}

void CCColorPanel::show()
{
    dialog()->show();
    m_dialog->raise();
}

void CCColorPanel::showColor(const QColor &color)
{
    // setCurrentColor emits currentColorChanged before it returns, so the flag has to cover just
    // this call.
    m_showing = true;
    dialog()->setCurrentColor(color);
    m_showing = false;
}
