#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// "Direct-to-Disc Printing": the tip shown before printing on a printer's CD/DVD tray, with
// "Don't show next time" kept in the user default "FTShowPrintingDialogAtStartUp".
class CCDPrintingAlertController : public QDialog
{
    Q_OBJECT
public:
    static const char *const kShowKey;      // "FTShowPrintingDialogAtStartUp"
    static const char *const kEasyPrintPage; // the printer maker's easy-print software page

    // The one window, made on first use (writes the default as yes when absent).
    static CCDPrintingAlertController *printingAlert();

    explicit CCDPrintingAlertController(QWidget *parent = nullptr);

    // Whether the tip is shown before a tray print.
    bool showDialogAtStartupCheck() const { return m_show; }
    // The check box: stores whether the tip shows next time (the box off).
    void showDialogAtStartupCheck(bool dontShow);
    // Runs the tip modally when it is to be shown; answers whether it was shown.
    bool runIfWanted();

    QCheckBox *checkBox() const { return m_check; }
    QLabel *textField() const { return m_text; }

private:
    bool m_show = true;
    QCheckBox *m_check;
    QPushButton *m_ok;
    QLabel *m_text;
};
