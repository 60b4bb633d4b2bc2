#pragma once

#include <QDialog>

class CCMainWindowController;
class QCheckBox;
class QLabel;
class QPushButton;

// The collage tip: shown (one window per run) before the first collage is placed, telling how
// to fill the picture frames; "Don't show next time" turns it off for good
// ("FTShowCollageDialogAtStartUp").
class CCDCollageAlertController : public QDialog
{
    Q_OBJECT
public:
    static CCDCollageAlertController *collageAlert();
    // Whether the tip is still to be shown (YES, and written so, when the setting is absent).
    bool showDialogAtStartupCheck() const;
    // Runs the tip as a sheet on the window, modally.
    void runOn(CCMainWindowController *controller);
    void showWindow();

    QCheckBox *showDialogAtStartupCheckBox() const { return m_showDialogAtStartupCheck; }
    QPushButton *okButton() const { return m_okButton; }
    QLabel *alertTextLabel() const { return m_alertTextLabel; }

private:
    CCDCollageAlertController();
    void showDialogAtStartupCheckChanged();

    QCheckBox *m_showDialogAtStartupCheck = nullptr;
    QPushButton *m_okButton = nullptr;
    QLabel *m_alertTextLabel = nullptr;
};
