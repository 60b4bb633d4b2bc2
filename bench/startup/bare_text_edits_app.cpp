// The yardstick of typing in Lumora's linked boxes: a bare Qt Widgets window with three
// QTextEdits side by side, the size of the three boxes the typing benchmark edits, the third
// holding the same 5,000-line text. It types as the benchmark does (a letter, then a backspace,
// sent to the editor), each key timed to its painted frame (painted_frame.h), on the platform the
// benchmark runs on (offscreen or its X server).
//
// Protocol on standard input and output, one line each: it prints "ready" once its window is
// shown; "keys N" types N keys in front and answers "frames F times T1 ... TN" (F paints of the
// typed editor, Ti nanoseconds each key took); end of input or "quit" ends it.

#include "painted_frame.h"
#include "track_list_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWindow>
#include <QTextEdit>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    const QString text = lumora::bench::fiveThousandLines();
    QTextEdit *typed = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto *edit = new QTextEdit(&window);
        edit->setFixedSize(226, 583);
        if (i == 2) {
            edit->setPlainText(text);
            typed = edit;
        } else {
            edit->setPlainText(text.left(4000));
        }
        row->addWidget(edit);
    }
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (waited.elapsed() > 10000)
            return 1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    PaintCounter counter;
    typed->viewport()->installEventFilter(&counter);
    // A line in the middle of what the typed editor shows.
    typed->setFocus();
    typed->setTextCursor(typed->cursorForPosition(typed->viewport()->rect().center()));
    lumora::bench::waitForPaintedFrame();
    std::printf("ready\n");
    std::fflush(stdout);

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    bool lettered = false;
    std::string command;
    while (std::getline(std::cin, command) && command != "quit") {
        if (command.rfind("keys ", 0) != 0)
            continue;
        const int keys = std::max(0, std::atoi(command.c_str() + 5));
        // In front, as the user sees it: raised and active on X, settled (not timed).
        if (lumora::bench::x11Connection()) {
            window.raise();
            window.activateWindow();
        }
        typed->setFocus();
        lumora::bench::waitForPaintedFrame();
        lumora::bench::waitForPaintedFrame();
        const int paintsBefore = counter.paints;
        std::string times;
        QElapsedTimer clock;
        for (int k = 0; k < keys; ++k) {
            clock.start();
            QApplication::sendEvent(typed, lettered ? &backspace : &letter);
            lettered = !lettered;
            lumora::bench::waitForPaintedFrame();
            times += ' ' + std::to_string(clock.nsecsElapsed());
        }
        std::printf("frames %d times%s\n", counter.paints - paintsBefore, times.c_str());
        std::fflush(stdout);
    }
    return 0;
}
