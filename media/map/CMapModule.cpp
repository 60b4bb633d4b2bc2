// The map module: the map page (map.html on Leaflet, both embedded) in a Qt WebEngine view with
// a profile of its own (the program's user agent, a disk cache in the program's cache folder).
// Links that would open a new window, or lead the view away from the map, go to the desktop's
// browser through the sheet.

#include "media/map/CMapModuleApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// One profile for every map sheet of the run (the disk cache is shared).
QWebEngineProfile *mapProfile(const CMapViewOptions &options)
{
    static QWebEngineProfile *profile = nullptr;
    if (profile)
        return profile;
    profile = new QWebEngineProfile(QStringLiteral("lumora-map"), QCoreApplication::instance());
    if (!options.cacheFolder.isEmpty()) {
        QDir().mkpath(options.cacheFolder);
        profile->setCachePath(options.cacheFolder + QStringLiteral("/cache"));
        profile->setPersistentStoragePath(options.cacheFolder + QStringLiteral("/storage"));
    }
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setHttpCacheMaximumSize(200 * 1024 * 1024);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    if (!options.userAgent.isEmpty())
        profile->setHttpUserAgent(options.userAgent);
    return profile;
}

// A page that never leaves the map: a link followed in the view, or one asking for a window
// of its own, is handed to the desktop's browser instead.
class CMapPage : public QWebEnginePage
{
public:
    CMapPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> openExternally, QObject *parent)
        : QWebEnginePage(profile, parent), m_openExternally(std::move(openExternally))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && type == NavigationTypeLinkClicked && url.scheme() != QLatin1String("qrc")) {
            handOut(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        // A page of its own that only catches the address the new window would load.
        auto *catcher = new CatchingPage(profile(), this);
        return catcher;
    }

private:
    class CatchingPage : public QWebEnginePage
    {
    public:
        CatchingPage(QWebEngineProfile *profile, CMapPage *owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

    protected:
        bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
        {
            if (!m_handed && url.isValid() && !url.isEmpty()) {
                m_handed = true;
                m_owner->handOut(url);
                deleteLater();
            }
            return false;
        }

    private:
        CMapPage *m_owner;
        bool m_handed = false;
    };

    void handOut(const QUrl &url)
    {
        const QString scheme = url.scheme();
        if (m_openExternally && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
            m_openExternally(url);
    }

    std::function<void(const QUrl &)> m_openExternally;
};

class CMapViewImpl : public CMapView
{
public:
    CMapViewImpl(const CMapViewOptions &options, QWidget *parent) : m_options(options)
    {
        m_view = new QWebEngineView(parent);
        m_view->setObjectName(QStringLiteral("mapView"));
        auto *page = new CMapPage(mapProfile(options), options.openExternally, m_view);
        QWebEngineSettings *settings = page->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        m_view->setPage(page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [this] {
            if (m_options.loadStarted)
                m_options.loadStarted();
        });
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
            if (m_options.loadFinished)
                m_options.loadFinished(ok);
        });
        // The view owns this object: it goes with the view.
        QObject::connect(m_view, &QObject::destroyed, [this] { delete this; });
    }

    QWidget *widget() override { return m_view; }

    void reload() override
    {
        QUrl page(QStringLiteral("qrc:/lumora-map/map.html"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("tiles"), QString::fromLatin1(QUrl::toPercentEncoding(m_options.tileUrl)));
        query.addQueryItem(QStringLiteral("geocoder"),
                           QString::fromLatin1(QUrl::toPercentEncoding(m_options.geocoderUrl)));
        page.setQuery(query);
        m_view->load(page);
    }

    void call(const QString &function, const QVariantList &arguments,
              std::function<void(const QVariant &)> done) override
    {
        // The function's name is one of the page's own; the arguments travel as JSON.
        const QByteArray json = QJsonDocument(QJsonArray::fromVariantList(arguments)).toJson(QJsonDocument::Compact);
        const QString script =
            QStringLiteral("(function(){var f=window[%1];if(typeof f!=='function')return undefined;"
                           "var r=f.apply(null,%2);"
                           "if(r===undefined||r===null)return undefined;"
                           "if(Array.isArray(r))return r;return (typeof r==='object')?true:r;})()")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{function}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
                     QString::fromUtf8(json));
        m_view->page()->runJavaScript(script, [done](const QVariant &answer) {
            if (done)
                done(answer);
        });
    }

    QImage grabMap() override { return m_view->grab().toImage(); }

private:
    CMapViewOptions m_options;
    QWebEngineView *m_view = nullptr;
};

CMapView *create(const CMapViewOptions &options, QWidget *parent)
{
    // Chromium's sandbox refuses to start for the superuser; the page is our own and loads
    // only map tiles and search answers.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return new CMapViewImpl(options, parent);
}

const CMapModuleApi kApi = {kCMapModuleVersion, &create};

} // namespace

extern "C" __attribute__((visibility("default"))) const CMapModuleApi *lumoraMapModule()
{
    return &kApi;
}
