/*
 * Puts the application on the session bus for scripts: one object for the application and one for
 * each document handed out. CCScripting owns the connection and the numbering of documents; the
 * slots check their arguments, answer errors as D-Bus replies and pass the work to the free
 * functions here, which fill merge texts, place a background picture and vet export paths. Merge
 * files and pictures asked for over the bus are read on a worker thread, while documents are
 * changed on the main thread, where the delayed reply is also sent. start() must succeed before
 * callers can reach anything.
 */
#include "shell/CCScripting.h"

#include "document/CADocument.h"
#include "document/CCDocumentLinks.h"
#include "document/ui/CCPrintCommand.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTDocumentPackage.h"
#include "foundation/FTGeometry.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "model/CFTText.h"
#include "platform/UndoManager.h"
#include "shell/CCLaunchScriptController.h"
#include "text/CDDText.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextDocument>
#include <QThread>
#include <QApplication>
#include <QTimer>

#include <memory>
#include <mutex>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScripting, "lumora.scripting")

namespace {

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kFailed = QStringLiteral("org.freedesktop.DBus.Error.Failed");

// Both bounds are themselves allowed in Export.
constexpr int kMinResolution = 36;
constexpr int kMaxResolution = 2400;

// The texts of a project that carry a merge column, groups replaced by their members: for each
// design element, the first page's foreground, then its background.
std::vector<CFTText *> mergeTexts(CADocument *document)
{
    // Raw pointers into the document: they hold only as long as the components stay in it.
    std::vector<CFTText *> texts;
    for (unsigned i = 0; i < document->designElementsCount(); ++i) {
        CFTADocument *element = document->designByIndex(i);
        if (!element)
            continue;
        for (bool back : {false, true}) {
            const FTComponentList components =
                GetRespondingComponentsFromComponents(element->GetComponents(0, back, false), kSituationContent);
            for (CFTComponent *component : components)
                if (auto *text = dynamic_cast<CFTText *>(component))
                    texts.push_back(text);
        }
    }
    return texts;
}

using TextContents = std::vector<std::pair<CFTText *, std::shared_ptr<QTextDocument>>>;

// Puts each stored content into its text and keeps the one it replaced, so the same call undoes
// and redoes; registers itself as its own inverse.
void swapContents(CADocument *document, std::shared_ptr<TextContents> contents)
{
    for (auto &[text, stored] : *contents) {
        // Taken out before the next line replaces it. With A stored and B in the text, the text
        // ends up with A and the store with B, so the following call turns it round again.
        std::shared_ptr<QTextDocument> current(text->GetText()->getAttributedString().release());
        text->GetText()->setAttributedString(*stored);
        stored = current;
    }
    // The same shared list is passed on, now holding the contents just replaced; the list is kept
    // alive by the registered action.
    if (UndoManager *undo = document->undoManager())
        undo->registerUndo(document, [document, contents] { swapContents(document, contents); });
    if (CCWindowController *window = document->windowController())
        window->setNeedsDisplay();
}

bool isAbsoluteFilePath(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

} // namespace

// Splits one line at the first character of `separator`, ignoring separators between double
// quotes. A `maxFields` of 0 gives no fields, a negative one sets no limit, and an empty separator
// gives the line back as a single field. For example, `a,"b,c",d` gives the three fields `a`,
// `b,c` and `d`.
QStringList DivideString(const QString &line, const QString &separator, int maxFields)
{
    if (separator.isEmpty() || maxFields == 0)
        return maxFields == 0 ? QStringList() : QStringList {line};
    const QChar sep = separator.at(0);
    const QChar quote(u'"');
    // The extra separator closes the last field, so it needs no handling after the loop.
    const QString text = line + sep;
    QStringList fields;
    bool inQuotes = false;
    // Index of the last separator that ended a field; -1 makes the first field start at 0. In
    // "a,b," the separator at 1 gives mid(0, 1) and the one at 3 gives mid(2, 1).
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == quote && !inQuotes) {
            inQuotes = true;
            continue;
        }
        if (c == quote) {
            inQuotes = false;
        } else if (inQuotes) {
            continue;
        }
        if (c == sep) {
            QString field = text.mid(last + 1, i - last - 1);
            if (field.size() > 2 && field.startsWith(quote) && field.endsWith(quote))
                field = field.mid(1, field.size() - 2);
            // Empty fields are kept, so "a,,b" has three and later columns do not shift.
            fields << field;
            last = i;
            // The rest of the line is dropped, not joined to the last field: "a,b,c" with a limit
            // of 2 gives "a" and "b".
            if (maxFields > 0 && fields.size() >= maxFields)
                break;
        }
    }
    return fields;
}

