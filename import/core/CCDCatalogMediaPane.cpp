// The import pane itself (the formatting lives in CCDCatalogMediaView.cpp).
#include "import/core/CCDCatalogMediaView.h"

#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/core/CCDCustomImportFormatController.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/core/CCDImportDataFormats.h"
#include "import/core/CCDImportDialogController.h"
#include "import/video/CCDImportVideoView.h"
#include "import/core/CCDImportDataView.h"
#include "import/music/CCDImportMusicView.h"
#include "import/music/CCDMusicLibrary.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTTextExt.h"
#include "platform/SettingsWriting.h"
#include "platform/UndoManager.h"
#include "widgets/GUIBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Titles and tooltips of the pane come from the "vosk" string table. A few shared strings, such as
// "Include subfolders", are looked up in another table by calling FTLocalizedString directly.
QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// Item role under which the source pop-up keeps a row's id. The visible title cannot serve as a
// key: "iTunes", "Photos" and "iPhoto" each appear under two groups.
constexpr int kSourceRole = Qt::UserRole + 1;
// Stored under plain Qt::UserRole on the Custom item of the format pop-up. It has to stay nonzero,
// because rows without that data read back as 0 in importDataFormatsPopUp.
constexpr int kCustomFormatTag = 100;
// Holds a row's position in m_dataFormats. Pop-up rows and list positions can differ, since
// updateFormatsMenu leaves out formats that have no description.
constexpr int kFormatIndexRole = Qt::UserRole + 2;

// One row of the source pop-up. A header's id is a single word, while a source's id is the group
// word, a space and a name. The pop-up's handler tells the two apart by that space, so a new
// source id must contain one and a new group id must not.
struct SourceRow
{
    const char *title;
    // When false, the title is a product name shown as it stands instead of being looked up in the
    // string table.
    bool localized;
    const char *id;
    int tag; // -1 .. -4 group headers, 0 sources
};

// Every source, in pop-up order.
constexpr SourceRow kSources[] = {
    {"Music", true, "music", -1},
    {"iTunes", false, "music iTunes", 0},
    {"Music Files", true, "music mp3", 0},
    {"Audio CD", true, "music cd", 0},
    {"Disc Project", true, "music crispel", 0},
    {"Pictures", true, "photo", -2},
    {"Photos", false, "photo photos", 0},
    {"iPhoto", false, "photo iPhoto", 0},
    {"Aperture", false, "photo aperture", 0},
    {"Photo Folder", true, "photo folder", 0},
    {"Video", true, "video", -3},
    {"iTunes", false, "video iTunes", 0},
    {"Photos", false, "video photos", 0},
    {"iPhoto", false, "video iPhoto", 0},
    {"iDVD", false, "video iDvd", 0},
    {"Video Files", true, "video folder", 0},
    {"Text Data", true, "data", -4},
    {"Folder", true, "data folder", 0},
    {"Text File", true, "data file", 0},
    {"Lyrics", true, "data lyrics", 0},
};

// The order in which the constructor adds the pages. These words also serve as object names by
// which showGroup and updateTabView find a page, as keys of m_recordsViews and as the argument of
// groupKey.
const char *const kGroups[] = {"music", "photo", "video", "data"};

// The function-local static is built on first use, so a maker can be registered from other static
// initialisation without depending on its order. The reference returned lets setPhotoViewMaker
// replace the value.
CCDCatalogMediaView::PhotoViewMaker &photoViewMaker()
{
    static CCDCatalogMediaView::PhotoViewMaker maker;
    return maker;
}

// The index in the format list of a pop-up item; -1 for separators and the Custom item.
int formatEntry(const QComboBox *popup, int index)
{
    // An index outside the pop-up also yields an invalid QVariant, so it gives -1 like a separator
    // does. Callers may pass that -1 on to m_dataFormats.value(), which then returns an empty map.
    const QVariant entry = popup->itemData(index, kFormatIndexRole);
    return entry.isValid() ? entry.toInt() : -1;
}

// Keyed by source id and shared by every pane. A source that has no entry here counts as having
// data.
QHash<QString, CCDCatalogMediaView::SourceDataProbe> &sourceDataProbes()
{
    static QHash<QString, CCDCatalogMediaView::SourceDataProbe> probes;
    return probes;
}

// The settings key that remembers the last source of a group. An unknown group gives an empty
// string, which selectMediaViewWithIdentifier takes as the sign to do nothing.
QString groupKey(const QString &group)
{
    if (group == QLatin1String("music"))
        return QStringLiteral("FTImportMusicLastItemID");
    if (group == QLatin1String("photo"))
        return QStringLiteral("FTImportPicturesLastItemID");
    if (group == QLatin1String("video"))
        return QStringLiteral("FTImportVideoLastItemID");
    if (group == QLatin1String("data"))
        return QStringLiteral("FTImportDataLastItemID");
    return QString();
}

// The source tried when nothing is stored for the group yet. It need not be available:
// selectMediaViewWithIdentifier checks it like a stored one and moves on to another source if
// necessary.
QString groupDefault(const QString &group)
{
    if (group == QLatin1String("music"))
        return QStringLiteral("music iTunes");
    if (group == QLatin1String("photo"))
        return QStringLiteral("photo iPhoto");
    if (group == QLatin1String("video"))
        return QStringLiteral("video folder");
    if (group == QLatin1String("data"))
        return QStringLiteral("data folder");
    return QString();
}

// Refills the window's text and picture holders with `data` as one undo step named `actionName`.
void refillHolders(CCMainWindowController *controller, QObject *context, const CCDImportedData &data,
                   const QString &actionName)
{
    CCDataHolderCommands *commands = CCDataHolderCommands::of(controller);
    if (!commands)
        return;
    // The texts and the pictures of an import are one step, though the pictures are put in
    // after the runner has read them.
    UndoManager *undo = controller->undoManager();
    // The group opened here is closed by the lambda below, possibly long after this function has
    // returned. Every path from here on must therefore run that lambda once.
    if (undo)
        undo->beginUndoGrouping();
    commands->rearrangeTextualDataHolders(data);
    // Filling the pictures may outlast the undo manager, so the lambda holds a guarded pointer.
    // With no undo manager the guard is null and closing does nothing.
    QPointer<UndoManager> guard(undo);
    auto close = [guard, actionName] {
        if (!guard)
            return;
        // The group is ended first so that the name is given to the finished step as a whole.
        guard->endUndoGrouping();
        guard->setActionName(actionName);
    };
    // The connection is held on the heap because the slot has to disconnect itself, and its handle
    // exists only after connect() has returned.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(commands, &CCDataHolderCommands::picturesFilled, context, [close, connection] {
        // One shot: a later import that fills pictures must not close this group a second time.
        QObject::disconnect(*connection);
        close();
    });
    commands->rearrangeImageDataHolders(data);
    // Covers the case where no pictures had to be read and the signal did not come. If it was
    // emitted during the call above, the slot has already disconnected, the connection tests false
    // and the group is not closed twice.
    if (!commands->isFillingPictures() && *connection) {
        QObject::disconnect(*connection);
        close();
    }
}

} // namespace

