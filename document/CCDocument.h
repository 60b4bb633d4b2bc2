#pragma once

#include "document/CCDocumentLinks.h"
#include "foundation/CDDArchive.h"
#include "model/CFTCoreDoc.h"
#include "model/FTReadReport.h"
#include "platform/KeyValueObject.h"
#include "platform/SafeFile.h"
#include "platform/UndoManager.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class CComponent;
class CDDDrawer;
class CFTCoreDoc;
class QMimeData;
struct CCExportBitmap;
struct CCExportReport;

// The shared layer of one open document: the design element it shows, its live-editing links,
// the data of the components it copied last, the path it was read from, the save-panel state
// and the layout-elements switch; reading and writing the package, the clipboard data and the
// undoable geometry of components. The product layer (CADocument) adds the project.
//
// Everything runs on the main thread.
class CCDocument : public KeyValueObject
{
    Q_OBJECT
public:
    // How a save writes: in place, to a new file that becomes the document's, a copy to
    // another file (an export), or a copy in the recovery folder.
    enum class SaveOperation { Save, SaveAs, SaveTo, Autosave };

    explicit CCDocument(QObject *parent = nullptr);
    ~CCDocument() override;

    // The design element shown (owned by a plain shared-layer document; the project's current
    // element in CADocument).
    virtual CFTCoreDoc *ftDocument() const { return m_ftDoc.get(); }
    void setftDocument(CFTCoreDoc *element);

    UndoManager *undoManager() const { return m_undoManager.get(); }

    // The last window controller of the document; null when it has none.
    CCWindowController *windowController() const;
    const std::vector<CCWindowController *> &windowControllers() const { return m_windowControllers; }
    void addWindowController(CCWindowController *controller);
    void removeWindowController(CCWindowController *controller);
    virtual void makeWindowControllers();
    // Ends in-place text editing in every window of the document (before it is printed or
    // exported, so the output holds the typed text as it is drawn when not edited).
    void endTextEditing();

    // Posts the bounds notice.
    void updateDocView();

    void addActiveLink(CCActiveLink *link);
    void removeActiveLink(CCActiveLink *link);
    const std::vector<CCActiveLink *> &activeLinks() const { return m_activeLinks; }

    bool isShowLayoutElements() const { return m_showLayoutElements; }
    void setShowLayoutElements(bool show) { m_showLayoutElements = show; }
    QString loadingFilePath() const { return m_loadingFilePath; }
    void setLoadingFilePath(const QString &path) { m_loadingFilePath = path; }
    int saveMode() const { return m_saveMode; }
    bool isExport() const { return m_export; }

    // The kind and identifier of the design element (null without one); the setters post the
    // bounds notice and register no undo.
    QVariant documentType() const;
    void setDocumentType(int type);
    QVariant layoutID() const;
    void setLayoutID(const QString &id);
    bool isMultipageBooklet() const;

    static const QStringList &documentTypes();
    static bool autosavesInPlace() { return true; }

    // ---- The file ----------------------------------------------------------------------------

    // The file the document belongs to; empty until it was read or saved.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    // Unsaved changes: undo groups done since the last save or read, less those undone.
    bool isDocumentEdited() const { return m_changeCount != 0; }
    void updateChangeCount(int delta) { m_changeCount += delta; }
    // Revert is offered only for a saved document with unsaved changes.
    bool canRevert() const { return isDocumentEdited() && !m_filePath.isEmpty(); }

    // The print settings' paper size (points); empty until a paper set it.
    QSizeF printPaperSize() const { return m_printPaperSize; }
    void setPrintPaperSize(const QSizeF &size) { m_printPaperSize = size; }

    // ---- Package reading and writing ---------------------------------------------------------