namespace {

// Guards s_limits, which is read on the reader threads that run readMergeFields.
std::mutex s_limitsMutex;
MergeFileLimits s_limits;

// Opens `path` for reading only when it is a regular file of at most `maxBytes` (never waiting
// on a pipe or device); -1 with the reason otherwise.
int openRegularFile(const QString &path, qint64 maxBytes, QString *why)
{
    // Without O_NONBLOCK, opening a pipe nobody writes to would hang here, before its type could
    // be checked. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps
    // the descriptor out of started programs.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(strerror(errno));
        return -1;
    }
    struct stat st;
    // The check is made on the open descriptor, not the path, so it concerns the very file that is
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = QStringLiteral("it is not a regular file");
        return -1;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        *why = QStringLiteral("it is larger than the limit of %1 bytes").arg(maxBytes);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Blocking mode is restored by now; the caller owns the descriptor and has to close it.
    return fd;
}

} // namespace

MergeFileLimits mergeFileLimits()
{
    std::lock_guard<std::mutex> lock(s_limitsMutex);
    return s_limits;
}

MergeFileLimits setMergeFileLimits(const MergeFileLimits &limits)
{
    std::lock_guard<std::mutex> lock(s_limitsMutex);
    // Hands back the former limits, so a caller can put them in place again later.
    return std::exchange(s_limits, limits);
}

// Reads the fields of one line, counted from 0, into `fields`. An empty file or line succeeds with
// no fields; false means the file could not be read or the chosen line is too long, with the
// reason in `error` if one was given. It touches no document, which is why it can run on a reader
// thread.
bool readMergeFields(const QString &path, int lineNumber, QStringList *fields, QString *error)
{
    fields->clear();
    // A copy for the whole read, so a change of the limits on another thread cannot take effect
    // halfway.
    const MergeFileLimits limits = mergeFileLimits();
    QString why;
    const int fd = openRegularFile(path, limits.fileBytes, &why);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, why);
        return false;
    }
    // The file is read in pieces; a line ends at "\r\n", "\n" or "\r", and a final line end does
    // not start another line, so a number past the end stands for the last line seen. Only the
    // line being read and the one before it are kept, each up to the line bound.
    struct Line
    {
        QByteArray bytes;
        bool tooLong = false;
        bool exists = false;
    };
    // A negative number counts as the first line.
    const int wanted = std::max(lineNumber, 0);
    Line current, previous;
    int line = 0;
    bool afterCR = false, found = false;
    qint64 total = 0;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    // Adds a piece to the current line. Once the bound would be passed, the bytes are dropped and
    // only the flag stays, so an overlong line costs no memory while its end is still looked for.
    // A line of exactly the bound is accepted.
    auto append = [&](const char *from, qsizetype count) {
        if (count <= 0 || current.tooLong)
            return;
        if (current.bytes.size() + count > limits.lineBytes) {
            current.tooLong = true;
            current.bytes = QByteArray();
            return;
        }
        current.bytes.append(from, count);
    };
    bool readFailed = false;
    while (!found) {
        const ssize_t n = ::read(fd, chunk.data(), size_t(chunk.size()));
        // A signal interrupted the call before anything was read; it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readFailed = true;
            why = QString::fromLocal8Bit(strerror(errno));
            break;
        }
        if (n == 0)
            break;
        total += n;
        // The size was checked at opening, but only the bytes really read are certain.
        if (total > limits.fileBytes) {
            // The file grew while it was read.
            readFailed = true;
            why = QStringLiteral("it is larger than the limit of %1 bytes").arg(limits.fileBytes);
            break;
        }
        const char *data = chunk.constData();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char c = data[i];
            if (afterCR) {
                afterCR = false;
                if (c == '\n') {
                    start = i + 1;
                    continue;
                }
            }
            if (c != '\n' && c != '\r') {
                // Marks that the line has at least one byte. After a final line end nothing sets
                // it, which is how the empty rest is told from a real last line.
                current.exists = true;
                continue;
            }
            append(data + start, i - start);
            // A line end alone makes a line too, so blank lines are counted.
            current.exists = true;
            start = i + 1;
            afterCR = c == '\r';
            // `current` is left in place here instead of being moved to `previous`, since the
            // choice after the loop takes it when `found` is set.
            if (line == wanted) {
                found = true;
                break;
            }
            ++line;
            previous = std::move(current);
            current = Line();
        }
        // Keeps the unfinished tail of this chunk; the next chunk continues the same line.
        if (!found)
            append(data + start, n - start);
    }
    ::close(fd);
    if (readFailed) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, why);
        return false;
    }
    const Line &chosen = found || current.exists ? current : previous;
    if (!chosen.exists)
        return true;
    // Only the chosen line can fail this way; overlong lines before it are merely passed over. The
    // number reported counts from 0, like the parameter.
    if (chosen.tooLong) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: line %2 is longer than the limit of %3 bytes")
                         .arg(path)
                         .arg(found || current.exists ? line : line - 1)
                         .arg(limits.lineBytes);
        return false;
    }
    const QString text = QString::fromUtf8(chosen.bytes).trimmed();
    // An empty line (or file) holds no fields: it blanks nothing.
    if (!text.isEmpty())
        *fields = DivideString(text, QStringLiteral(","), limits.fields);
    return true;
}

