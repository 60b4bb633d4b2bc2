#include "mainwindow/CCDocumentWindowPlacement.h"

#include "mainwindow/CCMainWindowController.h"
#include "platform/Preferences.h"
#include "widgets/CCWindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

std::function<CompanionFrame()> &companion()
{
    static std::function<CompanionFrame()> frame;
    return frame;
}

// The part of `available` where document windows go: all of it, or all but the room the
// companion panel takes, when the screen has room for a window of `least` width beside it.
QRect roomBesideCompanion(const QRect &available, const QRect &frame, int least)
{
    const CompanionFrame panel = companion() ? companion()() : CompanionFrame();
    if (panel.size.width() <= 0)
        return available;
    if (panel.shown.isValid()) {
        // Where it stands, as wide as its widest sheet.
        QRect leftOf = available, rightOf = available;
        leftOf.setRight(std::min(available.right(), panel.shown.left() - 1));
        rightOf.setLeft(std::max(available.left(), panel.shown.left() + panel.size.width()));
        if (leftOf.width() >= least)
            return leftOf;
        return rightOf.width() >= least ? rightOf : available;
    }
    if (available.width() - panel.size.width() < least)
        return available;
    const QRect right = available.adjusted(0, 0, -panel.size.width(), 0);
    const QRect left = available.adjusted(panel.size.width(), 0, 0, 0);
    const QRect at = CCWindowPlacement::fitted(frame, available);
    return !right.contains(at) && left.contains(at) ? left : right;
}

// The seeded default `text` stands for on `screen` (whose available area is `available`): as
// large a share of the area as the frame takes of the screen it names, and as far in from the
// screen's left and top edges, both never less than it names.
QRect grownWithScreen(const QString &text, const QRect &frame, const QRect &screen, const QRect &available)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int named[] = {parts.value(6).toInt(), parts.value(7).toInt()};
    if (named[0] <= 0 || named[1] <= 0)
        return frame;
    const double x = std::max(1.0, double(available.width()) / named[0]);
    const double y = std::max(1.0, double(available.height()) / named[1]);
    const QPoint in = frame.topLeft() - screen.topLeft();
    return QRect(screen.x() + int(std::lround(in.x() * x)), screen.y() + int(std::lround(in.y() * y)),
                 int(std::lround(frame.width() * x)), int(std::lround(frame.height() * y)));
}

} // namespace

QString seededFrame(bool wideScreen)
{
    return wideScreen ? QStringLiteral("57 336 854 636 0 0 1280 1002 ") : QStringLiteral("2 123 760 621 0 0 1024 746 ");
}

void setCompanion(std::function<CompanionFrame()> frame)
{
    companion() = std::move(frame);
}

void place(CCDocumentWindow *window)
{
    if (!window)
        return;
    QList<QPoint> taken;
    // The window in front: the active one, else the one furthest down the cascade.
    const CCDocumentWindow *front = nullptr;
    const auto corner = [](const QWidget *w) { return w->frameGeometry().topLeft(); };
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *other = qobject_cast<CCDocumentWindow *>(top); other && other != window && other->isVisible()) {
            taken << corner(other);
            if (!front || (!front->isActiveWindow() && (other->isActiveWindow() || corner(other).manhattanLength() > corner(front).manhattanLength())))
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
    const QString text = lumora::prefs::store().value(kFrameKey).toString();
    QRect frame = CCWindowPlacement::frameFromString(text, screen->geometry())
                      .value_or(QRect(available.topLeft(), kDefaultSize.grownBy(decoration)));
    if (text == seededFrame(true) || text == seededFrame(false))
        frame = grownWithScreen(text, frame, screen->geometry(), available);
    frame.setSize(frame.size().expandedTo(kLeastSize.grownBy(decoration)));
    const QSize minimum = window->minimumSize().grownBy(decoration);
    const int least = std::max(minimum.width(), kLeastSize.grownBy(decoration).width());
    const QRect room = roomBesideCompanion(available, frame, least);
    // The stored frame's place is taken where a window stands less than a step from it both ways.
    const QPoint stored = CCWindowPlacement::fitted(frame, room, minimum).topLeft();
    const bool storedTaken = std::any_of(taken.begin(), taken.end(), [&stored](const QPoint &at) {
        return std::abs(at.x() - stored.x()) < CCWindowPlacement::kCascadeStep
            && std::abs(at.y() - stored.y()) < CCWindowPlacement::kCascadeStep;
    });
    if (front && storedTaken) {
        // Then it cascades from the window in front: its frame as the window manager placed it
        // (which need not be where the stored frame says), a step on; past the room's right
        // edge, narrower while it keeps three quarters of its width.
        frame = front->frameGeometry();
        frame.translate(CCWindowPlacement::kCascadeStep, CCWindowPlacement::kCascadeStep);
        if (const int width = room.right() + 1 - frame.left(); width < frame.width() && width >= least && width * 4 >= frame.width() * 3)
            frame.setWidth(width);
    }
    frame = CCWindowPlacement::cascaded(frame, taken, room, minimum);
    window->setGeometry(frame.marginsRemoved(decoration));
    new FrameFollower(window);
}

} // namespace CCDocumentWindowPlacement