// Builds one page per group, fills the source pop-up and then restores the group used last. The
// signals of the pop-ups are connected to activated(), which Qt emits for a user's choice but not
// for setCurrentIndex(), so the restoring further down starts no import.
CCDCatalogMediaView::CCDCatalogMediaView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImportMedia"));
    // Begins without custom field names. An imported data file sets them later, and their number
    // decides which text tags validateTextTagAttributes offers.
    setCustomFields({});

    m_importSourcePopup = new QComboBox(this);
    m_importSourcePopup->setObjectName(QStringLiteral("importSourcePopup"));
    m_importSourcePopup->setToolTip(vosk("Choose from where to import data."));
    m_btnImport = new QPushButton(vosk("Import (Button)"), this);
    m_btnImport->setObjectName(QStringLiteral("importButton"));
    m_labelFormat = new QLabel(lableFor(vosk("Format"), kLabelColon), this);
    m_importDataFormatsPopUp = new QComboBox(this);
    m_importDataFormatsPopUp->setObjectName(QStringLiteral("importDataFormatsPopUp"));
    m_importDataFormatsPopUp->setToolTip(vosk("Specify or create format for textual data."));
    // With this policy the pop-up's width follows the minimum length set below, not its longest
    // title, so a long custom format name does not widen the pane.
    m_importDataFormatsPopUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_importDataFormatsPopUp->setMinimumContentsLength(8);

    m_tabView = new QStackedWidget(this);
    m_tabView->setObjectName(QStringLiteral("mediaTabs"));
    for (const char *group : kGroups) {
        QWidget *page = nullptr;
        CCDDragTextImageView *records = nullptr;
        if (qstrcmp(group, "music") == 0) {
            m_musicView = new CCDImportMusicView(m_tabView);
            page = m_musicView;
            records = m_musicView->recordsView();
        } else if (qstrcmp(group, "photo") == 0 && photoViewMaker() && (m_photoView = photoViewMaker()(m_tabView))) {
            // The page needs the group's word as its object name to be found by showGroup. Without
            // a maker, or when the maker returns null, m_photoView stays null and the photo group
            // gets the plain page of the last branch, which is why later code tests the pointer
            // first.
            m_photoView->setObjectName(QStringLiteral("photo"));
            page = m_photoView;
            records = m_photoView->recordsView();
        } else if (qstrcmp(group, "data") == 0) {
            m_dataView = new CCDImportDataView(m_tabView);
            page = m_dataView;
            records = m_dataView->recordsView();
        } else if (qstrcmp(group, "video") == 0) {
            // The video group shows the imported videos' pictures below their records.
            m_videoView = new CCDImportVideoView(m_tabView);
            page = m_videoView;
            records = m_videoView->recordsView();
        } else {
            // A bare records view for a group that has no page of its own. The object name again
            // makes the page findable.
            page = new QWidget(m_tabView);
            page->setObjectName(QString::fromLatin1(group));
            records = new CCDDragTextImageView(page);
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(records);
        }
        m_tabView->addWidget(page);
        // Lets recordsView() reach the list inside a page without knowing which kind of page it
        // is.
        m_recordsViews.insert(QString::fromLatin1(group), records);
        // A click in a records list puts its text into the window's current selection.
        connect(records, &CCDDragTextImageView::clicked, this, [this, records] { pourIntoSelection(records); });
    }

    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_importSourcePopup, 1);
    sourceRow->addWidget(m_btnImport);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_labelFormat);
    formatRow->addWidget(m_importDataFormatsPopUp, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(sourceRow);
    layout->addLayout(formatRow);
    layout->addWidget(m_tabView, 1);

    fillSourcePopup();
    connect(m_importSourcePopup, &QComboBox::activated, this, [this](int index) {
        // A source id contains a space and a group title's id does not: "music cd" runs the
        // source, while "music" shows the music group with the source it used last.
        const QString source = m_importSourcePopup->itemData(index, kSourceRole).toString();
        if (!source.contains(QLatin1Char(' '))) {
            // A group title: the group with its last source.
            selectMediaViewWithIdentifier(source);
            return;
        }
        sourceAction(source);
    });
    connect(m_btnImport, &QPushButton::clicked, this, [this] { importButton(); });
    connect(m_importDataFormatsPopUp, &QComboBox::activated, this, [this](int index) { importDataFormatsPopUp(index); });
    connect(CCDCustomImportFormatController::sharedInstance(), &CCDCustomImportFormatController::finished, this,
            [this](int code) {
                // The format editor is one shared instance, so its finished signal reaches every
                // pane. The flag lets the pane that opened the editor react and the others ignore
                // it.
                if (m_customEditorOpen) {
                    m_customEditorOpen = false;
                    customFormatEditorDidEnd(code);
                }
            });

    // m_bIsFirstLoading makes this first call select the group and its source without opening a
    // dialog. The calls that follow repeat some of its work, but they are needed when the stored
    // group is unknown and the call returns early.
    selectMediaViewWithIdentifier(CAEnvironment::mediaViewItemId());
    validateTextTagAttributes();
    validateDataFormats();
    updateFormatsMenu();
    updateControls();
    // Row 2 is the preset for a folder of files, the same row that keepFormatSelection and
    // formatsFollowShownGroup fall back to. The count check keeps a short format list at its first
    // row.
    if (selectedSource() == QLatin1String("data folder") && m_importDataFormatsPopUp->count() > 2)
        m_importDataFormatsPopUp->setCurrentIndex(2);
}

CCDCatalogMediaView::~CCDCatalogMediaView()
{
    // The worker runs methods of this pane and reads its m_formatJob, so its job has to be over
    // before the members are destroyed.
    CCLongWork::finishJobOf(this);
    setCustomFields({});
    delete m_importPicturesAccView; // kept without a parent between panels
}

