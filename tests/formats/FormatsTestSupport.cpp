/*
 * Gives the format tests a controlled environment through objects that change process-wide state
 * when built and undo or clear it when destroyed. One redirects the resource folder through an
 * environment variable, another moves the settings file and clears stored preferences; both drop
 * the cached lists at each end, so that nothing read under one setting is served under another.
 * Log capture installs a message handler that stores matching lines in a shared list under a mutex
 * and hands the rest to the earlier handler.
 */
#include "FormatsTestSupport.h"

#include "formats/CCDCustomElementList.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/CCDSizePresets.h"
#include "formats/FTUserSettingsFile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>

namespace formatstest {

namespace {

QMutex &logMutex()
{
    static QMutex m;
    return m;
}
QStringList &logLines()
{
    static QStringList l;
    return l;
}
QtMessageHandler &previousHandler()
{
    static QtMessageHandler h = nullptr;
    return h;
}

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Compared by content, since the category is a C string; a matching message is kept and not
    // passed on.
    if (context.category && QByteArray(context.category) == "lumora.formats") {
        QMutexLocker lock(&logMutex());
        logLines().append(message);
        return;
    }
    if (previousHandler())
        previousHandler()(type, context, message);
}

} // namespace

QString fixtureResources()
{
    return QStringLiteral(LUMORA_TEST_DATA "/fixture");
}

void resetAllCaches()
{
    CCDDesignElementFormat::resetForTesting();
    CCDPageSizeFormats::resetForTesting();
    CCDPaperFormats::resetForTesting();
    CCDSizePresets::resetForTesting();
    CCDCustomElementList::resetForTesting();
}

ResourceScope::ResourceScope(const QString &resourceFolder) : m_previous(qgetenv("LUMORA_RESOURCE_DIR"))
{
    qputenv("LUMORA_RESOURCE_DIR", resourceFolder.toLocal8Bit());
    resetAllCaches();
}

ResourceScope::~ResourceScope()
{
    // An unset and an empty variable look alike here, so both end as unset.
    if (m_previous.isEmpty())
        qunsetenv("LUMORA_RESOURCE_DIR");
    else
        qputenv("LUMORA_RESOURCE_DIR", m_previous);
    resetAllCaches();
}

TemporaryResources::TemporaryResources()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("formats"));
}

void TemporaryResources::write(const QString &database, const QByteArray &bytes)
{
    QFile f(m_dir.path() + QStringLiteral("/formats/") + database + QStringLiteral(".xml"));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

SettingsScope::SettingsScope()
{
    FTUserSettingsFile::setPathForTesting(settingsPath());
    QSettings settings;
    settings.remove(QStringLiteral("CustomDesignElementList"));
    settings.remove(QStringLiteral("FTCustomPaperFormats"));
    settings.sync();
    resetAllCaches();
}

SettingsScope::~SettingsScope()
{
    // The temporary folder is deleted after this body, so the path into it is given up first.
    FTUserSettingsFile::setPathForTesting(QString());
    QSettings settings;
    settings.remove(QStringLiteral("CustomDesignElementList"));
    settings.remove(QStringLiteral("FTCustomPaperFormats"));
    settings.sync();
    resetAllCaches();
}

QString SettingsScope::settingsPath() const
{
    return m_dir.path() + QStringLiteral("/CustomPapers.plist");
}

LogCapture::LogCapture()
{
    QMutexLocker lock(&logMutex());
    // The buffer and the saved handler are shared, so captures must not overlap.
    logLines().clear();
    previousHandler() = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler());
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&logMutex());
    return logLines();
}

} // namespace formatstest
