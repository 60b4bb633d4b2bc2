#pragma once

#include <QColor>
#include <QColorDialog>
#include <QObject>
#include <QPointer>

#include <functional>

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
    // A colour well of a panel (the inspector's) is active: picked colours belong to that well,
    // and the document windows neither take them nor show their selection's colour.
    static void setWellActiveQuery(std::function<bool()> query);
    static bool isWellActive();

Q_SIGNALS:
    void colorChosen(const QColor &color);

private:
    CCColorPanel() = default;
    QPointer<QColorDialog> m_dialog;
    bool m_showing = false;
};
