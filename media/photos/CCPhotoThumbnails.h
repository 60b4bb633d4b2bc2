#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QThreadPool;

// The thumbnails of the photo dialogs' grids: read on a bounded pool of worker threads through
// QImageReader at the size they are drawn (never in a paint event), kept by path for the run
// within a memory budget. A file that cannot be read gives nothing and is tried again on the
// next request.
class CCPhotoThumbnails : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxThreads = 4;

    static CCPhotoThumbnails *shared();

    // The thumbnail of `path` when it has been read (a null image otherwise).
    QImage thumbnail(const QString &path) const;
    // Asks for the thumbnail of `path` made to fit `box` (a request already made is not repeated).
    void request(const QString &path, const QSize &box);
    // The size a picture of `pictureSize` is read at to fill `box` (the box reduced to the
    // picture's proportions).
    static QSize thumbnailSize(const QSize &pictureSize, const QSize &box);
    // Waits for the requests under way (tests and benchmarks).
    void waitForDone();

Q_SIGNALS:
    // A thumbnail is ready (main thread).
    void loaded(const QString &path);

private:
    explicit CCPhotoThumbnails(QObject *parent = nullptr);
    void take(const QString &path, const QImage &image);

    QThreadPool *m_pool = nullptr;
};
