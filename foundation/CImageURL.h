#pragma once

#include "foundation/CDDPicture.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include "foundation/FTHttp.h"


// Downloads the full picture of a placeholder image ("PREFIX_URL_NEED_LOAD url [site]") on the
// main thread's event loop and hands it to its picture. Only http and https addresses are
// fetched, redirects only to http or https (never from https to http) and at most five of them,
// bodies of at most maxBytes(), pictures of at most maxPixelSide() a side, with a time-out of
// 60 seconds.
class CImageURL : public CDDPictureLoader
{
    Q_OBJECT
public:
    // Makes CDDPicture download its placeholders through CImageURL (the program calls it once at
    // start-up, before any document is read).
    static void install();

    // A loader for `picture` (not owned) and the placeholder's full name; null when the name's
    // address field is no http or https URL.
    static CImageURL *create(CDDPicture *picture, const QString &imageName);
    ~CImageURL() override;

    void startLoading() override;
    // Stops the download; the picture (when still there) stops loading and announces it.
    void cancelLoading() override;
    // The picture is going away: later callbacks must not touch it.
    void pictureReleased() override { m_picture = nullptr; }

    QUrl url() const { return m_imageURL; }
    QString imageName() const { return m_imageName; }
    bool isRunning() const { return m_reply != nullptr; }

    static qint64 maxBytes();
    static void setMaxBytes(qint64 bytes); // 50 MB by default; the web image search sets its own
    // Pixels a side of a downloaded raster picture; 0 (the default) sets no limit of its own.
    static int maxPixelSide();
    static void setMaxPixelSide(int pixels);
    static int maxRedirects() { return 5; }

signals:
    void finished(bool ok);

private:
    CImageURL(CDDPicture *picture, const QString &name, const QUrl &url);
    void request(const QUrl &url);
    void finishLoading();
    void fail(const QString &why);
    static void announceFailure(CDDPicture *picture, const QString &why);
    void endReply();

    QUrl m_imageURL;
    QString m_imageName;
    CDDPicture *m_picture;
    QPointer<FTHttpReply> m_reply;
    QByteArray m_receivedData;
    int m_redirects = 0;
};
