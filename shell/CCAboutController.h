#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QScrollArea;
class QTextBrowser;
class QTimer;

// The about panel: borderless and white, with the version line, the copyright line and the
// credits, which scroll upwards by themselves and start again from the top at their end. It
// runs application-modally; any key or click inside it closes it, and the key goes no further.
class CCAboutPanel : public QDialog
{
    Q_OBJECT
public:
    explicit CCAboutPanel(QWidget *parent = nullptr);

    QLabel *versionField() const { return m_versionField; }
    QLabel *copyrightField() const { return m_copyrightField; }
    QTextBrowser *textView() const { return m_textView; }

    // The credits as shown: six line breaks, the credits, seven line breaks.
    static QString textToScroll();
    // The version line, "Version %@ (v%@)" of the short version and the build.
    static QString versionLine();

    void startScrollingAnimation();
    void stopScrollingAnimation();
    void scrollOneUnit();
    void setScrollAmount(int amount);
    int scrollAmount() const;
    int tickCount() const { return m_tickCnt; }
    bool isScrolling() const;

    // Runs the panel application-modally until a key or click closes it.
    int showPanel();
    void hidePanel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_versionField = nullptr;
    QLabel *m_copyrightField = nullptr;
    QTextBrowser *m_textView = nullptr;
    QTimer *m_scrollingTimer = nullptr;
    int m_tickCnt = 0;
};

// Shows a new about panel for each request (the application's "About" item).
namespace CCAboutController {
void aboutWindow();
}
