#include "mainwindow/CCDocumentWindowPlacement.h"

#include "mainwindow/CCMainWindowController.h"
#include "widgets/CCWindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace CCDocumentWindowPlacement {

namespace {

const QString kFrameKey = QStringLiteral("NSWindow Frame Document");
// A window with no stored frame, and the least a stored frame gives a window.
const QSize kDefaultSize(1024, 720);
const QSize kLeastSize(400, 300);

// Stores the frame a shown window is given after it was placed: a while after the last move or
// resize (a drag sends many), and at once when the window closes.
class FrameFollower : public QObject
{
public:
    explicit FrameFollower(QWidget *window) : QObject(window), m_window(window)
    {
        m_delay.setSingleShot(true);
        m_delay.setInterval(300);
        connect(&m_delay, &QTimer::timeout, this, [this] { store(); });
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // The frame it opens with is not a choice of the user's.
            QTimer::singleShot(0, this, [this] { m_placed = m_window->frameGeometry(); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_window->isVisible() && m_placed.isValid())
                m_delay.start();
            break;
        case QEvent::Close:
        case QEvent::Hide:
            if (m_delay.isActive())
                store();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void store()
    {
        m_delay.stop();
        if (!m_window->isVisible() || m_window->frameGeometry() == m_placed)
            return;
        CCWindowPlacement::storeFrame(m_window, kFrameKey);
        m_placed = m_window->frameGeometry();
    }

    QWidget *m_window;
    QTimer m_delay;
    QRect m_placed;
};

} // namespace

void place(CCDocumentWindow *window)
{
    if (!window)
        return;
    QList<QPoint> taken;
    const CCDocumentWindow *front = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *other = qobject_cast<CCDocumentWindow *>(top); other && other != window && other->isVisible()) {
            taken << other->frameGeometry().topLeft();
            if (!front || other->isActiveWindow())
                front = other;
        }
    // On the screen of the window in front, else the primary one.
    QScreen *screen = front ? front->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Made now, so that the window system can tell its decoration where it knows it already.
    (void)window->winId();
    const QMargins decoration = CCWindowPlacement::decorationOf(window);
    QRect frame = CCWindowPlacement::frameFromString(QSettings().value(kFrameKey).toString(), screen->geometry())
                      .value_or(QRect(available.topLeft(), kDefaultSize.grownBy(decoration)));
    frame.setSize(frame.size().expandedTo(kLeastSize.grownBy(decoration)));
    const QSize minimum = window->minimumSize().grownBy(decoration);
    frame = CCWindowPlacement::cascaded(frame, taken, available, minimum);
    window->setGeometry(frame.marginsRemoved(decoration));
    new FrameFollower(window);
}

} // namespace CCDocumentWindowPlacement