void CCDCatalogMediaView::setWindowController(CCMainWindowController *controller)
{
    m_controller = controller;
    // The records views call this to turn a text component into document data. It reads
    // m_controller at the time of the call, so a document opened later is the one used; without a
    // controller or a document the result is empty.
    const CCDDragTextImageView::ComponentWriter writer = [this](CFTTextExt *component) -> QByteArray {
        if (!m_controller || !m_controller->document())
            return QByteArray();
        const FTComponentList list{component};
        return m_controller->document()->documentDataForComponents(&list);
    };
    for (CCDDragTextImageView *view : std::as_const(m_recordsViews))
        view->setComponentWriter(writer);
    // The data page is given the writer itself, in addition to the records view inside it that the
    // loop has served.
    if (m_dataView)
        m_dataView->setComponentWriter(writer);
}

CCMainWindowController *CCDCatalogMediaView::windowController() const
{
    return m_controller;
}

void CCDCatalogMediaView::setPhotoViewMaker(PhotoViewMaker maker)
{
    // Has to be called before a pane is built, because the constructor is where the maker is run.
    // A pane that already exists keeps the photo page it was given.
    photoViewMaker() = std::move(maker);
}

// Decides whether a source can be chosen at all; hasSourceData answers the separate question of
// whether there is something to read on this machine.
bool CCDCatalogMediaView::isSourceAvailable(const QString &sourceId)
{
    // The photo folder needs no dialog: the photo group's view shows its pictures.
    if (sourceId == QLatin1String("photo folder"))
        return bool(photoViewMaker());
    return CCDImportDialogs::isRegistered(sourceId);
}

bool CCDCatalogMediaView::hasSourceData(const QString &sourceId)
{
    // Both iTunes sources read the same music library file, so its presence decides for them. A
    // probe registered under either of these two ids is not consulted.
    if (sourceId == QLatin1String("music iTunes") || sourceId == QLatin1String("video iTunes"))
        return QFileInfo(musicLibraryPath()).isFile();
    const SourceDataProbe probe = sourceDataProbes().value(sourceId);
    // Without a probe the answer is true: the source is offered and its dialog finds out for
    // itself.
    return !probe || probe();
}

void CCDCatalogMediaView::setSourceDataProbe(const QString &sourceId, SourceDataProbe probe)
{
    // Passing an empty probe takes the registration away, after which the source counts as having
    // data again.
    if (probe)
        sourceDataProbes().insert(sourceId, std::move(probe));
    else
        sourceDataProbes().remove(sourceId);
}

QStringList CCDCatalogMediaView::sourcesOfGroup(const QString &group)
{
    QStringList sources;
    // Group headers are skipped by their nonzero tag. The result keeps the order of kSources,
    // which makes that table the order of preference when selectMediaViewWithIdentifier looks for
    // a substitute.
    for (const SourceRow &row : kSources)
        if (row.tag == 0 && CCDImportDataFormats::groupOfSource(QString::fromLatin1(row.id)) == group)
            sources << QString::fromLatin1(row.id);
    return sources;
}

void CCDCatalogMediaView::fillSourcePopup()
{
    m_importSourcePopup->clear();
    // A QComboBox uses a QStandardItemModel unless it is given another one. The bold and disabled
    // states need its items; if the cast failed, the rows would still be listed, just without
    // them.
    auto *model = qobject_cast<QStandardItemModel *>(m_importSourcePopup->model());
    for (const SourceRow &row : kSources) {
        const QString title = row.localized ? vosk(row.title) : QString::fromUtf8(row.title);
        const QString id = QString::fromLatin1(row.id);
        if (row.tag < 0) {
            m_importSourcePopup->addItem(title);
        } else {
            m_importSourcePopup->addItem(QStringLiteral("    ") + title);
        }
        const int index = m_importSourcePopup->count() - 1;
        m_importSourcePopup->setItemData(index, id, kSourceRole);
        if (QStandardItem *item = model ? model->item(index) : nullptr) {
            // Group titles are made bold but stay enabled, because choosing one is how the user
            // switches to that group.
            if (row.tag < 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            } else if (!isSourceAvailable(id)) {
                // Listed, but not offered until its dialog is part of the program.
                item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            }
        }
    }
}

// Changes the pop-up alone, without starting an import. An id that is not listed leaves the
// selection as it was.
void CCDCatalogMediaView::selectSourceItem(const QString &sourceId)
{
    const int index = m_importSourcePopup->findData(sourceId, kSourceRole);
    if (index >= 0)
        m_importSourcePopup->setCurrentIndex(index);
}

// An unknown group leaves the current page in place. The source pop-up is not touched, so callers
// bring it in line themselves.
void CCDCatalogMediaView::showGroup(const QString &group)
{
    for (int i = 0; i < m_tabView->count(); ++i)
        if (m_tabView->widget(i)->objectName() == group)
            m_tabView->setCurrentIndex(i);
}

// Returns the id of the chosen row, which is a bare group word such as "music" while a group title
// is selected.
QString CCDCatalogMediaView::selectedSource() const
{
    return m_importSourcePopup->currentData(kSourceRole).toString();
}

QString CCDCatalogMediaView::identifierOfSelectedMediaView() const
{
    QWidget *page = m_tabView->currentWidget();
    return page ? page->objectName() : QString();
}

CCDDragTextImageView *CCDCatalogMediaView::recordsView(const QString &group) const
{
    return m_recordsViews.value(group);
}

// Shows a group and chooses a source in it. On first loading it merely sets up the pop-ups; after
// that it runs the chosen source, which shows the results of a dialog already used or opens a new
// one.
void CCDCatalogMediaView::selectMediaViewWithIdentifier(const QString &identifier)
{
    const QString key = groupKey(identifier);
    if (key.isEmpty())
        return;
    // For example, "photo" with nothing stored starts from "photo iPhoto". If that is not offered,
    // the candidates are tried in table order: Photos, iPhoto, Aperture, then the photo folder.
    // When none qualifies, the source stays as read and the last branch of this method merely
    // adjusts the formats.
    QString source = QSettings().value(key, groupDefault(identifier)).toString();
    // A stored source that is not offered, or that has nothing to read here (the music library
    // when there is none), falls back to the group's first one that is and has.
    if (!isSourceAvailable(source) || !hasSourceData(source))
        for (const QString &candidate : sourcesOfGroup(identifier))
            if (isSourceAvailable(candidate) && hasSourceData(candidate)) {
                source = candidate;
                break;
            }
    showGroup(identifier);
    selectSourceItem(source);
    // Opening the pane should not bring up an import dialog, so the first call stops after the
    // formats and controls are set.
    if (m_bIsFirstLoading) {
        m_bIsFirstLoading = false;
        keepFormatSelection(source);
        updateControls();
        saveImportFromValue();
        return;
    }
    // The pop-up is asked again because selectSourceItem ignores an id it does not list, so its
    // selection may differ from the source worked out above.
    if (isSourceAvailable(selectedSource())) {
        sourceAction(selectedSource());
    } else {
        formatsFollowShownGroup();
        saveImportFromValue();
    }
}

