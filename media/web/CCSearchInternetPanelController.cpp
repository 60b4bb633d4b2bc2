/*
 * Builds the keyword dialog by hand and reports its outcome through one callback. Both buttons end
 * in done(), whose finished signal runs the closure connected in runSheet; that closure reads the
 * text, schedules the sheet's deletion and then tells the caller. A sheet made by runSheet
 * therefore belongs to itself, and a caller that keeps the returned pointer must guard it.
 */
#include "media/web/CCSearchInternetPanelController.h"

#include "foundation/FTBundle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

} // namespace

CCSearchInternetPanelController::CCSearchInternetPanelController(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("searchInternetPanel"));
    setWindowTitle(cc("Search on the Internet"));
    m_searchFieldLabel = new QLabel(cc("Enter keywords for the Internet search") + QLatin1Char(':'), this);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchInternetField"));
    m_searchField->setMinimumWidth(280);
    m_buttonCancel = new QPushButton(cc("Cancel"), this);
    m_buttonCancel->setObjectName(QStringLiteral("searchInternetCancel"));
    m_buttonOK = new QPushButton(cc("OK"), this);
    m_buttonOK->setObjectName(QStringLiteral("searchInternetOK"));
    m_buttonOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonCancel);
    buttons->addWidget(m_buttonOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_searchFieldLabel);
    layout->addWidget(m_searchField);
    layout->addLayout(buttons);
    connect(m_buttonOK, &QPushButton::clicked, this, &CCSearchInternetPanelController::search);
    connect(m_buttonCancel, &QPushButton::clicked, this, &CCSearchInternetPanelController::cancel);
}

QString CCSearchInternetPanelController::searchString() const
{
    return m_searchField->text();
}

void CCSearchInternetPanelController::search()
{
    done(1);
}

void CCSearchInternetPanelController::cancel()
{
    done(0);
}

CCSearchInternetPanelController *CCSearchInternetPanelController::runSheet(
    QWidget *window, std::function<void(int code, const QString &text)> done)
{
    auto *sheet = new CCSearchInternetPanelController(window);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Escape and the window's close button arrive here too, as code 0, because QDialog turns both
    // into a rejection. The text is copied before the callback runs, and deleteLater() keeps the
    // sheet alive until control is back in the event loop, since it is still emitting this signal.
    connect(sheet, &QDialog::finished, sheet, [sheet, done = std::move(done)](int code) {
        const QString text = sheet->searchString();
        sheet->deleteLater();
        if (done)
            done(code, text);
    });
    // open() returns at once, so the answer can only come through the callback.
    sheet->open();
    sheet->m_searchField->setFocus();
    return sheet;
}
