#pragma once
// Clicks the help button ("help") of a window with the help opener replaced, and answers the
// addresses it asked to open: what a dialog's help button does, without a browser.

#include "widgets/CCHelpButton.h"

#include <QList>
#include <QTest>
#include <QUrl>
#include <QWidget>

namespace lumora::test {

// Empty when the window has no visible help button. With `dragOff` the mouse is pressed on the
// button, dragged off it and released outside.
inline QList<QUrl> clickHelpButton(QWidget *window, bool dragOff = false)
{
    auto *help = window ? window->findChild<CCHelpButton *>(QStringLiteral("help")) : nullptr;
    if (!help || !help->isVisible())
        return {};
    QList<QUrl> opened;
    setHelpOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    if (dragOff) {
        const QPoint outside(help->width() + 40, help->height() + 40);
        QTest::mousePress(help, Qt::LeftButton);
        QTest::mouseMove(help, outside);
        QTest::mouseRelease(help, Qt::LeftButton, {}, outside);
    } else {
        QTest::mouseClick(help, Qt::LeftButton);
    }
    setHelpOpener({});
    return opened;
}

} // namespace lumora::test
