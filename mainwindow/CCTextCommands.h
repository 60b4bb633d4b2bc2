#pragma once

#include "mainwindow/CCWindowCommands.h"

#include <QObject>
#include <QPointer>
#include <QString>

class CCMainWindowController;
class CCTextEditView;
class QDialog;
class QLineEdit;

// The commands of one document window that act on the text being edited in place: finding a
// string in it (the Find panel and its steps), ligatures, the writing direction of its
// paragraphs; and bringing the selection into view. Without a text being edited the text
// commands do not apply (their menu items are greyed). Attached to every new window once
// `attachToWindows` has run (the program's start-up).
class CCTextCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The commands attached to the controller; null when none are.
    static CCTextCommands *of(CCMainWindowController *controller);

    // The editor of the text edited in place in this window; null when none is.
    CCTextEditView *activeEditor() const;

    // The Find menu's steps by the item's tag: 1 shows the Find panel, 2 finds the next match,
    // 3 the previous one, 7 takes the editor's selection as the string to find.
    bool canPerformFind(int tag) const;
    void performFind(int tag);
    // The string searched for, shared by every window (as the find pasteboard is).
    static QString findString();
    static void setFindString(const QString &text);
    // Selects the next (or previous) occurrence in the edited text, around its end; false, with
    // a beep, when the text holds none.
    bool findNext(bool forward);
    // The Find panel of this window, made on first use.
    QDialog *findPanel();

    // Scrolls the canvas so that the selection (or the edited text) is in view.
    bool canCenterSelection() const;
    void centerSelectionInVisibleArea();

    // Ligatures of the edited text box: 0 the standard ones, 1 none, 2 all.
    bool canChangeLigatures() const;
    void setLigatures(int mode);
    // Turns the paragraphs of the edited text's selection right to left, or back.
    bool canToggleWritingDirection() const;
    void toggleBaseWritingDirection();
    // Checking spelling while typing, for the edited text and as the preference for the next.
    static bool isContinuousSpellCheckingOn();
    void toggleContinuousSpellChecking();
    // The design element's default text takes the preferences' default font (the texts made
    // from then on are styled from it).
    void updateDefaultFont();

private:
    explicit CCTextCommands(CCMainWindowController *controller);

    QPointer<CCMainWindowController> m_controller;
    QPointer<QDialog> m_panel;
    QPointer<QLineEdit> m_field;
};
