/*
 * Turns a page name into a file in the help book and hands it to a replaceable opener function.
 * CCHelpButton ends its mouse and key handling in GoToMyHelpAnchor(), which checks the name
 * through helpPagePath() and falls back to an alert when the opener refuses. The opener is shared
 * by the whole program.
 */
#include "widgets/CCHelpButton.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>

Q_LOGGING_CATEGORY(lcHelp, "lumora.help")

namespace {

// Returns a reference to a function-local static, so it exists from the first use and
// setHelpOpener() can assign to it.
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return open;
}

} // namespace

void setHelpOpener(std::function<bool(const QUrl &)> open)
{
    opener() = open ? std::move(open) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QString helpPagePath(const QString &pageName)
{
    const QString folderName = FTBundleInfo(QStringLiteral("CFBundleHelpBookFolder")).toString();
    if (folderName.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(CCEnvironment::resourcePath() + QLatin1Char('/') + folderName);
    const QString path = QDir::cleanPath(QStringLiteral("%1/%2").arg(folder, pageName));
    // The path is already cleaned, so ".." parts are resolved before this test. The added slash
    // keeps a sibling "Help2" from passing as part of "Help", and an empty page name fails too,
    // since cleaning strips its trailing slash.
    if (!path.startsWith(folder + QLatin1Char('/')))
        return {};
    return path;
}

bool GoToMyHelpAnchor(const QString &pageName)
{
    const QString path = helpPagePath(pageName);
    // A sub-folder's name passes helpPagePath() but is not a file, so it ends here with a warning
    // and no alert.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCWarning(lcHelp) << "no help page" << pageName;
        return false;
    }
    if (opener()(QUrl::fromLocalFile(path)))
        return true;
    // No browser took the page: where it lies, so the user can open it by hand.
    QMessageBox box(QMessageBox::Information, FTLocalizedString("Help", "cc"),
                    FTLocalizedString("The help pages could not be opened in a web browser.", "cc"), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setInformativeText(FTLocalizedString("Open this file in a web browser to read them:", "cc") + QLatin1Char('\n')
                           + QDir::toNativeSeparators(path));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    return false;
}

CCHelpButton::CCHelpButton(const QString &pageName, QWidget *parent) : QPushButton(parent), m_pageName(pageName)
{
    setIcon(style()->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    setToolTip(FTLocalizedString("Help", "cc"));
    setFixedSize(26, 26);
    setFlat(true);
}

void CCHelpButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    // Read after the base class has handled the press, since that is what sets the button down.
    if (event->button() == Qt::LeftButton)
        m_pressed = isDown();
}

void CCHelpButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The button shows itself up again once the mouse leaves it, but the press still ends here.
    const bool pressed = m_pressed && event->button() == Qt::LeftButton;
    // Cleared before the page opens, because the alert may run its own event loop; one press opens
    // one page.
    if (pressed)
        m_pressed = false;
    QPushButton::mouseReleaseEvent(event);
    if (pressed)
        GoToMyHelpAnchor(m_pageName);
}

void CCHelpButton::keyPressEvent(QKeyEvent *event)
{
    // These keys open the page at once and do not reach QPushButton, so they emit no clicked().
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        GoToMyHelpAnchor(m_pageName);
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
