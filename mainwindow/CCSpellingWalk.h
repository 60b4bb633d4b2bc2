#pragma once

#include "mainwindow/CCWindowCommands.h"
#include "model/CFTComponent.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class CCMainWindowController;
class CCSpellingPanel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QLabel;

// The spelling check of a document window (Edit > Spelling > Check Spelling). It walks the text
// objects of the current design element: page after page (not the master pages), each page's
// foreground and then its background, each in stacking order; a chain of linked text boxes is
// taken from its first box, box after box, and plain texts on their own. Each text is checked
// with the text engine's Hunspell checker; a misspelled word stops the walk in the spelling
// panel (word, guesses, Change, Ignore, Find Next), where Find Next goes on. When the walk comes
// back to a text it has checked in this round (the one it started with, or the next one left
// when that one has gone), it shows that text's page and layer, deselects everything and beeps
// once.
//
// Attached to every new window once `attachToWindows` has run (the program's start-up).
class CCSpellingWalk : public CCWindowCommands
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The walk attached to the controller; null when none is.
    static CCSpellingWalk *of(CCMainWindowController *controller);
    // Makes the model's spelling step stop at misspelled words in the shared panel (once; the
    // program's start-up).
    static void install();

    // The text after `component` in the walk's order (the first one for null; after the last
    // the first again); null when there is none or `component` is not part of the order.
    CFTComponent *nextForCheckSpellingAfterComponent(CFTComponent *component) const;
    FTComponentList spellingOrder() const;

    // Starts a walk (or goes on with the one running) on the next idle turn.
    void checkSpelling();
    // Shows the spelling panel.
    void showGuessPanel();
    // One step: `checked` has just been checked (null at the start).
    void nextStep(CFTComponent *checked);
    // Stops the walk (the panel was closed).
    void stop();
    // Ends a running walk whose text has gone (the one shown, or every text): nothing is left
    // selected and the end is signalled as a round's end is. Nothing happens without a walk.
    void endWithoutText();
    bool isRunning() const { return !m_checked.isEmpty(); }

    // How the end of a round is signalled (the system's beep; tests count).
    static std::function<void()> &beeper();

private:
    explicit CCSpellingWalk(CCMainWindowController *controller);

    QPointer<CCMainWindowController> m_controller;
    // The texts checked in this round (compared, never used: one may have gone since).
    QSet<const CFTComponent *> m_checked;
};

// The spelling panel shared by every window: the misspelled word (editable: what Change puts
// in), the checker's guesses, Change, Ignore (the word, for the rest of the run) and Find Next.
class CCSpellingPanel : public QDialog
{
    Q_OBJECT
public:
    static CCSpellingPanel *shared();
    // Words ignored for the rest of the run.
    static QSet<QString> &ignoredWords();
    // The first misspelled, not ignored word of `text` at or after `from`: its position and
    // length; false when there is none.
    static bool findMisspelling(const QString &text, int from, int *location, int *length);

    // Shows the first misspelled word of the component (from `from`); false when there is none.
    bool showWordIn(CCMainWindowController *controller, CFTComponent *component, int from = 0);
    CFTComponent *component() const { return m_component; }
    QString word() const;
    QLineEdit *wordField() const { return m_word; }
    QListWidget *guessList() const { return m_guesses; }
    QPushButton *changeButton() const { return m_change; }
    QPushButton *ignoreButton() const { return m_ignore; }
    QPushButton *findNextButton() const { return m_findNext; }

    void change();
    void ignore();
    void findNext();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CCSpellingPanel();
    // The text a component's check covers and where it starts in the component's storage.
    static QString checkedText(CFTComponent *component, int *offset);
    void clear();
    void goOnAfter(int position);

    QPointer<CCMainWindowController> m_controller;
    CFTComponent *m_component = nullptr;
    int m_location = -1;
    int m_length = 0;
    QLineEdit *m_word;
    QListWidget *m_guesses;
    QLabel *m_status;
    QPushButton *m_change;
    QPushButton *m_ignore;
    QPushButton *m_findNext;
};