void CCDCatalogMediaView::importButton()
{
    const QString source = selectedSource();
    if (!isSourceAvailable(source))
        return;
    // Asks sourceAction to open the dialog even if it has been used before. Without the flag,
    // pressing Import a second time would just show the earlier results.
    m_importButton = true;
    sourceAction(source);
}

// Runs a source. Its dialog is created once and kept, so coming back to a source shows the records
// it already holds, unless the Import button was pressed or the dialog has not been launched yet.
void CCDCatalogMediaView::sourceAction(const QString &sourceId)
{
    if (!isSourceAvailable(sourceId))
        return;
    // The photo folder has no dialog controller. It chooses its folder through a panel and leaves
    // the listing to the photo page.
    if (sourceId == QLatin1String("photo folder")) {
        customPhotoFolderButton();
        return;
    }
    selectSourceItem(sourceId);
    // The setting still names the source of the last completed selection, since
    // saveImportFromValue has not run for the new one. It is kept as the source to go back to if
    // the dialog is cancelled.
    const QString last = QSettings().value(QStringLiteral("FTImportLastItemID")).toString();
    if (!last.isEmpty())
        m_lastSelectedSource = last;
    CCDImportDialogController *dialog = m_dialogs.value(sourceId);
    if (!dialog) {
        dialog = CCDImportDialogs::make(sourceId, this);
        if (!dialog)
            return;
        m_dialogs.insert(sourceId, dialog);
        // Connected once, when the dialog is made. Connecting at each use would handle a single
        // end of the sheet several times.
        connect(dialog, &CCDImportDialogController::sheetDidEnd, this,
                [this, dialog](int code) { directoryImportSheetDidEnd(code, dialog); });
        // A dialog just made has nothing to show yet, so its sheet must be opened.
        m_importButton = true;
    }
    if (!m_importButton && dialog->isLaunched()) {
        // Results shown again are not a new import: with m_importResult false the window's text
        // and picture holders are not refilled, and layouts the user has changed since stay as
        // they are.
        m_importResult = false;
        // Code 2 repeats an earlier "import all" of a data file, code 1 stands for an ordinary
        // import. The sheet's own ending passes through the same method.
        directoryImportSheetDidEnd(sourceId == QLatin1String("data file") && dialog->isImportedAll() ? 2 : 1, dialog);
    } else {
        m_importResult = true;
        dialog->beginSheetModalForWindow(m_controller ? static_cast<QWidget *>(m_controller->window()) : window());
    }
    m_importButton = false;
}

QWidget *CCDCatalogMediaView::importPicturesAccessoryView()
{
    // Made on first use and reused for later panels. The tick is stored as soon as it changes, so
    // it is kept even when the panel is then cancelled.
    if (!m_importPicturesAccView) {
        auto *check = new QCheckBox(FTLocalizedString("Include subfolders", "cc"));
        check->setObjectName(QStringLiteral("recursivelySubFoldersCheck"));
        check->setChecked(QSettings().value(QStringLiteral("OpenRecursivelyFolders"), false).toBool());
        connect(check, &QCheckBox::toggled, check, [](bool on) {
            QSettings settings;
            settings.setValue(QStringLiteral("OpenRecursivelyFolders"), on);
            settings.sync();
        });
        m_importPicturesAccView = check;
    }
    return m_importPicturesAccView;
}

void CCDCatalogMediaView::customPhotoFolderButton()
{
    if (!m_photoView)
        return;
    selectSourceItem(QStringLiteral("photo folder"));
    const QString last = QSettings().value(QStringLiteral("FTImportLastItemID")).toString();
    if (!last.isEmpty())
        m_lastSelectedSource = last;
    // A folder is already known and the user did not press Import, so it is listed again without
    // asking.
    if (!m_importButton && !m_photoView->customImagesFolderDirectory().isEmpty()) {
        chooseCustomPhotoFolder();
        return;
    }
    QWidget *sheetWindow = m_controller ? static_cast<QWidget *>(m_controller->window()) : window();
    const QString folder = CCDImportDialogController::chooseFolder(
        sheetWindow, QStringLiteral("PhotoFolderOpenPanel"), m_photoView->customImagesFolderDirectory(),
        importPicturesAccessoryView(), FTLocalizedString("Choose folder", "vosk"), QStringLiteral("import_photo_folder.html"));
    if (folder.isEmpty()) {
        formatsFollowShownGroup(); // cancelled: "Photo Folder" stays chosen
        return;
    }
    QSettings settings;
    // Stored and handed to the photo page before the listing starts, because
    // chooseCustomPhotoFolder takes the folder from the page and not from an argument.
    settings.setValue(QStringLiteral("RecentImagesCustomFolder"), folder);
    settings.sync();
    m_photoView->setCustomImagesDirectory(folder);
    chooseCustomPhotoFolder();
}

void CCDCatalogMediaView::chooseCustomPhotoFolder()
{
    m_importButton = false;
    // The folder is listed on the runner's worker behind its progress sheet; the main thread
    // then shows it.
    const CCLongWork::Runner *runner = CCLongWork::runner();
    // With no runner, with one that is busy, or without a window for the progress sheet, the
    // folder is listed directly on the calling thread.
    if (runner && !runner->isRunning() && m_controller) {
        // The runner is given the method by name, so renaming listCustomPhotoFolder means changing
        // this string too. The folder passed along is not read there; the photo page already knows
        // it.
        runner->launch(this, "listCustomPhotoFolder", static_cast<QWidget *>(m_controller->window()),
                       QVariant(m_photoView->customImagesFolderDirectory()),
                       lableFor(vosk("Importing"), kLabelEllipsis));
        return;
    }
    listCustomPhotoFolder(QVariant());
}

// First half of the listing, which may run on the worker. It must not touch widgets, so whatever
// changes the pane is left to customPhotoFolderListed.
void CCDCatalogMediaView::listCustomPhotoFolder(const QVariant &)
{
    if (m_photoView)
        m_photoView->prepareCustomFolder();
    // From the worker, the second half is queued to the pane's own thread. With the pane as
    // context object, Qt drops the call if the pane is destroyed before it is delivered.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, [this] { customPhotoFolderListed(); }, Qt::QueuedConnection);
    else
        customPhotoFolderListed();
}

