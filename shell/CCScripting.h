#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class CADocument;
class CDDImage;
using CDDImageRef = std::shared_ptr<CDDImage>;
class CCDocument;

// Splits one line of a data file into fields at the first character of `separator`. A field
// may be enclosed in double quotes to hold the separator; the quotes of a field of more than
// two characters that begins and ends with one are removed. An unterminated quote takes the
// rest of the line with it.
// At most `maxFields` fields (a negative number: no bound).
QStringList DivideString(const QString &line, const QString &separator, int maxFields = -1);

// Fills the merge fields of a document from line `lineNumber` (from 0; a negative number reads
// as 0, one past the end as the last line) of a UTF-8 text file: every text whose merge column
// c ("Line Number") is at least 0 and below the number of fields gets field c. The document is
// marked edited; with a window the change is one undo step. Answers whether a text changed.
bool fillTextMergeFieldsWithFile(CADocument *document, const QString &path, int lineNumber);
// The two halves of it: reading the fields of a line (any thread; a regular file of at most
// the file bound; false with `error` when it cannot be read; no fields for an empty file or an
// empty line) and putting them into the merge texts (main thread; nothing changes without
// fields).
// The file is read in pieces, never whole: only the line asked for is kept, and a line longer
// than the line bound is refused with an error (a longer line before it is passed over). The
// line is split into at most the field bound of fields (those after are left out).
constexpr qint64 kMaxMergeFileBytes = qint64(256) << 20;
constexpr qsizetype kMaxMergeLineBytes = qsizetype(16) << 20;
constexpr int kMaxMergeFields = 10000;
struct MergeFileLimits
{
    qint64 fileBytes = kMaxMergeFileBytes;
    qsizetype lineBytes = kMaxMergeLineBytes;
    int fields = kMaxMergeFields;
};
// The bounds in force (the constants above unless a test set others); answers the earlier ones.
MergeFileLimits mergeFileLimits();
MergeFileLimits setMergeFileLimits(const MergeFileLimits &limits);
bool readMergeFields(const QString &path, int lineNumber, QStringList *fields, QString *error = nullptr);
bool fillTextMergeFields(CADocument *document, const QStringList &fields);

// Where a scripted export of `path` as `type` writes: the path with the type's extension in
// place of its own. Empty, with the reason in `error`, when that is no place to write: a
// relative path, anything but a regular file or a new name in an existing folder, or a place
// inside a document package (an open document's or any other).
QString scriptedExportTarget(const QString &path, const QString &type, QString *error);

// Puts the picture of a file at the bottom of the first page's foreground of the current design
// element, scaled to cover the page and centred on it. With a window the insertion is one undo
// step; without one the document is marked edited. False when the file holds no picture.
bool makeNewBackgroundFromContentsOfFile(CADocument *document, const QString &path);
// The same with the picture already read from `path` (null: nothing changes).
bool makeNewBackgroundFromImage(CADocument *document, const QString &path, CDDImageRef image);

// The assistant's parameters for a template category code ("msc", "pht", "f&d", "dvr", "gnl"):
// "catName" and "designElementID"; empty for any other code.
QVariantMap assistantParametersForType(const QString &type);

// The scripting commands on the session bus: service "org.lumora.Lumora", the application's
// commands on "/Lumora" (interface "org.lumora.Lumora.Application"), each open document on
// "/Lumora/Documents/<n>" (interface "org.lumora.Lumora.Document"). Arguments are checked: paths
// must be absolute, export types one of "jpg", "tif", "tiff", "pdf", resolutions 36 to 2400; a
// bad argument answers a D-Bus error and changes nothing.
class CCScripting : public QObject
{
    Q_OBJECT
public:
    // How the application opens documents (the document controller by default).
    struct Opener
    {
        // Never shows a window of its own: a failure is told through `error`.
        std::function<CADocument *(const QString &path, QString *error)> open;
        std::function<CADocument *()> openUntitled;
    };

    CCScripting(const QDBusConnection &connection, const Opener &opener, QObject *parent = nullptr);
    ~CCScripting() override;

    // Registers the objects and claims the service name; false when the bus refuses.
    bool start();
    QString lastError() const { return m_error; }

    // The object path of a document, registering it on first use.
    QDBusObjectPath pathForDocument(CADocument *document);
    const Opener &opener() const { return m_opener; }

    // Shows the new-project assistant on a design element and a category (empty: none). The
    // shell installs it once the assistant exists; without it the command does nothing.
    using AssistantOpener = std::function<void(const QString &designElementID, const QString &category)>;
    void setAssistantOpener(AssistantOpener opener) { m_assistantOpener = std::move(opener); }
    // Runs the assistant opener with the parameters ("designElementID", "catName").
    void openAssistantWithParameters(const QVariantMap &parameters);

    static QString serviceName();

private:
    QDBusConnection m_connection;
    Opener m_opener;
    AssistantOpener m_assistantOpener;
    QHash<CADocument *, int> m_numbers;
    int m_nextNumber = 1;
    QString m_error;
};

// "/Lumora": the application's commands.
class CCScriptingApplication : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lumora.Lumora.Application")
public:
    explicit CCScriptingApplication(CCScripting *scripting);

public Q_SLOTS:
    // Progress of an import script: answers whether the user asked to stop.
    bool SetCurrentImportingRecordIndex(int index);
    void SetNumberOfImportingRecords(int count);
    void TerminateScriptExecution();
    void TerminateLightScribePrinting();
    // Opens a document file (an absolute path); a path where no file is opens a new untitled
    // document. Answers the document's object path.
    QDBusObjectPath OpenDocument(const QString &filename, bool visible);
    QDBusObjectPath OpenBlankDocument();
    // Opens the new-project assistant on the category of a code ("msc", "pht", "f&d", "dvr",
    // "gnl"; any other opens it without one), on a later turn of the event loop.
    void OpenAssistant(const QString &withType);
    // The object paths of the open documents.
    QList<QDBusObjectPath> Documents();

private:
    CCScripting *m_scripting;
};

// "/Lumora/Documents/<n>": one document's commands.
class CCScriptingDocument : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lumora.Lumora.Document")
public:
    CCScriptingDocument(CADocument *document, QObject *parent);

public Q_SLOTS:
    // Puts the picture of a file (an absolute path) behind the design; a file that holds no
    // picture answers an error.
    void SetImageAsBackground(const QString &filename);
    void SetMergeFieldsFromFile(const QString &filename, int lineNumber);
    void Export(const QString &filename, const QString &filetype, int resolution);
    // Prints the current design on a disc publisher's tray (the print panel first with
    // `showPanels`); a print that cannot start answers an error.
    void PrintOnDiscTray(bool showPanels);
    bool IsEdited();
    QString FilePath();

private:
    bool checkDocument();
    QPointer<CADocument> m_document;
};
