#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

class QScreen;
class QWidget;

// Where windows open: the stored frames of windows, windows kept wholly on the screen they
// appear on (at any display scale), and new windows cascaded so they never open exactly over
// each other.
//
// The stored text form of a frame is "x y w h sx sy sw sh ": the window's frame and the frame of
// the screen it was on, each number followed by one blank, with y counted upwards from the
// bottom edge of the primary screen (the form the seeded preferences are written in). The
// frame is the whole window, its title bar included.
namespace CCWindowPlacement {

// The text form of `frame` (top-left origin, global coordinates) on `screen`; `primary` is the
// primary screen's geometry, whose bottom edge the text form counts from.
QString frameString(const QRect &frame, const QRect &screen, const QRect &primary);

// The frame the text form stands for, placed on `screen` (top-left origin) at the same distance
// from the screen's left and top edges as it had on the screen it was stored on. No value when
// the text holds fewer than four numbers or a width or height below 1; a text of four numbers
// only is a frame in top-left coordinates already.
std::optional<QRect> frameFromString(const QString &text, const QRect &screen);

// `frame` moved (and, when it is larger, made smaller, never below `minimum`) so that it lies
// wholly inside `available`. A frame that cannot get narrow (or low) enough starts at the area's
// left (or top) edge, so its title bar and its first controls stay reachable.
QRect fitted(const QRect &frame, const QRect &available, const QSize &minimum = QSize());

inline constexpr int kCascadeStep = 24;

// The frame for a new window that opens where windows already stand with their top-left
// corners at `taken`: `frame` (fitted into `available`) when its corner is free, else one step
// further right and down, as often as needed. A window too large to step within the area gives
// up the step at its right and bottom edges (never below `minimum`), as does one that reaches
// the right edge only, while it keeps three quarters of its width; when even that does not
// fit, the steps start again at the area's top-left corner, one step further right each round.
QRect cascaded(const QRect &frame, const QList<QPoint> &taken, const QRect &available, const QSize &minimum = QSize(),
               int step = kCascadeStep);

// Where a window of `size` (its frame) opens next to the window whose frame is `anchor`: beside
// it where the area has room (right, then left, below, above), else where it covers least of
// `avoid` (the rectangles in order of importance: the first counts before the second), always
// wholly inside `available` (a frame larger than the area is made smaller, never below
// `minimum`).
QRect beside(const QSize &size, const QRect &anchor, const QRect &available, const QList<QRect> &avoid,
             const QSize &minimum = QSize());

// The screen that shows most of `frame` (the one holding its centre, else the nearest; the
// primary screen when there is none).
QScreen *screenFor(const QRect &frame);

// The window's decoration around its contents: the title bar and borders the window manager
// adds. Known once the window has been shown; before that an estimate from the style.
QMargins decorationOf(const QWidget *window);

// Moves and, when needed, shrinks the top-level `window` so that its whole frame lies inside
// the available area of the screen it appears on. Answers whether it changed anything.
bool keepOnScreen(QWidget *window);

// Every top-level window, dialog and panel of the application is kept on screen each time it
// is shown, and a sheet comes down across the middle of its window's top edge. Called once by
// the program's start-up, after the application object exists.
void installScreenGuard();

// Reads the frame stored under `key` ("NSWindow Frame <name>") for `window` and applies it,
// fitted to the screen; answers false (and changes nothing) when none is stored.
bool restoreFrame(QWidget *window, const QString &key);
// Stores the window's frame under `key` in the text form.
void storeFrame(const QWidget *window, const QString &key);

// The flags of a sheet: `flags` with the window type made Qt::Sheet, the hints kept. (Adding
// Qt::Sheet to a dialog's flags would make a Qt::Drawer, which the window manager is told is a
// tool palette, and the X server asked to keep what lies under it.)
Qt::WindowFlags sheetFlags(Qt::WindowFlags flags);
// Makes `sheet` a sheet of the window `onWindow` lies in (its child, shown over it), unless it
// is one already. Nothing happens without a window.
void attachAsSheet(QWidget *sheet, QWidget *onWindow);

} // namespace CCWindowPlacement