void CCDCatalogMediaView::customPhotoFolderListed()
{
    // No folder to show, so the pop-up returns to the source used before and the formats follow
    // the page that is visible.
    if (!m_photoView || m_photoView->customImagesFolderDirectory().isEmpty()) {
        selectSourceItem(m_lastSelectedSource);
        formatsFollowShownGroup();
        return;
    }
    for (int i = 0; i < m_tabView->count(); ++i)
        if (m_tabView->widget(i) == m_photoView)
            m_tabView->setCurrentIndex(i);
    const QVariantList records = m_photoView->showCustomFolder();
    setImportedList(records);
    m_importedGroup = QStringLiteral("photo");
    if (!records.isEmpty()) {
        updateTabView();
        validateDataFormats();
        updateFormatsMenu();
        // Row 1 is the preset for a photo folder. It can be a separator or missing in a short
        // list, in which case entry is -1 and the format in use stays.
        const int entry = formatEntry(m_importDataFormatsPopUp, 1);
        if (entry >= 0) {
            m_importDataFormatsPopUp->setCurrentIndex(1);
            setDataFormatString(m_dataFormats.value(entry).value(QStringLiteral("format")).toString());
            m_delimiter = QStringLiteral("\n");
        }
        validateTextTagAttributes();
        if (CAEnvironment::isNeedAutomaticallyRearrangeDataHolders() && m_controller)
            refillHolders(m_controller, this, CCDImportedData(records, m_photoView->customFolderImages()),
                          FTLocalizedString("Change Text", "vosk"));
    } else {
        updateFormatsMenu();
    }
    updateControls();
    // Must come after updateControls, which enables the pop-up whenever it has shown records; the
    // format for a photo folder is fixed.
    m_importDataFormatsPopUp->setEnabled(false);
    saveImportFromValue();
    Q_EMIT importFinished();
}

// Takes in a dialog that was run elsewhere and shows its results as a fresh import. The dialog is
// adopted and connected unless one for the same source is already kept; in that case this one is
// merely read.
void CCDCatalogMediaView::takeImportDialog(CCDImportDialogController *dialog)
{
    if (!dialog)
        return;
    const QString sourceId = dialog->importSourceID();
    showGroup(CCDImportDataFormats::groupOfSource(sourceId));
    if (!m_dialogs.contains(sourceId)) {
        dialog->setParent(this);
        m_dialogs.insert(sourceId, dialog);
        connect(dialog, &CCDImportDialogController::sheetDidEnd, this,
                [this, dialog](int code) { directoryImportSheetDidEnd(code, dialog); });
    }
    // The pane now has an import to show, so a later group change must run its source and not be
    // taken for the initial setup.
    m_bIsFirstLoading = false;
    m_importResult = true;
    directoryImportSheetDidEnd(1, dialog);
}

// Where the dialogs' results arrive, whether a sheet has just ended or sourceAction shows earlier
// results again. Code 0 means cancelled; 2 tells a data file's reader to hand over all of its
// rows. The records are stored first, then passed to the group's page, and formatted last by
// updateControls.
void CCDCatalogMediaView::directoryImportSheetDidEnd(int code, CCDImportDialogController *dialog)
{
    if (code == 0 || !dialog) {
        // Nothing imported. The pop-up goes back to the source used before where that is one of
        // the group shown; a group chosen by its title stays, its pop-up naming the source that
        // was cancelled: the pop-up and the group shown agree.
        if (CCDImportDataFormats::groupOfSource(m_lastSelectedSource) == identifierOfSelectedMediaView())
            selectSourceItem(m_lastSelectedSource);
        else if (dialog)
            selectSourceItem(dialog->importSourceID());
        formatsFollowShownGroup();
        m_importButton = false;
        return;
    }
    const QString sourceId = dialog->importSourceID();
    const QString group = CCDImportDataFormats::groupOfSource(sourceId);
    // Selected before anything else is worked out, because the formats, the page and the saved
    // settings below are derived from the pop-up.
    selectSourceItem(sourceId);
    // A data file's rows go to the formatter as the dialog's reader split them, without a map
    // per row; every other source hands its records as maps.
    std::shared_ptr<const CCDRecordTable> table =
        sourceId == QLatin1String("data file") ? dialog->getRecordTable(code == 2) : nullptr;
    // With a table the records stay unset. A data file without a table is still read as maps, with
    // the same flag for all rows; other sources have no such choice.
    const std::optional<QVariantList> records = table                                   ? std::nullopt
                                                : sourceId == QLatin1String("data file") ? dialog->getData(code == 2)
                                                                                         : dialog->getData();
    if (table) {
        // This clears the old table as well as the list, so it has to run before the new table is
        // stored.
        setImportedList(QVariantList());
        m_importedTable = std::move(table);
        // The file's names name the custom fields from now on (the formats offered count them).
        setCustomFields(m_importedTable->names());
        keepFormatSelection(sourceId);
    } else if (records && !records->isEmpty()) {
        setImportedList(*records);
        keepFormatSelection(sourceId);
    } else {
        // An import without records still replaces the previous one, so that old records are not
        // shown under the new source.
        setImportedList(QVariantList());
        updateFormatsMenu();
    }
    m_importedGroup = group;
    if (group == QLatin1String("video") && m_videoView) {
        // Missing artwork becomes an empty list, which replaces the pictures of the video import
        // before.
        m_videoView->setImportedImages(dialog->getArtWorks().value_or(QList<QVariantMap>()));
        m_videoView->loadVideosPreview();
    }
    if (m_photoView && group == QLatin1String("photo"))
        m_photoView->showImport(sourceId, importedList(), dialog->selectedImageKeys(), m_importResult);
    if (m_dataView && group == QLatin1String("data")) {
        m_dataView->setCurrentImportSource(sourceId);
        // The lyrics page is handed an empty list when nothing came, so that it is told of an
        // import without records instead of getting an unset value.
        if (sourceId == QLatin1String("data lyrics"))
            m_dataView->setImportedData(records ? records : std::optional<QVariantList>(QVariantList()));
    }
    // Music waits for its artwork, so its holders are refilled from importMusicArtwork once the
    // pictures are there. The other groups have everything at hand and are refilled now.
    if (group == QLatin1String("music")) {
        importMusicArtwork(dialog);
    } else if (CAEnvironment::isNeedAutomaticallyRearrangeDataHolders() && m_importResult && hasImportedRecords()) {
        refillDataHolders(*dialog);
    }
    // Comes before the two calls below because it may switch the page, and both of them read which
    // group is shown.
    updateControls();
    validateTextTagAttributes();
    saveImportFromValue();
    m_importButton = false;
    Q_EMIT importFinished();
}

void CCDCatalogMediaView::refillDataHolders(const CCImportSource &source)
{
    if (!m_controller)
        return;
    // The records as the dialog gave them, held apart so that the refill does not depend on the
    // dialog staying as it is.
    refillHolders(m_controller, this, CCDImportedData(source.getData(), source.getArtWorks()),
                  FTLocalizedString("Change Text", "vosk"));
}

