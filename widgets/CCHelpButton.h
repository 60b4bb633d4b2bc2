#pragma once

#include <QPushButton>
#include <QString>
#include <QUrl>

#include <functional>

// Opens one page of the application's help book (the folder the bundle information names under
// "CFBundleHelpBookFolder", in the resource folder) in the user's browser. The page is a path
// relative to that folder; sub-folders are allowed, a path leading out of it is refused.
// Answers whether the page exists and was handed to the browser; when no browser takes it, an
// alert says where the page lies.
bool GoToMyHelpAnchor(const QString &pageName);

// The file a help page lives in; empty when the name leads out of the help book.
QString helpPagePath(const QString &pageName);

// How help pages are opened (the desktop's browser by default); tests replace it. A null
// opener restores the default.
void setHelpOpener(std::function<bool(const QUrl &)> opener);

// The round help button of dialogs: a press opens its page of the help book.
class CCHelpButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CCHelpButton(const QString &pageName = QString(), QWidget *parent = nullptr);

    QString pageName() const { return m_pageName; }
    void setPageName(const QString &pageName) { m_pageName = pageName; }

protected:
    // The page opens when the press ends, wherever the mouse was released: over the button or
    // after dragging off it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_pageName;
    bool m_pressed = false;
};
