#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class CDDPicture;
#include <QNetworkReply>

// The name of the notification posted after every end of a picture download (success,
// failure or cancel); its user information holds the picture's address under "url", and after
// a download that failed or was refused (the placeholder stays) the reason under "error".
inline constexpr const char *kImageHasLoadedFromInternet = "ImageHasLoadedFromInternet";

// Downloads the full picture of a placeholder image ("PREFIX_URL_NEED_LOAD url [site]") on the
// main thread's event loop and hands it to its picture. Only http and https addresses are
// fetched, redirects only to http or https (never from https to http) and at most five of them,
// bodies of at most maxBytes(), pictures of at most maxPixelSide() a side, with a time-out of
// 60 seconds.
class CImageURL : public QObject
{
    Q_OBJECT
public:
    // A loader for `picture` (not owned) and the placeholder's full name; null when the name's
    // address field is no http or https URL.
    static CImageURL *create(CDDPicture *picture, const QString &imageName);
    ~CImageURL() override;

    void startLoading();
    // Stops the download; the picture (when still there) stops loading and announces it.
    void cancelLoading();
    // The picture is going away: later callbacks must not touch it.
    void pictureReleased() { m_picture = nullptr; }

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
    QPointer<QNetworkReply> m_reply;
    QByteArray m_receivedData;
    int m_redirects = 0;
};
