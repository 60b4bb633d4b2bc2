// The built program started as a user starts it, and installed as a desktop installs it.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.absoluteFilePath(), target) : !QFile::copy(entry.absoluteFilePath(), target))
            return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A user of their own: home, XDG folders, no session bus, offscreen or on the tests' X display;
// the program quits as soon as its first document window is up and drawn.
class FreshUser
{
public:
    FreshUser()
    {
        home = root.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LUMORA_RESOURCE_DIR"));
        env.insert(QStringLiteral("HOME"), home);
        for (const char *var : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = root.filePath(QString::fromLatin1(var).toLower());
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(var), dir);
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root.filePath(QStringLiteral("no-bus")));
        // On the tests' X display where they run on one (LUMORA_TEST_ON_DISPLAY), offscreen
        // otherwise.
        const bool onDisplay = qEnvironmentVariableIsSet("LUMORA_TEST_ON_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), onDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMORA_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
        document = root.filePath(QStringLiteral("Disc.voskdoc"));
        copyFolder(QStringLiteral(LUMORA_SOURCE_DIR "/resources/templates/General_Minimal_Label.voskdoc"), document);
    }

    // Runs `program` on the document; its exit code (-1 when it did not end by itself in time).
    int launch(const QString &program, QByteArray *output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {document});
        const bool ended = process.waitForFinished(90000);
        if (output)
            *output = process.readAll();
        if (!ended) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString supportFolder() const { return env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Lumora/Lumora"); }

    QTemporaryDir root;
    QString home;
    QString document;
    QProcessEnvironment env;
};

} // namespace

// The first launch after an upgrade takes the older support folder over before anything (the
// crash marker first) creates this version's own; the marker is gone after an orderly quit.
TEST(Launch, TheFirstLaunchTakesTheOlderSupportFolderOver)
{
    FreshUser user;
    const QString older = user.home + QStringLiteral("/Library/Application Support/Lumora 3 Alder");
    ASSERT_TRUE(writeFile(older + QStringLiteral("/My Templates/Mine.txt"), "kept"));
    ASSERT_TRUE(writeFile(user.home + QStringLiteral("/Library/Application Support/Varnholt Software/Brindlecove/clip.txt"),
                          "collection"));
    ASSERT_FALSE(QFileInfo::exists(user.supportFolder()));

    QByteArray output;
    ASSERT_EQ(user.launch(QStringLiteral(LUMORA_PROGRAM_PATH), &output), 0) << output.toStdString();

    QFile mine(user.supportFolder() + QStringLiteral("/My Templates/Mine.txt"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly)) << "the older support folder was not taken over";
    EXPECT_EQ(mine.readAll(), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo::exists(user.supportFolder() + QStringLiteral("/Brindlecove/clip.txt")));
    EXPECT_TRUE(QDir(user.supportFolder()).entryList({QStringLiteral("running-*")}, QDir::Files).isEmpty());
}

// A launch measured from outside (LUMORA_QUIT_AFTER_LAUNCH) ends once the document window is up
// with the panels it brings back and its first frame is drawn, so it is the launch a user sees
// and it leaves the preferences as they were: the inspector, shown by default, is still shown at
// the next launch. Also run on an X display (tests/app/CMakeLists.txt), where the end waits for
// the window's first expose from the server.
TEST(Launch, AMeasuredLaunchEndsWithThePanelsBackAndKeepsThemShown)
{
    FreshUser user;
    const QString preferences = user.env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Lumora/Lumora.conf");
    for (int launch = 0; launch < 2; ++launch) {
        QByteArray output;
        ASSERT_EQ(user.launch(QStringLiteral(LUMORA_PROGRAM_PATH), &output), 0) << output.toStdString();
        QFile file(preferences);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("FTPropertiesWindowVisible=true")) << "after launch " << launch + 1;
    }
}

