#include "shell/CCScripting.h"

#include "document/CADocument.h"
#include "document/CCDocumentLinks.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTText.h"
#include "platform/UndoManager.h"
#include "shell/CCLaunchScriptController.h"
#include "text/CDDText.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcScripting, "lumora.scripting")

namespace {

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kFailed = QStringLiteral("org.freedesktop.DBus.Error.Failed");

constexpr int kMinResolution = 36;
constexpr int kMaxResolution = 2400;

// The texts of a project that carry a merge column, groups replaced by their members: for each
// design element, the first page's foreground, then its background.
std::vector<CFTText *> mergeTexts(CADocument *document)
{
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
        std::shared_ptr<QTextDocument> current(text->GetText()->getAttributedString().release());
        text->GetText()->setAttributedString(*stored);
        stored = current;
    }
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

QStringList DivideString(const QString &line, const QString &separator)
{
    if (separator.isEmpty())
        return {line};
    const QChar sep = separator.at(0);
    const QChar quote(u'"');
    const QString text = line + sep;
    QStringList fields;
    bool inQuotes = false;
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
            fields << field;
            last = i;
        }
    }
    return fields;
}

bool fillTextMergeFieldsWithFile(CADocument *document, const QString &path, int lineNumber)
{
    if (!document)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString all = QString::fromUtf8(file.readAll());
    QStringList lines = all.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty() && !all.isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return false;
    const int index = std::clamp(lineNumber, 0, int(lines.size()) - 1);
    const QStringList fields = DivideString(lines.at(index).trimmed(), QStringLiteral(","));
    if (fields.isEmpty())
        return false;

    auto changes = std::make_shared<TextContents>();
    for (CFTText *text : mergeTexts(document)) {
        const int column = text->lineNumber();
        if (column < 0 || column >= fields.size())
            continue;
        auto previous = std::make_shared<QTextDocument>();
        previous.reset(text->GetText()->getAttributedString().release());
        text->SetString(CDDString(fields.at(column)));
        changes->emplace_back(text, previous);
    }
    if (changes->empty())
        return false;

    CCWindowController *window = document->windowController();
    UndoManager *undo = document->undoManager();
    if (window && undo) {
        // One undo step: undoing puts every text back as it was.
        undo->beginUndoGrouping();
        undo->registerUndo(document, [document, changes] { swapContents(document, changes); });
        undo->setActionName(QObject::tr("Merge Fields"));
        undo->endUndoGrouping();
        window->setNeedsDisplay();
    } else {
        document->updateChangeCount(1);
        Q_EMIT document->documentEditedChanged();
    }
    return true;
}

bool exportDocumentToImageFile(CADocument *document, const QString &path, const QString &fileType, int resolution,
                               QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    CFTADocument *element = document ? document->currentElement() : nullptr;
    if (!element)
        return fail(QStringLiteral("the document has no design element"));
    const double width = document->getWidth(), height = document->getHeight();
    if (!(width > 0) || !(height > 0))
        return fail(QStringLiteral("the design element has no size"));
    const QString type = fileType.toLower();
    auto draw = [element](QPainter &painter, double scale) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        CDDDrawer drawer(&painter, scale, false);
        element->DrawPage(0, &drawer);
    };
    if (type == QLatin1String("pdf")) {
        QPdfWriter pdf(path);
        pdf.setResolution(resolution);
        pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&pdf))
            return fail(QStringLiteral("cannot write %1").arg(path));
        draw(painter, resolution / 72.0);
        painter.end();
        return QFileInfo(path).size() > 0 || fail(QStringLiteral("cannot write %1").arg(path));
    }
    const qint64 w = qint64(std::ceil(width * resolution / 72.0)), h = qint64(std::ceil(height * resolution / 72.0));
    if (w * h > qint64(30000) * 30000)
        return fail(QStringLiteral("the picture would be too large"));
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull())
        return fail(QStringLiteral("not enough memory for the picture"));
    image.fill(Qt::white);
    const int dotsPerMeter = int(std::lround(resolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        QPainter painter(&image);
        draw(painter, resolution / 72.0);
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(path));
    QImageWriter writer(&out, type == QLatin1String("jpg") ? QByteArray("jpeg") : QByteArray("tiff"));
    if (type == QLatin1String("jpg"))
        writer.setQuality(90);
    if (!writer.write(image) || !out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
    return true;
}

// ---- The service ----------------------------------------------------------------------------

QString CCScripting::serviceName()
{
    return QStringLiteral("org.lumora.Lumora");
}

CCScripting::CCScripting(const QDBusConnection &connection, const Opener &opener, QObject *parent)
    : QObject(parent), m_connection(connection), m_opener(opener)
{
}

CCScripting::~CCScripting()
{
    if (m_connection.isConnected()) {
        m_connection.unregisterObject(QStringLiteral("/Lumora"), QDBusConnection::UnregisterTree);
        m_connection.unregisterService(serviceName());
    }
}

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
    if (!m_connection.registerService(serviceName())) {
        m_error = m_connection.lastError().message();
        qCWarning(lcScripting) << "scripting service not available:" << m_error;
        return false;
    }
    return true;
}

