/*
 * Finds the pictures of a document that hold only a file name, reads those files and gives each
 * picture its image. The work runs either directly on the calling thread or, when long, in a job
 * on the long-work runner; both ways pass through the same pooled reader. Results travel by
 * position in the list of file names and are then matched to pictures by name, so several pictures
 * of one file need one reading. The job hands its images back through a queued call, so pictures
 * are changed on the thread the job object lives in, not on the worker.
 */
#include "mainwindow/CCPictureReading.h"

#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCImportLinks.h"
#include "model/CFTADocument.h"
#include "model/CFTPicture.h"
#include "widgets/GUIBinder.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <memory>

namespace {

// Asked from the pool threads as well as from the job's worker.
bool isTerminated()
{
    return CAEnvironment::sharedEnvironment()->isTerminateScriptExecutionFlag();
}

// Takes the component itself or, failing that, its filling; null when the image is already there
// or no file is named.
CFTPicture *unread(CFTComponent *component)
{
    auto *picture = dynamic_cast<CFTPicture *>(component);
    if (!picture && component)
        picture = dynamic_cast<CFTPicture *>(component->GetFTFillingPicture());
    if (!picture || picture->getData().getData() || picture->getDataRef().getData().isEmpty())
        return nullptr;
    return picture;
}

// Gives each picture the image read for its file.
void adopt(const QList<CFTPicture *> &pictures, const QHash<QString, CDDImageRef> &read)
{
    // A picture whose file gave no image is left untouched, so a later search finds it unread
    // again.
    for (CFTPicture *picture : pictures)
        if (const CDDImageRef image = read.value(picture->getDataRef().getData()))
            picture->getData().setData(image);
}

QStringList refsOf(const QList<CFTPicture *> &pictures)
{
    QStringList refs;
    QSet<QString> seen;
    for (const CFTPicture *picture : pictures) {
        const QString ref = picture->getDataRef().getData();
        if (!seen.contains(ref) && QFileInfo(ref).isFile()) {
            seen.insert(ref);
            refs << ref;
        }
    }
    return refs;
}

QHash<QString, CDDImageRef> byRef(const QStringList &refs, const std::vector<CDDImageRef> &images)
{
    QHash<QString, CDDImageRef> read;
    // The two lists run in parallel by index; null images are left out.
    for (int i = 0; i < refs.size() && size_t(i) < images.size(); ++i)
        if (images[size_t(i)])
            read.insert(refs.at(i), images[size_t(i)]);
    return read;
}

// The bytes of the regular files among the paths.
qint64 regularFileBytes(const QStringList &paths)
{
    qint64 bytes = 0;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isFile())
            bytes += info.size();
    }
    return bytes;
}

} // namespace

namespace CCPictureReading {

bool quickToRead(const QStringList &paths)
{
    // File sizes come first because they need no file opened, while the pixel count reads each
    // header.
    if (regularFileBytes(paths) > kQuickBytes)
        return false;
    qint64 pixels = 0;
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        const QSize size = QImageReader(path).size();
        // An unreadable header adds nothing. Two pictures of 6000 × 4000 make 24 and then 48
        // million pixels, so the second passes the limit of 32 million.
        if (size.isValid())
            pixels += qint64(size.width()) * size.height();
        if (pixels > kQuickPixels)
            return false;
    }
    return true;
}

std::vector<CDDImageRef> readAll(const QStringList &paths, const std::function<CDDImageRef(const QString &)> &read,
                                 const std::function<bool()> &stopped, const std::function<void()> &readOne)
{
    // Sized before any task starts: each task writes only its own element, so no lock is needed,
    // and the vector must not grow meanwhile.
    std::vector<CDDImageRef> images(size_t(paths.size()));
    std::vector<std::future<void>> ready;
    QThreadPool readers;
    // One thread is left free where possible: 8 ideal threads give 4 readers, 2 give 1, and 1
    // still gives 1.
    readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
    for (int i = 0; i < paths.size(); ++i) {
        // Shared because a packaged task can't be copied, while the pool's function must be
        // copyable.
        auto task = std::make_shared<std::packaged_task<void()>>([&images, &paths, &read, &stopped, i] {
            // Tested only as a task begins: a reading under way finishes, and a skipped one leaves
            // null but still completes its future.
            if (stopped && stopped())
                return;
            images[size_t(i)] = read(paths.at(i));
        });
        ready.push_back(task->get_future());
        readers.start([task] { (*task)(); });
    }
    for (std::future<void> &picture : ready) {
        picture.wait();
        if (readOne)
            readOne();
    }
    return images;
}