bool fillTextMergeFieldsWithFile(CADocument *document, const QString &path, int lineNumber)
{
    QStringList fields;
    // Stops at the first step that fails; the reason for a read error is not passed on, only
    // false.
    return document && readMergeFields(path, lineNumber, &fields) && fillTextMergeFields(document, fields);
}

// Puts each field into the texts that name its column, and answers whether any text was changed.
// Several texts may share a column. The window and undo manager are used directly, so this belongs
// on the main thread.
bool fillTextMergeFields(CADocument *document, const QStringList &fields)
{
    if (!document || fields.isEmpty())
        return false;
    auto changes = std::make_shared<TextContents>();
    for (CFTText *text : mergeTexts(document)) {
        const int column = text->lineNumber();
        // A text whose column the line does not have keeps its content: with two fields, columns 0
        // and 1 are filled and column 2 is left alone.
        if (column < 0 || column >= fields.size())
            continue;
        auto previous = std::make_shared<QTextDocument>();
        // The old content has to be taken before SetString replaces it; the shared pointer now
        // owns it and keeps it for undo.
        previous.reset(text->GetText()->getAttributedString().release());
        text->SetString(CDDString(fields.at(column)));
        changes->emplace_back(text, previous);
    }
    // Nothing was touched, so no undo step is made and the document is not marked as changed.
    if (changes->empty())
        return false;

    CCWindowController *window = document->windowController();
    UndoManager *undo = document->undoManager();
    if (window && undo) {
        // One undo step: undoing puts every text back as it was.
        undo->beginUndoGrouping();
        // Registered after the texts were filled, when `changes` holds the old contents, so the
        // first swap restores them. The text pointers in it are raw and must still be valid when
        // undo runs.
        undo->registerUndo(document, [document, changes] { swapContents(document, changes); });
        undo->setActionName(QObject::tr("Merge Fields"));
        undo->endUndoGrouping();
        window->setNeedsDisplay();
    } else {
        // Without a window and an undo manager there is no undo step, so the change is counted and
        // announced by hand.
        document->updateChangeCount(1);
        Q_EMIT document->documentEditedChanged();
    }
    return true;
}

