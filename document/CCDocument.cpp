/*
 * Keeps one project in memory and moves it between disk, undo history, clipboard and windows.
 * Reading turns a package or plain property list into a root dictionary, builds a new core element
 * from it aside, and swaps that in only once it has read, so a failed read leaves the old project
 * standing. Saving runs in two halves around the package write, and a running change count carries
 * what was edited in between. Clipboard copies are archives of chosen components whose text form
 * is written on another thread and reached through a shared future. Frame changes are computed
 * first, then registered for undo, then applied. The list of open documents and the front window
 * controller are process-wide state that constructors and destructors keep up to date.
 */
#include "document/CCDocument.h"
#include "document/CCDocumentFrames.h"

#include "document/CCComponentsMimeData.h"
#include "document/CComponent.h"
#include "foundation/CDDArchiveKeys.h"
#include "foundation/FTBundle.h"
#include "foundation/FTDocumentPackage.h"
#include "foundation/FTObjectsGeometry.h"
#include "model/CFTComponent.h"
#include "model/FTModelNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/OneThreadPool.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>
#include <QSet>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcDocument, "lumora.document")

namespace {

// The list is built on first use, so it exists whenever the first document registers itself.
// Constructors append and destructors erase, and the pointers own nothing.
std::vector<CCDocument *> &openDocuments()
{
    static std::vector<CCDocument *> documents;
    return documents;
}

// Not owned. Both removeWindowController and the document's destructor reset it when it points at
// a controller they let go, since it would otherwise dangle.
CCWindowController *g_frontWindowController = nullptr;

// Returns false whatever happens, so a caller can set the message and leave in one statement. A
// null `error` means the caller does not want the text.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Canonical paths resolve symbolic links but are empty for a file that does not exist. While both
// files exist, a link and its target therefore count as the same; if either is missing, only the
// absolute spelling is compared. An empty path matches nothing, not even another empty one.
bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

// ---- Services and the list of open documents ----------------------------------------------------

namespace {
// Plain pointers that are null until set, and setting another does not delete the one before.
CCDesignElementCatalog *g_designElements = nullptr;
CCPaperCatalog *g_papers = nullptr;
CCDocumentServices::WindowControllerMaker &windowMaker()
{
    static CCDocumentServices::WindowControllerMaker maker;
    return maker;
}
} // namespace

CCDesignElementCatalog *CCDocumentServices::designElementCatalog() { return g_designElements; }
void CCDocumentServices::setDesignElementCatalog(CCDesignElementCatalog *catalog) { g_designElements = catalog; }
CCPaperCatalog *CCDocumentServices::paperCatalog() { return g_papers; }
void CCDocumentServices::setPaperCatalog(CCPaperCatalog *catalog) { g_papers = catalog; }
void CCDocumentServices::setWindowControllerMaker(WindowControllerMaker maker) { windowMaker() = std::move(maker); }
const CCDocumentServices::WindowControllerMaker &CCDocumentServices::windowControllerMaker() { return windowMaker(); }

// Hands out the live list, not a copy. A loop that may open or close a document has to run over
// its own copy, because the constructor and destructor change this vector.
const std::vector<CCDocument *> &CCDocumentList::documents()
{
    return openDocuments();
}

void CCDocumentList::setFrontWindowController(CCWindowController *controller)
{
    g_frontWindowController = controller;
}

CCWindowController *CCDocumentList::frontWindowController()
{
    return g_frontWindowController;
}

// ---- The document ------------------------------------------------------------------------------

CCDocument::CCDocument(QObject *parent) : KeyValueObject(parent), m_undoManager(std::make_unique<UndoManager>())
{
    CCInstallDocumentLinks();
    openDocuments().push_back(this);
    UndoManager *undo = m_undoManager.get();
    // A group that closes during undo or redo is left out here because the two handlers below
    // count those steps. Two edits, one undo and one redo thus take the count through 1, 2, 1 and
    // 2.
    connect(undo, &UndoManager::didCloseUndoGroup, this, [this, undo] {
        if (!undo->isUndoing() && !undo->isRedoing()) {
            ++m_changeCount;
            Q_EMIT documentEditedChanged();
        }
    });
    // The count may go below zero: with a save having brought it to 0, one undo gives -1, and a
    // redo brings it back to 0.
    connect(undo, &UndoManager::didUndoChange, this, [this] {
        --m_changeCount;
        Q_EMIT documentEditedChanged();
    });
    connect(undo, &UndoManager::didRedoChange, this, [this] {
        ++m_changeCount;
        Q_EMIT documentEditedChanged();
    });
}

// Wrappers and links go first, while the components they refer to still exist; only then is the
// element destroyed. The window controllers are compared by address and not called, so it does not
// matter here whether they are still alive.
CCDocument::~CCDocument()
{
    dropWrappersAndLinks();
    m_ftDoc.reset();
    // Letting go of this future does not wait for a text still being written: the task on the
    // other thread holds its own dictionary and finishes by itself.
    m_cache = {};
    auto &list = openDocuments();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    for (CCWindowController *controller : m_windowControllers)
        if (g_frontWindowController == controller)
            g_frontWindowController = nullptr;
}

// Must run before the core element is replaced or destroyed, because wrappers and links refer to
// its components. The links are copied and the member emptied before the loop, so a closeLink that
// calls removeActiveLink finds an empty list and cannot upset the iteration.
void CCDocument::dropWrappersAndLinks()
{
    CComponent::removeCashedComonentsRelatedTo(this);
    const auto links = m_activeLinks;
    m_activeLinks.clear();
    for (CCActiveLink *link : links)
        link->closeLink();
}

// Takes ownership and destroys the element held before. The comparison matters: resetting the
// smart pointer to the element it already holds would delete it and keep a dangling pointer.
void CCDocument::setftDocument(CFTCoreDoc *element)
{
    if (element != m_ftDoc.get())
        m_ftDoc.reset(element);
}

// The controller added last stands for the document; null when it has no window, which callers
// have to check.
CCWindowController *CCDocument::windowController() const
{
    return m_windowControllers.empty() ? nullptr : m_windowControllers.back();
}

// Null and repeated controllers are ignored, so each one is in the list at most once. A repeated
// call does not move a controller to the end, and so does not change which one windowController
// returns.
void CCDocument::addWindowController(CCWindowController *controller)
{
    if (controller && std::find(m_windowControllers.begin(), m_windowControllers.end(), controller) == m_windowControllers.end())
        m_windowControllers.push_back(controller);
}

void CCDocument::removeWindowController(CCWindowController *controller)
{
    m_windowControllers.erase(std::remove(m_windowControllers.begin(), m_windowControllers.end(), controller),
                              m_windowControllers.end());
    if (g_frontWindowController == controller)
        g_frontWindowController = nullptr;
}

void CCDocument::endTextEditing()
{
    // A copy: ending the editing may change the document's windows.
    const std::vector<CCWindowController *> controllers = m_windowControllers;
    for (CCWindowController *controller : controllers)
        if (controller)
            controller->endTextEditing();
}

void CCDocument::makeWindowControllers()
{
    if (const auto &maker = CCDocumentServices::windowControllerMaker())
        if (CCWindowController *controller = maker(nullptr))
            addWindowController(controller);
}

// The cast to the base has to come before the conversion to void*, since a base class can lie at
// another address than the whole object. Whoever compares this pointer must convert in the same
// way. Without a window it is null.
const void *CCDocument::noticeObject() const
{
    return static_cast<const FTWindowControllerLink *>(windowController());
}

void CCDocument::postBoundsNotice() const
{
    postDocViewBoundsMayBeChanged(noticeObject(), 2);
}

void CCDocument::postWrapNotice() const
{
    postFTMaybeChangeTextWrapping(noticeObject(), 2);
}

void CCDocument::updateDocView()
{
    postBoundsNotice();
}

void CCDocument::addActiveLink(CCActiveLink *link)
{
    if (link && std::find(m_activeLinks.begin(), m_activeLinks.end(), link) == m_activeLinks.end())
        m_activeLinks.push_back(link);
}

void CCDocument::removeActiveLink(CCActiveLink *link)
{
    m_activeLinks.erase(std::remove(m_activeLinks.begin(), m_activeLinks.end(), link), m_activeLinks.end());
}

// An invalid QVariant, not some default number, tells that there is no element.
QVariant CCDocument::documentType() const
{
    const CFTCoreDoc *element = ftDocument();
    return element ? QVariant(element->getDocumentType()) : QVariant();
}

void CCDocument::setDocumentType(int type)
{
    CFTCoreDoc *element = ftDocument();
    if (!element || element->getDocumentType() == type)
        return;
    element->setDocumentType(type);
    postBoundsNotice();
}

QVariant CCDocument::layoutID() const
{
    const CFTCoreDoc *element = ftDocument();
    if (!element || element->GetID().isNil())
        return QVariant();
    return element->GetID().getData();
}

// Replaces an existing ID only: an element whose ID is nil is left without one. Setting the ID it
// already has posts no notice.
void CCDocument::setLayoutID(const QString &id)
{
    CFTCoreDoc *element = ftDocument();
    if (!element || element->GetID().isNil() || element->GetID().getData() == id)
        return;
    element->SetID(CDDString(id));
    postBoundsNotice();
}

bool CCDocument::isMultipageBooklet() const
{
    const CFTCoreDoc *element = ftDocument();
    const int type = element ? element->getDocumentType() : -1;
    return type == 41 || type == 42 || type == 43;
}

const QStringList &CCDocument::documentTypes()
{
    static const QStringList types;
    return types;
}

// Runs after a successful read and asks for a wrapper for each component, on master and ordinary
// pages and on both sides. The returned pointers are not needed here; dropWrappersAndLinks later
// removes the wrappers belonging to this document.
void CCDocument::wrapCurrentElement()
{
    CFTCoreDoc *element = ftDocument();
    if (!element)
        return;
    for (bool master : {true, false})
        for (int page = 0; page < element->getSidesCount(master); ++page)
            for (bool back : {true, false})
                for (CFTComponent *component : element->GetComponents(page, back, master))
                    CComponent::componentWithFTComponent(component, this);
}

// ---- Reading -----------------------------------------------------------------------------------

bool CCDocument::readRootFromPath(const QString &path, QVariantMap *root, QStringList *notes, QString *error)
{
    const QFileInfo info(path);
    if (info.isDir() || !info.exists()) {
        // A package an interrupted save left missing is put back by the reader.
        QString message;
        FTDocumentPackage::ReadReport packageReport;
        // exists() follows links, so a link whose target is gone counts as missing. The isSymLink
        // test keeps the reader's own message for that case, and "does not exist" is said only
        // when there is nothing at the path at all.
        if (!FTDocumentPackage::read(path, root, &message, &packageReport))
            return fail(error, info.exists() || info.isSymLink() ? message
                                                                 : QStringLiteral("The document \"%1\" does not exist.").arg(path));
        *notes = packageReport.notes;
    } else if (info.isFile()) {
        // A plain file is the list itself; it carries no embedded files.
        if (const QString oversized = FTDocumentPackage::oversizedListMessage(path, path); !oversized.isEmpty())
            return fail(error, oversized);
        // Reached only when the size check above found nothing to object to, so an oversized list
        // is refused before it is parsed. `notes` is not written on this branch, so callers pass
        // in an empty list.
        const auto result = PropertyList::readFile(path);
        if (!result.ok)
            return fail(error, QStringLiteral("The document \"%1\" cannot be read. %2").arg(path, result.error));
        // A list can be well formed and still hold an array or a string at the top; only a
        // dictionary can be a document.
        if (result.value.typeId() != QMetaType::QVariantMap)
            return fail(error, QStringLiteral("The document \"%1\" is damaged.").arg(path));
        *root = result.value.toMap();
    }
    return true;
}

// Reading has two steps: fetching the root dictionary, which touches nothing in the document, and
// building the project from it. revertToSaved calls the same two steps itself, to do work in
// between.
bool CCDocument::readFromPath(const QString &path, QString *error)
{
    QVariantMap root;
    QStringList notes;
    if (!readRootFromPath(path, &root, &notes, error))
        return false;
    return readFromRoot(path, root, notes, error);
}

// The loading path is set before the read because the archive is given it as its path, and is put
// back if the read fails. After success it stays, as needsLossConfirmation compares save targets
// with it. The document's own path changes only on success, but the notes are replaced either way,
// so a caller that needs the old ones must keep them.
bool CCDocument::readFromRoot(const QString &path, const QVariantMap &root, const QStringList &notes, QString *error)
{
    m_fileNotes = notes;
    const QString previous = m_loadingFilePath;
    m_loadingFilePath = path;
    QString message;
    if (!readFromDictionary(root, &message)) {
        m_loadingFilePath = previous;
        return fail(error, QStringLiteral("The document \"%1\" cannot be opened: %2").arg(path, message));
    }
    m_filePath = path;
    return true;
}

bool CCDocument::readFromData(const QByteArray &data, QString *error)
{
    const auto result = PropertyList::read(data);
    if (!result.ok)
        return fail(error, result.error.isEmpty() ? QStringLiteral("The data is no property list.") : result.error);
    if (result.value.typeId() != QMetaType::QVariantMap)
        return fail(error, QStringLiteral("The data is damaged."));
    return readFromDictionary(result.value.toMap(), error);
}

// Until serialize succeeds the old element, undo steps and change count are untouched, so failure
// leaves the project as it was.
bool CCDocument::readFromDictionary(const QVariantMap &root, QString *error)
{
    CDDArchive archive(false, kPackageDocument, QString());
    archive.setShownOnly(m_shownOnly);
    archive.Attach(root);
    archive.SetArchivePath(!m_loadingFilePath.isEmpty() ? m_loadingFilePath : m_filePath);
    // serialize sets this flag before it tries the element, so it is the one setting that has to
    // be put back by hand when the element does not read.
    const bool showLayout = m_showLayoutElements;
    QString message;
    m_readError.clear();
    if (!serialize(archive)) {
        m_showLayoutElements = showLayout;
        return fail(error, m_readError.isEmpty() ? QStringLiteral("it is damaged.") : m_readError);
    }
    // Pictures and texts the archive could not take from the package are losses too.
    m_readReport.messages += archive.readNotes();
    // The recorded steps concern components that have just been replaced and cannot apply to the
    // new ones. With the count at 0 the newly read project starts as unedited.
    m_undoManager->removeAllActions();
    m_changeCount = 0;
    wrapCurrentElement();
    afterOpenDocumentDictionary(root);
    Q_EMIT documentEditedChanged();
    return true;
}

// One routine for both directions, chosen by `archive.storing`. Storing without an element
// succeeds and writes only the layout flag. Reading fills a new element aside, and the current one
// is given up only after the new one has read.
bool CCDocument::serialize(CDDArchive &archive)
{
    if (archive.storing) {
        archive.SetData(key_ShowLayoutElements, m_showLayoutElements);
        return !ftDocument() || ftDocument()->Serialize(archive);
    }
    // An archive without this key shows the layout elements.
    bool show = true;
    if (!archive.GetData(key_ShowLayoutElements, &show))
        show = true;
    m_showLayoutElements = show;
    auto element = std::make_unique<CFTCoreDoc>();
    if (!element->Serialize(archive)) {
        m_readError = QStringLiteral("its design element does not read.");
        return false;
    }
    m_readReport = element->readReport();
    // Wrappers and links must go before the next line destroys the components they refer to.
    // release() hands the new element over to the document.
    dropWrappersAndLinks();
    setftDocument(element.release());
    return true;
}

// Asks only when both hold: the last read lost something, and the target is the very file it was
// read from. Saving anywhere else leaves that file with its full content, so nothing is lost
// there.
bool CCDocument::needsLossConfirmation(const QString &path) const
{
    return !m_readReport.isClean() && sameFile(path, m_loadingFilePath);
}

// ---- Writing -----------------------------------------------------------------------------------

bool CCDocument::writeRootDictionary(QVariantMap *root, QList<CDDPackageEntry> *entries, QString *error)
{
    CDDArchive archive(true, kPackageDocument, QString());
    if (!serialize(archive))
        return fail(error, QStringLiteral("The project cannot be written."));
    *root = archive.Dettach();
    // Runs on the detached dictionary, so what the hook adds or changes goes into the saved list.
    beforeSaveDocumentDictionary(*root);
    // The first file of a name wins; nothing may take the place of the list itself.
    QSet<QString> names{QLatin1String(kDocumentThreadFileName)};
    // Package files are stored by name, so two entries with the same `dataRef` would land on one
    // file. Seeding the set with the list's own name makes an entry of that name count as a repeat
    // and be skipped. Entries are appended, so `entries` has to come in empty, as beginSave sees
    // to.
    for (const CDDPackageEntry &entry : archive.packageContent()) {
        if (names.contains(entry.dataRef))
            continue;
        names.insert(entry.dataRef);
        entries->append(entry);
    }
    return true;
}

// Does the whole save in one go. The `&&` guarantees that the package is written only after
// beginSave has filled `save`, and not at all when it refused.
bool CCDocument::writeToPath(const QString &path, SaveOperation operation, QString *error)
{
    PendingSave save;
    return beginSave(path, operation, &save, error)
        && endSave(save, FTDocumentPackage::save(save.path, save.root, save.entries), error);
}

bool CCDocument::beginSave(const QString &path, SaveOperation operation, PendingSave *save, QString *error)
{
    // An autosave and a SaveTo pass without the question; a Save or Save As over the file that did
    // not read completely stops here, before anything is gathered.
    if (operation != SaveOperation::Autosave && operation != SaveOperation::SaveTo && needsLossConfirmation(path))
        return fail(error, QStringLiteral("Saving over \"%1\" would lose what could not be read from it.").arg(path));
    save->path = path;
    save->operation = operation;
    // Remembers how many changes the gathered dictionary contains. With 5 changes now and 2 more
    // made during the write, endSave computes 7 - 5 = 2, and the document still counts as having 2
    // changes to save.
    save->changes = m_changeCount;
    save->root.clear();
    save->entries.clear();
    QString message;
    if (!writeRootDictionary(&save->root, &save->entries, &message)) {
        qCWarning(lcDocument, "%s", qPrintable(message));
        return fail(error, QStringLiteral("The document \"%1\" could not be saved. %2").arg(path, message));
    }
    return true;
}

// Finishes a save with the outcome of the package write. On failure the document's path and change
// count stay as they were, though the notes of the attempt are taken over in both cases.
bool CCDocument::endSave(const PendingSave &save, const SafeFile::Result &saved, QString *error)
{
    m_fileNotes = saved.notes;
    if (!saved.ok()) {
        qCWarning(lcDocument, "%s", qPrintable(saved.message));
        return fail(error, QStringLiteral("The document \"%1\" could not be saved. %2").arg(save.path, saved.message));
    }
    // An autosave leaves the remembered folders alone. SaveTo has a folder of its own, so
    // exporting somewhere does not move the place where the next save starts.
    if (save.operation != SaveOperation::Autosave) {
        const QString folder = QFileInfo(save.path).absolutePath();
        QSettings().setValue(save.operation == SaveOperation::SaveTo ? QStringLiteral("FTLastExportDirectory")
                                                                    : QStringLiteral("FTLastSaveDirectory"),
                             folder);
    }
    // Only these two make the written file the document's own. After a SaveTo or an autosave the
    // document keeps its path and its unsaved changes.
    if (save.operation == SaveOperation::Save || save.operation == SaveOperation::SaveAs) {
        // Losses belong to the file that was read, so the report is dropped once the document
        // lives in another one. The comparison needs the old path and must come before the
        // assignment. A document without a path also gets here, as an empty path equals nothing.
        if (!sameFile(save.path, m_filePath))
            m_readReport = FTReadReport();
        m_filePath = save.path;
        // What was done while the package was written is still to be saved.
        m_changeCount -= save.changes;
        Q_EMIT documentEditedChanged();
    }
    return true;
}

bool CCDocument::revertToSaved(QString *error)
{
    if (m_filePath.isEmpty())
        return fail(error, QStringLiteral("The document has never been saved."));
    // The saved file is read before anything is let go: a revert that fails changes nothing
    // (the project, its undo steps and its edited mark stay as they were).
    QVariantMap root;
    QStringList notes;
    if (!readRootFromPath(m_filePath, &root, &notes, error))
        return false;
    // The selection is let go before the read, because a successful read destroys the components
    // it could refer to.
    if (CCWindowController *front = CCDocumentList::frontWindowController())
        front->deselectAll();
    prepareForRevert();
    const QStringList previousNotes = m_fileNotes;
    if (!readFromRoot(m_filePath, root, notes, error)) {
        // readFromRoot replaces the notes before it tries the dictionary, so the earlier ones are
        // put back here.
        m_fileNotes = previousNotes;
        return false;
    }
    // The project was replaced (its wrappers and links went with the old one).
    setCacheOfCompsForPasteBoard(QByteArray());
    afterRevert();
    postBoundsNotice();
    // Selected pages and the background mode refer to the project before the revert, so the window
    // is brought back to a neutral state before its page preview is refreshed.
    if (CCWindowController *controller = windowController()) {
        controller->setEditBackgroundMode(false);
        controller->setSelectedPages({});
        controller->updatePagesPreviewPanel();
    }
    NotificationCenter::defaultCenter()->post(QStringLiteral("Page Count Changed"), this);
    // The controller is fetched again instead of reusing the pointer from above, which stays right
    // even if an observer of the notice changed the document's windows.
    if (CCWindowController *controller = windowController())
        controller->updateMediaMatrix();
    return true;
}

// ---- Clipboard data ----------------------------------------------------------------------------

namespace {

// The XML property list of an archive's root dictionary; empty (and logged) when it cannot be
// written.
QByteArray xmlOfRoot(const QVariantMap &root)
{
    QByteArray data;
    QString error;
    if (!PropertyList::write(root, PropertyList::Format::Xml, &data, &error)) {
        qCWarning(lcDocument, "Components cannot be written: %s", qPrintable(error));
        return QByteArray();
    }
    return data;
}

// SerializeComponents takes a list it may change, so it gets a copy of the pointers and the
// caller's list stays as it is. The components themselves are not copied.
QVariantMap archiveOfComponents(const FTComponentList &components)
{
    CDDArchive archive(true, kPackageInMemory, QString());
    FTComponentList list = components;
    CFTCoreDoc::SerializeComponents(archive, &list);
    return archive.Dettach();
}

// The text forms of copies are written one after another on a thread of their own: not on the
// global pool, whose threads the canvas's drawing waits for.
QThreadPool *componentsTextWriters()
{
    static QPointer<QThreadPool> pool;
    return oneThreadPool(pool);
}

CCDocument::ComponentsTextWriter &componentsTextWriter()
{
    // Starts as the plain XML writer and can be exchanged through setComponentsTextWriter.
    static CCDocument::ComponentsTextWriter write = &xmlOfRoot;
    return write;
}

} // namespace

// An empty writer brings the XML writer back. A copy already being written keeps the writer it
// started with, because its task took a copy.
void CCDocument::setComponentsTextWriter(ComponentsTextWriter writer)
{
    componentsTextWriter() = writer ? std::move(writer) : ComponentsTextWriter(&xmlOfRoot);
}

// Wraps a finished text in a future that is ready at once, so readers treat it just like one still
// being written by mimeDataForComponents. Empty data leaves a future without state, which means
// there is no cache.
void CCDocument::setCacheOfCompsForPasteBoard(const QByteArray &data)
{
    if (data.isEmpty()) {
        m_cache = {};
        return;
    }
    std::promise<QByteArray> written;
    written.set_value(data);
    m_cache = written.get_future().share();
}

QVariantMap CCDocument::rootOfComponents(const FTComponentList &components)
{
    return archiveOfComponents(components);
}

// Writes on the calling thread and returns when done, unlike the copy made by
// mimeDataForComponents.
QByteArray CCDocument::textOfRoot(const QVariantMap &root)
{
    return componentsTextWriter()(root);
}

// Takes the dictionary directly, which saves writing it as text and parsing it again. An empty
// root is refused and gives no components.
bool CCDocument::listObjectsWithRoot(const QVariantMap &root, FTComponentList *components)
{
    if (!components || root.isEmpty())
        return false;
    CDDArchive archive(false, kPackageInMemory, QString());
    archive.Attach(root);
    return CFTCoreDoc::SerializeComponents(archive, components);
}

// A null list means the whole document, while an empty list still means "these components", of
// which there are none. Only the component route goes through the exchangeable writer.
QByteArray CCDocument::documentDataForComponents(const FTComponentList *components)
{
    if (components)
        return textOfRoot(archiveOfComponents(*components));
    CDDArchive archive(true, kPackageInMemory, QString());
    serializeWhole(archive);
    return xmlOfRoot(archive.Dettach());
}

void CCDocument::serializeWhole(CDDArchive &archive)
{
    if (CFTCoreDoc *element = ftDocument())
        element->Serialize(archive);
}

namespace {

// Zero or less means no override, in which case the built-in constants apply; setting both to 0
// therefore restores the normal limits.
qsizetype g_outsideMaxBytes = 0;
qint64 g_outsideMaxValues = 0;

} // namespace

qsizetype CCDocument::outsideDataMaxBytes()
{
    return g_outsideMaxBytes > 0 ? g_outsideMaxBytes : kOutsideDataMaxBytes;
}

qint64 CCDocument::outsideDataMaxValues()
{
    return g_outsideMaxValues > 0 ? g_outsideMaxValues : kOutsideDataMaxValues;
}

void CCDocument::setOutsideDataLimitsForTesting(qsizetype maxBytes, qint64 maxValues)
{
    g_outsideMaxBytes = maxBytes;
    g_outsideMaxValues = maxValues;
}

// Parses the text under limits that depend on where it came from, then reads components from the
// dictionary. `tooLarge` is cleared at the start so that it is defined on each way out, and lets
// the caller tell data beyond the limits from data that is damaged.
bool CCDocument::listObjectsWithData(const QByteArray &data, FTComponentList *components, DataSource source,
                                     bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!components)
        return false;
    PropertyListLimits limits;
    if (source == DataSource::Outside) {
        limits.maxInputBytes = outsideDataMaxBytes();
        limits.maxNodes = outsideDataMaxValues();
    } else {
        // Written here within the writer's own nesting limit: only the format's bounds remain (the
        // count of values halved, so that adding two counts cannot overflow).
        limits.maxInputBytes = std::numeric_limits<qsizetype>::max();
        limits.maxNodes = std::numeric_limits<qint64>::max() / 2;
    }
    const auto result = PropertyList::read(data, limits);
    if (tooLarge)
        *tooLarge = result.tooLarge;
    if (!result.ok || result.value.typeId() != QMetaType::QVariantMap)
        return false;
    CDDArchive archive(false, kPackageInMemory, QString());
    archive.Attach(result.value.toMap());
    return CFTCoreDoc::SerializeComponents(archive, components);
}

