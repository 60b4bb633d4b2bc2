/*
 * Keeps one program-wide hook that fills a window's source panel, and finds the stacked pages in
 * that panel.
 */
#include "mainwindow/CCSourcePanel.h"

#include "mainwindow/CCMainWindowController.h"

#include <QStackedWidget>

namespace CCSourcePanel {

namespace {
// Created on first use, so it exists however early setInstaller is called.
Installer &installer()
{
    static Installer hook;
    return hook;
}
} // namespace

void setInstaller(Installer hook)
{
    installer() = std::move(hook);
}

void fill(CCMainWindowController *controller)
{
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (installer() && controller)
        installer()(controller);
}

QStackedWidget *pages(CCMainWindowController *controller)
{
    QWidget *panel = controller ? controller->sourcePanel() : nullptr;
    return panel ? panel->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace CCSourcePanel