bool makeNewBackgroundFromContentsOfFile(CADocument *document, const QString &path)
{
    if (!document || !document->currentElement() || path.isEmpty())
        return false;
    // The registry is asked first, and the file is read only when it has no picture under this
    // name. Unlike the bus call, this reads on the calling thread.
    CDDImageRef image = CDDImageRegistry::imageNamed(QLatin1String(kImagePrefixFile) + path);
    return makeNewBackgroundFromImage(document, path, image ? image : CDDImage::fromFile(path));
}

bool makeNewBackgroundFromImage(CADocument *document, const QString &path, CDDImageRef image)
{
    CFTADocument *element = document ? document->currentElement() : nullptr;
    if (!element || path.isEmpty())
        return false;
    const QString name = QLatin1String(kImagePrefixFile) + path;
    // A picture already registered for this path wins over the one passed in, so one path stands
    // for one image; otherwise the new one is registered for later use.
    if (CDDImageRef known = CDDImageRegistry::imageNamed(name))
        image = known;
    else if (image)
        CDDImageRegistry::setName(image, name);
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
    if (!image || !(image->size().width() > 0) || !(image->size().height() > 0))
        return false;

    // The picture covers the first page and is centred on it.
    const double pageWidth = element->getDocumentSizeX(0, false), pageHeight = element->getDocumentSizeY(0, false);
    const FTSize size = FTFitOut(FTMakeSize(image->size().width(), image->size().height()), FTMakeSize(pageWidth, pageHeight));
    auto *picture = new CFTPicture(CDDPicture(image));
    // The origin turns negative where the picture is larger than the page: 240 wide on a page of
    // 120 starts at -60, leaving 60 over on either side.
    picture->SetOrigin(float((pageWidth - size.width) / 2), float((pageHeight - size.height) / 2));
    picture->SetSize(size.width, size.height);

    auto *window = dynamic_cast<CCMainWindowController *>(document->windowController());
    UndoManager *undo = document->undoManager();
    // The insertion goes through the window only if it has a view and answers the action;
    // otherwise the picture is added directly below.
    if (window && window->ftView() && undo && window->answersAction(QStringLiteral("insertBackgroundObject:"))) {
        // One undo step, through the window's own insertion so that undo takes it out again.
        undo->beginUndoGrouping();
        // The variant has to hold the base pointer type: one made from a CFTPicture * would be a
        // different type to whoever takes a CFTComponent * out of it.
        window->performAction(QStringLiteral("insertBackgroundObject:"), QVariant::fromValue<CFTComponent *>(picture));
        undo->setActionName(QObject::tr("Picture Background"));
        undo->endUndoGrouping();
        window->setNeedsDisplay();
        return true;
    }
    // Added first and then sent behind everything else on the page. This way makes no undo step,
    // so the change is counted and announced here.
    element->AddObject(picture, 0, false, false);
    element->SendToBack(0, false, picture, false);
    document->updateChangeCount(1);
    Q_EMIT document->documentEditedChanged();
    return true;
}