// ---- Geometry ----------------------------------------------------------------------------------

void CCSetFramesWithUndo(QPointer<CCDocument> document, const QList<QPointer<CComponent>> &objects,
                         const std::vector<FTOldObjectsGeometry> &frames)
{
    if (!document)
        return;
    // The frames as they are now are taken before any is changed and registered with this same
    // function, so an undo registers its own redo. If x went from 10 to 40, the undo records 40
    // and sets 10, and the redo records 10 and sets 40.
    std::vector<FTOldObjectsGeometry> current;
    FTComponentList components;
    current.reserve(std::size_t(objects.size()));
    components.reserve(std::size_t(objects.size()));
    for (const auto &object : objects) {
        // A wrapper that is gone leaves a null component and an empty frame in its place instead
        // of being skipped, because `objects`, `components` and `frames` are matched by index.
        CFTComponent *component = object ? object->ftComponent() : nullptr;
        components.push_back(component);
        current.push_back(component ? ftgeometry::detail::frameOf(*component) : FTOldObjectsGeometry());
    }
    // The step holds weak pointers only, so it keeps neither the document nor the wrappers alive
    // and does nothing once the document is gone.
    document->undoManager()->registerUndo(document.data(), [document, objects, current = std::move(current)] {
        CCSetFramesWithUndo(document, objects, current);
    });
    CCWindowController *controller = document->windowController();
    // The canvas redraws whole: one request stands for every object.
    bool invalidated = false;
    for (std::size_t i = 0; i < components.size() && i < frames.size(); ++i) {
        if (!components[i])
            continue;
        if (controller && !invalidated) {
            controller->invalidateObject(components[i]);
            invalidated = true;
        }
        FTSetGeomForComp(frames[i], *components[i]);
    }
    document->updateDocView();
    if (controller)
        controller->selectionChanged();
}


