#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The small sheet that asks for the keywords of a web image search started from the menu
// (Insert > Image > Search on the Internet…): "Enter keywords for the Internet search:", a
// field, Cancel and OK. OK ends it with code 1, Cancel with 0.
class CCSearchInternetPanelController : public QDialog
{
    Q_OBJECT
public:
    explicit CCSearchInternetPanelController(QWidget *parent = nullptr);

    QString searchString() const;
    QLineEdit *searchField() const { return m_searchField; }
    QPushButton *okButton() const { return m_buttonOK; }
    QPushButton *cancelButton() const { return m_buttonCancel; }

    void search();
    void cancel();

    // Shows the sheet on `window` (window-modal, not waiting); `done` gets the code and the text.
    static CCSearchInternetPanelController *runSheet(QWidget *window,
                                                     std::function<void(int code, const QString &text)> done);

private:
    QLabel *m_searchFieldLabel = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_buttonOK = nullptr;
    QPushButton *m_buttonCancel = nullptr;
};