// Works out the file an export would write and answers its path, or an empty string with the
// reason in `error` when it may not be written. It only looks at the file system and creates
// nothing.
QString scriptedExportTarget(const QString &path, const QString &type, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (!isAbsoluteFilePath(path))
        return refuse(QStringLiteral("not an absolute path: %1").arg(path));
    const QFileInfo given(path);
    // The path asked for is a file to replace or a new name too: a device ("/dev/zero") is not
    // turned into a neighbour of itself ("/dev/zero.jpg").
    if ((given.exists() || given.isSymLink()) && !given.isFile())
        return refuse(QStringLiteral("not a regular file: %1").arg(path));
    // What follows the last dot is replaced by the type: "/a/cover.v2.png" with "jpg" becomes
    // "/a/cover.v2.jpg". The new name may itself exist, hence the second round of checks.
    const QString target = given.dir().filePath(given.completeBaseName() + QLatin1Char('.') + type);
    const QFileInfo info(target);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return refuse(QStringLiteral("not an absolute path in an existing folder: %1").arg(target));
    // An existing name must be a regular file (a device, a pipe or a folder is no picture's place).
    if ((info.exists() || info.isSymLink()) && !info.isFile())
        return refuse(QStringLiteral("not a regular file: %1").arg(target));
    // The file written is the one a link names (the save writes through links): a link is
    // followed to its end, and one that leads nowhere is refused.
    QString written = target;
    if (info.isSymLink()) {
        written = info.canonicalFilePath();
        // canonicalFilePath() is empty when the end of the link does not exist.
        if (written.isEmpty()) {
            // A link to a name not there yet: the name its last link gives, in a folder that exists.
            QString end = target;
            // The bound of 40 stops a loop of links; what is still a link after it is refused
            // below.
            for (int hops = 0; hops < 40 && QFileInfo(end).isSymLink(); ++hops)
                end = QFileInfo(end).absoluteDir().absoluteFilePath(QFileInfo(end).symLinkTarget());
            if (QFileInfo(end).isSymLink() || !QFileInfo(QFileInfo(end).absolutePath()).isDir())
                return refuse(QStringLiteral("a link that leads nowhere: %1").arg(target));
            written = end;
        }
    }
    // Nothing is written inside a document's package: the exported picture would take the place
    // of one of its files. The link's folder and the written file's folder are both checked.
    for (const QString &place : {folder.canonicalFilePath(), QFileInfo(QFileInfo(written).absolutePath()).canonicalFilePath()}) {
        // Walks up from the folder to the root, so "/a/My.voskdoc/images" is caught at its parent,
        // in upper or lower case.
        for (QString ancestor = place; !ancestor.isEmpty() && ancestor != QLatin1String("/");
             ancestor = QFileInfo(ancestor).path())
            if (QFileInfo(ancestor).suffix().compare(QLatin1String("voskdoc"), Qt::CaseInsensitive) == 0)
                return refuse(QStringLiteral("inside a document package: %1").arg(target));
        // Also covers open packages whose folder has another suffix. The '/' added in the
        // comparison keeps "/a/Doc2" from counting as inside "/a/Doc". A document without a file
        // on disk gives an empty path and is passed over.
        for (CCDocument *open : CCDocumentList::documents()) {
            const QString package = QFileInfo(open->filePath()).canonicalFilePath();
            if (!package.isEmpty() && QFileInfo(package).isDir()
                && (place == package || place.startsWith(package + QLatin1Char('/'))))
                return refuse(QStringLiteral("inside the package of an open document: %1").arg(target));
        }
    }
    // The name itself is returned, not the end of the link it may be.
    return target;
}

QVariantMap assistantParametersForType(const QString &type)
{
    static const QHash<QString, QString> categories = {{QStringLiteral("msc"), QStringLiteral("Music")},
                                                        {QStringLiteral("pht"), QStringLiteral("Photos")},
                                                        {QStringLiteral("f&d"), QStringLiteral("Files & Data")},
                                                        {QStringLiteral("dvr"), QStringLiteral("Video")},
                                                        {QStringLiteral("gnl"), QStringLiteral("General")}};
    const QString category = categories.value(type);
    // An unknown type gives an empty map, from which openAssistantWithParameters reads two empty
    // strings.
    if (category.isEmpty())
        return {};
    return {{QStringLiteral("catName"), category}, {QStringLiteral("designElementID"), QStringLiteral("11")}};
}

// ---- The service ----------------------------------------------------------------------------

QString CCScripting::serviceName()
{
    return QStringLiteral("org.lumora.Lumora");
}

// Nothing appears on the bus yet; that is left to start().
CCScripting::CCScripting(const QDBusConnection &connection, const Opener &opener, QObject *parent)
    : QObject(parent), m_connection(connection), m_opener(opener)
{
}

CCScripting::~CCScripting()
{
    if (m_connection.isConnected()) {
        // UnregisterTree also takes away the document objects registered below this path.
        m_connection.unregisterObject(QStringLiteral("/Lumora"), QDBusConnection::UnregisterTree);
        m_connection.unregisterService(serviceName());
    }
}