    // Reads a document package (a folder holding "doc.thread") or a plain file holding the
    // list itself. On failure the document keeps what it held and `error` names the file.
    bool readFromPath(const QString &path, QString *error = nullptr);
    // The two halves of it: the archive's root of the file (nothing changes) and the project
    // made from it.
    static bool readRootFromPath(const QString &path, QVariantMap *root, QStringList *notes, QString *error = nullptr);
    bool readFromRoot(const QString &path, const QVariantMap &root, const QStringList &notes, QString *error = nullptr);
    // Reads the root dictionary of a project; the archive path finds the embedded files.
    bool readFromData(const QByteArray &data, QString *error = nullptr);
    bool readFromDictionary(const QVariantMap &root, QString *error = nullptr);
    // A document read only to be shown (a template's preview) draws its pictures from the
    // package's own files: nothing is copied aside for a save. Set before reading.
    void setShownOnly(bool shownOnly) { m_shownOnly = shownOnly; }
    // What the last reading left out (unknown classes, records that failed, pictures and texts
    // that could not be taken from the package).
    const FTReadReport &readReport() const { return m_readReport; }
    // What the last reading or saving has to tell the user besides losses: a package put back
    // after an interrupted save, stale copies of earlier saves that could not be removed.
    const QStringList &fileNotes() const { return m_fileNotes; }
    // Saving over `path` would make the losses of the last reading permanent: ask first.
    bool needsLossConfirmation(const QString &path) const;
    // The user allowed the save over the lossy file (it is not asked again).
    void acceptReadLosses() { m_readReport = FTReadReport(); }

    // Writes the whole package. A failure leaves what was on disk as it was and is reported in
    // `error`; so is a save over the file read last while its losses are not accepted. Save and SaveAs make the path the document's file; SaveTo records the folder
    // in "FTLastExportDirectory", the others in "FTLastSaveDirectory" (an autosave records
    // nothing).
    bool writeToPath(const QString &path, SaveOperation operation, QString *error = nullptr);
    // The same save in halves, so that the disk can be written away from the window: beginSave
    // takes the package as the document is now (false, with `error`, where the save may not
    // begin); FTDocumentPackage::save writes it, on any thread; endSave then records what the
    // save answered. Edits made while the package was written stay unsaved.
    struct PendingSave
    {
        QString path;
        SaveOperation operation = SaveOperation::Save;
        QVariantMap root;
        QList<CDDPackageEntry> entries;
        int changes = 0;
    };
    bool beginSave(const QString &path, SaveOperation operation, PendingSave *save, QString *error = nullptr);
    bool endSave(const PendingSave &save, const SafeFile::Result &saved, QString *error = nullptr);
    // Reads the document's file again; the wrappers, links and clipboard data go first.
    bool revertToSaved(QString *error = nullptr);
    // Marks the next save panel run as writing a copy (an export) or not.
    void setExport(bool exportCopy) { m_export = exportCopy; }

    // Writes or reads the root keys of the archive by its direction.
    virtual bool serialize(CDDArchive &archive);
    // Hooks with the root dictionary, after writing it and after reading it.
    virtual void beforeSaveDocumentDictionary(QVariantMap &) {}
    virtual void afterOpenDocumentDictionary(const QVariantMap &) {}

    // ---- Clipboard data ----------------------------------------------------------------------

