// The yardstick of Lumorapeek's start-up: a Qt GUI program that starts on the offscreen
// platform and ends at once, doing nothing else.
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return 0;
}
