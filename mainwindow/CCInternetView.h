#pragma once

#include <QPointer>
#include <QWidget>

class CCMainWindowController;
class QTextBrowser;

// The strip that shows the web address of a picture taken from the web image search: a link
// whose target and text are the address. The address is outside input: it is escaped before
// it becomes markup, and non-ASCII text stays whole.
class CCInternetView : public QWidget
{
    Q_OBJECT
public:
    explicit CCInternetView(QWidget *parent = nullptr);

    void setWindowController(CCMainWindowController *controller) { m_controller = controller; }
    QString address() const { return m_address; }
    // Shows an address (nothing when it is already shown).
    void setAddress(const QString &address);
    QTextBrowser *textView() const { return m_text; }
    // The markup that shows an address.
    static QString anchorHtml(const QString &address);
    static constexpr int kHeight = 22;

private:
    void selectionChanged();

    QPointer<CCMainWindowController> m_controller;
    QTextBrowser *m_text;
    QString m_address;
};