// A launch loads only what a document window needs: what some features need (audio tags and
// video files through TagLib and FFmpeg, the map's web view, a drawing context shared with it
// and the GL driver it brings, PDF pictures, printing through Qt Print Support and its module,
// printers through libcups with the security and service-discovery libraries it brings, the CMYK
// writers, the LightScribe host library, looked for even where none is installed) is loaded when
// first used. (lcms2 and libtiff may still come with Qt's own image plugins, which a fresh user's
// launch asks for the picture formats they read.) The dynamic loader's own trace of the launch
// names every library it maps.
TEST(Launch, TheLaunchLoadsNoLibraryOnlySomeFeaturesNeed)
{
    FreshUser user;
    user.env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    QByteArray output;
    ASSERT_EQ(user.launch(QStringLiteral(LUMORA_PROGRAM_PATH), &output), 0) << output.toStdString();
    QStringList loaded;
    for (const QByteArray &line : output.split('\n'))
        if (line.contains("file=") && line.contains("[0];  needed by"))
            loaded << QString::fromUtf8(line.mid(line.indexOf("file=") + 5).split(' ').value(0));
        else if (line.contains("file=") && line.contains("[0];  dynamically loaded by"))
            loaded << QString::fromUtf8(line.mid(line.indexOf("file=") + 5).split(' ').value(0));
    ASSERT_FALSE(loaded.isEmpty()) << "no trace of the loader: " << output.left(2000).toStdString();
    for (const char *feature : {"libavformat", "libavcodec", "libswscale", "libtag", "lumora-av.so", "lumora-pdf.so",
                                "lumora-map.so", "libpoppler", "WebEngine", "libLLVM", "_dri.so", "libGLX_mesa",
                                "libEGL_mesa", "libgallium", "libcups", "libgnutls", "libavahi", "lumora-cmyk.so",
                                "liblightscribe", "libQt6Network", "lumora-http.so", "libkrb5", "libproxy",
                                "libqsvgicon", "libQt6PrintSupport", "lumora-print.so"})
        for (const QString &library : loaded)
            EXPECT_FALSE(library.contains(QLatin1String(feature))) << library.toStdString() << " is loaded at launch";
}

