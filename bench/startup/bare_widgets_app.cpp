// The yardstick of Lumora's start-up: a Qt Widgets program that starts on the platform the
// environment names (offscreen where none is named), shows an empty main window and ends once
// the window's first frame is on the screen: its first expose handled (which paints and flushes
// it), then the window system caught up.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

class FirstFrame : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Seen before the window handles it: the quit runs once it has.
        if (event->type() == QEvent::Expose)
            QTimer::singleShot(0, this, [this] {
                if (window && window->isExposed()) {
                    QGuiApplication::sync();
                    QCoreApplication::quit();
                }
            });
        return false;
    }

public:
    QWindow *window = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(854, 636);
    FirstFrame watch;
    window.winId(); // the window's handle, to be watched before it is shown
    watch.window = window.windowHandle();
    watch.window->installEventFilter(&watch);
    window.show();
    return app.exec();
}