void CCDCatalogMediaView::importMusicArtwork(CCDImportDialogController *dialog)
{
    if (!m_musicView)
        return;
    const std::optional<QVariantList> records = !hasImportedRecords() ? std::nullopt : std::optional<QVariantList>(importedList());
    m_musicView->setCurrentImportSource(dialog->importSourceID());
    m_musicView->setImportedData(records);
    // Settled now and captured by value: m_importResult may have been changed by another import by
    // the time the artwork arrives.
    const bool refill = CAEnvironment::isNeedAutomaticallyRearrangeDataHolders() && m_importResult && records;
    QWidget *sheetWindow = m_controller ? static_cast<QWidget *>(m_controller->window()) : window();
    // The artwork job can finish after the pane is gone; the guarded pointer turns its callback
    // into a no-op then.
    QPointer<CCDCatalogMediaView> self(this);
    CCDArtworkJob::start(dialog, sheetWindow, [self, records, refill](const std::optional<QList<QVariantMap>> &artWorks) {
        if (!self)
            return;
        self->m_musicView->setImportedImages(artWorks);
        self->m_musicView->searchInternetButton();
        if (refill)
            self->refillMusicHolders(CCDImportedData(records, artWorks));
        Q_EMIT self->musicArtworkLoaded();
    });
}

void CCDCatalogMediaView::refillMusicHolders(const CCDImportedData &data)
{
    if (m_controller)
        refillHolders(m_controller, this, data, FTLocalizedString("Import", "vosk"));
}


void CCDCatalogMediaView::pourIntoSelection(CCDDragTextImageView *view)
{
    CCDataHolderCommands *commands = CCDataHolderCommands::of(m_controller);
    if (!commands || !view->hasData())
        return;
    // Uses the format and delimiter the view was filled with, not the pane's current ones, which
    // may have changed since; the text poured in then matches the text on show.
    commands->replaceTextOfSelection(*view->document(), view->formatString(), view->delimiterString());
}

// Rebuilds the format list for a source while keeping the user's choice if it still exists there,
// and otherwise falls back to a preset. The choice is read first, since the rebuilding replaces
// both the list and the pop-up it is read from.
void CCDCatalogMediaView::keepFormatSelection(const QString &sourceId)
{
    // The choice noted is the one made in the source's group: when the pop-up offers another
    // group's formats (its source was cancelled), the choice the group had when it was left.
    FormatChoice noted = currentFormatChoice();
    const QString group = CCDImportDataFormats::groupOfSource(sourceId);
    if (group != m_formatsGroup && m_formatChoices.contains(group))
        noted = m_formatChoices.value(group);
    const int index = noted.index;
    const QString &format = noted.format;
    // The order matters: the page decides which group's formats are fetched, and the fetched list
    // is what the pop-up is filled from.
    updateTabView();
    validateDataFormats();
    updateFormatsMenu();
    // Row and format string must both agree. If row 3 held a certain format before and the new
    // list has another one at row 3, the old choice is dropped rather than silently exchanged.
    if (!format.isEmpty() && index >= 0 && index < m_importDataFormatsPopUp->count()) {
        const int entry = formatEntry(m_importDataFormatsPopUp, index);
        if (entry >= 0 && m_dataFormats.value(entry).value(QStringLiteral("format")).toString() == format) {
            m_importDataFormatsPopUp->setCurrentIndex(index);
            setDataFormatString(format);
            m_delimiter = m_dataFormats.value(entry).value(QStringLiteral("delimiter")).toString();
            validateTextTagAttributes();
            return;
        }
    }
    const int fallback = sourceId == QLatin1String("data folder") ? 2 : 0;
    if (fallback < m_importDataFormatsPopUp->count()) {
        m_importDataFormatsPopUp->setCurrentIndex(fallback);
        // If the fallback row is a separator or the Custom item, entry is -1, the format read is
        // null and setDataFormatString keeps the previous format.
        const int entry = formatEntry(m_importDataFormatsPopUp, fallback);
        setDataFormatString(m_dataFormats.value(entry).value(QStringLiteral("format")).toString());
        m_delimiter = QStringLiteral("\n");
    }
    validateTextTagAttributes();
}

// Fetches the formats for the page and source now shown and notes whose they are. The pop-up's
// rows hold positions in this list, so updateFormatsMenu has to follow before the pop-up is used
// again.
void CCDCatalogMediaView::validateDataFormats()
{
    m_formatsGroup = identifierOfSelectedMediaView();
    m_dataFormats = CCDImportDataFormats::dataFormats(m_formatsGroup, selectedSource());
}

// The position and format string now chosen. With no row selected, or on the Custom item, the
// format string is empty, which keepFormatSelection treats as no choice to keep.
CCDCatalogMediaView::FormatChoice CCDCatalogMediaView::currentFormatChoice() const
{
    const int index = m_importDataFormatsPopUp->currentIndex();
    const QVariantMap entry = index >= 0 ? m_dataFormats.value(formatEntry(m_importDataFormatsPopUp, index)) : QVariantMap();
    return {index, entry.value(QStringLiteral("format")).toString()};
}

// Brings the format pop-up in line with the visible page after a cancelled or unavailable source,
// without formatting any records.
void CCDCatalogMediaView::formatsFollowShownGroup()
{
    const QString group = identifierOfSelectedMediaView();
    // Nothing changed, so the pop-up is not rebuilt and its selection stays; just its enabled
    // state is brought up to date.
    if (group == m_formatsGroup && m_dataFormats == CCDImportDataFormats::dataFormats(group, selectedSource())) {
        m_importDataFormatsPopUp->setEnabled(showsImportedRecords());
        return;
    }
    // The group left keeps its choice for when its records are shown again.
    if (!m_formatsGroup.isEmpty())
        m_formatChoices.insert(m_formatsGroup, currentFormatChoice());
    const FormatChoice kept = m_formatChoices.value(group);
    validateDataFormats();
    updateFormatsMenu();
    int index = kept.index;
    int entry = index >= 0 && index < m_importDataFormatsPopUp->count() ? formatEntry(m_importDataFormatsPopUp, index) : -1;
    // The kept row counts only if it still holds the same format. Otherwise the preset is used:
    // row 2 for a data folder with enough rows, else the first.
    if (entry < 0 || m_dataFormats.value(entry).value(QStringLiteral("format")).toString() != kept.format) {
        index = selectedSource() == QLatin1String("data folder") && m_importDataFormatsPopUp->count() > 2 ? 2 : 0;
        entry = formatEntry(m_importDataFormatsPopUp, index);
    }
    if (entry >= 0) {
        m_importDataFormatsPopUp->setCurrentIndex(index);
        setDataFormatString(m_dataFormats.value(entry).value(QStringLiteral("format")).toString());
        m_delimiter = m_dataFormats.value(entry).value(QStringLiteral("delimiter")).toString();
    }
    validateTextTagAttributes();
    // The records are another group's: nothing here to format.
    m_importDataFormatsPopUp->setEnabled(showsImportedRecords());
}