QDBusObjectPath CCScripting::pathForDocument(CADocument *document)
{
    if (!document)
        return QDBusObjectPath(QStringLiteral("/"));
    auto it = m_numbers.find(document);
    if (it == m_numbers.end()) {
        const int number = m_nextNumber++;
        it = m_numbers.insert(document, number);
        auto *object = new CCScriptingDocument(document, this);
        const QString path = QStringLiteral("/Lumora/Documents/%1").arg(number);
        m_connection.registerObject(path, object, QDBusConnection::ExportAllSlots);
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

bool CCScriptingApplication::SetCurrentImportingRecordIndex(int index)
{
    CAEnvironment *environment = CAEnvironment::sharedEnvironment();
    CCLaunchScriptController *runner = CCLaunchScriptController::sharedLaunchScriptController();
    if (runner->isProgressLaunching()) {
        const quint32 at = quint32(std::max(index, 0));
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
    runner->setProgressCount(n);
    CAEnvironment::sharedEnvironment()->setImportRecordCount(n);
}

void CCScriptingApplication::TerminateScriptExecution()
{
    CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(true);
}

void CCScriptingApplication::TerminateLightScribePrinting()
{
    CAEnvironment::sharedEnvironment()->setTerminateLightScribePrintingFlag(true);
}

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
    const CCScripting::Opener &opener = m_scripting->opener();
    CADocument *document = nullptr;
    if (info.exists()) {
        document = opener.open ? opener.open(filename) : nullptr;
        if (!document) {
            sendErrorReply(kFailed, QStringLiteral("cannot open %1").arg(filename));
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

QList<QDBusObjectPath> CCScriptingApplication::Documents()
{
    QList<QDBusObjectPath> paths;
    for (CCDocument *document : CCDocumentList::documents())
        if (auto *project = qobject_cast<CADocument *>(document))
            paths << m_scripting->pathForDocument(project);
    return paths;
}

// ---- "/Lumora/Documents/<n>" -----------------------------------------------------------------

CCScriptingDocument::CCScriptingDocument(CADocument *document, QObject *parent) : QObject(parent), m_document(document)
{
}

bool CCScriptingDocument::checkDocument()
{
    if (m_document)
        return true;
    sendErrorReply(kFailed, QStringLiteral("the document is closed"));
    return false;
}

void CCScriptingDocument::SetMergeFieldsFromFile(const QString &filename, int lineNumber)
{
    if (!checkDocument())
        return;
    if (!isAbsoluteFilePath(filename) || !QFileInfo(filename).isFile()) {
        sendErrorReply(kInvalidArgs, QStringLiteral("not an absolute path of a file: %1").arg(filename));
        return;
    }
    fillTextMergeFieldsWithFile(m_document, filename, std::max(lineNumber, 0));
}

void CCScriptingDocument::Export(const QString &filename, const QString &filetype, int resolution)
{
    if (!checkDocument())
        return;
    static const QStringList types = {QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("pdf")};
    const QString type = filetype.isEmpty() ? QStringLiteral("jpg") : filetype;
    if (!isAbsoluteFilePath(filename) || QFileInfo(filename).isDir() || !QFileInfo(QFileInfo(filename).absolutePath()).isDir()) {
        sendErrorReply(kInvalidArgs, QStringLiteral("not an absolute path in an existing folder: %1").arg(filename));
        return;
    }
    if (!types.contains(type)) {
        sendErrorReply(kInvalidArgs, QStringLiteral("unknown export type: %1").arg(filetype));
        return;
    }
    if (resolution < kMinResolution || resolution > kMaxResolution) {
        sendErrorReply(kInvalidArgs, QStringLiteral("resolution outside %1 to %2: %3").arg(kMinResolution).arg(kMaxResolution).arg(resolution));
        return;
    }
    QString error;
    if (!exportDocumentToImageFile(m_document, filename, type, resolution, &error))
        sendErrorReply(kFailed, error);
}

bool CCScriptingDocument::IsEdited()
{
    return checkDocument() && m_document->isDocumentEdited();
}

QString CCScriptingDocument::FilePath()
{
    return checkDocument() ? m_document->filePath() : QString();
}
