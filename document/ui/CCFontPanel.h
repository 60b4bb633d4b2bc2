#pragma once

#include <QFont>
#include <QFontDialog>
#include <QObject>
#include <QPointer>

// The font panel of the shared font manager: one non-modal font dialog for the process. It
// shows the font the manager hands it; a font the user picks becomes the manager's selected
// font and is announced (`fontChosen`), which the window applies to its selection.
class CCFontPanel : public QObject
{
    Q_OBJECT
public:
    static CCFontPanel *shared();
    // Makes the panel the font manager's (the application calls it at start).
    static void install();

    void showFont(const QFont &font, bool multiple);
    // An open panel shows the font of a new selection; a closed one stays closed.
    void followFont(const QFont &font, bool multiple);
    QFontDialog *dialog() const { return m_dialog; }
    // The dialog, made on first use (hidden).
    QFontDialog *makeDialog();

Q_SIGNALS:
    void fontChosen(const QFont &font);

private:
    CCFontPanel() = default;
    QPointer<QFontDialog> m_dialog;
    bool m_showing = false;
};
