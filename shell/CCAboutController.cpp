/*
 * Shows a frameless panel whose credits are moved by a timer, one scroll bar unit per tick.
 * aboutWindow() runs the panel in a nested event loop through showPanel(); being shown starts the
 * timer, and a key or mouse press ends in hidePanel(), which stops the timer and leaves the loop.
 * m_tickCnt, reset at each start, holds back the first move.
 */
#include "shell/CCAboutController.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

CCAboutPanel::CCAboutPanel(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("About"));
    // aboutWindow() keeps the panel on the stack, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setFixedSize(340, 380);

    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(FTBundleInfo(QStringLiteral("NSHumanReadableCompleteName")).toString(), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    m_versionField = new QLabel(versionLine(), this);
    m_versionField->setAlignment(Qt::AlignCenter);
    QPalette versionColour = m_versionField->palette();
    versionColour.setColor(QPalette::WindowText, QColor::fromRgbF(172 / 255.0, 195 / 255.0, 210 / 255.0, 1));
    m_versionField->setPalette(versionColour);
    m_copyrightField = new QLabel(FTBundleInfo(QStringLiteral("NSHumanReadableCopyright")).toString(), this);
    m_copyrightField->setAlignment(Qt::AlignCenter);
    m_copyrightField->setWordWrap(true);
    m_textView = new QTextBrowser(this);
    m_textView->setFrameShape(QFrame::NoFrame);
    // The scroll bars are only hidden: the vertical one still holds the range and position that
    // the animation works with.
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Following a link would replace the credits in the view.
    m_textView->setOpenLinks(false);
    // Without focus here, key presses reach the panel's own handler instead of scrolling the text.
    m_textView->setFocusPolicy(Qt::NoFocus);
    m_textView->setHtml(textToScroll());
    // Clicks on the credits close the panel too.
    m_textView->viewport()->installEventFilter(this);
    layout->addWidget(name);
    layout->addWidget(m_versionField);
    layout->addWidget(m_textView, 1);
    layout->addWidget(m_copyrightField);

    m_scrollingTimer = new QTimer(this);
    m_scrollingTimer->setInterval(50);
    connect(m_scrollingTimer, &QTimer::timeout, this, &CCAboutPanel::scrollOneUnit);
}

QString CCAboutPanel::versionLine()
{
    // Each "%@" takes the next value in turn.
    QString line = FTLocalizedString("Version %@ (v%@)", "cc");
    // The order matters: with 1.2 and 34, "Version %@ (v%@)" becomes "Version 1.2 (v34)". A
    // translation with fewer placeholders ends the loop early.
    for (const char *key : {"CFBundleShortVersionString", "CFBundleVersion"}) {
        const qsizetype at = line.indexOf(QLatin1String("%@"));
        if (at < 0)
            break;
        line.replace(at, 2, FTBundleInfo(QString::fromLatin1(key)).toString());
    }
    return line;
}

QString CCAboutPanel::textToScroll()
{
    QFile file(CCEnvironment::resourcePath() + QStringLiteral("/Credits.html"));
    QString credits;
    // If the file cannot be opened, the credits stay empty and only the line breaks are shown.
    if (file.open(QIODevice::ReadOnly))
        credits = QString::fromUtf8(file.readAll());
    // Blank lines before and after, so the credits scroll in from below and out at the top.
    return QStringLiteral("<br>").repeated(6) + credits + QStringLiteral("<br>").repeated(7);
}

void CCAboutPanel::startScrollingAnimation()
{
    // A second start while running must not reset the tick count.
    if (m_scrollingTimer->isActive())
        return;
    m_tickCnt = 0;
    m_scrollingTimer->start();
}

void CCAboutPanel::stopScrollingAnimation()
{
    m_scrollingTimer->stop();
    m_tickCnt = 0;
}

bool CCAboutPanel::isScrolling() const
{
    return m_scrollingTimer->isActive();
}

void CCAboutPanel::scrollOneUnit()
{
    // The first tick after a start or a return to the top does not move.
    if (m_tickCnt > 0) {
        const int y = scrollAmount();
        const int limit = m_textView->verticalScrollBar()->maximum();
        // With a maximum of 200, tick 1 only counts, tick 2 moves to 1, tick 201 reaches 200 and
        // tick 202 goes back to 0, leaving the count at 1. If the text fits, the maximum is 0 and
        // nothing moves.
        if (limit > y) {
            setScrollAmount(y + 1);
        } else {
            m_tickCnt = 0;
            setScrollAmount(0);
        }
    }
    ++m_tickCnt;
}

void CCAboutPanel::setScrollAmount(int amount)
{
    m_textView->verticalScrollBar()->setValue(amount);
}

int CCAboutPanel::scrollAmount() const
{
    return m_textView->verticalScrollBar()->value();
}

int CCAboutPanel::showPanel()
{
    // A panel shown again begins at the top, not where it was closed.
    setScrollAmount(0);
    return exec();
}

void CCAboutPanel::hidePanel()
{
    // Stopped before the dialog ends, so a hidden panel does not go on scrolling.
    stopScrollingAnimation();
    done(0);
}

void CCAboutPanel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    startScrollingAnimation();
}

void CCAboutPanel::keyPressEvent(QKeyEvent *event)
{
    // The base handler is not called, so Escape and Return close the panel the same way as other
    // keys.
    event->accept();
    hidePanel();
}

void CCAboutPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    hidePanel();
}

bool CCAboutPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The text view's viewport receives its own presses, which would not reach mousePressEvent()
    // as a click on the panel does. Returning true also keeps the press from the text browser.
    if (event->type() == QEvent::MouseButtonPress) {
        hidePanel();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace CCAboutController {

void aboutWindow()
{
    // With no active window the parent is null and the panel stands alone. showPanel() returns
    // only after closing, so the local object outlives its use.
    CCAboutPanel panel(QApplication::activeWindow());
    panel.showPanel();
}

} // namespace CCAboutController
