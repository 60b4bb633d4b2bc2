#pragma once

#include <QColor>
#include <QColorDialog>
#include <QObject>
#include <QPointer>

// The shared colour panel: one non-modal colour dialog for the process. Showing a colour (the
// selection's) is no choice of the user's; a colour the user picks is announced
// (`colorChosen`), and the front window gives it to its selection.
class CCColorPanel : public QObject
{
    Q_OBJECT
public:
    static CCColorPanel *shared();

    void show();
    bool isVisible() const { return m_dialog && m_dialog->isVisible(); }
    // Shows a colour without announcing it.
    void showColor(const QColor &color);
    QColorDialog *dialog();

Q_SIGNALS:
    void colorChosen(const QColor &color);

private:
    CCColorPanel() = default;
    QPointer<QColorDialog> m_dialog;
    bool m_showing = false;
};
