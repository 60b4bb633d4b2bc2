/*
 * Asks for a Brasero or iDVD project, reads it under a time limit and keeps its records and
 * pictures for the importer. beginSheetModalForWindow passes the chosen path to readProject, which
 * runs loadData on the long-work runner or directly. loadData does the reading on a further thread
 * it can give up on, then has finish run on the dialog's thread. finish is where the stored
 * project is replaced, and only after a good read, so a failure leaves the earlier project in
 * force. Once a path is chosen, projectRead is emitted before sheetDidEnd, whose value is 1 when
 * there is something to show.
 */
#include "import/projects/CCDDiscProjectImport.h"

#include "foundation/FTBundle.h"
#include "import/projects/CCDDiscProjects.h"
#include "import/video/CCDVideoProbe.h"
#include "widgets/GUIBinder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// Limit on movies probed for a poster in one project; later movies stay in the list without an
// image. Failed probes count as well, since they take time too.
constexpr int kMaxPosters = 200;

// Runs `work` on a thread of its own and waits at most `ms` for it; a read that hangs (a
// stalled network folder) is left to finish on its own.
template<class T>
std::optional<T> runWithTimeLimit(std::function<T(const std::atomic<bool> *stop)> work, int ms)
{
    // The promise and the flag are shared with the detached thread, which may outlive this call
    // after a time-out and still needs both to finish.
    auto promise = std::make_shared<std::promise<T>>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::future<T> future = promise->get_future();
    std::thread([promise, stop, work = std::move(work)] { promise->set_value(work(stop.get())); }).detach();
    // Giving up does not block: a future that comes from a promise, unlike one from std::async,
    // does not wait for its thread when destroyed.
    if (future.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready) {
        // Given up: the read stops at its next look at the flag, its result unused.
        stop->store(true);
        return std::nullopt;
    }
    return future.get();
}

} // namespace

CCDDiscProjectImport::CCDDiscProjectImport(Kind kind, QObject *parent) : CCDImportDialogController(parent), m_kind(kind)
{
}

QString CCDDiscProjectImport::importSourceID() const
{
    return m_kind == Brasero ? QStringLiteral("music crispel") : QStringLiteral("video iDvd");
}

void CCDDiscProjectImport::beginSheetModalForWindow(QWidget *window)
{
    m_window = window;
    QFileDialog panel(window, m_kind == Brasero ? vosk("Choose disc project") : vosk("Choose iDVD project"));
    panel.setObjectName(QStringLiteral("DiscProjectOpenPanel"));
    // Qt's own dialog is needed because a native panel would not show the help button added below.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    if (m_kind == Brasero) {
        panel.setFileMode(QFileDialog::ExistingFile);
        panel.setNameFilter(vosk("Disc projects") + QStringLiteral(" (*.brasero)"));
    } else {
        // An iDVD project is a folder ("….dvdproj").
        panel.setFileMode(QFileDialog::Directory);
    }
    if (!m_currentProject.isEmpty())
        panel.selectFile(m_currentProject);
    addHelpButton(&panel, m_kind == Brasero ? QStringLiteral("import_disc_project.html") : QStringLiteral("import_idvd.html"));
    // exec blocks until the panel closes. After a choice, sheetDidEnd is left to finish, which may
    // run long after this method has returned.
    const int result = panel.exec();
    if (result != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        // With a project chosen before, that one is shown again.
        Q_EMIT sheetDidEnd(m_records.isEmpty() ? 0 : 1);
        return;
    }
    readProject(panel.selectedFiles().constFirst());
}

CCDDiscProjectImport::~CCDDiscProjectImport()
{
    // loadData uses this object to reach its thread and to post the result, so the runner's job
    // has to end before the object does.
    CCLongWork::finishJobOf(this);
}

void CCDDiscProjectImport::readProject(const QString &path)
{
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && !runner->isRunning()) {
        runner->launch(this, "loadData", m_window, path, lableFor(vosk("Importing"), kLabelEllipsis));
        return;
    }
    loadData(path);
}