void CCDocument::setFrame(std::optional<double> x, std::optional<double> y, std::optional<double> w,
                          std::optional<double> h, bool fix, const QList<CComponent *> &objects, bool withUndo)
{
    QList<QPointer<CComponent>> wrappers;
    FTComponentList components;
    for (CComponent *object : objects) {
        if (object && object->ftComponent()) {
            wrappers << object;
            components.push_back(object->ftComponent());
        }
    }
    if (components.empty())
        return;
    // Several objects are treated as one frame, the bounds around them, while a single one uses
    // its own origin and size. Values not given fall back to these starting ones.
    const bool several = components.size() > 1;
    double x0, y0, w0, h0;
    if (several) {
        const FTRect bounds = FTBoundsOfComponents(components);
        x0 = bounds.x, y0 = bounds.y, w0 = bounds.width, h0 = bounds.height;
    } else {
        const CFTComponent *c = components.front();
        x0 = c->GetOriginX(), y0 = c->GetOriginY(), w0 = c->GetSizeX(), h0 = c->GetSizeY();
    }
    const double x1 = x.value_or(x0), y1 = y.value_or(y0);
    double w1 = w.value_or(w0), h1 = h.value_or(h0);
    if (fix) {
        if (!(w0 > 0) || !(h0 > 0)) {
            // A frame without width or height has no ratio to keep.
            w1 = w0, h1 = h0;
        } else {
            // Keeps the ratio of the old frame. From 200 x 100, a width of 300 alone gives a
            // height of 100 * 300 / 200 = 150. When both change, the smaller scale wins: asking
            // for 300 x 300 compares 3 with 1.5 and gives 300 x 150, which fits inside what was
            // asked.
            const bool widthChanged = w1 - w0 != 0, heightChanged = h1 - h0 != 0;
            if (widthChanged && !heightChanged)
                h1 = h0 * w1 / w0;
            else if (heightChanged && !widthChanged)
                w1 = w0 * h1 / h0;
            else if (widthChanged && heightChanged) {
                if (h1 / h0 > w1 / w0)
                    h1 = h0 * w1 / w0;
                else
                    w1 = w0 * h1 / h0;
            }
            // Gives up the size change when no usable ratio came out. A width of 0 from 200 x 100
            // makes the height 0 too, and testing it first avoids dividing by it; the size then
            // stays 200 x 100, while a new origin still applies.
            if (!(h1 != 0) || !doublesEqual(w1 / h1, w0 / h0))
                w1 = w0, h1 = h0;
        }
    }
    // Leaves before an undo step is registered for a change that changes nothing.
    if (x1 == x0 && y1 == y0 && w1 == w0 && h1 == h0)
        return;

    // The new frames, computed before anything changes: a change the geometry refuses changes
    // and registers nothing.
    std::vector<FTOldObjectsGeometry> before = ftgeometry::detail::framesOf(components);
    std::vector<FTOldObjectsGeometry> after = before;
    if (several) {
        // The frames are moved before they are scaled, so that the bounds already start at (x1,
        // y1), the point handed to the scaling. Going from x 100, width 200 to x 150, width 400
        // moves by 50 and then scales by 2.
        if (!FTTranslateFrames(after, x1 - x0, y1 - y0))
            return;
        // An axis without extent keeps scale 1.
        const double sx = w0 != 0 ? w1 / w0 : 1.0, sy = h0 != 0 ? h1 / h0 : 1.0;
        if ((sx != 1.0 || sy != 1.0) && !FTScaleFrames(after, sx, sy, FTPoint{x1, y1}))
            return;
    } else {
        after.front().rect = FTRect{x1, y1, w1, h1};
    }

    // Text editing is ended only here, past the early returns, so a request that is refused or
    // changes nothing does not interrupt the typing.
    for (CFTComponent *component : components)
        if (component->isEditing())
            component->endEditText();
    if (withUndo) {
        QPointer<CCDocument> self(this);
        // The undo restores the frames from before through CCSetFramesWithUndo, which registers
        // the redo.
        m_undoManager->registerUndo(this, [self, wrappers, before] { CCSetFramesWithUndo(self, wrappers, before); });
        // When position and size both change, "Move" is offered first, and the second call names
        // the step only if it has no name yet.
        if (x1 != x0 || y1 != y0)
            m_undoManager->setActionNameOnlyIfEmpty(FTLocalizedString("Move", "cc"));
        if (w1 != w0 || h1 != h0)
            m_undoManager->setActionNameOnlyIfEmpty(FTLocalizedString("Change Size", "cc"));
    }
    CCWindowController *controller = windowController();
    // The canvas redraws whole: one request stands for every object.
    if (controller)
        controller->invalidateObject(components.front());
    if (several) {
        for (std::size_t i = 0; i < components.size(); ++i)
            FTSetGeomForComp(after[i], *components[i]);
    } else {
        components.front()->SetOrigin(x1, y1);
        components.front()->SetSize(w1, h1);
    }
    postBoundsNotice();
    if (controller)
        controller->selectionChanged();
}

