/*
 * Runs the Preferences window: a single, lazily built window whose controls write each change to
 * the settings straight away, so there is no OK or Apply step. properties() hands out the shared
 * object, showWindow() builds the three pages the first time and refills them from the settings
 * afterwards, and preferencesTabChange() switches between them. Other parts of the program plug in
 * through function objects held in file-level statics (document refresh, disc-label library,
 * update check), which may be set before or after the pages exist. Controls that depend on an
 * absent handler stay hidden. Paths to loadable libraries pass a check before they are stored, and
 * a refusal leaves the stored value alone.
 */
#include "shell/CCDMainPropertiesController.h"

#include "document/ui/CADocumentController.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/FTBundle.h"
#include "platform/Preferences.h"
#include "widgets/CCHelpButton.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCUpdater.h"
#include "widgets/GUIBinder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QUrl>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// These strings are the keys under which users' choices are already stored, so changing one makes
// the saved value unreachable. The two kDefault… hosts are not keys: here they serve only as
// placeholder text and are never written to the settings.
const QString kAssistantStart = QStringLiteral("FTAssistantStart");
const QString kVectorPrinting = QStringLiteral("FTVectorPrinting");
const QString kAppleScriptImport = QStringLiteral("FTAppleScriptImport");
const QString kCddbServer = QStringLiteral("FTCDDBServer");
const QString kCddbEmail = QStringLiteral("FTCDDBEmail");
const QString kMusicLibraryPath = QStringLiteral("FTMusicLibraryPath");
const QString kIPhotoLibraryPath = QStringLiteral("FTiPhotoLibraryPath");
const QString kApertureLibraryPath = QStringLiteral("FTApertureLibraryPath");
const QString kLyricsService = QStringLiteral("FTLyricsServiceURL");
const QString kDefaultCddbServer = QStringLiteral("gnudb.gnudb.org");
const QString kImageSearchHost = QStringLiteral("FTImageSearchHost");
const QString kDefaultImageSearchHost = QStringLiteral("api.openverse.org");
const QString kCIFPlugInPath = QStringLiteral("CIFPlugInPath");
const QString kLightScribeLibraryPath = QStringLiteral("VoskLightScribeLibraryPath");

// Looks the text up in the "vosk" string table at each call. Callers that keep a label for later
// hold the untranslated key and translate it at the point of use.
QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// The holder is a function-local static, created at first use, so it can be set regardless of the
// order in which other statics are initialised. It returns a reference so that the same call
// serves to assign, test and invoke; an empty function means nothing is installed. The three
// holders below work the same way.
std::function<void()> &documentsRefresher()
{
    static std::function<void()> refresher;
    return refresher;
}

CCDMainPropertiesController::LibraryHandler &lightScribeHandler()
{
    static CCDMainPropertiesController::LibraryHandler handler;
    return handler;
}

std::function<bool()> &updateGetter()
{
    static std::function<bool()> get;
    return get;
}

std::function<void(bool)> &updateSetter()
{
    static std::function<void(bool)> set;
    return set;
}

// Makes the small explanatory text under a control: word-wrapped, at 85% of the label's own point
// size, so a 10 pt font gives 8.5 pt.
QLabel *descriptionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

// Stores each entry's id as the item's data, so the position in the list and the stored value are
// independent. Readers must go through itemData() and findData(), never the bare index: in the
// units list, index 1 carries id 4.
QComboBox *popUp(const QList<QPair<int, QString>> &entries, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (const auto &[id, title] : entries)
        box->addItem(title, id);
    return box;
}

} // namespace

// ---- Colour well ----------------------------------------------------------------------------

CCColorWell::CCColorWell(QWidget *parent) : QPushButton(parent)
{
    setFixedSize(44, 24);
    // A cancelled dialog returns an invalid colour, which is dropped, so the well keeps its colour
    // and no signal goes out.
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(m_color, this, QString(), QColorDialog::ShowAlphaChannel);
        if (chosen.isValid())
            takeColor(chosen);
    });
}

// Shows a colour without emitting colorChanged, which lets refreshFromSettings() fill the wells
// without the value being stored again. A user's choice goes through takeColor() instead.
void CCColorWell::setColor(const QColor &color)
{
    m_color = color;
    QPixmap swatch(32, 14);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    // White goes under the colour so that a translucent one appears mixed with it rather than with
    // the button: red at alpha 128 shows as roughly (255, 127, 127).
    painter.fillRect(swatch.rect(), Qt::white);
    painter.fillRect(swatch.rect(), color);
    painter.setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // the 32 by 14 swatch is outlined with a 31 by 13 rectangle to keep the border inside it.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
}

// The path for a colour picked by the user. Picking the current colour again emits nothing, which
// spares the listeners a store and a redraw of the documents.
void CCColorWell::takeColor(const QColor &color)
{
    if (color == m_color)
        return;
    setColor(color);
    Q_EMIT colorChanged(color);
}

// ---- Preferences ----------------------------------------------------------------------------

