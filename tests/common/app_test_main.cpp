// Entry point of the tests of the assembled program.
//
// The program runs as a user's would, in surroundings of its own: a private home folder (the
// migration of an older installation looks there), private runtime, config, data and cache
// folders, a private session bus (a dbus-daemon started here, on a socket in a private folder,
// for the scripting service), the resources of the build tree and the offscreen platform.

#include "app/LumoraProgram.h"
#include "common/TestSupport.h"
#include "shell/CCApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// An X server of its own (Xvfb on the first free display) with a window manager (openbox), for
// the tests of where windows open: the frames are the window manager's, as on a user's desktop.
// Ended after the application object has gone.
class ManagedDisplay
{
public:
    ~ManagedDisplay()
    {
        for (QProcess *process : {&m_manager, &m_server})
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(2000);
            }
    }

    // Starts both on a screen of `size` ("1366x768"); the display's name, or empty (and the
    // reason told) when the programs are missing or do not start.
    QString start(const QByteArray &size, const QString &folder)
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (server.isEmpty() || manager.isEmpty()) {
            std::fprintf(stderr, "no Xvfb or no openbox: the tests of window placement are skipped\n");
            return {};
        }
        // Xvfb picks a free display itself and writes its number to its standard output.
        m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                QString::fromLatin1(size) + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        if (m_server.waitForStarted(5000))
            while (!number.contains('\n') && m_server.waitForReadyRead(10000))
                number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start: %s\n", m_server.readAllStandardError().constData());
            return {};
        }
        const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        // The window manager runs `--startup` once it manages the screen.
        const QString ready = folder + QStringLiteral("/window-manager-ready");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/openbox-config"));
        m_manager.setProcessEnvironment(environment);
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_manager.start(manager, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        for (int i = 0; i < 200 && !QFile::exists(ready) && m_manager.state() != QProcess::NotRunning; ++i)
            QThread::msleep(50);
        if (!QFile::exists(ready)) {
            std::fprintf(stderr, "openbox did not start on %s\n", qPrintable(display));
            return {};
        }
        return display;
    }

private:
    QProcess m_server;
    QProcess m_manager;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_BUILD_SHARE));
    QTemporaryDir root;
    lumora::test::removeAtProcessEnd(root);
    // LUMORA_TEST_WINDOW_MANAGER=WIDTHxHEIGHT: an X server with a screen of that size and a
    // window manager, started here; the program runs on it. Where the programs are missing the
    // tests that need it skip (LUMORA_TEST_NO_WINDOW_MANAGER tells them why).
    ManagedDisplay managed;
    if (const QByteArray size = qgetenv("LUMORA_TEST_WINDOW_MANAGER"); !size.isEmpty()) {
        const QString display = managed.start(size, root.path());
        if (display.isEmpty()) {
            qputenv("LUMORA_TEST_NO_WINDOW_MANAGER", "1");
        } else {
            qputenv("DISPLAY", display.toLocal8Bit());
            qputenv("LUMORA_TEST_ON_DISPLAY", "1");
        }
    }
    // LUMORA_TEST_SCREEN=WIDTHxHEIGHT[@SCALE]: one offscreen screen of that size in logical pixels
    // at that display scale (its dots per inch, as an X11 desktop sets them); otherwise the
    // offscreen platform's own screen. LUMORA_TEST_ON_DISPLAY: the X display xvfb-run gives, for
    // what only a window system has (a clipboard that other programs share).
    QByteArray platform("offscreen");
    if (qEnvironmentVariableIsSet("LUMORA_TEST_ON_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        platform = "xcb";
    const QList<QByteArray> screen = qgetenv("LUMORA_TEST_SCREEN").split('@');
    const QList<QByteArray> size = screen.first().split('x');
    if (size.size() == 2 && platform == "offscreen") {
        const double scale = screen.size() > 1 ? screen.at(1).toDouble() : 1.0;
        const QString config = root.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                      R"( "logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                           .arg(int(size.at(0).toInt() * scale))
                           .arg(int(size.at(1).toInt() * scale))
                           .arg(96 * scale)
                           .toUtf8());
        platform += ":configfile=" + config.toLocal8Bit();
    }
    qputenv("QT_QPA_PLATFORM", platform);
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    for (const char *var : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = root.filePath(QString::fromLatin1(var).toLower());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, dir.toLocal8Bit());
    }
    // Until the private bus answers, no connection reaches the user's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + root.filePath(QStringLiteral("no-bus")).toLocal8Bit());

    CCApplication app(argc, argv);

    const QString busFolder = root.filePath(QStringLiteral("bus"));
    QDir().mkpath(busFolder);
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                              QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                                              QStringLiteral("--address=unix:dir=") + busFolder});
    if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000))
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
    else
        std::fprintf(stderr, "no private session bus: the scripting tests fail\n");

    const int status = RUN_ALL_TESTS();
    lumora::test::runAtProgramEnd();
    LumoraProgram::finish();
    bus.terminate();
    bus.waitForFinished(3000);
    return status;
}
