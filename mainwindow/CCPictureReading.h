#pragma once

#include "foundation/CDDImage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CADocument;
class CFTPicture;
class QWidget;

// Reading picture files a few at a time, away from the window's thread where the work is long.
namespace CCPictureReading {

// Picture files together larger than this take more than a moment to read (a quarter of a
// second and more): they are read behind the long-work runner's progress sheet.
inline constexpr qint64 kQuickBytes = 8 * 1024 * 1024;
// The bytes of the regular files among the paths.
qint64 regularFileBytes(const QStringList &paths);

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

// The runner's job of readThen.
class CCPictureReadingJob : public QObject
{
    Q_OBJECT
public:
    CCPictureReadingJob(CADocument *document, QStringList refs, std::function<void()> then);
    ~CCPictureReadingJob() override;

    // The worker's body (the runner calls it with no data that matters).
    Q_INVOKABLE void run(const QVariant &data);

private:
    void finish(const std::vector<CDDImageRef> &images, bool cancelled);

    QPointer<CADocument> m_document;
    QStringList m_refs;
    std::function<void()> m_then;
};