namespace {

// A QPointer becomes null by itself when the window is deleted, so properties() can tell that it
// has to create a new one.
QPointer<CCDMainPropertiesController> &sharedProperties()
{
    static QPointer<CCDMainPropertiesController> shared;
    return shared;
}

} // namespace

// Creates the window object at the first call and returns the same one until it is deleted. The
// object is a widget, so a QApplication must exist by then; its pages are not built here.
CCDMainPropertiesController *CCDMainPropertiesController::properties()
{
    QPointer<CCDMainPropertiesController> &shared = sharedProperties();
    if (!shared)
        shared = new CCDMainPropertiesController;
    return shared;
}

// Deleting clears the shared QPointer, so the next properties() call starts from the stored
// settings again. Pointers obtained earlier are dangling afterwards. The installed handlers live
// in their own statics and survive; deleting when there is no window does nothing.
void CCDMainPropertiesController::resetForTesting()
{
    delete sharedProperties().data();
}

// Loads the cached values only and makes no controls, so code can ask for the shared object
// without paying for the pages.
CCDMainPropertiesController::CCDMainPropertiesController()
{
    setObjectName(QStringLiteral("Preferences"));
    // Closing merely hides the window; the shared object and its built pages are kept for the next
    // showWindow().
    setAttribute(Qt::WA_DeleteOnClose, false);
    QSettings &settings = lumora::prefs::store();
    // Writes a default only where the key is absent, so a choice the user has made is never
    // overwritten. The reads below can then rely on the three keys being present and need no
    // fallback value of their own.
    for (const auto &[key, value] : {std::pair{kAssistantStart, true}, std::pair{kVectorPrinting, true},
                                     std::pair{kAppleScriptImport, false}})
        if (!settings.contains(key))
            settings.setValue(key, value);
    settings.sync();
    m_isStartWithAssistant = settings.value(kAssistantStart).toBool();
    m_vectorPrinting = settings.value(kVectorPrinting).toBool();
    m_appleScriptImport = settings.value(kAppleScriptImport).toBool();
    m_automaticallyRearrangeDataHolders = CAEnvironment::isNeedAutomaticallyRearrangeDataHolders();
    m_isEdgeSnap = CCEnvironment::edgeComponentsSnapping();
    m_isCenterSnap = CCEnvironment::centerComponentsSnapping();
}

// The ids are the values held by CCEnvironment::measurementUnits(), not positions; they are
// neither consecutive nor in list order (0, 4, 1, 2). The list may be reordered freely, but
// renumbering would change what a stored unit means.
QList<QPair<int, QString>> CCDMainPropertiesController::measurementUnitsValues()
{
    return {{0, vosk("Millimeters")}, {4, vosk("Centimeters")}, {1, vosk("Inches")}, {2, vosk("Points")}};
}

// The ids are the delay in seconds, passed on unchanged to CCEnvironment::setAutosavingDelay(); 0
// stands for no autosaving.
QList<QPair<int, QString>> CCDMainPropertiesController::autosavingDelayIntervals()
{
    return {{0, vosk("Never")},
            {30, vosk("Every 30 seconds")},
            {60, vosk("Every minute")},
            {300, vosk("Every 5 minutes")},
            {600, vosk("Every 10 minutes")}};
}

// Replaces what refreshDocuments() does. Passing an empty function brings back its default, the
// validation of all document views.
void CCDMainPropertiesController::setDocumentsRefresher(std::function<void()> refresher)
{
    documentsRefresher() = std::move(refresher);
}

// The handler is asked to take a library path before it is stored, see
// setLightScribeLibraryPath(). If the pages are already built, the row is shown or hidden here;
// otherwise build() makes the same test later, so the order of the two does not matter. The call
// creates the shared object if there is none.
void CCDMainPropertiesController::setLightScribeLibraryHandler(LibraryHandler handler)
{
    lightScribeHandler() = std::move(handler);
    if (CCDMainPropertiesController *shared = properties(); shared->m_built)
        shared->m_lightScribeRow->setVisible(bool(lightScribeHandler()));
}

// Both functions are stored before the refresh, because refreshFromSettings() calls the getter at
// once. On a built window that refresh refills every page, so text typed but not yet committed in
// a field is replaced by the stored value. An empty getter hides the check box.
void CCDMainPropertiesController::setUpdateCheckHandlers(std::function<bool()> get, std::function<void(bool)> set)
{
    updateGetter() = std::move(get);
    updateSetter() = std::move(set);
    if (CCDMainPropertiesController *shared = properties(); shared->m_built) {
        shared->m_checkAutoUpdateEnableButton->setVisible(bool(updateGetter()));
        shared->refreshFromSettings();
    }
}

void CCDMainPropertiesController::refreshDocuments()
{
    if (documentsRefresher())
        documentsRefresher()();
    else
        CADocumentController::validateAllDocumentsViews();
}

