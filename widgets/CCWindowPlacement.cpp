/*
 * Computes where top-level windows stand and moves them there. The arithmetic works on plain
 * rectangles: a frame is turned into text and back, fitted into an area, cascaded, or set beside
 * another. The widget functions add the decoration to the contents' geometry, fit that whole frame
 * and take the decoration off again, because setGeometry places the contents only. An
 * application-wide event filter runs the same fit when a window of a guarded kind is shown.
 */
#include "widgets/CCWindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace CCWindowPlacement {

namespace {

// Raises a width or height below 1 to 1, so that the cascade starts from a valid rectangle.
QRect boundedFrame(const QRect &frame)
{
    return QRect(frame.topLeft(), frame.size().expandedTo(QSize(1, 1)));
}

// The smallest size Qt lets the window take: its own minimum, or its layout's.
QSize minimumOf(const QWidget *window)
{
    QSize minimum = window->minimumSize();
    // Counting the layout's minimum matters to the fit: Qt would enlarge a window set smaller than
    // this, and it would then stick out of the area it was fitted to.
    if (const QLayout *layout = window->layout(); layout && layout->sizeConstraint() != QLayout::SetNoConstraint)
        minimum = minimum.expandedTo(layout->totalMinimumSize());
    return minimum;
}

// Whether a widget being shown is to be kept on the screen. Pop-ups, tooltips and other kinds not
// listed are left alone, and so are maximized, full-screen and minimized windows, whose geometry
// comes from their state.
bool guarded(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false;
    }
    return !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Installed on the application object, so it sees a widget's Show event before the widget does,
// and the window is moved before its own show handling runs. It returns false in every case, so
// the event still reaches the widget.
class ScreenGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            // Qt leaves a sheet where it was (at first the screen's corner): each time it shows,
            // it comes down where a sheet does, across the middle of the top edge of the window
            // it belongs to, wherever that window is now.
            const QWidget *owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
            if (widget->isWindow() && widget->windowType() == Qt::Sheet && owner && owner->isVisible()) {
                // geometry() leaves out the title bar, so the sheet is put at the top of the
                // owner's contents. An owner at x 100, 800 wide, puts a sheet 400 wide at 100 +
                // 200 = 300.
                const QRect frame = owner->geometry();
                widget->move(frame.x() + (frame.width() - widget->width()) / 2, frame.y());
            }
            // After the sheet's move, so that a sheet whose owner hangs over a screen edge is
            // brought back in.
            if (guarded(widget))
                keepOnScreen(widget);
        }
        return false;
    }
};

} // namespace

QString frameString(const QRect &frame, const QRect &screen, const QRect &primary)
{
    // Counted upwards from the primary screen's bottom edge.
    const int bottom = primary.y() + primary.height();
    // On a primary screen at y 0 and 1080 high, a frame at y 100 and 300 high is stored with y
    // 1080 - 400 = 680. The sum y + height is used because QRect::bottom() is one less than that
    // edge.
    const int values[] = {frame.x(),  bottom - (frame.y() + frame.height()),   frame.width(),  frame.height(),
                          screen.x(), bottom - (screen.y() + screen.height()), screen.width(), screen.height()};
    QString text;
    for (int value : values)
        text += QString::number(value) + QLatin1Char(' ');
    return text;
}

std::optional<QRect> frameFromString(const QString &text, const QRect &screen)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return std::nullopt;
    int values[8] = {};
    const int count = int(std::min<qsizetype>(parts.size(), 8));
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const double value = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
            return std::nullopt;
        values[i] = int(std::lround(value));
    }
    const int w = values[2], h = values[3];
    if (w < 1 || h < 1)
        return std::nullopt;
    // Five to seven numbers hold no complete screen frame, so they are read like four; numbers
    // past the eighth are ignored.
    if (count < 8)
        return QRect(values[0], values[1], w, h);
    // The same distance from the screen's left and top edges as on the screen it was stored on.
    const int fromLeft = values[0] - values[4];
    // Both y values count upwards from the same edge, so that edge cancels out. A frame with y 680
    // and height 300 on a screen with y 0 and height 1080 stood 1080 - 980 = 100 below the top.
    const int fromTop = (values[5] + values[7]) - (values[1] + h);
    return QRect(screen.x() + fromLeft, screen.y() + fromTop, w, h);
}

QRect fitted(const QRect &frame, const QRect &available, const QSize &minimum)
{
    if (!available.isValid())
        return frame;
    // The minimum wins over the area: a frame 900 wide in an area 800 wide becomes 800, but 850
    // with a minimum of 850. The default QSize() is -1 by -1 and so sets no lower limit.
    const int w = std::max(std::min(frame.width(), available.width()), minimum.width());
    const int h = std::max(std::min(frame.height(), available.height()), minimum.height());
    // Moves one axis inside the area: a span of 400 at 700 in an area from 0 to 1000 goes to 600.
    // The test for a span as long as the area comes first, because std::clamp needs its lower
    // bound not to exceed its upper one.
    const auto place = [](int at, int size, int start, int length) {
        if (size >= length)
            return start;
        return std::clamp(at, start, start + length - size);
    };
    return QRect(place(frame.x(), w, available.x(), available.width()), place(frame.y(), h, available.y(), available.height()), w,
                 h);
}