QList<CFTPicture *> unreadPictures(CADocument *document)
{
    QList<CFTPicture *> pictures;
    if (!document)
        return pictures;
    for (unsigned e = 0; e < document->designElementsCount(); ++e) {
        const CFTADocument *element = document->designByIndex(e);
        if (!element)
            continue;
        for (bool master : {false, true})
            for (int side = 0; side < element->getSidesCount(master); ++side)
                for (bool back : {false, true})
                    for (CFTComponent *c : GetRespondingComponentsFromComponents(element->GetComponents(side, back, master),
                                                                                 kSituationContent))
                        if (CFTPicture *picture = unread(c); picture && !pictures.contains(picture))
                            pictures << picture;
    }
    return pictures;
}

void readThen(CADocument *document, QWidget *window, std::function<void()> then)
{
    const QList<CFTPicture *> pictures = unreadPictures(document);
    const QStringList refs = refsOf(pictures);
    const auto fromFile = [](const QString &ref) { return CDDImage::fromFile(ref); };
    // Pictures read are kept even when the work goes no further: the canvas shows them.
    if (!refs.isEmpty() && !quickToRead(refs)
        && CCPictureReadingJob::launch(
            document, refs, fromFile,
            [document, refs, then](const std::vector<CDDImageRef> &images, bool cancelled) {
                // Pictures are gathered afresh, since those found before the job may have been
                // deleted while it ran.
                adopt(unreadPictures(document), byRef(refs, images));
                if (!cancelled)
                    then();
            },
            window, lableFor(FTLocalizedString("Reading pictures", "cc"), kLabelEllipsis)))
        return;
    // Also reached when the job could not start; the calling thread then waits for the whole
    // reading.
    adopt(pictures, byRef(refs, readAll(refs, fromFile)));
    then();
}

} // namespace CCPictureReading

bool CCPictureReadingJob::launch(QObject *owner, const QStringList &paths, Read read, Done done, QWidget *window,
                                 const QString &status)
{
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (!owner || !runner || runner->isRunning())
        return false;
    runner->launch(new CCPictureReadingJob(owner, paths, std::move(read), std::move(done)), "run", window, QVariant(0),
                   status);
    return true;
}

CCPictureReadingJob::CCPictureReadingJob(QObject *owner, QStringList paths, Read read, Done done)
    : QObject(owner), m_paths(std::move(paths)), m_read(std::move(read)), m_done(std::move(done))
{
}

CCPictureReadingJob::~CCPictureReadingJob()
{
    // Done in the destructor's body, while the paths and the read function used by the worker
    // still exist.
    CCLongWork::finishJobOf(this);
}

void CCPictureReadingJob::run(const QVariant &)
{
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner)
        runner->setCount(quint32(m_paths.size()));
    std::vector<CDDImageRef> images = CCPictureReading::readAll(m_paths, m_read, isTerminated, [runner] {
        if (runner)
            runner->increment(1);
    });
    // A cancel arriving after the last picture still counts as cancelled.
    const bool cancelled = isTerminated();
    // Qt drops the queued call if the job is destroyed first, so the callback can't outlive its
    // owner.
    QMetaObject::invokeMethod(
        this,
        [this, images = std::move(images), cancelled] {
            if (m_done)
                m_done(images, cancelled);
            deleteLater();
        },
        Qt::QueuedConnection);
}