// Builds the pages once, in an order that matters: controls first, then their values, then the
// connections that store changes, and last the toolbar and the first page. The stack's page order
// must match the toolbar's tags.
void CCDMainPropertiesController::build()
{
    // Set before anything else because preferencesTabChange(), called at the end, builds the
    // window when this is false and would otherwise recurse without end.
    m_built = true;
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    m_tabView = new QStackedWidget(central);
    outer->addWidget(m_tabView);
    auto *helpRow = new QHBoxLayout;
    auto *help = new CCHelpButton(QStringLiteral("preferences.html"), central);
    help->setObjectName(QStringLiteral("help"));
    helpRow->addStretch(1);
    helpRow->addWidget(help);
    outer->addLayout(helpRow);
    setCentralWidget(central);

    // General.
    auto *general = new QWidget(m_tabView);
    auto *form = new QFormLayout(general);
    m_assistantStartCheck = new QCheckBox(vosk("Open Assistant on start-up"), general);
    form->addRow(QString(), m_assistantStartCheck);
    m_autosavingDelayPopUpButton = popUp(autosavingDelayIntervals(), general);
    form->addRow(lableFor(vosk("Autosave documents"), kLabelColon), m_autosavingDelayPopUpButton);
    m_edgeSnapCheck = new QCheckBox(vosk("object edges"), general);
    m_centerSnapCheck = new QCheckBox(vosk("object centers"), general);
    form->addRow(lableFor(vosk("Snap to"), kLabelColon), m_edgeSnapCheck);
    form->addRow(QString(), m_centerSnapCheck);
    form->addRow(QString(), descriptionLabel(vosk("Objects are aligned automatically to the centers or edges of other objects when moved or resized."), general));
    auto *wells = new QWidget(general);
    auto *wellsLayout = new QHBoxLayout(wells);
    wellsLayout->setContentsMargins(0, 0, 0, 0);
    m_lockedLayoutGuidelineColorWell = new CCColorWell(wells);
    m_unlockedLayoutGuidelineColorWell = new CCColorWell(wells);
    wellsLayout->addWidget(m_lockedLayoutGuidelineColorWell);
    wellsLayout->addWidget(new QLabel(vosk("Locked"), wells));
    wellsLayout->addSpacing(12);
    wellsLayout->addWidget(m_unlockedLayoutGuidelineColorWell);
    wellsLayout->addWidget(new QLabel(vosk("Unlocked"), wells));
    wellsLayout->addStretch();
    form->addRow(lableFor(vosk("Color of Guides"), kLabelColon), wells);
    m_measurementUnitsPopUpButton = popUp(measurementUnitsValues(), general);
    form->addRow(lableFor(vosk("Measurement Units"), kLabelColon), m_measurementUnitsPopUpButton);
    m_checkAutoUpdateEnableButton = new QCheckBox(vosk("Check for updates daily"), general);
    // Hidden until an update getter is installed; setUpdateCheckHandlers() updates this when one
    // arrives after the build.
    m_checkAutoUpdateEnableButton->setVisible(bool(updateGetter()));
    form->addRow(QString(), m_checkAutoUpdateEnableButton);
    m_updateFeedField = new QLineEdit(general);
    m_updateFeedField->setObjectName(QStringLiteral("updateFeedField"));
    m_updateFeedField->setPlaceholderText(QStringLiteral("https://"));
    m_updateFeedField->setToolTip(vosk("The address of the update information (an https address)."));
    form->addRow(lableFor(vosk("Update address"), kLabelColon), m_updateFeedField);
    // The image-effects plug-in of Format > Image > Edit… and Insert > Image > Generate Random…:
    // the built-in one unless the user chose another (checked before it is kept, none of its
    // code run here).
    m_imagePlugInField = new QLineEdit(general);
    m_imagePlugInField->setObjectName(QStringLiteral("imagePlugInField"));
    // Read-only, so that a path gets in only through the file chooser and thus through the check
    // in setImagePlugInPath().
    m_imagePlugInField->setReadOnly(true);
    m_imagePlugInField->setPlaceholderText(vosk("Built-in"));
    auto *choosePlugIn = new QPushButton(lableFor(vosk("Choose"), kLabelEllipsis), general);
    choosePlugIn->setObjectName(QStringLiteral("chooseImagePlugIn"));
    m_builtInPlugInButton = new QPushButton(vosk("Built-in"), general);
    m_builtInPlugInButton->setObjectName(QStringLiteral("builtInImagePlugIn"));
    auto *plugInRow = new QHBoxLayout;
    plugInRow->addWidget(m_imagePlugInField, 1);
    plugInRow->addWidget(choosePlugIn);
    plugInRow->addWidget(m_builtInPlugInButton);
    form->addRow(lableFor(vosk("Image effects plug-in"), kLabelColon), plugInRow);
    m_imagePlugInMessage = descriptionLabel(QString(), general);
    m_imagePlugInMessage->setObjectName(QStringLiteral("imagePlugInMessage"));
    form->addRow(QString(), m_imagePlugInMessage);
    connect(choosePlugIn, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, vosk("Image effects plug-in"), m_imagePlugInField->text(),
                                                          vosk("Plug-ins") + QStringLiteral(" (*.so)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        if (!file.isEmpty())
            setImagePlugInPath(file);
    });
    connect(m_builtInPlugInButton, &QPushButton::clicked, this, [this] { setImagePlugInPath(QString()); });
    m_tabView->addWidget(general);

    // Importing.
    auto *importing = new QWidget(m_tabView);
    auto *importLayout = new QVBoxLayout(importing);
    m_checkAutomaticallyRearrangeDataHolders = new QCheckBox(vosk("Update replaceable text and images at import"), importing);
    importLayout->addWidget(m_checkAutomaticallyRearrangeDataHolders);
    // The online CD database of the audio CD import: its server and the address it requires.
    auto *cddb = new QFormLayout;
    m_cddbServerField = new QLineEdit(importing);
    m_cddbServerField->setObjectName(QStringLiteral("cddbServerField"));
    m_cddbServerField->setPlaceholderText(kDefaultCddbServer);
    m_cddbServerField->setToolTip(vosk("The server of the online CD database, reached over https (host, or host:port)."));
    cddb->addRow(lableFor(vosk("CD database server"), kLabelColon), m_cddbServerField);
    m_cddbEmailField = new QLineEdit(importing);
    m_cddbEmailField->setObjectName(QStringLiteral("cddbEmailField"));
    m_cddbEmailField->setPlaceholderText(QStringLiteral("name@example.org"));
    cddb->addRow(lableFor(vosk("E-mail address"), kLabelColon), m_cddbEmailField);
    cddb->addRow(QString(), descriptionLabel(vosk("The CD database asks for an e-mail address with each lookup of an audio CD's titles; no lookup is made without one."), importing));
    importLayout->addLayout(cddb);
    // The music import: the music library's file (empty: the usual places) and the lyrics
    // service (an https address; empty: lyrics only from the songs' own files).
    auto *music = new QFormLayout;
    m_musicLibraryField = new QLineEdit(importing);
    m_musicLibraryField->setObjectName(QStringLiteral("musicLibraryField"));
    m_musicLibraryField->setPlaceholderText(QStringLiteral("~/Music/iTunes/iTunes Library.xml"));
    auto *chooseLibrary = new QPushButton(lableFor(vosk("Choose"), kLabelEllipsis), importing);
    chooseLibrary->setObjectName(QStringLiteral("chooseMusicLibrary"));
    auto *libraryRow = new QHBoxLayout;
    libraryRow->addWidget(m_musicLibraryField, 1);
    libraryRow->addWidget(chooseLibrary);
    music->addRow(lableFor(vosk("Music library"), kLabelColon), libraryRow);
    m_lyricsServiceField = new QLineEdit(importing);
    m_lyricsServiceField->setObjectName(QStringLiteral("lyricsServiceField"));
    m_lyricsServiceField->setPlaceholderText(QStringLiteral("https://"));
    m_lyricsServiceField->setToolTip(vosk("The address of the lyrics service (an https address)."));
    music->addRow(lableFor(vosk("Lyrics service"), kLabelColon), m_lyricsServiceField);
    importLayout->addLayout(music);
    // The web image search of the clip-art pane and the music import: its server (always https).
    auto *web = new QFormLayout;
    m_imageSearchServerField = new QLineEdit(importing);
    m_imageSearchServerField->setObjectName(QStringLiteral("imageSearchServerField"));
    m_imageSearchServerField->setPlaceholderText(kDefaultImageSearchHost);
    m_imageSearchServerField->setToolTip(vosk("The server of the image search, reached over https (host, or host:port)."));
    web->addRow(lableFor(vosk("Image search server"), kLabelColon), m_imageSearchServerField);
    importLayout->addLayout(web);
    // Pressing Return or leaving the field commits it. An empty text removes the key, which brings
    // the placeholder back, and a refused one is replaced by the stored host.
    connect(m_imageSearchServerField, &QLineEdit::editingFinished, this, [this] {
        // A host with an optional port; an address with a scheme, a path or blanks is refused.
        const QString host = m_imageSearchServerField->text().trimmed();
        QSettings settings;
        const QUrl url(QStringLiteral("https://") + host);
        if (host.isEmpty()) {
            settings.remove(kImageSearchHost);
        } else if (url.isValid() && !url.host().isEmpty() && url.path().isEmpty() && !host.contains(QLatin1Char('@'))
                   && !host.contains(QLatin1Char(' ')) && !host.contains(QLatin1Char('/'))) {
            settings.setValue(kImageSearchHost, host);
        } else {
            QApplication::beep();
            m_imageSearchServerField->setText(settings.value(kImageSearchHost).toString());
        }
    });
    connect(chooseLibrary, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, vosk("Music library"), m_musicLibraryField->text(),
                                                          vosk("Music library") + QStringLiteral(" (*.xml)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        if (file.isEmpty())
            return;
        // Setting the text from code does not emit editingFinished, so the chosen file has to be
        // stored here as well.
        m_musicLibraryField->setText(file);
        QSettings().setValue(kMusicLibraryPath, file);
    });
    // The photo libraries of the iPhoto and Aperture sources: their folders (read at the next
    // load of a photo dialog).
    auto *photos = new QFormLayout;
    // Adds one labelled row with a path field and a chooser, both storing under the given key. The
    // name only forms object names: "iPhoto" gives "iPhotoLibraryField" and "chooseiPhotoLibrary".
    // The label is kept as a bare pointer by the button's handler and read again at each click, so
    // it must be a string literal or live as long as the window.
    const auto addLibraryFolder = [this, importing, photos](const char *label, const QString &key, const QString &name) {
        auto *field = new QLineEdit(importing);
        field->setObjectName(name + QStringLiteral("LibraryField"));
        auto *choose = new QPushButton(lableFor(vosk("Choose"), kLabelEllipsis), importing);
        choose->setObjectName(QStringLiteral("choose") + name + QStringLiteral("Library"));
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(choose);
        photos->addRow(lableFor(vosk(label), kLabelColon), row);
        // Captures the key by value because the handlers run long after this lambda has returned.
        // A blank path removes the key instead of storing an empty one.
        const auto store = [key](const QString &path) {
            QSettings settings;
            if (path.trimmed().isEmpty())
                settings.remove(key);
            else
                settings.setValue(key, path.trimmed());
        };
        connect(field, &QLineEdit::editingFinished, this, [field, store] { store(field->text()); });
        connect(choose, &QPushButton::clicked, this, [this, field, store, label] {
            const QString folder = QFileDialog::getExistingDirectory(this, vosk(label), field->text(),
                                                                     QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
            if (folder.isEmpty())
                return;
            field->setText(folder);
            store(folder);
        });
        // The map goes from settings key to field, which lets refreshFromSettings() refill every
        // such row without knowing them individually.
        m_photoLibraryFields.insert(key, field);
    };
    addLibraryFolder("iPhoto library", kIPhotoLibraryPath, QStringLiteral("iPhoto"));
    addLibraryFolder("Aperture library", kApertureLibraryPath, QStringLiteral("aperture"));
    importLayout->addLayout(photos);
    importLayout->addStretch();
    m_tabView->addWidget(importing);

    // Printing.
    auto *printing = new QWidget(m_tabView);
    auto *printLayout = new QVBoxLayout(printing);
    // The check box says the opposite of what is stored: ticked means raster, while the setting
    // records vector printing. The value is inverted both when it is shown and when it is kept.
    m_vectorPrintingCheck = new QCheckBox(vosk("Use raster printing"), printing);
    printLayout->addWidget(m_vectorPrintingCheck);
    printLayout->addWidget(descriptionLabel(vosk("Helps solve some printing issues with older printers, but makes printing slower."), printing));
    // The LightScribe host library: shown once the disc printers answer for it.
    m_lightScribeRow = new QWidget(printing);
    auto *lightScribeLayout = new QFormLayout(m_lightScribeRow);
    lightScribeLayout->setContentsMargins(0, 0, 0, 0);
    m_lightScribeField = new QLineEdit(m_lightScribeRow);
    m_lightScribeField->setObjectName(QStringLiteral("lightScribeLibraryField"));
    m_lightScribeField->setPlaceholderText(QStringLiteral("liblightscribe.so.1"));
    auto *chooseLightScribe = new QPushButton(lableFor(vosk("Choose"), kLabelEllipsis), m_lightScribeRow);
    chooseLightScribe->setObjectName(QStringLiteral("chooseLightScribeLibrary"));
    m_lightScribeDefaultButton = new QPushButton(vosk("Default"), m_lightScribeRow);
    m_lightScribeDefaultButton->setObjectName(QStringLiteral("defaultLightScribeLibrary"));
    auto *lightScribeFileRow = new QHBoxLayout;
    lightScribeFileRow->addWidget(m_lightScribeField, 1);
    lightScribeFileRow->addWidget(chooseLightScribe);
    lightScribeFileRow->addWidget(m_lightScribeDefaultButton);
    lightScribeLayout->addRow(lableFor(vosk("LightScribe library"), kLabelColon), lightScribeFileRow);
    m_lightScribeMessage = descriptionLabel(QString(), m_lightScribeRow);
    m_lightScribeMessage->setObjectName(QStringLiteral("lightScribeMessage"));
    lightScribeLayout->addRow(QString(), m_lightScribeMessage);
    // Without a handler nothing could accept a path, so the whole row stays hidden until
    // setLightScribeLibraryHandler() installs one.
    m_lightScribeRow->setVisible(bool(lightScribeHandler()));
    printLayout->addWidget(m_lightScribeRow);
    connect(chooseLightScribe, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, vosk("LightScribe library"), m_lightScribeField->text(),
                                                          vosk("Libraries") + QStringLiteral(" (*.so *.so.*)"));
        if (!file.isEmpty())
            setLightScribeLibraryPath(file);
    });
    // editingFinished can come twice for one entry, on Return and again when the focus leaves.
    // Comparing with the stored path keeps the handler from being asked again about an unchanged
    // one; after a refusal the field is back at the stored path, so that compares equal too.
    connect(m_lightScribeField, &QLineEdit::editingFinished, this, [this] {
        const QString path = m_lightScribeField->text().trimmed();
        if (path != QSettings().value(kLightScribeLibraryPath).toString())
            setLightScribeLibraryPath(path);
    });
    connect(m_lightScribeDefaultButton, &QPushButton::clicked, this, [this] { setLightScribeLibraryPath(QString()); });
    printLayout->addStretch();
    m_tabView->addWidget(printing);

    // Filled before the connections below are made, so the initial values are not taken for
    // changes by the user and stored again.
    refreshFromSettings();

    // Every control stores its setting at once.
    connect(m_assistantStartCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_isStartWithAssistant = on;
        QSettings().setValue(kAssistantStart, on);
    });
    connect(m_vectorPrintingCheck, &QCheckBox::toggled, this, [this](bool raster) {
        m_vectorPrinting = !raster;
        QSettings().setValue(kVectorPrinting, m_vectorPrinting);
    });
    connect(m_checkAutomaticallyRearrangeDataHolders, &QCheckBox::toggled, this, [this](bool on) {
        m_automaticallyRearrangeDataHolders = on;
        CAEnvironment::setNeedAutomaticallyRearrangeDataHolders(on);
    });
    // The host is stored as typed apart from surrounding blanks. Emptying the field removes the
    // key, and the placeholder shows again.
    connect(m_cddbServerField, &QLineEdit::editingFinished, this, [this] {
        const QString host = m_cddbServerField->text().trimmed();
        QSettings settings;
        if (host.isEmpty())
            settings.remove(kCddbServer);
        else
            settings.setValue(kCddbServer, host);
    });
    connect(m_musicLibraryField, &QLineEdit::editingFinished, this, [this] {
        const QString path = m_musicLibraryField->text().trimmed();
        QSettings settings;
        if (path.isEmpty())
            settings.remove(kMusicLibraryPath);
        else
            settings.setValue(kMusicLibraryPath, path);
    });
    connect(m_lyricsServiceField, &QLineEdit::editingFinished, this, [this] {
        // Only an https address is kept.
        const QString address = m_lyricsServiceField->text().trimmed();
        QSettings settings;
        if (address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) && QUrl(address).isValid()) {
            settings.setValue(kLyricsService, address);
        } else {
            settings.remove(kLyricsService);
            m_lyricsServiceField->clear();
        }
    });
    connect(m_cddbEmailField, &QLineEdit::editingFinished, this, [this] {
        QSettings().setValue(kCddbEmail, m_cddbEmailField->text().trimmed());
    });
    connect(m_edgeSnapCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_isEdgeSnap = on;
        CCEnvironment::setEdgeComponentsSnapping(on);
    });
    connect(m_centerSnapCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_isCenterSnap = on;
        CCEnvironment::setCenterComponentsSnapping(on);
    });
    // The colour is stored before the documents are refreshed, so that the redraw can already pick
    // up the new one.
    connect(m_lockedLayoutGuidelineColorWell, &CCColorWell::colorChanged, this, [](const QColor &color) {
        CCEnvironment::setLockedLayoutGuidelineColor(color);
        refreshDocuments();
    });
    connect(m_unlockedLayoutGuidelineColorWell, &CCColorWell::colorChanged, this, [](const QColor &color) {
        CCEnvironment::setUnlockedLayoutGuidelineColor(color);
        refreshDocuments();
    });
    // activated comes only from a user's choice, not from setCurrentIndex(), so refreshing needs
    // no signal blocker for the pop-ups. It also comes when the current entry is chosen again,
    // hence the comparison before the unit is set.
    connect(m_measurementUnitsPopUpButton, &QComboBox::activated, this, [this](int index) {
        const int unit = m_measurementUnitsPopUpButton->itemData(index).toInt();
        if (unit != CCEnvironment::measurementUnits())
            CCEnvironment::setMeasurementUnits(unit);
    });
    connect(m_autosavingDelayPopUpButton, &QComboBox::activated, this, [this](int index) {
        CCEnvironment::setAutosavingDelay(m_autosavingDelayPopUpButton->itemData(index).toInt());
    });
    // The address is taken when the field is left or Return is pressed: an https address, or
    // none; anything else is refused with a beep and the stored address comes back.
    connect(m_updateFeedField, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_updateFeedField->text().trimmed();
        const QUrl url(text);
        // Empty text passes this test and means no update address. After a refusal the early
        // return leaves the feed, the menus and the check box as they were.
        if (!text.isEmpty() && !CCUpdater::isUsableFeed(url)) {
            QApplication::beep();
            m_updateFeedField->setText(CCUpdater::feedUrl().toString());
            return;
        }
        if (url != CCUpdater::feedUrl()) {
            CCUpdater::setFeedUrl(url);
            CCMainMenuBar::revalidateAll();
        }
        // The daily check can be ticked only while there is an address to check; the handler
        // updates this even when the address did not change.
        m_checkAutoUpdateEnableButton->setEnabled(CCUpdater::hasFeed());
    });
    connect(m_checkAutoUpdateEnableButton, &QCheckBox::toggled, this, [](bool on) {
        // The setter is tested on its own, since it is installed separately from the getter that
        // decides whether the box is shown.
        if (updateSetter())
            updateSetter()(on);
    });

    // The toolbar that switches pages.
    m_toolbar = addToolBar(QStringLiteral("Preferences toolbar"));
    m_toolbar->setObjectName(QStringLiteral("Preferences toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Keeps the toolbar from being hidden through the main window's context menu, as it holds the
    // buttons that switch pages.
    m_toolbar->toggleViewAction()->setEnabled(false);
    // The group is exclusive, so checking one item unchecks the previous one.
    auto *group = new QActionGroup(this);
    // The position in this array becomes the tag and the index into the page stack: 0 General, 1
    // Importing, 2 Printing. A new page has to be added at the same place in both, and the upper
    // limit in preferencesTabChange() raised.
    const std::pair<const char *, QStyle::StandardPixmap> items[] = {{"General", QStyle::SP_FileDialogDetailedView},
                                                                     {"Importing", QStyle::SP_DialogOpenButton},
                                                                     {"Printing", QStyle::SP_DialogSaveButton}};
    int tag = 0;
    for (const auto &[identifier, icon] : items) {
        QAction *item = m_toolbar->addAction(style()->standardIcon(icon), vosk(identifier));
        item->setObjectName(QString::fromLatin1(identifier));
        item->setToolTip(vosk(identifier));
        item->setCheckable(true);
        item->setData(tag);
        group->addAction(item);
        // The tag is captured by value; a reference would see the counter after the loop has moved
        // on.
        connect(item, &QAction::triggered, this, [this, tag] { preferencesTabChange(tag); });
        m_toolbarItems << item;
        ++tag;
    }
    preferencesTabChange(0);
}

// Copies the current values into the controls; the pages must exist. Running it at each showing
// picks up values changed elsewhere while the window was closed.
void CCDMainPropertiesController::refreshFromSettings()
{
    // setChecked() emits toggled, whose handlers would write the values back and call the update
    // setter. The blockers hold until the method returns. The other controls need none: text
    // fields, pop-ups and colour wells are connected to signals that setting a value from code
    // does not emit.
    const QSignalBlocker b1(m_assistantStartCheck), b2(m_vectorPrintingCheck), b3(m_edgeSnapCheck),
        b4(m_centerSnapCheck), b5(m_checkAutomaticallyRearrangeDataHolders), b6(m_checkAutoUpdateEnableButton);
    m_assistantStartCheck->setChecked(m_isStartWithAssistant);
    m_cddbServerField->setText(QSettings().value(kCddbServer).toString());
    m_musicLibraryField->setText(QSettings().value(kMusicLibraryPath).toString());
    for (auto it = m_photoLibraryFields.cbegin(); it != m_photoLibraryFields.cend(); ++it)
        it.value()->setText(QSettings().value(it.key()).toString());
    m_lyricsServiceField->setText(QSettings().value(kLyricsService).toString());
    m_cddbEmailField->setText(QSettings().value(kCddbEmail).toString());
    m_imageSearchServerField->setText(QSettings().value(kImageSearchHost).toString());
    m_imagePlugInField->setText(QSettings().value(kCIFPlugInPath).toString());
    m_builtInPlugInButton->setEnabled(!m_imagePlugInField->text().isEmpty());
    m_lightScribeField->setText(QSettings().value(kLightScribeLibraryPath).toString());
    m_lightScribeDefaultButton->setEnabled(!m_lightScribeField->text().isEmpty());
    m_vectorPrintingCheck->setChecked(!m_vectorPrinting);
    m_edgeSnapCheck->setChecked(CCEnvironment::edgeComponentsSnapping());
    m_centerSnapCheck->setChecked(CCEnvironment::centerComponentsSnapping());
    m_checkAutomaticallyRearrangeDataHolders->setChecked(CAEnvironment::isNeedAutomaticallyRearrangeDataHolders());
    // Without a getter the box keeps its state, which does not show because it is hidden in that
    // case.
    if (updateGetter())
        m_checkAutoUpdateEnableButton->setChecked(updateGetter()());
    m_checkAutoUpdateEnableButton->setEnabled(CCUpdater::hasFeed());
    m_updateFeedField->setText(CCUpdater::feedUrl().toString());
    m_lockedLayoutGuidelineColorWell->setColor(CCEnvironment::lockedLayoutGuidelineColor());
    m_unlockedLayoutGuidelineColorWell->setColor(CCEnvironment::unlockedLayoutGuidelineColor());
    // A stored value that matches no entry marks none.
    m_measurementUnitsPopUpButton->setCurrentIndex(m_measurementUnitsPopUpButton->findData(CCEnvironment::measurementUnits()));
    // The ids in the pop-up are ints, so the delay is converted before the search: 300 seconds
    // finds index 3.
    m_autosavingDelayPopUpButton->setCurrentIndex(m_autosavingDelayPopUpButton->findData(int(CCEnvironment::autosavingDelay())));
}

// The first call builds the pages, which also fills them; later calls only refill. show() alone
// would leave a window that is already open behind others, so it is raised and activated too.
void CCDMainPropertiesController::showWindow()
{
    if (!m_built)
        build();
    else
        refreshFromSettings();
    show();
    raise();
    activateWindow();
}

// Answers null for a tag outside the toolbar's range, and for every tag before the pages are
// built, when the list is still empty.
QAction *CCDMainPropertiesController::toolbarItem(int tag) const
{
    return tag >= 0 && tag < m_toolbarItems.size() ? m_toolbarItems.at(tag) : nullptr;
}

// Stores the plug-in for the next start; an empty path returns to the built-in one and needs no
// check. Answers false when the file is refused. It writes to controls of the General page, so the
// pages must have been built.
bool CCDMainPropertiesController::setImagePlugInPath(const QString &path)
{
    QString why;
    if (!path.isEmpty() && !CCEnvironmentServices::isUsableCIFPlugIn(path, &why)) {
        // Refused: the setting keeps what it held, and the sentence says why.
        m_imagePlugInMessage->setText(why);
        QApplication::beep();
        return false;
    }
    QSettings settings;
    if (path.isEmpty())
        settings.remove(kCIFPlugInPath);
    else
        settings.setValue(kCIFPlugInPath, path);
    m_imagePlugInField->setText(path);
    m_builtInPlugInButton->setEnabled(!path.isEmpty());
    m_imagePlugInMessage->setText(vosk("The plug-in is used from the next start of the program."));
    return true;
}

// Offers the path to the installed handler and stores it only if that accepts. An empty path,
// meaning the default library, is put to the handler as well, unlike in setImagePlugInPath().
// Without a handler it answers false and changes nothing; with one, it writes to the Printing
// page's controls, which must exist.
bool CCDMainPropertiesController::setLightScribeLibraryPath(const QString &path)
{
    if (!lightScribeHandler())
        return false;
    QString message;
    if (!lightScribeHandler()(path, &message)) {
        // Refused: the setting and the library in use stay, and the sentence says why.
        m_lightScribeField->setText(QSettings().value(kLightScribeLibraryPath).toString());
        m_lightScribeMessage->setText(message);
        QApplication::beep();
        return false;
    }
    QSettings settings;
    if (path.isEmpty())
        settings.remove(kLightScribeLibraryPath);
    else
        settings.setValue(kLightScribeLibraryPath, path);
    m_lightScribeField->setText(path);
    m_lightScribeDefaultButton->setEnabled(!path.isEmpty());
    // The handler's message is shown after success too, and replaces one left from an earlier
    // refusal.
    m_lightScribeMessage->setText(message);
    return true;
}

int CCDMainPropertiesController::currentTab() const
{
    return m_tabView ? m_tabView->currentIndex() : 0;
}

// Shows a page, checks its toolbar item, takes the item's text as window title and fits the
// window's height. It builds the pages if needed. A tag outside 0 to 2 falls back to the first
// page, so both -1 and 3 give General.
void CCDMainPropertiesController::preferencesTabChange(int tag)
{
    if (!m_built)
        build();
    if (tag < 0 || tag > 2)
        tag = 0;
    // The height has to be read before the switch, while the old page is still the current one.
    const int oldHeight = m_tabView->currentWidget()->sizeHint().height();
    m_tabView->setCurrentIndex(tag);
    if (QAction *item = toolbarItem(tag)) {
        // Needed when the change comes from code rather than a click. It cannot loop back here,
        // because setChecked() emits toggled while the items are connected to triggered.
        item->setChecked(true);
        setWindowTitle(item->text());
    }
    // The window grows or shrinks by the pages' difference; its top edge stays.
    const int delta = m_tabView->currentWidget()->sizeHint().height() - oldHeight;
    if (delta != 0 && isVisible()) {
        const QRect frame = geometry();
        setFixedSize(frame.width(), frame.height() + delta);
    } else if (!isVisible()) {
        adjustSize();
    }
}

// Among the controls, only the two guide colours refresh the documents as they change; this
// refresh covers whatever else was altered while the window was open.
void CCDMainPropertiesController::closeEvent(QCloseEvent *event)
{
    refreshDocuments();
    QMainWindow::closeEvent(event);
}
