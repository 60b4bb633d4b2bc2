/*
 * Gets the desktop's photo library by running an external tool that writes it as a property list,
 * then reading that list into a dictionary tree. The static load does the work in a fixed order:
 * find the tool, take the run lock, prepare the folder, delete the old list, run, check, read. It
 * returns a LoadResult and changes no reader; adopt then stores the tree in one reader and raises
 * the process-wide loaded flag. The run lock covers everything from preparing the folder to
 * reading the file, while a second lock guards just the extra arguments.
 */
#include "media/library/CCPhotos.h"

#include "foundation/CAEnvironment.h"
#include "media/library/CCLibraryAlbum.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

// Has no lock of its own, unlike the flag and the arguments below, so the calls that make, hand
// out or drop the shared reader belong on one thread.
std::shared_ptr<CCPhotos> s_shared;
std::atomic<bool> s_isLoaded{false};
std::mutex s_argumentsMutex;
// One run at a time: every run writes the list at the same place and removes what is there first.
std::timed_mutex s_runMutex;
QStringList s_extraArguments;

bool environmentCancelled()
{
    // With no shared environment there is nobody to cancel, which counts as not cancelled.
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    return environment && environment->isTerminateScriptExecutionFlag();
}

QString firstLine(const QByteArray &text)
{
    // The first trim removes leading blank lines, which would otherwise make the first section
    // empty; the second removes what is left at the line's end, such as a carriage return.
    return QString::fromUtf8(text).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

std::shared_ptr<CCPhotos> CCPhotos::sharedInstance()
{
    if (!s_shared)
        s_shared = std::make_shared<CCPhotos>();
    return s_shared;
}

void CCPhotos::deleteSharedInstance()
{
    // Drops just this reference: a view that still holds the pointer keeps its reader and tree.
    s_shared.reset();
    // A reader made afterwards is empty: the views that see the flag load it again.
    s_isLoaded.store(false);
}

bool CCPhotos::isLoaded()
{
    return s_isLoaded.load();
}

QString CCPhotos::toolPath()
{
    const QString fromEnvironment = qEnvironmentVariable("LUMORA_PHOTOQUILL");
    // A set variable ends the search even when it names nothing executable: the answer is then
    // empty, with no fall back to the candidates below.
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isExecutable() ? fromEnvironment : QString();
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &candidate :
         {dir + QStringLiteral("/photoquill"), dir + QStringLiteral("/../photoquill/program/photoquill"),
          dir + QStringLiteral("/../../photoquill/program/photoquill")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QString();
}

QString CCPhotos::outputFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache location the process number keeps programs running side by side in separate
    // folders.
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/lumora-") + QString::number(quint64(QCoreApplication::applicationPid()));
    return base + QStringLiteral("/photos");
}

QString CCPhotos::outputPath()
{
    return outputFolder() + QStringLiteral("/photosLibrary.plist");
}

void CCPhotos::setExtraArguments(const QStringList &arguments)
{
    std::lock_guard<std::mutex> lock(s_argumentsMutex);
    s_extraArguments = arguments;
}

bool CCPhotos::hasLibrary()
{
    QString database = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                       + QStringLiteral("/shotwell/data/photo.db");
    {
        std::lock_guard<std::mutex> lock(s_argumentsMutex);
        // The value must follow the name: {"--library", "/a/photo.db"} gives named = 0 and 1 < 2,
        // so entry 1 is taken. A "--library" in last place has no value and leaves the default
        // database.
        const qsizetype named = s_extraArguments.indexOf(QStringLiteral("--library"));
        if (named >= 0 && named + 1 < s_extraArguments.size())
            database = s_extraArguments.at(named + 1);
    }
    return QFileInfo(database).isFile();
}

CCPhotos::LoadResult CCPhotos::load(const std::function<bool()> &cancelled)
{
    LoadResult result;
    // An empty function cannot be called, so the default test is put in its place once, here, and
    // the loops below need no check.
    const std::function<bool()> isCancelled = cancelled ? cancelled : std::function<bool()>(environmentCancelled);
    const QString tool = toolPath();
    if (tool.isEmpty()) {
        result.error = QCoreApplication::translate("CCPhotos", "The photo-library tool (photoquill) is not installed.");
        return result;
    }

    // Another reader (the import pane's, a photo dialog's) may be running: it is waited for, so
    // that neither removes or reads the list the other is writing.
    std::unique_lock<std::timed_mutex> run(s_runMutex, std::defer_lock);
    // Waits in steps of 100 ms so that a cancel is noticed while another run holds the lock. This
    // wait does not count towards kTimeLimitMs, whose clock starts after the tool has started.
    while (!run.try_lock_for(std::chrono::milliseconds(100))) {
        if (isCancelled()) {
            result.cancelled = true;
            result.error = QCoreApplication::translate("CCPhotos", "Reading the photo library was cancelled.");
            return result;
        }
    }

    // A private folder: made owner-only, and refused when it is a link or someone else's.
    const QString folder = outputFolder();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists() && !QDir().mkpath(folder)) {
        result.error = QCoreApplication::translate("CCPhotos", "The folder %1 cannot be made.").arg(folder);
        return result;
    }
    // Asked afresh, because a QFileInfo keeps what it has already looked up and the first one may
    // date from before the folder was made. Setting the permissions also serves as the owner test:
    // for an ordinary user it fails on a folder that belongs to somebody else.
    const QFileInfo made(folder);
    if (made.isSymLink() || !made.isDir()
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        result.error = QCoreApplication::translate("CCPhotos", "The folder %1 cannot be used.").arg(folder);
        return result;
    }
    const QString output = outputPath();
    // exists() follows links and says no for one whose target is gone, hence the separate link
    // test. Removing a link deletes the link and leaves its target alone.
    if (QFileInfo::exists(output) || QFileInfo(output).isSymLink()) {
        if (!QFile::remove(output)) {
            result.error = QCoreApplication::translate("CCPhotos", "The earlier photo list %1 cannot be removed.").arg(output);
            return result;
        }
    }

    QStringList arguments;
    {
        // Copied under the lock, which is released before the run, so setExtraArguments never has
        // to wait for the tool.
        std::lock_guard<std::mutex> lock(s_argumentsMutex);
        arguments = s_extraArguments;
    }
    arguments << output;
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    // A tool that reads its input meets the end at once instead of waiting for text that never
    // comes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000)) {
        result.error = QCoreApplication::translate("CCPhotos", "The photo-library tool cannot be started: %1")
                           .arg(process.errorString());
        return result;
    }
    const QDeadlineTimer deadline(kTimeLimitMs);
    bool timedOut = false;
    while (!process.waitForFinished(100)) {
        // waitForFinished also answers false for a process that has already ended; without this
        // test the loop would go on until the deadline or a cancel.
        if (process.state() == QProcess::NotRunning)
            break;
        if (isCancelled() || deadline.hasExpired()) {
            // Once the limit has passed, the stop counts as a timeout even if a cancel was asked
            // for too, and the message follows timedOut.
            result.cancelled = !deadline.hasExpired();
            timedOut = deadline.hasExpired();
            // Asks the tool to end and gives it 3 seconds before killing it; the second wait
            // collects the killed process before the QProcess is destroyed.
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
            break;
        }
    }
    if (result.cancelled || timedOut) {
        // A stopped run may leave half a list behind, so it is deleted, as it is after a failed
        // run below.
        QFile::remove(output);
        result.error = timedOut ? QCoreApplication::translate("CCPhotos", "The photo library took too long to read.")
                                : QCoreApplication::translate("CCPhotos", "Reading the photo library was cancelled.");
        return result;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The tool's own first line of error output becomes the user's message; the general text
        // is used when it said nothing.
        const QString said = firstLine(process.readAllStandardError());
        QFile::remove(output);
        result.error = said.isEmpty() ? QCoreApplication::translate("CCPhotos", "The photo library cannot be read.") : said;
        return result;
    }
    // Read only what this run wrote: the file was removed before it started.
    if (!QFileInfo(output).isFile()) {
        result.error = QCoreApplication::translate("CCPhotos", "The photo-library tool wrote no list.");
        return result;
    }
    const PropertyList::ReadResult read = PropertyList::readFile(output);
    // The top level has to be a dictionary, since the tree's keys are looked up in it; a list or a
    // single value is refused.
    if (!read.ok || read.value.typeId() != QMetaType::QVariantMap) {
        result.error = QCoreApplication::translate("CCPhotos", "The photo list cannot be read: %1").arg(read.error);
        return result;
    }
    result.root = read.value.toMap();
    result.ok = true;
    return result;
}

bool CCPhotos::adopt(const LoadResult &result)
{
    // A failed result leaves the loaded flag as it was, along with the tree.
    if (!result.ok)
        return false;
    m_albumsTree = result.root;
    s_isLoaded.store(true);
    return true;
}

bool CCPhotos::reloadData()
{
    // Blocks the caller for the whole run and for any wait on another reader's run; the
    // environment's flag is what can cancel it.
    const LoadResult result = load();
    if (!result.ok)
        qCWarning(lcPhotoLibrary, "%s", qUtf8Printable(result.error));
    return adopt(result);
}

QVariantList CCPhotos::rootAlbums() const
{
    // Before anything is adopted, or when the root has no "Folders", this is an empty list and the
    // count built on it is 0.
    return m_albumsTree.value(QStringLiteral("Folders")).toList();
}
