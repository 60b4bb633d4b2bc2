#pragma once

#include <QDialog>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "foundation/CDDImage.h"
#include "media/web/CMapPrint.h"

class CCMainWindowController;
class CMapView;
struct CMapModuleApi;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The map sheet of a document window: the address field, the map page (in the web view of the
// map module, loaded the first time a sheet opens) and the buttons Cancel, OK, Place Marker and
// Clear. Return in the address field moves the map to the place, Place Marker marks it, Clear
// takes marks and path away, OK puts the map as shown into the design as a 500 x 300 picture at
// the page centre ("Insert") and closes the sheet; the same view placed twice is one picture. The
// picture is the map alone, drawn again from the same tile server at 300 dpi at that size
// (`CMapPrint`): the page's marks and path, none of its controls or pop-ups, and the tile
// provider's attribution small in a corner; a tile that cannot be had places nothing and says
// why. Before the map has loaded OK tells the user
// the map server cannot be reached, loads the page again and places nothing. Every address
// reaches the page as a script value, never as script text.
//
// Tile and search servers are the preferences "MapTileServer" (a template with {z}, {x}, {y})
// and "MapGeocoderServer"; their defaults are the public OpenStreetMap services over HTTPS. The
// page's requests carry the program's name and version and are cached on disk.
class CGoogleMapsBrowserController : public QDialog
{
    Q_OBJECT
public:
    // The sheet of the window, made on first use.
    static CGoogleMapsBrowserController *googleMapsBrowser(CCMainWindowController *controller);
    // Registers Insert > Image > Map… . Called once at start-up.
    static void install();
    // Whether the map module can be had (the item is hidden without it).
    static bool isMapModuleAvailable();

    static QString tileServer();
    static QString geocoderServer();
    // The name of the map's service, as alerts name it: "OpenStreetMap" for its public servers,
    // else the tile server's host.
    static QString serviceName();
    static QString userAgent();
    static QString defaultAddress();

    // Opens the sheet: the address of the document's person (else the default address), the
    // page loaded when it is not, the map moved to the address after a person change.
    void startGoogleMapsBrowser();
    // An address-book person's address lines to show (joined by a blank); empty: none.
    void setPerson(const QStringList &addressParts);
    QStringList person() const { return m_person; }
    // The person's address on one line, or an empty string.
    QString getAddressFromDocument() const;
    void setAddress(const QString &address);
    QString address() const;
    void reloadGoogleMap();
    bool isMapLoaded() const { return m_mapLoaded; }
    bool isLoading() const { return m_loading; }

    // The button actions.
    void goToPlace();
    void createMarker();
    void clearAll();
    void catchTheMap();
    void dialogClose();

    // The name of the picture OK makes of the map view at `address` (the page's static-map
    // address): "PREFIX_URL_LOADED " and the escaped address. The same view placed again takes
    // the picture registered under that name.
    static QString pictureNameForMap(const QString &address);

    // The alert about the unreachable map server, while it is shown.
    QMessageBox *alert() const;
    // The page's web view (null until the module made it), for callers that wait for it.
    CMapView *mapView() const { return m_view; }
    // How often the page was loaded.
    int loadCount() const { return m_loadCount; }
    // The placed picture's pixels: 300 dpi at the placed size.
    static QSize placedPixels();
    // Where the map goes in the window's shown design element: 500 × 300 points, or, where that
    // does not lie wholly on the element's printable surface (a disc's hole and rim would take
    // its mark and its attribution), the largest map of that shape that does, where new objects
    // go (CCMainWindowController::placementCentre).
    static QRectF placedFrame(CCMainWindowController *controller);
    // Inserts the map's picture there as the undo step "Insert"; false when the window inserts
    // nothing.
    static bool insertMapPicture(CCMainWindowController *controller, const CDDImageRef &image);
    // The drawing of the map at print resolution while it runs (null otherwise).
    CMapPrint *mapPrint() const { return m_print; }

signals:
    // The page finished loading; `loaded`: the map is there.
    void mapLoadFinished(bool loaded);

private:
    explicit CGoogleMapsBrowserController(CCMainWindowController *controller);
    bool ensureView();
    void webViewProgressStarted();
    void webViewProgressFinished();
    void showUnreachableAlert();
    void placeMap(const QString &address);
    void placeImage(const CDDImageRef &image);
    static const CMapModuleApi *module();

    QPointer<CCMainWindowController> m_controller;
    QStringList m_person;
    bool m_personChanged = true;
    bool m_mapLoaded = false;
    bool m_loading = false;
    int m_loadCount = 0;
    CMapView *m_view = nullptr;
    QWidget *m_mapHolder = nullptr;
    QLineEdit *m_addressTextField = nullptr;
    QLabel *m_addressTextFieldTittle = nullptr;
    QLabel *m_mapDescription = nullptr;
    QPushButton *m_dialogClose = nullptr;
    QPushButton *m_catchTheMap = nullptr;
    QPushButton *m_createMarker = nullptr;
    QPushButton *m_clearAll = nullptr;
    QProgressBar *m_progress = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<CMapPrint> m_print;
};
