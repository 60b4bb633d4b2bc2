// Entry point of every Lumora test program.
//
// Tests run headless: the offscreen platform, and a private home, runtime, config, data and cache
// folder per run so that settings written by one test program never leak into the user's
// environment or into another run. No session bus answers: a test that starts the assembled
// program (LumoraAppFixture::startProgram) reaches nothing of the user's.

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    lumora::test::removeAtProcessEnd(home);
    const QString root = home.path();
    QDir().mkpath(root + QStringLiteral("/home"));
    qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", (QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus")).toLocal8Bit());
    for (const char *var : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, dir.toLocal8Bit());
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumora-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora"));

    const int status = RUN_ALL_TESTS();
    lumora::test::runAtProgramEnd();
    return status;
}
