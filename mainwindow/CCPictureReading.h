#pragma once

#include "foundation/CDDImage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CADocument;
class CFTPicture;
class QWidget;

// Reading picture files a few at a time, away from the window's thread where the work is long.
namespace CCPictureReading {

// Picture files together larger than this, or of more pixels than this, take more than a
// moment to read (a quarter of a second and more): they are read behind the long-work runner's
// progress sheet. (A plain picture of many pixels fits in a small file.)
inline constexpr qint64 kQuickBytes = 8 * 1024 * 1024;
inline constexpr qint64 kQuickPixels = 32 * 1000 * 1000;
// Whether the pictures of the paths are read in a moment: their files' bytes and the pixels
// their headers announce within the limits above.
bool quickToRead(const QStringList &paths);

// The pictures `read` makes of the paths, in order (null where it makes none), made on a few
// threads at once. `stopped` leaves out the pictures not yet begun; `readOne` is called on the
// calling thread for each picture, in order, once it is made.
std::vector<CDDImageRef> readAll(const QStringList &paths, const std::function<CDDImageRef(const QString &)> &read,
                                 const std::function<bool()> &stopped = {}, const std::function<void()> &readOne = {});

// The pictures of every design element, side and layer (in groups, and the fillings of shapes)
// that hold only the name of their file, as every picture of a document just opened does until
// the canvas shows it.
QList<CFTPicture *> unreadPictures(CADocument *document);

// Reads the document's unread pictures, then calls `then` on this thread: at once when they take
// no more than a moment, else behind the runner's progress sheet over the window ("Reading
// pictures…"), once it ends. A cancelled reading, or a document closed meanwhile, calls nothing.
void readThen(CADocument *document, QWidget *window, std::function<void()> then);

} // namespace CCPictureReading

// A long reading on the long-work runner: the pictures `read` makes of the paths, made on a few
// threads behind the runner's progress sheet; `done` gets them afterwards on this thread, with
// whether the reading was cancelled. A child of its owner: deleted with it (the reading is then
// stopped and waited for), and `done` is never called.
class CCPictureReadingJob : public QObject
{
    Q_OBJECT
public:
    using Read = std::function<CDDImageRef(const QString &)>;
    using Done = std::function<void(const std::vector<CDDImageRef> &images, bool cancelled)>;

    // Starts a job over the window showing `status`; false (nothing started) when the runner is
    // missing or busy with other work.
    static bool launch(QObject *owner, const QStringList &paths, Read read, Done done, QWidget *window,
                       const QString &status);
    ~CCPictureReadingJob() override;

    // The worker's body (the runner calls it with no data that matters).
    Q_INVOKABLE void run(const QVariant &data);

private:
    CCPictureReadingJob(QObject *owner, QStringList paths, Read read, Done done);

    QStringList m_paths;
    Read m_read;
    Done m_done;
};