    // The XML property list of a flat archive of the components (null: the design element, or
    // the project in CADocument); empty (and logged) when it cannot be written.
    QByteArray documentDataForComponents(const FTComponentList *components);
    // Whose document data is read. Data from outside (another program's drop or clipboard) is
    // read through the checked property-list reader within the limits below; the program's own,
    // written in this process (Duplicate, a paste of its own clipboard), is read whole.
    enum class DataSource { Outside, Own };
    static constexpr qsizetype kOutsideDataMaxBytes = qsizetype(64) * 1024 * 1024;
    static constexpr qint64 kOutsideDataMaxValues = 2000000;
    // The limits in force: the ones above, unless a test lowered them to try them on small data
    // (zeros put the above back).
    static qsizetype outsideDataMaxBytes();
    static qint64 outsideDataMaxValues();
    static void setOutsideDataLimitsForTesting(qsizetype maxBytes, qint64 maxValues);
    // Appends the components of document data (the caller owns them). False when the data is
    // unreadable or an entry failed (the entries that read are appended); `tooLarge` tells
    // whether it was refused for its size rather than as damaged.
    static bool listObjectsWithData(const QByteArray &data, FTComponentList *components,
                                    DataSource source = DataSource::Outside, bool *tooLarge = nullptr);
    // The same from the archive's root dictionary of components written in this process (a
    // paste of its own clipboard, Duplicate): no text form is written or read in between.
    static bool listObjectsWithRoot(const QVariantMap &root, FTComponentList *components);
    // The archive's root dictionary of the components, as a copy or Duplicate writes it, and its
    // text form (written by the components text writer below; empty when it cannot be written).
    static QVariantMap rootOfComponents(const FTComponentList &components);
    static QByteArray textOfRoot(const QVariantMap &root);
    // The clipboard's copy of components of this document: its text form (an XML property
    // list, what another program reads). A copy writes it on a thread of its own; asking for it
    // meanwhile waits until it is written. Empty once another owner took the clipboard.
    bool hasCopyOnPasteBoard() const { return m_cache.valid(); }
    QByteArray cacheOfCompsForPasteBoard() const { return m_cache.valid() ? m_cache.get() : QByteArray(); }
    void setCacheOfCompsForPasteBoard(const QByteArray &data);
    // Another owner took the clipboard.
    void pasteboardChangedOwner() { m_cache = {}; }
    // Copies the components: takes their archive, starts writing its text form as the cache and
    // answers the clipboard data that serves it, rendering PDF, TIFF and PNG only when a reader
    // asks. Null when there is nothing to copy.
    QMimeData *mimeDataForComponents(const FTComponentList &components);
    // Writes the text form of copied or dragged components (PropertyList's XML; a copy calls it
    // on a thread of its own; tests watch it). An empty answer: they cannot be written.
    using ComponentsTextWriter = std::function<QByteArray(const QVariantMap &root)>;
    static void setComponentsTextWriter(ComponentsTextWriter writer);

    // ---- Geometry ----------------------------------------------------------------------------

    // Moves and resizes the wrapped components to the frame (a missing value keeps its own);
    // with `fix` the aspect ratio stays. One undo step when `withUndo`.
    void setFrame(std::optional<double> x, std::optional<double> y, std::optional<double> w,
                  std::optional<double> h, bool fix, const QList<CComponent *> &objects, bool withUndo);
    // Moves every component of the design element; no undo, no notice.
    void setOffsetForAllObjects(QPointF offset);
    // Where a component lies on the design element (normal pages first, then master pages;
    // foreground before background; top of the stacking order first).
    bool componentLaysOn(const CFTComponent *component, int *page, bool *back, bool *master) const;
    // For each of `components` (copied together; `root` the archive's root dictionary written of
    // them for the copy): whether it is still in this document's design element, laid on a page
    // or kept there for undo (cut or deleted), and still writes its entry of `root`: then drawing
    // it draws what was copied. Linked text boxes draw their chain's text, so where the copy
    // holds one (also inside a group), either every component is as copied or none counts as
    // such. False for every component when there is no design element.
    std::vector<bool> componentsAsCopied(const FTComponentList &components, const QVariantMap &root);

    // ---- Export (CCDocumentExport.cpp) ------------------------------------------------------