// Rebuilds the pop-up from m_dataFormats and selects the same title again if it is still there.
// The format string and delimiter in use are not changed; callers set those.
void CCDCatalogMediaView::updateFormatsMenu()
{
    const QString selectedTitle = m_importDataFormatsPopUp->currentText();
    m_importDataFormatsPopUp->clear();
    for (int i = 0; i < m_dataFormats.size(); ++i) {
        const QVariantMap &format = m_dataFormats.at(i);
        // A format without a description is not offered but keeps its place in the list. If entry
        // 1 is skipped, entry 2 appears as row 1 and carries 2 under kFormatIndexRole.
        if (!format.contains(QStringLiteral("description")))
            continue;
        const QString title = format.value(QStringLiteral("description")).toString();
        // An empty description, as opposed to a missing one, marks a separator line.
        if (title.isEmpty()) {
            m_importDataFormatsPopUp->insertSeparator(m_importDataFormatsPopUp->count());
            continue;
        }
        m_importDataFormatsPopUp->addItem(title);
        m_importDataFormatsPopUp->setItemData(m_importDataFormatsPopUp->count() - 1, i, kFormatIndexRole);
    }
    if (!m_dataFormats.isEmpty()) {
        m_importDataFormatsPopUp->addItem(lableFor(vosk("Custom"), kLabelEllipsis));
        // The Custom item gets its tag but no format index, so formatEntry returns -1 for it and
        // it is not mistaken for a format.
        m_importDataFormatsPopUp->setItemData(m_importDataFormatsPopUp->count() - 1, kCustomFormatTag, Qt::UserRole);
    }
    const int again = m_importDataFormatsPopUp->findText(selectedTitle);
    m_importDataFormatsPopUp->setCurrentIndex(again >= 0 && !selectedTitle.isEmpty() ? again : 0);
}

// The tags offered depend on page, source and number of custom fields, so this has to be called
// again after one of them changes. The custom format editor receives the result.
void CCDCatalogMediaView::validateTextTagAttributes()
{
    m_textTagAttributes = CCDImportDataFormats::textTagAttributes(identifierOfSelectedMediaView(), selectedSource(),
                                                                  int(customFields().size()));
}

void CCDCatalogMediaView::setDataFormatString(const QString &format)
{
    // Null means that no format was found and keeps the one in use. An empty but non-null string
    // is a real format and is taken over.
    if (!format.isNull())
        m_dataFormatString = format;
}

void CCDCatalogMediaView::importDataFormatsPopUp(int index)
{
    const QString group = identifierOfSelectedMediaView();
    if (m_importDataFormatsPopUp->itemData(index, Qt::UserRole).toInt() == kCustomFormatTag) {
        // Set before the editor is shown, so that its finished signal is recognised as meant for
        // this pane.
        m_customEditorOpen = true;
        CCDCustomImportFormatController::sharedInstance()->showDialog(
            group, m_textTagAttributes, m_controller ? static_cast<QWidget *>(m_controller->window()) : window(),
            m_lastFormatTitle);
        return;
    }
    const int entry = formatEntry(m_importDataFormatsPopUp, index);
    if (entry < 0)
        return;
    setDataFormatString(m_dataFormats.value(entry).value(QStringLiteral("format")).toString());
    m_delimiter = m_dataFormats.value(entry).value(QStringLiteral("delimiter")).toString();
    // Remembered so that a cancelled format editor can put the pop-up back on this title, and
    // stored below under the group's own key.
    m_lastFormatTitle = m_importDataFormatsPopUp->itemText(index);
    const QString key = CCDImportDataFormats::formatTitleKey(group);
    if (!key.isEmpty()) {
        QSettings settings;
        settings.setValue(key, m_lastFormatTitle);
        settings.sync();
    }
    // Formats the imported records anew with the format just chosen.
    updateControls();
}

void CCDCatalogMediaView::customFormatEditorDidEnd(int code)
{
    int index = -1;
    if (code == 1) {
        // The editor may have added or renamed formats, so the list is fetched again before the
        // edited one is looked up by its name.
        validateDataFormats();
        updateFormatsMenu();
        const QString name = CCDCustomImportFormatController::sharedInstance()->formatName();
        index = name.isEmpty() ? 0 : m_importDataFormatsPopUp->findText(name);
    } else {
        // Cancelled: the pop-up still stands on the Custom item and goes back to the format used
        // before.
        index = m_importDataFormatsPopUp->findText(m_lastFormatTitle);
    }
    if (index < 0)
        index = 0;
    m_importDataFormatsPopUp->setCurrentIndex(index);
    // setCurrentIndex does not emit activated(), so the choice is applied by calling the handler
    // directly.
    importDataFormatsPopUp(index);
}

// Makes the page follow the chosen source. It does nothing when the source belongs to no group.
void CCDCatalogMediaView::updateTabView()
{
    const QString group = CCDImportDataFormats::groupOfSource(selectedSource());
    for (int i = 0; i < m_tabView->count(); ++i)
        if (!group.isEmpty() && m_tabView->widget(i)->objectName() == group)
            m_tabView->setCurrentIndex(i);
}

// Formats the records in m_formatJob, normally on the runner's worker. It works from that copy and
// not from the pane's current format, and passes the generation through so that the receiving side
// can tell whether the result is still wanted.
void CCDCatalogMediaView::formatImportedList(const QVariant &generation)
{
    const CCLongWork::Runner *runner = CCLongWork::runner();
    const qsizetype count = m_formatJob.table ? m_formatJob.table->rowCount() : m_formatJob.records.size();
    if (runner && runner->setCount)
        runner->setCount(quint32(count));
    qsizetype reported = 0;
    const FormatProgress progress = [runner, &reported](qsizetype done) {
        // The formatter reports a running total while the runner expects steps: totals of 500 and
        // then 1200 are passed on as 500 and 700.
        if (runner && runner->increment)
            runner->increment(quint32(done - reported));
        reported = done;
        CCEnvironment *environment = CAEnvironment::sharedEnvironment();
        // Returning false tells the formatter to stop, which is how a cancelled progress sheet
        // ends the job without a result.
        return !(environment && environment->isTerminateScriptExecutionFlag());
    };
    std::optional<TaggedText> text =
        m_formatJob.table
            ? formatTaggedText(*m_formatJob.table, m_formatJob.format, m_formatJob.delimiter, progress)
            : formatTaggedText(m_formatJob.records, m_formatJob.format, m_formatJob.delimiter, progress);
    // Plain data, handed to the main thread as it is.
    std::shared_ptr<TaggedText> made = text ? std::make_shared<TaggedText>(std::move(*text)) : nullptr;
    const quint64 wanted = generation.toULongLong();
    // The view belongs to the pane's thread, so a result made on the worker is queued there
    // instead of being shown from here.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, [this, wanted, made] { showFormattedList(wanted, made); }, Qt::QueuedConnection);
    else
        showFormattedList(wanted, made);
}