// A program ended by a signal (a shutdown or `kill` sends SIGTERM, a terminal's Ctrl+C SIGINT,
// its closing SIGHUP) keeps the user's work and tidies after itself: each edited document is
// copied into the recovery folder, and the crash marker stays so that the next launch offers the
// copies; the temporary folder with its copies of pictures goes. A program with nothing edited
// leaves nothing behind. It still ends by the signal, as whoever sent it expects.
TEST(Launch, AProgramEndedByASignalKeepsItsEditsAndLeavesNoTemporaryFolder)
{
    struct Case
    {
        int signal;
        bool edited;
    };
    for (const Case &c : {Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGHUP, true}, Case{SIGTERM, false}}) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.edited ? ", edited" : ", not edited"));
        FreshUser user;
        const QString temporary = user.root.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        user.env.insert(QStringLiteral("TMPDIR"), temporary);
        user.env.remove(QStringLiteral("LUMORA_QUIT_AFTER_LAUNCH"));
        const QString busAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        user.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        const QString picture = user.root.filePath(QStringLiteral("red.png"));
        QImage red(64, 64, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(picture));

        QProcess program;
        program.setProcessEnvironment(user.env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(LUMORA_PROGRAM_PATH), {user.document});
        ASSERT_TRUE(program.waitForStarted());
        QDBusConnection client = QDBusConnection::connectToBus(busAddress, QStringLiteral("signal-test-client"));
        const auto call = [&](const QString &path, const QString &interface, const QString &method,
                              const QVariantList &arguments = {}) {
            QDBusMessage message =
                QDBusMessage::createMethodCall(QStringLiteral("org.lumora.Lumora"), path, interface, method);
            message.setArguments(arguments);
            return client.call(message, QDBus::Block, 10000);
        };
        // The document named on the command line is open once the scripting service lists it.
        QString document;
        for (QDeadlineTimer deadline(60000); document.isEmpty() && !deadline.hasExpired(); QTest::qWait(100)) {
            const QDBusMessage reply = call(QStringLiteral("/Lumora"), QStringLiteral("org.lumora.Lumora.Application"),
                                            QStringLiteral("Documents"));
            const auto paths = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0));
            if (reply.type() == QDBusMessage::ReplyMessage && !paths.isEmpty())
                document = paths.first().path();
        }
        ASSERT_FALSE(document.isEmpty()) << "the program's document never showed on the bus";
        if (c.edited) {
            const QString interface = QStringLiteral("org.lumora.Lumora.Document");
            ASSERT_EQ(call(document, interface, QStringLiteral("SetImageAsBackground"), {picture}).type(),
                      QDBusMessage::ReplyMessage);
            ASSERT_TRUE(call(document, interface, QStringLiteral("IsEdited")).arguments().value(0).toBool());
        }
        const QStringList temporaryFolders = QDir(temporary).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_FALSE(temporaryFolders.isEmpty()) << "the program made no temporary folder";
        QDBusConnection::disconnectFromBus(QStringLiteral("signal-test-client"));

        ASSERT_EQ(::kill(pid_t(program.processId()), c.signal), 0);
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "the program did not end by the signal";

        EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << "the temporary folder was left";
        QStringList copies;
        QDirIterator found(user.supportFolder() + QStringLiteral("/Recovery"), {QStringLiteral("*.voskdoc")},
                           QDir::Dirs | QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            copies << found.next();
        const QStringList markers = QDir(user.supportFolder()).entryList({QStringLiteral("running-*")}, QDir::Files);
        if (c.edited) {
            ASSERT_EQ(copies.size(), 1) << "the edited document was not copied for recovery";
            QFile original(copies.first() + QStringLiteral(".original"));
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_EQ(QFileInfo(QString::fromUtf8(original.readAll())).canonicalFilePath(),
                      QFileInfo(user.document).canonicalFilePath());
            EXPECT_EQ(markers.size(), 1) << "the next launch would not offer the copy";
        } else {
            EXPECT_EQ(copies, QStringList());
            EXPECT_EQ(markers, QStringList()) << "the next launch would ask about a recovery with nothing to recover";
        }
    }
}

// `cmake --install` puts the program with its resources, desktop entry, icons in the hicolor
// sizes and the document type under the prefix, and the installed program starts and opens a
// document.
TEST(Install, TheProgramInstallsWithItsDesktopEntryIconsAndDocumentType)
{
    FreshUser user;
    const QString prefix = user.root.filePath(QStringLiteral("usr"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(LUMORA_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(LUMORA_BUILD_DIR), QStringLiteral("--component"),
                   QStringLiteral("lumora"), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString program = prefix + QStringLiteral("/bin/lumora");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/lumora/formats")));
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/lumora/templates/General_Minimal_Label.voskdoc")));

    QFile desktop(prefix + QStringLiteral("/share/applications/lumora.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    for (const QString &line : {QStringLiteral("Type=Application"), QStringLiteral("Name=Lumora"),
                                QStringLiteral("Exec=lumora %F"), QStringLiteral("Icon=lumora"),
                                QStringLiteral("MimeType=application/x-lumora-document;")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();

    QFile mime(prefix + QStringLiteral("/share/mime/packages/lumora-document.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QByteArray type = mime.readAll();
    EXPECT_TRUE(type.contains("type=\"application/x-lumora-document\""));
    EXPECT_TRUE(type.contains("pattern=\"*.voskdoc\""));

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QImageReader icon(prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/lumora.png").arg(size));
        EXPECT_EQ(icon.format(), QByteArray("png")) << size;
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/lumora.svg")));

    QByteArray output;
    EXPECT_EQ(user.launch(program, &output), 0) << output.toStdString();
}