    // The folder the save panel opens in: by the save mode, the remembered export or save folder
    // (home when none), the user's templates (made when missing) or the collages folder.
    QString savePanelFolder() const;
    // Stores the two default option dictionaries when they are absent.
    static void registerExportDefaults();
    // The formats of the save panel's format list, from the bundle information.
    static QList<struct CCExportFormat> exportFormats();
    // The bytes of an exported JPEG, TIFF or EPS of the page the window shows (the package's
    // own type: the document data); empty with `error` set when there is nothing to write.
    QByteArray dataOfType(const QString &type, QString *error = nullptr);
    // Writes the file of a type through a save file: a PDF of every page of the design element
    // (and first through the chosen PDF workflow: a copy in the temporary folder is handed to
    // it; a cancel of that copy skips the workflow, the chosen file is written all the same),
    // the other types from dataOfType. A failure or a cancel leaves what was at `path` as it was.
    bool writeToURL(const QString &path, const QString &type, CCExportReport *report = nullptr);
    bool writePDFDataForDocument(CFTCoreDoc *element, double bleed, bool cutMarks, const QString &path,
                                 CDDDrawer *drawer, CCExportReport *report);
    // The page (of `element`, or the given components' own bounds) as a bitmap at the drawer's
    // scale; null with `error` naming the size when it is too large to make.
    static CCExportBitmap bitmapImageRepForComponents(const FTComponentList *components, CFTCoreDoc *element,
                                                      double bleed, bool cutMarks, int side, int colorMode,
                                                      CDDDrawer *drawer, QString *error = nullptr);
    static QByteArray JPEGDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                            bool cutMarks, int side, double compressionFactor, int colorMode,
                                            CDDDrawer *drawer, QString *error = nullptr);
    static QByteArray TIFFDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                            bool cutMarks, int side, bool useCompression, int colorMode,
                                            CDDDrawer *drawer, QString *error = nullptr);
    static QByteArray PDFDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                           bool cutMarks, int side, CDDDrawer *drawer);
    QByteArray PDFDataForComponents(const FTComponentList *components, double bleed, bool cutMarks, int side,
                                    CDDDrawer *drawer);
    static QByteArray EPSDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                           bool cutMarks, int side, CDDDrawer *drawer);
    // The page the window shows (0 without a window).
    int exportPageIndex() const;

Q_SIGNALS:
    void documentEditedChanged();

protected:
    // Drops the wrappers of this document and closes its links (first step of a teardown and
    // of a revert).
    void dropWrappersAndLinks();
    // What reading a project replaces; the product layer resets its elements here.
    virtual void prepareForRevert() {}
    // After a revert read the file again: the product layer refreshes its window controller.
    virtual void afterRevert() {}
    void postBoundsNotice() const;
    void postWrapNotice() const;
    const void *noticeObject() const;
    // Writes what the document data of no list holds: the design element (the project in
    // CADocument).
    virtual void serializeWhole(CDDArchive &archive);
    // Wraps the components of the current element and gives the wrappers this document.
    void wrapCurrentElement();

    FTReadReport m_readReport;
    // Why the last reading failed (set by serialize).
    QString m_readError;

public:
    // The package as the document is now: its root dictionary and its package files, ready for
    // FTDocumentPackage::save. Both may be handed to another thread (their data is shared and
    // never changed in place), so that a copy is written while the window goes on.
    bool writeRootDictionary(QVariantMap *root, QList<CDDPackageEntry> *entries, QString *error);

private:

    std::unique_ptr<CFTCoreDoc> m_ftDoc;
    std::vector<CCActiveLink *> m_activeLinks;
    std::shared_future<QByteArray> m_cache;
    QString m_loadingFilePath;
    bool m_shownOnly = false;
    QStringList m_fileNotes;
    bool m_export = false;
    bool m_showLayoutElements = true;
    int m_saveMode = 0;
    QString m_filePath;
    int m_changeCount = 0;
    QSizeF m_printPaperSize;
    std::unique_ptr<UndoManager> m_undoManager;
    std::vector<CCWindowController *> m_windowControllers;

    friend class CCDocumentSaveModeScope;
};

// The open documents, in the order they were opened: the documents a wrapper searches for
// its component, and the front window's controller that the model announces to.
struct CCDocumentList
{
    static const std::vector<CCDocument *> &documents();
    static void setFrontWindowController(CCWindowController *controller);
    static CCWindowController *frontWindowController();
};

// Sets the save mode (1 template, 2 collage) for the duration of a save-as.
class CCDocumentSaveModeScope
{
public:
    CCDocumentSaveModeScope(CCDocument *document, int mode) : m_document(document) { document->m_saveMode = mode; }
    ~CCDocumentSaveModeScope() { m_document->m_saveMode = 0; }

private:
    CCDocument *m_document;
};