// Moves the components directly, on master pages as well, without an undo step or a notice to the
// view; a caller that needs either has to see to it.
void CCDocument::setOffsetForAllObjects(QPointF offset)
{
    CFTCoreDoc *element = ftDocument();
    if (!element)
        return;
    for (bool master : {true, false})
        for (int page = 0; page < element->getSidesCount(master); ++page)
            for (bool back : {true, false})
                for (CFTComponent *component : element->GetComponents(page, back, master))
                    component->SetOrigin(component->GetOriginX() + offset.x(), component->GetOriginY() + offset.y());
}

// Looks for the address only and does not touch the component itself. Ordinary pages are searched
// before master pages. The out parameters may each be null, and they keep their values when
// nothing is found.
bool CCDocument::componentLaysOn(const CFTComponent *component, int *page, bool *back, bool *master) const
{
    const CFTCoreDoc *element = ftDocument();
    if (!element || !component)
        return false;
    for (bool isMaster : {false, true}) {
        for (int p = 0; p < element->getSidesCount(isMaster); ++p) {
            for (bool isBack : {false, true}) {
                const FTComponentList &list = element->GetComponents(p, isBack, isMaster);
                if (std::find(list.rbegin(), list.rend(), component) == list.rend())
                    continue;
                if (page)
                    *page = p;
                if (back)
                    *back = isBack;
                if (master)
                    *master = isMaster;
                return true;
            }
        }
    }
    return false;
}