// Puts the application object and then the service name on the bus; on false the reason is in
// m_error. The order matters: a caller that sees the name can already reach the object.
bool CCScripting::start()
{
    if (!m_connection.isConnected()) {
        m_error = QStringLiteral("no session bus");
        return false;
    }
    auto *application = new CCScriptingApplication(this);
    if (!m_connection.registerObject(QStringLiteral("/Lumora"), application, QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllSlots)) {
        m_error = m_connection.lastError().message();
        return false;
    }
    // Fails when another process, such as a second running instance, holds the name.
    if (!m_connection.registerService(serviceName())) {
        m_error = m_connection.lastError().message();
        qCWarning(lcScripting) << "scripting service not available:" << m_error;
        return false;
    }
    return true;
}

void CCScripting::openAssistantWithParameters(const QVariantMap &parameters)
{
    if (m_assistantOpener)
        m_assistantOpener(parameters.value(QStringLiteral("designElementID")).toString(),
                          parameters.value(QStringLiteral("catName")).toString());
}

// Gives the bus path of a document, registering an object for it on the first request. The same
// document keeps its path for as long as it lives. No document gives "/", because an empty object
// path is not valid on D-Bus.
QDBusObjectPath CCScripting::pathForDocument(CADocument *document)
{
    if (!document)
        return QDBusObjectPath(QStringLiteral("/"));
    auto it = m_numbers.find(document);
    if (it == m_numbers.end()) {
        // The counter only goes up here, so a path kept by a script after closing does not come to
        // mean another document.
        const int number = m_nextNumber++;
        it = m_numbers.insert(document, number);
        auto *object = new CCScriptingDocument(document, this);
        const QString path = QStringLiteral("/Lumora/Documents/%1").arg(number);
        m_connection.registerObject(path, object, QDBusConnection::ExportAllSlots);
        // By the time destroyed is emitted the document's own part is gone, so the pointer serves
        // only as the key to remove.
        connect(document, &QObject::destroyed, this, [this, document, path, object] {
            m_connection.unregisterObject(path);
            m_numbers.remove(document);
            object->deleteLater();
        });
    }
    return QDBusObjectPath(QStringLiteral("/Lumora/Documents/%1").arg(it.value()));
}

// ---- "/Lumora" ------------------------------------------------------------------------------

CCScriptingApplication::CCScriptingApplication(CCScripting *scripting) : QObject(scripting), m_scripting(scripting)
{
}

// Moves the progress display and answers whether the script should stop, so a script learns of a
// termination request by calling this for each record. Outside a progress launch nothing moves,
// but the flag is still answered.
bool CCScriptingApplication::SetCurrentImportingRecordIndex(int index)
{
    CAEnvironment *environment = CAEnvironment::sharedEnvironment();
    CCLaunchScriptController *runner = CCLaunchScriptController::sharedLaunchScriptController();
    if (runner->isProgressLaunching()) {
        const quint32 at = quint32(std::max(index, 0));
        // The count comes from the environment, where SetNumberOfImportingRecords stored it; a
        // script should therefore call that first.
        runner->setProgressCount(environment->importRecordCount());
        runner->setProgressIndex(at);
        environment->setCurrentImportRecordIndex(at);
    }
    return environment->isTerminateScriptExecutionFlag();
}

void CCScriptingApplication::SetNumberOfImportingRecords(int count)
{
    CCLaunchScriptController *runner = CCLaunchScriptController::sharedLaunchScriptController();
    if (!runner->isProgressLaunching())
        return;
    const quint32 n = quint32(std::max(count, 0));
    // Stored twice: in the runner for display now, and in the environment for the index call to
    // read back.
    runner->setProgressCount(n);
    CAEnvironment::sharedEnvironment()->setImportRecordCount(n);
}

void CCScriptingApplication::TerminateScriptExecution()
{
    // Only raises the flag; SetCurrentImportingRecordIndex reports it back to the script.
    CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(true);
}

void CCScriptingApplication::TerminateLightScribePrinting()
{
    CAEnvironment::sharedEnvironment()->setTerminateLightScribePrintingFlag(true);
}