QRect cascaded(const QRect &frame, const QList<QPoint> &taken, const QRect &available, const QSize &minimum, int step)
{
    // Near corners count as taken too: with a step of 24, those less than 6 pixels away, x and y
    // distances added. A window standing a pixel or two off its cascade position therefore still
    // blocks it.
    const auto isTaken = [&taken, step](const QPoint &at) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const QPoint &other) { return (other - at).manhattanLength() < std::max(2, step / 4); });
    };
    // Without a minimum a cut window must still keep one pixel each way; this also refuses the
    // empty rectangle that results when a step leaves the area altogether.
    const QSize least = minimum.expandedTo(QSize(1, 1));
    QRect r = fitted(boundedFrame(frame), available, minimum);
    // The size that cuts are measured against and that each new round starts with again. Stepping
    // past the right edge alone thus never narrows a window 800 wide below 600, however many steps
    // it takes.
    const QSize size = r.size();
    if (!available.isValid() || step < 1)
        return r;
    // A window that cannot take one step within the area gives up the step at its edges.
    const bool fillsArea = r.width() > available.width() - step || r.height() > available.height() - step;
    int round = 0;
    // Bounded: a screen holds only so many steps.
    for (int i = 0; i < 256 && isTaken(r.topLeft()); ++i) {
        QRect next(r.topLeft() + QPoint(step, step), r.size());
        if (!available.contains(next)) {
            // `r` starts inside the area, so the intersection cuts at the right and bottom edges
            // only and the stepped corner stays where it is.
            const QRect smaller = next.intersected(available);
            // Past the right edge alone, a window gives up that much of its width while it
            // keeps three quarters of it, so the cascade still runs right and down.
            const bool rightEdgeOnly = next.bottom() <= available.bottom() && smaller.width() * 4 >= size.width() * 3;
            if ((fillsArea || rightEdgeOnly) && smaller.width() >= least.width() && smaller.height() >= least.height()) {
                next = smaller;
            } else {
                // Start again at the top-left corner, a step further right each round.
                ++round;
                // Ends the search once a round would start beyond half the area's width; the last
                // frame is then used although its corner is taken. With a width of 1000 and a step
                // of 24, round 20 still runs (960) and round 21 does not (1008).
                if (round * step * 2 > available.width())
                    return r;
                next = fitted(QRect(available.topLeft() + QPoint(round * step, 0), size), available, minimum);
            }
        }
        r = next;
    }
    return r;
}

QRect beside(const QSize &size, const QRect &anchor, const QRect &available, const QList<QRect> &avoid, const QSize &minimum)
{
    const QSize s = size.expandedTo(QSize(1, 1));
    // In order of preference. QRect::right() and bottom() are the last pixels inside, hence the +
    // 1: an anchor at x 100, 200 wide, has right() 299 and its neighbour starts at 300.
    const QList<QRect> candidates{
        QRect(QPoint(anchor.right() + 1, anchor.top()), s),       // right, tops level
        QRect(QPoint(anchor.left() - s.width(), anchor.top()), s), // left
        QRect(QPoint(anchor.right() + 1, anchor.bottom() + 1 - s.height()), s),
        QRect(QPoint(anchor.left() - s.width(), anchor.bottom() + 1 - s.height()), s),
        QRect(QPoint(anchor.right() + 1 - s.width(), anchor.bottom() + 1), s), // below, right edges level
        QRect(QPoint(anchor.left(), anchor.bottom() + 1), s),
        QRect(QPoint(anchor.right() + 1 - s.width(), anchor.top() - s.height()), s), // above
        QRect(QPoint(anchor.left(), anchor.top() - s.height()), s),
    };
    // Gives one area for each rectangle of `avoid`, zeros included, so that two lists can be
    // compared place by place.
    const auto covered = [&avoid](const QRect &frame) {
        QList<qint64> areas;
        for (const QRect &r : avoid) {
            const QRect common = r.intersected(frame);
            areas << (common.isValid() ? qint64(common.width()) * common.height() : 0);
        }
        return areas;
    };
    QRect best;
    QList<qint64> bestCovered;
    bool found = false;
    for (const QRect &candidate : candidates) {
        // Fitted before it is measured: a candidate without room is pushed back into the area and
        // may then cover the very window it was to stand beside.
        const QRect frame = fitted(candidate, available, minimum);
        const QList<qint64> areas = covered(frame);
        // Lists compare by their first differing entry, so {0, 500} beats {10, 0}: the first
        // rectangle outweighs those after it. On a tie the earlier candidate stays, which with an
        // empty `avoid` is the very first.
        if (!found || areas < bestCovered) {
            found = true;
            best = frame;
            bestCovered = areas;
        }
    }
    return best;
}

