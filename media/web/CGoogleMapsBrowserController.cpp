/*
 * Runs the map sheet of a document window: the user finds a place on a web map, and OK puts that
 * map into the design as a picture. The map view comes from a module loaded on first need and is
 * driven by named calls to its page, whose answers arrive later in closures; those closures guard
 * the sheet with a QPointer. The flags for loading and loaded decide which calls are let through.
 * On OK the page's map address becomes the picture's name, and the picture is either found under
 * that name or drawn again by CMapPrint before it is inserted.
 */
#include "media/web/CGoogleMapsBrowserController.h"

#include "foundation/CDDImage.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/CDDPicture.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUserAgent.h"
#include "foundation/FTModule.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCFrontWindow.h"
#include "media/web/CMapPrint.h"
#include "media/map/CMapModuleApi.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/ProgramEnd.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPainterPath>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <mutex>

// Qt's program-wide shared drawing context (Qt GUI exports both; Qt WebEngine declares them the
// same way).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

Q_LOGGING_CATEGORY(lcMap, "lumora.media.map", QtWarningMsg)

namespace {

constexpr int kMapWidth = 500;  // the placed picture, in points, and the map shown, in pixels
constexpr int kMapHeight = 300;
const char *const kTileServerKey = "MapTileServer";
const char *const kGeocoderServerKey = "MapGeocoderServer";

QString cc(const char *key)
{
    return FTLocalizedString(QString::fromUtf8(key), QStringLiteral("cc"));
}

// An address the page may load from: http or https with a host.
bool isWebAddress(const QString &text)
{
    // The host is checked separately because QUrl also accepts an address without one, such as a
    // bare scheme and path.
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QStringList moduleCandidates()
{
    return FTModuleCandidates(QStringLiteral(LUMORA_MAP_MODULE_INSTALLED), QStringLiteral(LUMORA_MAP_MODULE_BUILT));
}

// The web view draws through OpenGL in a context shared with the rest of the program, which Qt
// WebEngine looks for as it loads. Asked for at start-up (Qt::AA_ShareOpenGLContexts), Qt makes
// it in every launch and loads the GL driver with it; it is made here instead, before the map
// module (and with it Qt WebEngine) loads, and goes while the application still exists.
QOpenGLContext *sharedContext = nullptr;

void prepareSharedDrawingContext()
{
    // Nothing is made when a shared context exists already, or when the program runs without a GUI
    // application.
    if (qt_gl_global_share_context() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    sharedContext = new QOpenGLContext;
    sharedContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!sharedContext->create())
        qCWarning(lcMap) << "No OpenGL context to share with the map's web view.";
    qt_gl_set_global_share_context(sharedContext);
    // The global pointer is cleared before the context is deleted, so Qt is not left with a
    // dangling one. The comparison leaves alone a context that other code has put there since.
    ProgramEnd::atApplicationEnd([] {
        if (qt_gl_global_share_context() == sharedContext)
            qt_gl_set_global_share_context(nullptr);
        delete sharedContext;
        sharedContext = nullptr;
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

// ---- Module and preferences -------------------------------------------------------------------

const CMapModuleApi *CGoogleMapsBrowserController::module()
{
    static const CMapModuleApi *api = nullptr;
    static std::once_flag once;
    // Runs once per launch and keeps its result, a null one included: a module that failed to load
    // is not tried again until the program restarts. The drawing context has to be prepared before
    // the load. A candidate is accepted only when its version equals kCMapModuleVersion exactly.
    std::call_once(once, [] {
        prepareSharedDrawingContext();
        QStringList problems;
        api = FTLoadModuleOf<CMapModuleApi>(
            moduleCandidates(), "lumoraMapModule",
            [](const CMapModuleApi *found) { return found->version == kCMapModuleVersion; }, &problems);
        for (const QString &problem : problems)
            qCWarning(lcMap) << "The map module cannot be used:" << problem;
        if (!api)
            qCWarning(lcMap) << "No map module: the map sheet cannot open.";
    });
    return api;
}

bool CGoogleMapsBrowserController::isMapModuleAvailable()
{
    // Looks only for the file and loads nothing, so a menu can ask cheaply. True does not promise
    // that module() succeeds; the file may still be refused when it is loaded.
    for (const QString &path : moduleCandidates())
        if (QFileInfo::exists(path))
            return true;
    return false;
}

QString CGoogleMapsBrowserController::tileServer()
{
    const QString value = QSettings().value(QLatin1String(kTileServerKey)).toString().trimmed();
    // A preference without the {z} placeholder could serve only one zoom level, so the default is
    // used in its place. The presence of {x} and {y} is not checked.
    if (isWebAddress(value) && value.contains(QLatin1String("{z}")))
        return value;
    return QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
}

QString CGoogleMapsBrowserController::serviceName()
{
    // The braces of the placeholders are removed before parsing, as they are not valid characters
    // in an address; only the host is read from the result.
    const QString host = QUrl(QString(tileServer()).replace(QLatin1String("{"), QLatin1String("")).replace(QLatin1String("}"), QLatin1String("")))
                             .host()
                             .toLower();
    // The leading dot in the suffix matters: tile.openstreetmap.org matches, while a host that
    // merely ends in the same letters does not and is shown under its own name.
    if (host.isEmpty() || host == QLatin1String("openstreetmap.org") || host.endsWith(QLatin1String(".openstreetmap.org")))
        return QStringLiteral("OpenStreetMap");
    return host;
}

QString CGoogleMapsBrowserController::geocoderServer()
{
    const QString value = QSettings().value(QLatin1String(kGeocoderServerKey)).toString().trimmed();
    return isWebAddress(value) ? value : QStringLiteral("https://nominatim.openstreetmap.org");
}

QString CGoogleMapsBrowserController::userAgent()
{
    return FTUserAgent();
}

QString CGoogleMapsBrowserController::defaultAddress()
{
    return QStringLiteral("Trafalgar Square, London");
}

// ---- The sheet ---------------------------------------------------------------------------------

CGoogleMapsBrowserController *CGoogleMapsBrowserController::googleMapsBrowser(CCMainWindowController *controller)
{
    if (!controller)
        return nullptr;
    // The sheet is a child of the window and goes with it.
    QWidget *window = controller->window();
    // Searching the window's direct children gives one sheet per window, so a second call finds
    // the same sheet with its map and marks still there.
    auto *sheet = window ? window->findChild<CGoogleMapsBrowserController *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return sheet ? sheet : new CGoogleMapsBrowserController(controller);
}

CGoogleMapsBrowserController::CGoogleMapsBrowserController(CCMainWindowController *controller)
    : QDialog(controller ? controller->window() : nullptr), m_controller(controller)
{
    setObjectName(QStringLiteral("mapSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(cc("Map"));

    m_mapDescription = new QLabel(
        cc("- To display the area map, enter the desired address/location and press Return.\n- To place the marker, "
           "click the Place Marker button.\n- To add a path, click on the map to indicate the starting point for the "
           "path. Click again to add a new segment. Double-click to finish the path."),
        this);
    m_mapDescription->setWordWrap(true);
    m_addressTextFieldTittle = new QLabel(cc("Address/location") + QLatin1Char(':'), this);
    m_addressTextField = new QLineEdit(this);
    m_addressTextField->setObjectName(QStringLiteral("address"));
    m_mapHolder = new QWidget(this);
    m_mapHolder->setFixedSize(kMapWidth, kMapHeight);
    m_mapHolder->setLayout(new QVBoxLayout);
    m_mapHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator, as the page reports no share of the work
    // done.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(120);
    m_progress->hide();

    m_dialogClose = new QPushButton(cc("Cancel"), this);
    m_dialogClose->setObjectName(QStringLiteral("cancel"));
    m_catchTheMap = new QPushButton(cc("OK"), this);
    m_catchTheMap->setObjectName(QStringLiteral("ok"));
    m_createMarker = new QPushButton(cc("Place Marker"), this);
    m_createMarker->setObjectName(QStringLiteral("placeMarker"));
    m_clearAll = new QPushButton(cc("Clear"), this);
    m_clearAll->setObjectName(QStringLiteral("clear"));
    // Buttons in a QDialog are auto-default, so Return in the address field would also press one
    // of them. Return is meant to search for the place only.
    for (QPushButton *button : {m_dialogClose, m_catchTheMap, m_createMarker, m_clearAll})
        button->setAutoDefault(false);

    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(m_addressTextFieldTittle);
    addressRow->addWidget(m_addressTextField, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_createMarker);
    buttons->addWidget(m_clearAll);
    buttons->addWidget(m_progress);
    buttons->addStretch(1);
    buttons->addWidget(m_dialogClose);
    buttons->addWidget(m_catchTheMap);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_mapDescription);
    layout->addLayout(addressRow);
    layout->addWidget(m_mapHolder, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_addressTextField, &QLineEdit::returnPressed, this, &CGoogleMapsBrowserController::goToPlace);
    connect(m_createMarker, &QPushButton::clicked, this, &CGoogleMapsBrowserController::createMarker);
    connect(m_clearAll, &QPushButton::clicked, this, &CGoogleMapsBrowserController::clearAll);
    connect(m_dialogClose, &QPushButton::clicked, this, &CGoogleMapsBrowserController::dialogClose);
    connect(m_catchTheMap, &QPushButton::clicked, this, &CGoogleMapsBrowserController::catchTheMap);
}

bool CGoogleMapsBrowserController::ensureView()
{
    // The view is made on first need and then kept. A null result leaves m_view null, so the next
    // call tries to create it again.
    if (m_view)
        return true;
    const CMapModuleApi *api = module();
    if (!api)
        return false;
    CMapViewOptions options;
    options.tileUrl = tileServer();
    options.geocoderUrl = geocoderServer();
    options.userAgent = userAgent();
    options.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/map");
    // The view's callbacks hold a guarded pointer, because one may arrive after the sheet has been
    // deleted.
    QPointer<CGoogleMapsBrowserController> self(this);
    options.loadStarted = [self] {
        if (self)
            self->webViewProgressStarted();
    };
    options.loadFinished = [self](bool) {
        if (self)
            self->webViewProgressFinished();
    };
    options.openExternally = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_view = api->create(options, m_mapHolder);
    if (!m_view)
        return false;
    // The holder has a fixed size and a layout without margins, so the map fills exactly 500 by
    // 300 pixels.
    m_mapHolder->layout()->addWidget(m_view->widget());
    return true;
}

void CGoogleMapsBrowserController::startGoogleMapsBrowser()
{
    if (!ensureView()) {
        QMessageBox::warning(m_controller ? static_cast<QWidget *>(m_controller->window()) : nullptr, cc("Map"),
                             cc("The map cannot be shown: the map module is missing from this installation."));
        return;
    }
    // The field is filled afresh at each opening, which replaces what was typed before. While a
    // page is loading no second load is started.
    setAddress(getAddressFromDocument());
    if (!m_mapLoaded && !m_loading)
        reloadGoogleMap();
    // This acts only on a map that is already loaded. During a first load goToPlace() does
    // nothing, and webViewProgressFinished() goes to the address instead. A loaded map whose
    // person has not changed keeps the view it had.
    if (m_personChanged) {
        m_personChanged = false;
        goToPlace();
    }
    // A sheet made without a window controller is prepared in the same way but not shown.
    if (m_controller) {
        show();
        raise();
        activateWindow();
        m_addressTextField->setFocus();
    }
}

void CGoogleMapsBrowserController::setPerson(const QStringList &addressParts)
{
    m_person = addressParts;
    setAddress(getAddressFromDocument());
    m_personChanged = true;
}

// Despite its name this reads the parts given to setPerson(), not the document. Empty parts are
// skipped before the first two are taken, so "", "5 High Street", "London", "UK" gives "5 High
// Street London".
QString CGoogleMapsBrowserController::getAddressFromDocument() const
{
    if (!m_controller)
        return QString();
    QStringList present;
    for (const QString &part : m_person)
        if (!part.isEmpty())
            present << part;
    QString joined = present.mid(0, 2).join(QLatin1Char(' '));
    // The pair is replaced before the single characters, so a Windows line end becomes one blank
    // and not two.
    joined.replace(QLatin1String("\r\n"), QLatin1String(" "));
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    joined.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return joined;
}

void CGoogleMapsBrowserController::setAddress(const QString &address)
{
    QString oneLine = address;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The field is not left empty by this method; an empty address becomes the default place.
    m_addressTextField->setText(oneLine.isEmpty() ? defaultAddress() : oneLine);
}

QString CGoogleMapsBrowserController::address() const
{
    return m_addressTextField->text();
}

void CGoogleMapsBrowserController::reloadGoogleMap()
{
    if (!ensureView())
        return;
    // Cleared before the reload so that goToPlace() and createMarker() send nothing to a page that
    // is being replaced.
    m_mapLoaded = false;
    ++m_loadCount;
    m_view->reload();
}

void CGoogleMapsBrowserController::webViewProgressStarted()
{
    m_loading = true;
    m_progress->show();
}

void CGoogleMapsBrowserController::webViewProgressFinished()
{
    QPointer<CGoogleMapsBrowserController> self(this);
    // The end of a load does not prove that there is a map, so the page is asked for its map
    // object, and an invalid answer counts as failure. The sheet counts as loading until this
    // answer comes.
    m_view->call(QStringLiteral("getMapObject"), {}, [self](const QVariant &answer) {
        if (!self)
            return;
        self->m_loading = false;
        self->m_progress->hide();
        // Must be set before goToPlace(), which does nothing while it is false. The signal comes
        // last, when flags and progress bar show the final state.
        self->m_mapLoaded = answer.isValid();
        if (!self->m_mapLoaded)
            self->showUnreachableAlert();
        else
            self->goToPlace();
        emit self->mapLoadFinished(self->m_mapLoaded);
    });
}

void CGoogleMapsBrowserController::showUnreachableAlert()
{
    // One alert at a time: a failed load and a failed OK may both end here.
    if (m_alert)
        return;
    // The service the map uses, by its name.
    const QString text = cc("Unable to connect to the %1 server.").arg(serviceName());
    auto *box = new QMessageBox(QMessageBox::Warning, text, text, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("mapAlert"));
    box->setInformativeText(cc("You are not connected to the Internet, or the server is busy or not responding. "
                               "Check your Internet connection and try again."));
    box->addButton(cc("OK"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_alert = box;
    box->open();
}

void CGoogleMapsBrowserController::goToPlace()
{
    if (m_view && m_mapLoaded)
        m_view->call(QStringLiteral("goToPlace"), {address()}, {});
}

void CGoogleMapsBrowserController::createMarker()
{
    if (m_view && m_mapLoaded)
        m_view->call(QStringLiteral("showAddress"), {address()}, {});
}

void CGoogleMapsBrowserController::clearAll()
{
    if (!m_view)
        return;
    m_view->call(QStringLiteral("clearMarkers"), {}, {});
    m_view->call(QStringLiteral("clearPath"), {}, {});
}

void CGoogleMapsBrowserController::dialogClose()
{
    // The sheet is only hidden, so its page, marks and path are there again at the next opening.
    hide();
}

void CGoogleMapsBrowserController::catchTheMap()
{
    if (!m_controller || !m_view)
        return;
    QPointer<CGoogleMapsBrowserController> self(this);
    // The page itself decides whether there is a map to place; its answer arrives later, perhaps
    // after the sheet is gone.
    m_view->call(QStringLiteral("getStaticMapURL"), {}, [self](const QVariant &answer) {
        if (!self)
            return;
        if (!answer.isValid() || answer.toString().isEmpty()) {
            // No map (yet): nothing is placed and the sheet stays.
            self->showUnreachableAlert();
            self->reloadGoogleMap();
            return;
        }
        self->placeMap(answer.toString());
    });
}

QString CGoogleMapsBrowserController::pictureNameForMap(const QString &address)
{
    // Escaped as an address is (no blank may split the name), its reserved characters kept.
    const QByteArray escaped = QUrl::toPercentEncoding(address, ":/?#[]@!$&'()*+,;=%~");
    // The blank after the prefix must be the only one in the name: "a b" is escaped to "a%20b".
    // Because the percent sign is kept too, parts that are already escaped are not escaped twice.
    return QLatin1String(kImagePrefixURLLoaded) + QLatin1Char(' ') + QString::fromLatin1(escaped);
}

void CGoogleMapsBrowserController::placeMap(const QString &address)
{
    CCMainWindowController *controller = m_controller;
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    // The window inserts the map as any new object; one that inserts nothing places no map.
    if (!view || !controller->answersAction(QStringLiteral("insertObject:")))
        return;
    // The picture is named after the view (place, zoom, marks and path): the same map placed
    // again is the same picture, shared by both objects and stored once.
    const QString name = pictureNameForMap(address);
    // A map drawn before is placed at once, with no tiles fetched. This comes before the check for
    // a running drawing, so a known map can be placed meanwhile.
    if (CDDImageRef image = CDDImageRegistry::imageNamed(name)) {
        placeImage(image);
        return;
    }
    if (m_print)
        return; // already drawing
    // The map alone, drawn again from the tiles at print resolution.
    QPointer<CGoogleMapsBrowserController> self(this);
    m_view->call(QStringLiteral("getPrintView"), {}, [self, name](const QVariant &answer) {
        if (!self)
            return;
        CMapPrint::View view;
        // The page's answer is checked before anything is created, so an unreadable view leaves no
        // drawing or progress dialog behind.
        if (!CMapPrint::viewFromPage(answer, &view)) {
            self->showUnreachableAlert();
            return;
        }
        auto *print = new CMapPrint(tileServer(), userAgent(),
                                    QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                        QStringLiteral("/map-tiles"),
                                    self);
        self->m_print = print;
        auto *progress = new QProgressDialog(cc("Drawing the map…"), cc("Cancel"), 0, 0, self);
        progress->setObjectName(QStringLiteral("mapPrintProgress"));
        progress->setWindowModality(Qt::WindowModal);
        // Drawings that take less than 400 milliseconds pass without a dialog flashing up.
        progress->setMinimumDuration(400);
        progress->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QProgressDialog> guard(progress);
        connect(progress, &QProgressDialog::canceled, print, &CMapPrint::cancel);
        connect(print, &CMapPrint::progress, progress, [guard](int done, int total) {
            // The dialog deletes itself when closed, so each use checks the guard. The total is
            // set before the count, so the count is measured against the right range.
            if (guard) {
                guard->setMaximum(total);
                guard->setValue(done);
            }
        });
        connect(print, &CMapPrint::finished, self, [self, print, guard, name](const QImage &image, const QString &error) {
            if (guard) {
                // Closing a QProgressDialog emits canceled, which is connected to the drawing's
                // cancel(). With its signals blocked, a finished drawing is not cancelled by its
                // own clean-up.
                guard->blockSignals(true);
                guard->close();
            }
            // Deleted later because this code runs inside a signal of that very object.
            print->deleteLater();
            if (!self)
                return;
            // Allows the next OK to start a drawing, whether this one brought an image or not.
            self->m_print = nullptr;
            if (image.isNull()) {
                // An end with neither image nor error text is passed over without a message, and
                // the sheet stays open.
                if (!error.isEmpty())
                    QMessageBox::warning(self, cc("Map"),
                                         cc("The map could not be drawn for printing.") + QStringLiteral("\n\n") + error);
                return;
            }
            // Looked up again, because the same map may have been registered under this name while
            // the tiles were being drawn. The registered picture wins, so one name keeps standing
            // for one picture.
            CDDImageRef picture = CDDImageRegistry::imageNamed(name);
            if (!picture) {
                picture = CDDImage::fromImage(image);
                CDDImageRegistry::setName(picture, name);
            }
            self->placeImage(picture);
        });
        // Started only after the signals are connected, so that an early progress or finish is not
        // missed.
        print->start(view, placedPixels());
    });
}

QSize CGoogleMapsBrowserController::placedPixels()
{
    // The points are turned into pixels at 300 per inch, with 72 points to the inch, and rounded
    // up: 500 * 300 / 72 = 2083.3 gives 2084, and 300 * 300 / 72 gives exactly 1250.
    return QSize(int(std::ceil(kMapWidth * 300.0 / 72)), int(std::ceil(kMapHeight * 300.0 / 72)));
}

QRectF CGoogleMapsBrowserController::placedFrame(CCMainWindowController *controller)
{
    const QSizeF drawn(kMapWidth, kMapHeight);
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    CFTCoreDoc *doc = controller ? controller->ftDocument() : nullptr;
    // With no view or document to fit into, the full size at the origin is the answer.
    if (!view || !doc)
        return QRectF(QPointF(), drawn);
    // The centre is asked for anew at each scale because it may depend on the size passed in.
    const auto at = [controller, &drawn](double scale) {
        const QSizeF size = drawn * scale;
        const QPointF centre = controller->placementCentre(size);
        return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    };
    const QPainterPath surface =
        CCDocView::surfacePathForRect(QRectF(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY()), doc, 0);
    // Full size is kept when it fits or when there is no surface to compare with; the map is only
    // ever made smaller.
    if (surface.isEmpty() || surface.contains(at(1)))
        return at(1);
    // The largest scale that fits, to a thousandth.
    double fits = 0, fitsNot = 1;
    // Halving the interval takes ten steps, since 1/1024 is the first width below 0.001. With a
    // limit of 0.7, 0.5 fits, 0.75 does not, 0.625 fits, and so on. The lower bound has been
    // tested as fitting, unless it is still 0.
    while (fitsNot - fits > 1e-3) {
        const double scale = (fits + fitsNot) / 2;
        (surface.contains(at(scale)) ? fits : fitsNot) = scale;
    }
    // When no tried scale fitted, the last failing one, 1/1024, is used, so the frame is about
    // half a point wide instead of empty.
    return at(fits > 0 ? fits : fitsNot);
}

bool CGoogleMapsBrowserController::insertMapPicture(CCMainWindowController *controller, const CDDImageRef &image)
{
    if (!controller || !controller->ftView() || !image || !controller->answersAction(QStringLiteral("insertObject:")))
        return false;
    const QRectF frame = placedFrame(controller);
    auto *picture = new CFTPicture(CDDPicture(image));
    picture->SetOrigin(1, 1);
    picture->SetSize(frame.width(), frame.height());
    picture->SetOrigin(frame.x(), frame.y());
    if (!controller->insertNewObject(picture))
        return false;
    // The undo step gets its name only after the insertion has succeeded; a refused one returns
    // earlier and leaves the name as it was.
    if (UndoManager *undo = controller->undoManager())
        undo->setActionName(cc("Insert"));
    controller->setNeedsDisplay();
    return true;
}

void CGoogleMapsBrowserController::placeImage(const CDDImageRef &image)
{
    // The sheet closes only when the picture went into the design; otherwise it stays open with
    // its map.
    if (insertMapPicture(m_controller, image))
        dialogClose();
}

void CGoogleMapsBrowserController::install()
{
    CCMainMenuBar::setCommand(QStringLiteral("startGoogleMapsBrowser:"),
                              {[](QAction *) {
                                   // The window is looked up when the command runs, not when it is
                                   // installed, so the sheet opens on the window in front at that
                                   // moment.
                                   if (CGoogleMapsBrowserController *sheet = googleMapsBrowser(CCFrontWindow()))
                                       sheet->startGoogleMapsBrowser();
                               },
                               [](QAction *) { return CCFrontWindow() != nullptr; },
                               [] { return true; }});
    // Whether the item is shown depends on the module's file alone; the module itself is loaded
    // when a sheet first needs its view.
    CCMainMenuBar::setCommandShown(QStringLiteral("startGoogleMapsBrowser:"), [] { return isMapModuleAvailable(); });
}

QMessageBox *CGoogleMapsBrowserController::alert() const
{
    return m_alert;
}