// Opens the file or package at an absolute path and answers its object path. A path where nothing
// exists opens an untitled document instead. After sendErrorReply the returned value is not sent,
// so the empty paths below never reach the caller.
QDBusObjectPath CCScriptingApplication::OpenDocument(const QString &filename, bool visible)
{
    Q_UNUSED(visible);
    if (!isAbsoluteFilePath(filename)) {
        sendErrorReply(kInvalidArgs, QStringLiteral("the path must be absolute: %1").arg(filename));
        return {};
    }
    const QFileInfo info(filename);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        sendErrorReply(kInvalidArgs, QStringLiteral("not a document: %1").arg(filename));
        return {};
    }
    // A link that leads back to itself (or round a loop) is there, yet names nothing to open: the
    // opener refuses it with the reason File > Open gives, rather than it passing for a missing path.
    const bool loops = info.isSymLink() && FTDocumentPackage::resolvedPath(filename).isEmpty();
    const CCScripting::Opener &opener = m_scripting->opener();
    CADocument *document = nullptr;
    if (info.exists() || loops) {
        QString error;
        // Either opener function may be unset, which counts as a failure to open.
        document = opener.open ? opener.open(filename, &error) : nullptr;
        if (!document) {
            sendErrorReply(kFailed, error.isEmpty() ? QStringLiteral("cannot open %1").arg(filename) : error);
            return {};
        }
    } else {
        document = opener.openUntitled ? opener.openUntitled() : nullptr;
    }
    return m_scripting->pathForDocument(document);
}

QDBusObjectPath CCScriptingApplication::OpenBlankDocument()
{
    const CCScripting::Opener &opener = m_scripting->opener();
    return m_scripting->pathForDocument(opener.openUntitled ? opener.openUntitled() : nullptr);
}

void CCScriptingApplication::OpenAssistant(const QString &withType)
{
    const QVariantMap parameters = assistantParametersForType(withType);
    QPointer<CCScripting> scripting(m_scripting);
    // Runs from the event loop after this call has returned, so the caller is not kept waiting
    // while the assistant is open.
    QTimer::singleShot(0, m_scripting, [scripting, parameters] {
        if (scripting)
            scripting->openAssistantWithParameters(parameters);
    });
}

QList<QDBusObjectPath> CCScriptingApplication::Documents()
{
    QList<QDBusObjectPath> paths;
    // Documents of other kinds are left out. Asking for the path also registers an object for
    // projects not handed out before.
    for (CCDocument *document : CCDocumentList::documents())
        if (auto *project = qobject_cast<CADocument *>(document))
            paths << m_scripting->pathForDocument(project);
    return paths;
}

// ---- "/Lumora/Documents/<n>" -----------------------------------------------------------------

CCScriptingDocument::CCScriptingDocument(CADocument *document, QObject *parent) : QObject(parent), m_document(document)
{
}

// Called first by each slot of this class. On false the error reply has already been sent, so the
// slot only has to return.
bool CCScriptingDocument::checkDocument()
{
    if (m_document)
        return true;
    sendErrorReply(kFailed, QStringLiteral("the document is closed"));
    return false;
}

void CCScriptingDocument::SetImageAsBackground(const QString &filename)
{
    if (!checkDocument())
        return;
    if (!isAbsoluteFilePath(filename) || !QFileInfo(filename).isFile()) {
        sendErrorReply(kInvalidArgs, QStringLiteral("not an absolute path of a file: %1").arg(filename));
        return;
    }
    // The picture is read on a thread of its own (a large file would hold up the window), with
    // the limits every picture file is read with; it goes into the design on the main thread,
    // and the call is answered then.
    setDelayedReply(true);
    // The message and connection are available only during the call, so both are copied for the
    // reply sent later. With the automatic reply switched off, each way through the handler below
    // has to send exactly one.
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    // Shared by the thread that writes it and the handler that reads it; needs no lock because the
    // handler runs after the thread has finished.
    auto image = std::make_shared<CDDImageRef>();
    QThread *reader = QThread::create([filename, image] { *image = CDDImage::fromFile(filename); });
    QPointer<CADocument> document(m_document);
    // qApp as the context brings the handler to the main thread and does not tie it to this
    // object, which goes away with its document. The document is watched by a QPointer, as it may
    // be closed during the read.
    QObject::connect(reader, &QThread::finished, qApp, [reader, document, call, bus, filename, image]() mutable {
        reader->deleteLater();
        if (!document)
            bus.send(call.createErrorReply(kFailed, QStringLiteral("the document is closed")));
        else if (!makeNewBackgroundFromImage(document, filename, *image))
            bus.send(call.createErrorReply(kFailed, QStringLiteral("no picture in %1").arg(filename)));
        else
            bus.send(call.createReply());
    });
    // Started last, so the finished signal cannot come before its handler is connected.
    reader->start();
}