void CCDCatalogMediaView::showFormattedList(quint64 generation, const std::shared_ptr<TaggedText> &text)
{
    // Cancelled, or overtaken by a later import or format: nothing to show.
    if (!text || generation != m_formatGeneration)
        return;
    // Looks up the view by the group the job was started for, because the user may have switched
    // to another page meanwhile.
    if (CCDDragTextImageView *view = recordsView(m_formatJob.group))
        view->setTaggedText(std::move(*text), m_formatJob.format, m_formatJob.delimiter);
}

const QVariantList &CCDCatalogMediaView::importedList() const
{
    // The table is turned into maps when somebody first asks for them, and the result is kept
    // until the next import. Callers that just need a number use importedRecordCount and avoid
    // this cost.
    if (m_importedTable && m_importedList.isEmpty())
        m_importedList = m_importedTable->toList();
    return m_importedList;
}

qsizetype CCDCatalogMediaView::importedRecordCount() const
{
    if (m_importedTable)
        return m_importedTable->rowCount();
    // When the first entry is itself a list, it is taken as the row of field names and not
    // counted: five entries led by such a row are four records.
    const bool named = !m_importedList.isEmpty() && (m_importedList.first().typeId() == QMetaType::QStringList
                                                     || m_importedList.first().typeId() == QMetaType::QVariantList);
    return m_importedList.size() - (named ? 1 : 0);
}

// Drops the table together with the old list, so that the two forms cannot describe different
// imports.
void CCDCatalogMediaView::setImportedList(QVariantList records)
{
    m_importedTable.reset();
    m_importedList = std::move(records);
}

// Returns a newly made document that the caller owns. It is empty, not null, when there are no
// records or formatting gives no result.
std::unique_ptr<QTextDocument> CCDCatalogMediaView::importData() const
{
    if (!hasImportedRecords())
        return std::make_unique<QTextDocument>();
    if (m_importedTable) {
        const std::optional<TaggedText> text = formatTaggedText(*m_importedTable, m_dataFormatString, m_delimiter);
        return text ? text->toDocument() : std::make_unique<QTextDocument>();
    }
    return formatList(m_importedList, m_dataFormatString, m_delimiter);
}

// Shows the imported records in the current format and sets which controls can be used. It formats
// anew on each call, so it belongs after changes to the records, the format or the delimiter.
void CCDCatalogMediaView::updateControls()
{
    updateTabView();
    const QString source = selectedSource();
    const QString group = identifierOfSelectedMediaView();
    if (showsImportedRecords() && source != QLatin1String("video iDvd") && source != QLatin1String("data lyrics")) {
        if (CCDDragTextImageView *view = recordsView(group)) {
            // A long list is formatted on the runner's worker behind its progress sheet; the
            // window keeps answering meanwhile.
            const CCLongWork::Runner *runner = CCLongWork::runner();
            if (importedRecordCount() >= kBackgroundFormatRecords && runner && !runner->isRunning() && m_controller) {
                // The job holds its own list or shares the table, so a later import in the pane
                // does not alter what the worker is reading. The list is left empty when a table
                // is present.
                m_formatJob = {m_importedTable ? QVariantList() : m_importedList, m_importedTable, m_dataFormatString,
                               m_delimiter, group};
                // The records shown are no longer those imported: they go now (a cancelled
                // formatting leaves the view empty, not showing the last import's records), and
                // their room is free for the new ones.
                view->setTaggedText(TaggedText(), m_dataFormatString, m_delimiter);
                // The generation is raised as the job starts, so a result still on its way from an
                // earlier job no longer matches and is dropped. The method is named by a string
                // here as well and has to be kept in step with formatImportedList.
                runner->launch(this, "formatImportedList", static_cast<QWidget *>(m_controller->window()),
                               QVariant(++m_formatGeneration), lableFor(vosk("Importing"), kLabelEllipsis));
            } else {
                ++m_formatGeneration;  // an earlier formatting still running is no longer wanted
                std::optional<TaggedText> text =
                    m_importedTable ? formatTaggedText(*m_importedTable, m_dataFormatString, m_delimiter)
                                    : formatTaggedText(m_importedList, m_dataFormatString, m_delimiter);
                // A formatting that gives no result empties the view instead of leaving the last
                // import's text in it.
                view->setTaggedText(text ? std::move(*text) : TaggedText(), m_dataFormatString, m_delimiter);
            }
        }
        m_importDataFormatsPopUp->setEnabled(true);
    } else if (showsImportedRecords() && source == QLatin1String("video iDvd")) {
        // An iDVD project's texts are plain lines, without fields to format.
        QStringList lines;
        for (const QVariant &line : std::as_const(m_importedList))
            lines << line.toString();
        QTextDocument text(lines.join(QLatin1Char('\n')));
        if (CCDDragTextImageView *view = recordsView(group))
            view->setDataText(&text, QString(), m_delimiter);
        m_importDataFormatsPopUp->setEnabled(false);
    } else {
        // Reached for lyrics, whose records the data page received at import, and for a page whose
        // records are not the imported ones. There is nothing to format in either case.
        m_importDataFormatsPopUp->setEnabled(false);
    }
    m_btnImport->setEnabled(isSourceAvailable(source));
}

void CCDCatalogMediaView::saveImportFromValue()
{
    const QString source = selectedSource();
    const QString group = identifierOfSelectedMediaView();
    if (source.isEmpty() || group.isEmpty())
        return;
    // Written only when they change: each write rewrites the whole preferences file, and this
    // runs at the end of every import, while the user waits for the records.
    QSettings settings;
    // Both settings have to be written. The group's result is kept in a variable and tested last,
    // so that the short-circuit of || cannot skip the second write.
    const bool groupChanged = setSettingIfChanged(settings, groupKey(group), source);
    if (setSettingIfChanged(settings, QStringLiteral("FTImportLastItemID"), source) || groupChanged)
        settings.sync();
    // The next pane opens with this group, since its constructor reads the value back.
    CAEnvironment::setMediaViewItemId(group);
}