QScreen *screenFor(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The centre decides before any area does. The areas are compared only when the centre lies on
    // no screen, and a frame that touches none goes to the primary screen.
    if (QScreen *at = QGuiApplication::screenAt(frame.center()))
        return at;
    QScreen *best = QGuiApplication::primaryScreen();
    int bestArea = 0;
    for (QScreen *screen : screens) {
        const QRect common = screen->geometry().intersected(frame);
        const int area = common.isValid() ? common.width() * common.height() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

QMargins decorationOf(const QWidget *window)
{
    // Known to the window system once the window exists (for some only once it is shown).
    const auto known = [](const QWidget *w) -> std::optional<QMargins> {
        const QWindow *handle = w->windowHandle();
        if (!handle)
            return std::nullopt;
        // A window manager tells them only once it has taken the window in (it is exposed then).
        const QMargins margins = handle->frameMargins();
        // Null margins may mean "no decoration" or "not told yet"; they are believed only for a
        // visible, exposed window.
        if (margins.isNull() && !(w->isVisible() && handle->isExposed()))
            return std::nullopt;
        return margins;
    };
    if (const auto own = known(window))
        return *own;
    const bool frameless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
    // Before that: as another framed window of the application has it.
    if (!frameless)
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != window && other->isVisible() && other->windowType() == window->windowType()
                && !other->windowFlags().testFlag(Qt::FramelessWindowHint))
                if (const auto theirs = known(other))
                    return *theirs;
    // Asked only after a window of the same kind, so that margins really reported are preferred on
    // these platforms too.
    const QString platform = QGuiApplication::platformName();
    if (frameless || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    // Else as any framed window has it: a window manager mostly frames its kinds alike.
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !other->windowFlags().testFlag(Qt::FramelessWindowHint))
            if (const auto theirs = known(other); theirs && !theirs->isNull())
                return *theirs;
    // Nothing to go by yet: an estimate with a title bar at least 30 high and borders of 1.
    const int title = std::max(30, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return QMargins(1, title, 1, 1);
}

bool keepOnScreen(QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const QMargins decoration = decorationOf(window);
    const QRect frame = window->geometry().marginsAdded(decoration);
    const QScreen *screen = screenFor(frame);
    if (!screen)
        return false;
    // The minimum is that of the contents and has to be compared with whole frames: 300 by 200
    // with margins (1, 30, 1, 1) becomes 302 by 231.
    const QSize minimum = minimumOf(window).grownBy(decoration);
    const QRect target = fitted(frame, screen->availableGeometry(), minimum);
    if (target == frame)
        return false;
    window->setGeometry(target.marginsRemoved(decoration));
    return true;
}

void installScreenGuard()
{
    static QObject *guard = nullptr;
    // A second call does nothing. A call made before the application object exists leaves `guard`
    // null, so a later one still installs it.
    if (guard || !qApp)
        return;
    guard = new ScreenGuard(qApp);
    qApp->installEventFilter(guard);
}

bool restoreFrame(QWidget *window, const QString &key)
{
    if (!window)
        return false;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // A key that is not stored reads as an empty text, which gives no frame and leaves the window
    // as it is.
    const std::optional<QRect> frame = frameFromString(QSettings().value(key).toString(), screen->geometry());
    if (!frame)
        return false;
    const QMargins decoration = decorationOf(window);
    const QSize minimum = minimumOf(window).grownBy(decoration);
    // The frame is placed relative to the window's present screen but may reach onto another, so
    // it is fitted to the screen it now falls on.
    window->setGeometry(fitted(*frame, screenFor(*frame)->availableGeometry(), minimum).marginsRemoved(decoration));
    return true;
}

void storeFrame(const QWidget *window, const QString &key)
{
    if (!window)
        return;
    const QMargins decoration = decorationOf(window);
    // A maximized or full-screen window is stored with the frame it goes back to; otherwise it
    // would be restored as an ordinary window of the screen's size.
    const QRect frame = (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
                            ? window->normalGeometry().marginsAdded(decoration)
                            : window->geometry().marginsAdded(decoration);
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!screen || !primary)
        return;
    QSettings().setValue(key, frameString(frame, screen->geometry(), primary->geometry()));
}

Qt::WindowFlags sheetFlags(Qt::WindowFlags flags)
{
    return (flags & ~Qt::WindowType_Mask) | Qt::Sheet;
}

void attachAsSheet(QWidget *sheet, QWidget *onWindow)
{
    // setParent hides the widget, so a sheet already attached to this window is left alone, and a
    // new one has to be attached before it is shown.
    if (sheet && onWindow && (sheet->parentWidget() != onWindow->window() || sheet->windowType() != Qt::Sheet))
        sheet->setParent(onWindow->window(), sheetFlags(sheet->windowFlags()));
}

} // namespace CCWindowPlacement