void CCScriptingDocument::SetMergeFieldsFromFile(const QString &filename, int lineNumber)
{
    if (!checkDocument())
        return;
    if (!isAbsoluteFilePath(filename) || !QFileInfo(filename).isFile()) {
        sendErrorReply(kInvalidArgs, QStringLiteral("not an absolute path of a file: %1").arg(filename));
        return;
    }
    // The file is read on a thread of its own (it may be large or slow); the fields go into the
    // texts on the main thread, and the call is answered then.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    // The reader thread fills these three, and the handler looks at them only once it has
    // finished.
    auto fields = std::make_shared<QStringList>();
    auto error = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    QThread *reader = QThread::create([filename, lineNumber, fields, error, ok] {
        *ok = readMergeFields(filename, std::max(lineNumber, 0), fields.get(), error.get());
    });
    QPointer<CADocument> document(m_document);
    QObject::connect(reader, &QThread::finished, qApp, [reader, document, call, bus, fields, error, ok]() mutable {
        reader->deleteLater();
        // A read error is reported ahead of a closed document, as it tells more about the file.
        if (!*ok)
            bus.send(call.createErrorReply(kFailed, *error));
        else if (!document)
            bus.send(call.createErrorReply(kFailed, QStringLiteral("the document is closed")));
        else {
            // The result is not looked at: an empty line, or a project without a matching text,
            // still gets a normal reply.
            fillTextMergeFields(document, *fields);
            bus.send(call.createReply());
        }
    });
    reader->start();
}

// Checks type, path and resolution before touching the document, so a refused call leaves text
// being typed undisturbed. Unlike the two slots above, it works within the call and replies when
// it returns.
void CCScriptingDocument::Export(const QString &filename, const QString &filetype, int resolution)
{
    if (!checkDocument())
        return;
    static const QStringList types = {QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("pdf")};
    const QString type = filetype.isEmpty() ? QStringLiteral("jpg") : filetype;
    // The comparison is case-sensitive: "JPG" is refused, while an empty type has become "jpg".
    if (!types.contains(type)) {
        sendErrorReply(kInvalidArgs, QStringLiteral("unknown export type: %1").arg(filetype));
        return;
    }
    QString refused;
    // Called for its checks and its reason; the path it returns is not passed on.
    if (scriptedExportTarget(filename, type, &refused).isEmpty()) {
        sendErrorReply(kInvalidArgs, refused);
        return;
    }
    if (resolution < kMinResolution || resolution > kMaxResolution) {
        sendErrorReply(kInvalidArgs, QStringLiteral("resolution outside %1 to %2: %3").arg(kMinResolution).arg(kMaxResolution).arg(resolution));
        return;
    }
    // The document's own export writes the file, with the type's extension, holding what is
    // being typed in place.
    m_document->endTextEditing();
    QString error;
    if (!m_document->exportDocumentToImageFile(filename, type, resolution, &error))
        sendErrorReply(kFailed, error.isEmpty() ? QStringLiteral("cannot export to %1").arg(filename) : error);
}

void CCScriptingDocument::PrintOnDiscTray(bool showPanels)
{
    if (!checkDocument())
        return;
    QString error;
    if (!CCPrintCommand::printOnDiscTray(m_document, showPanels, &error))
        sendErrorReply(kFailed, error.isEmpty() ? QStringLiteral("cannot print") : error);
}

bool CCScriptingDocument::IsEdited()
{
    // For a closed document the error reply takes the place of this false.
    return checkDocument() && m_document->isDocumentEdited();
}

QString CCScriptingDocument::FilePath()
{
    return checkDocument() ? m_document->filePath() : QString();
}