void CCDDiscProjectImport::loadData(const QVariant &pathValue)
{
    // Runs on the worker (or directly): reads into values of its own, handed over on the
    // dialog's thread.
    const QString path = pathValue.toString();
    // The reading thread may go on after a time-out, even after this object is gone, so it gets
    // copies of kind, path and home and no pointer to the dialog.
    const Kind kind = m_kind;
    const QString home = QDir::homePath();
    const std::optional<CCDDiscProjects::Project> read = runWithTimeLimit<CCDDiscProjects::Project>(
        [path, kind, home](const std::atomic<bool> *stop) {
            CCDDiscProjects::Project project = kind == Brasero ? CCDDiscProjects::readBrasero(path, stop)
                                                               : CCDDiscProjects::readiDVD(path, home, stop);
            // Pictures to show: picture files as they are, movies by their poster.
            int posters = 0;
            for (QVariantMap &picture : project.pictures) {
                // The flag is looked at between pictures; a probe that has begun runs to its end
                // first.
                if (stop->load())
                    break;
                QString name = picture.value(QStringLiteral("name")).toString();
                if (name.startsWith(QLatin1String("QT_MOVIE_FILE"))) {
                    // 13 is the length of the "QT_MOVIE_FILE" mark that pictureEntries puts before
                    // a movie's path. Only this local copy is cut; the entry's "name" keeps the
                    // mark.
                    name = name.mid(13);
                    if (posters++ < kMaxPosters) {
                        const CCDVideoInfo info = CCDVideoProbe::probe(name);
                        if (!info.poster.isNull())
                            picture.insert(QStringLiteral("image"), info.poster);
                    }
                } else {
                    picture.insert(QStringLiteral("Image Path"), name);
                }
            }
            return project;
        },
        kTimeLimitMs);
    CCDDiscProjects::Project project;
    // No value means the time limit passed; the reason is then put into an empty project, and
    // finish treats it like any other failed read.
    if (read)
        project = *read;
    else
        project.error = vosk("Reading the project took too long.");
    // Path and project are captured by value, because the queued call can run after loadData has
    // returned.
    auto take = [this, path, project] { finish(path, project.ok, project.records, project.pictures, project.error); };
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, take, Qt::QueuedConnection);
    else
        take();
}

void CCDDiscProjectImport::finish(const QString &path, bool ok, const QVariantList &records,
                                  const QList<QVariantMap> &pictures, const QString &error)
{
    if (!ok) {
        // Both values go into one arg call, so a file name that itself contains "%2" is not taken
        // for the place of the error text.
        m_lastError = vosk("The project “%1” could not be read: %2").arg(QFileInfo(path).fileName(), error);
        // The QPointer is null if the window was closed during the read; the message then stays
        // available through lastError.
        if (m_window) {
            auto *alert = new QMessageBox(QMessageBox::Warning, vosk("Import"), m_lastError, QMessageBox::Ok, m_window);
            alert->setObjectName(QStringLiteral("DiscProjectAlert"));
            alert->setAttribute(Qt::WA_DeleteOnClose);
            // open returns at once, so the signals below go out while the message is still
            // showing; the box deletes itself when closed.
            alert->open();
        }
        Q_EMIT projectRead();
        // m_records was not touched, so a project read earlier still counts and the sheet ends
        // with 1.
        Q_EMIT sheetDidEnd(m_records.isEmpty() ? 0 : 1);
        return;
    }
    m_lastError.clear();
    m_currentProject = path;
    m_records = records;
    m_pictures = pictures;
    m_wasLaunched = true;
    Q_EMIT projectRead();
    Q_EMIT sheetDidEnd(1);
}

std::optional<QVariantList> CCDDiscProjectImport::getData() const
{
    if (m_records.isEmpty())
        return std::nullopt;
    return m_records;
}

std::optional<QList<QVariantMap>> CCDDiscProjectImport::getArtWorks() const
{
    // For iDVD the list is returned even when it is empty; a Brasero project has no pictures to
    // offer and gives no list at all.
    if (m_kind != IDVD)
        return std::nullopt;
    return m_pictures;
}
