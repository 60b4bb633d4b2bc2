#pragma once

#include "foundation/CDDImage.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// The picture files a window shows, read on worker threads so that the window never waits for
// them: a document of forty photographs opens at once, each picture's place shown until it has
// been read. One per document window's canvas (`CDDDrawer::readPicture` of its drawer), shared
// by the window's page thumbnails; one for the assistant's template previews.
//
// Only regular files are read here (the files of the document's package and of the temporary
// folder); anything else, and a file that holds no picture, is left to be read where it is drawn
// (where the picture's other ways of finding its file apply).
class CCPictureFileReader : public QObject
{
    Q_OBJECT
public:
    explicit CCPictureFileReader(QObject *parent = nullptr);
    ~CCPictureFileReader() override;

    // The drawer's question (see `CDDDrawer::readPicture`).
    bool picture(const QString &ref, CDDImageRef *image);

signals:
    // Pictures have been read: what showed their places may draw again.
    void picturesArrived();

private:
    void read(const QString &ref, const CDDImageRef &image);

    QSet<QString> m_reading;
    // Read, not yet taken by a picture; then kept weakly for other pictures of the same file.
    QHash<QString, CDDImageRef> m_read;
    QHash<QString, std::weak_ptr<CDDImage>> m_taken;
    QSet<QString> m_unread;
};
