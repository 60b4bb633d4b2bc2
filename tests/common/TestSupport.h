#pragma once

#include <QByteArray>
#include <QHash>
#include <QEvent>
#include <QObject>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

class QFileDialog;
class QWidget;
class QTemporaryDir;

namespace lumora::test {

// Picks `path` in a shown file dialog and accepts it. The name field lets go of the focus first:
// a dialog whose name field has the focus keeps what was typed there over a file selected, and
// would take its folder instead (or nothing).
void chooseInFileDialog(QFileDialog *dialog, const QString &path);

// Folder inside the build tree where tests leave pictures (screenshots, renderings) for a
// person to look at. Created on first use.
QString artifactDir();

// Saves an image under artifactDir() and answers the full path.
QString saveArtifact(const QImage &image, const QString &fileName);

// Processes pending events, including zero-timers, until nothing is left (bounded).
void drainEvents(int rounds = 8);

// Work run once after the last test, while the application object still lives (the assembled
// program, once started, is finished there); the test programs' main functions call
// runAtProgramEnd().
void atProgramEnd(std::function<void()> work);
void runAtProgramEnd();

// Presses the left button at `from` (widget coordinates), moves by `by` with Alt held (the
// gesture that drags copies out of a canvas) and releases there.
void altDrag(QWidget *widget, QPointF from, QPointF by);

// Removes the test program's private folder (home, settings, runtime) as the process ends, after
// every static and per-thread object: a settings object written at its destruction would
// otherwise make the removed folder again in the system's temporary folder.
void removeAtProcessEnd(QTemporaryDir &folder);

// What a forked child process said and how it ended.
struct ChildOutcome
{
    QByteArray output;  // what `work` answered
    bool finished = false; // ended by itself within the time allowed
    bool exitedCleanly = false;
    long maxResidentKiB = 0; // the child's peak resident memory
};

// Runs `work` in a forked child (for limits, mounts, crashes or kills that must not touch the
// test process) and answers its result. A child still running after `timeoutMs` is killed.
ChildOutcome runInChild(const std::function<QByteArray()> &work, int timeoutMs = 60000);

// Counts the paint events of the widgets it is installed on as an event filter (installed on the
// application, of every widget): in all, and of each widget.
struct PaintCount : QObject
{
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            ++of[receiver];
        }
        return false;
    }
    int count = 0;
    QHash<QObject *, int> of;
};

} // namespace lumora::test

// Readable values in GoogleTest failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
