#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

// What the map module (lumora-map.so, built from this folder) offers the map sheet: the map
// page in a web view. Only the module links Qt WebEngine, so that neither a launch nor any
// other window loads Chromium; the sheet loads the module the first time it opens.

// Where the page takes its tiles and places from, who it says it is, and where the web view
// keeps its disk cache; the callbacks report the page's loading and the links it opens.
struct CMapViewOptions
{
    QString tileUrl;     // a template with {z}, {x} and {y}
    QString geocoderUrl; // the search service's base address ("/search?format=json&q=..." follows)
    QString userAgent;   // sent with every request of the page
    QString cacheFolder; // the web view's disk cache and storage
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
    // A link the page opens in a new window (or follows away from the map): shown by the
    // desktop's browser.
    std::function<void(const QUrl &)> openExternally;
};

class CMapView
{
public:
    virtual ~CMapView() = default;
    // The web view; a child of the parent given to `create`, which deletes it.
    virtual QWidget *widget() = 0;
    // Loads the map page anew.
    virtual void reload() = 0;
    // Calls a script function of the page by its name with the arguments, each passed as JSON
    // (never spliced into script text); `done` gets the answer (invalid for undefined).
    virtual void call(const QString &function, const QVariantList &arguments,
                      std::function<void(const QVariant &)> done) = 0;
    // The map as shown.
    virtual QImage grabMap() = 0;
};

struct CMapModuleApi
{
    int version;
    CMapView *(*create)(const CMapViewOptions &options, QWidget *parent);
};

constexpr int kCMapModuleVersion = 1;

extern "C" const CMapModuleApi *lumoraMapModule();