namespace {

// Whether an archive entry holds a linked text box, itself or inside a group.
bool holdsLinkedText(const QVariant &entry)
{
    // Lists and dictionaries are searched to any depth, since a group's entry holds the entries of
    // its members. For a dictionary the loop runs over its values; its own keys are tested just
    // before.
    if (entry.typeId() == QMetaType::QVariantList) {
        const QVariantList list = entry.toList();
        return std::any_of(list.cbegin(), list.cend(), holdsLinkedText);
    }
    if (entry.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = entry.toMap();
    if (map.contains(QLatin1String(key_ExtendedTextID)))
        return true;
    return std::any_of(map.cbegin(), map.cend(), holdsLinkedText);
}

} // namespace

// Answers, index for index, whether each component would still be archived as in `root`. It
// archives the ones still present again and compares the entries. False is the answer in doubt, as
// when there is no element or the numbers differ, because entry i can only be matched with
// component i if both lists are equally long.
std::vector<bool> CCDocument::componentsAsCopied(const FTComponentList &components, const QVariantMap &root)
{
    std::vector<bool> asCopied(components.size(), false);
    const CFTCoreDoc *element = ftDocument();
    const QVariantList entries = root.value(QLatin1String(key_Components)).toList();
    if (!element || components.empty() || entries.size() != qsizetype(components.size()))
        return asCopied;
    // Only components found in the document are touched: a copied one that went may have been
    // destroyed.
    QSet<const CFTComponent *> found(element->keptComponents().begin(), element->keptComponents().end());
    // Adds what lies on the pages to the components the document keeps off them, so one taken off
    // its page but still kept counts as present.
    for (bool isMaster : {false, true})
        for (int p = 0; p < element->getSidesCount(isMaster); ++p)
            for (bool isBack : {false, true})
                for (const CFTComponent *c : element->GetComponents(p, isBack, isMaster))
                    found.insert(c);
    FTComponentList present;
    // Maps a position in `present` back to its place in `components`. If the second of three is
    // gone, `present` has two, `at` is 0 and 2, and the second new entry is compared with the
    // third old one.
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < components.size(); ++i)
        if (found.contains(components[i])) {
            present.push_back(components[i]);
            at.push_back(i);
        }
    // Entries of linked text boxes depend on one another, so such a copy is judged as a whole: one
    // missing component, or one that differs, makes the answer false for all of them.
    const bool linked = std::any_of(entries.cbegin(), entries.cend(), holdsLinkedText);
    if (present.empty() || (linked && present.size() != components.size()))
        return asCopied;
    // An entry of a component that is not a linked text box does not depend on the others.
    const QVariantList now = archiveOfComponents(present).value(QLatin1String(key_Components)).toList();
    if (now.size() != qsizetype(present.size()))
        return asCopied;
    bool all = true;
    for (std::size_t k = 0; k < present.size(); ++k) {
        asCopied[at[k]] = now[qsizetype(k)] == entries[qsizetype(at[k])];
        all = all && asCopied[at[k]];
    }
    if (linked && !all)
        std::fill(asCopied.begin(), asCopied.end(), false);
    return asCopied;
}

QMimeData *CCDocument::mimeDataForComponents(const FTComponentList &components)
{
    // The archive's dictionary gives the cache, and tells the renderings whether the components
    // are still as copied. Its text form takes seconds for a copy of large photographs (their
    // bytes in Base64): it is written away from the window, which goes on meanwhile.
    const QVariantMap root = archiveOfComponents(components);
    // Null tells the caller there is nothing to put on the clipboard, and the cache of an earlier
    // copy is left in place.
    if (root.isEmpty())
        return nullptr;
    // A packaged_task cannot be copied, so it is shared; that also keeps it alive until the pool
    // has run it. It holds its own writer and dictionary and does not touch the document, which
    // may be gone by then.
    auto write = std::make_shared<std::packaged_task<QByteArray()>>([write = componentsTextWriter(), root] { return write(root); });
    // Stored before the task starts, so the cache belongs to this copy at once. Whoever asks for
    // the text early waits on the future until the writing is done.
    m_cache = write->get_future().share();
    componentsTextWriters()->start([write] { (*write)(); });
    return new CCComponentsMimeData(this, components, root);
}
