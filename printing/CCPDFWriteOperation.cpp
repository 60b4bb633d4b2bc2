/*
 * Exports a rendering view to a PDF on one long-lived worker thread while the calling thread waits
 * in a modal event loop. operationWithView puts the operation in a mutex-guarded slot,
 * runOperation queues performExport on the worker, and performExport empties the slot when it
 * finishes. Page numbers and the end of the wait travel back as queued calls to the progress
 * object, while the cancel flag is an atomic that the worker polls. The caller must hold its
 * shared pointer until runOperation returns, because the slot's reference is dropped while the
 * export is still finishing.
 */
#include "printing/CCPDFWriteOperation.h"

#include "document/CCDocumentExport.h"
#include "foundation/FTBundle.h"
#include "platform/ProgramEnd.h"
#include "printing/CCRenderingView.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QCoreApplication>
#include <QSaveFile>
#include <QSemaphore>
#include <QThread>

Q_LOGGING_CATEGORY(lcPdfExport, "lumora.printing.pdf")

namespace {

// Guards g_current, which the main thread fills and the export thread clears.
QMutex g_currentLock;
std::shared_ptr<CCPDFWriteOperation> g_current;

// The export thread. It lives as long as the program: fonts and text layouts the model keeps
// from one export to the next were made by it, and a thread's font cache ends with the thread.
QThread *g_exportThread = nullptr;
// Lives on the export thread, so a queued call addressed to it runs there.
QObject *g_exportContext = nullptr;

// The context is deleted on its own thread while that thread's event loop still runs; only then is
// the loop told to quit and waited for. Must not be called from the export thread, where the
// blocking call would wait for itself.
void stopExportThread()
{
    if (!g_exportThread)
        return;
    QMetaObject::invokeMethod(g_exportContext, [] { delete g_exportContext; }, Qt::BlockingQueuedConnection);
    g_exportThread->quit();
    g_exportThread->wait();
    delete g_exportThread;
    g_exportThread = nullptr;
}

QObject *exportContext()
{
    // Built at the first export and reused afterwards. There is no lock, so this belongs to the
    // main thread alone, as does the shutdown it registers.
    if (!g_exportThread) {
        g_exportThread = new QThread;
        g_exportThread->setObjectName(QStringLiteral("PDF export"));
        g_exportContext = new QObject;
        g_exportContext->moveToThread(g_exportThread);
        g_exportThread->start();
        ProgramEnd::atApplicationEnd(stopExportThread);
    }
    return g_exportContext;
}

CCPDFWriteOperation::ProgressFactory &progressFactory()
{
    static CCPDFWriteOperation::ProgressFactory factory = [] { return std::make_unique<CCPDFExportProgress>(); };
    return factory;
}

} // namespace

// ---- Progress ------------------------------------------------------------------------------------

CCPDFExportProgress::CCPDFExportProgress() = default;
CCPDFExportProgress::~CCPDFExportProgress() = default;

bool CCPDFExportProgress::showModal()
{
    // If endModal has already run, no loop is started, since nothing would be left to quit it. The
    // flag is not reset, so a progress object serves one run.
    if (!m_ended) {
        m_loop = std::make_unique<QEventLoop>();
        // Queued calls from the export thread are still delivered here, but user input is held
        // back.
        m_loop->exec(QEventLoop::ExcludeUserInputEvents);
        m_loop.reset();
    }
    return !operationCanceled();
}

void CCPDFExportProgress::endModal()
{
    // The flag is set first so that a call arriving before the loop exists is not lost.
    m_ended = true;
    if (m_loop)
        m_loop->quit();
}

void CCPDFExportProgress::exportThreadSetRange(int low, int high)
{
    // With this object as the context the lambda runs on the object's own thread, and is dropped
    // if the object is gone by then.
    QMetaObject::invokeMethod(this, [this, low, high] { setRange(low, high); }, Qt::QueuedConnection);
}

void CCPDFExportProgress::exportThreadPageBegins(int page)
{
    QMetaObject::invokeMethod(this, [this, page] { setCurrent(page); }, Qt::QueuedConnection);
}

void CCPDFExportProgress::setRange(int low, int high)
{
    // Both ends are stored before the one signal, so a listener never reads a new low with an old
    // high.
    m_low.store(low);
    m_high.store(high);
    Q_EMIT pagesChanged();
}

void CCPDFExportProgress::setCurrent(int page)
{
    m_current.store(page);
    Q_EMIT pagesChanged();
}

// ---- The operation ----------------------------------------------------------------------------------

CCPDFWriteOperation::CCPDFWriteOperation(std::unique_ptr<CCRenderingView> view, const QString &path,
                                         const CCPrintInfo &printInfo)
    : m_printView(std::move(view)), m_printInfo(printInfo), m_outputPath(path)
{
}

CCPDFWriteOperation::~CCPDFWriteOperation() = default;

std::shared_ptr<CCPDFWriteOperation> CCPDFWriteOperation::operationWithView(std::unique_ptr<CCRenderingView> view,
                                                                            const QString &path,
                                                                            const CCPrintInfo &printInfo)
{
    // The test and the assignment share one lock, so two callers cannot both find the slot free.
    // An operation that is created but never run keeps it occupied until setCurrentOperation
    // clears it.
    QMutexLocker lock(&g_currentLock);
    if (g_current)
        throw CCPDFWriteOperationExistsException();
    g_current.reset(new CCPDFWriteOperation(std::move(view), path, printInfo));
    return g_current;
}

std::shared_ptr<CCPDFWriteOperation> CCPDFWriteOperation::currentOperation()
{
    QMutexLocker lock(&g_currentLock);
    return g_current;
}

void CCPDFWriteOperation::setCurrentOperation(std::shared_ptr<CCPDFWriteOperation> operation)
{
    QMutexLocker lock(&g_currentLock);
    // If the slot held the last reference, the old operation and its view are destroyed here under
    // the lock, so their destructors must not ask for the current operation.
    g_current = std::move(operation);
}

void CCPDFWriteOperation::setProgressFactory(ProgressFactory factory)
{
    // An empty factory brings back the windowless base progress.
    progressFactory() = factory ? std::move(factory) : [] { return std::make_unique<CCPDFExportProgress>(); };
}

CCPDFWriteOperation::ProgressFactory CCPDFWriteOperation::currentProgressFactory()
{
    return progressFactory();
}

bool CCPDFWriteOperation::runOperation()
{
    // Made on the calling thread, which is therefore where its queued calls arrive. Cancel and
    // error state start afresh for each run.
    m_progress = progressFactory()();
    m_cancelled = false;
    m_error.clear();
    CCDocumentExportServices::setExportRunning(true);
    CCPDFExportProgress *progress = m_progress.get();
    QSemaphore done;
    QMetaObject::invokeMethod(
        exportContext(),
        [this, progress, &done] {
            performExport();
            // Delivered on the main thread, inside the modal run: a fast export cannot end the
            // window before it is shown.
            QMetaObject::invokeMethod(progress, [progress] { progress->endModal(); }, Qt::QueuedConnection);
            done.release();
        },
        Qt::QueuedConnection);
    const bool notCancelled = m_progress->showModal();
    // The modal wait can end before the worker's lambda has returned. The lambda uses this
    // semaphore on the stack and the progress object, so neither may go until it has released.
    done.acquire();
    CCDocumentExportServices::setExportRunning(false);
    m_progress.reset();
    if (!notCancelled)
        m_cancelled = true;
    return !m_cancelled && m_error.isEmpty();
}

// Runs on the export thread. Problems are noted in m_error and the failed flag instead of
// returning early, so every path reaches the clean-up at the end.
void CCPDFWriteOperation::performExport()
{
    const QRectF bounds = m_printView->bounds();
    // Writes to a temporary file that replaces the target only on commit.
    QSaveFile file(m_outputPath);
    bool failed = false;
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QObject::tr("\"%1\" cannot be created: %2").arg(m_outputPath, file.errorString());
        failed = true;
    }
    int low = 1, count = 0;
    if (!failed) {
        QPdfWriter writer(&file);
        // Title, then creator, then author: the information stops at the first one missing.
        const QString title = m_printInfo.dictionary.value(QStringLiteral("FTDocumentTitle")).toString();
        const QString creator = FTBundleInfo(QStringLiteral("CFBundleName")).toString();
        const QString author = m_printInfo.dictionary.value(QStringLiteral("FTDocumentAuthor")).toString();
        writer.setCreator(QString());
        if (!title.isEmpty()) {
            writer.setTitle(title);
            if (!creator.isEmpty()) {
                writer.setCreator(creator);
                // Escaping keeps characters such as & and < in a title from breaking the XML. Both
                // values are filled in by one call, so a "%2" inside the title is not taken for
                // the author's place.
                if (!author.isEmpty())
                    writer.setDocumentXmpMetadata(
                        QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                       "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                                       "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                                       "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                                       "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                            .arg(title.toHtmlEscaped(), author.toHtmlEscaped())
                            .toUtf8());
            }
        }
        const double resolution = 600;
        writer.setResolution(int(resolution));
        // The page size comes from the view's bounds, not from the print info's paper size, and
        // applies to all pages. The exact match keeps it from being rounded to a nearby standard
        // size.
        writer.setPageSize(QPageSize(bounds.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) {
            m_error = QObject::tr("\"%1\" cannot be written.").arg(m_outputPath);
            failed = true;
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // A view that doesn't know its pages is drawn as a single page covering its bounds,
            // with no progress reports.
            int location = 1, length = 1;
            const bool knows = m_printView->knowsPageRange(&location, &length);
            low = knows ? location : 1;
            count = knows ? length : 1;
            // The upper end is inclusive: location 3 with length 4 gives pages 3 to 6.
            if (knows)
                m_progress->exportThreadSetRange(low, low + count - 1);
            try {
                for (int i = 0; i < count; ++i) {
                    // Leaving the loop is not a failure; the check after drawing discards the
                    // partial file.
                    if (knows && m_progress->operationCanceled())
                        break;
                    if (knows)
                        m_progress->exportThreadPageBegins(low + i);
                    const QRectF page = knows ? m_printView->rectForPage(low + i) : bounds;
                    // The writer starts with its first page open, so a new one is asked for only
                    // from the second round on.
                    if (i > 0 && !writer.newPage()) {
                        m_error = QObject::tr("Page %1 could not be added to \"%2\".").arg(low + i).arg(m_outputPath);
                        failed = true;
                        break;
                    }
                    painter.save();
                    // The view draws in points: at 600 dots per inch one point is 600 / 72, about
                    // 8.33 dots. The translation comes after the scaling and so is in points too;
                    // a page starting at y = 842 moves to the top of the sheet. Save and restore
                    // keep the pages' transforms from adding up.
                    painter.scale(resolution / 72.0, resolution / 72.0);
                    painter.translate(-page.x(), -page.y());
                    m_printView->drawRect(&painter, page);
                    painter.restore();
                }
            } catch (const std::exception &e) {
                // Caught here because an exception must not escape into the thread's event loop,
                // and the main thread would go on waiting for the release.
                qCWarning(lcPdfExport) << "A page of the PDF export failed:" << e.what();
                m_error = QObject::tr("A page of \"%1\" could not be drawn.").arg(m_outputPath);
                failed = true;
            }
            // Ending the painter finishes the PDF, so it has to come before the commit. An earlier
            // error message is kept in preference to this one.
            if (!painter.end() && !failed) {
                m_error = QObject::tr("\"%1\" cannot be written.").arg(m_outputPath);
                failed = true;
            }
        }
    }
    // Read after the last page, so a cancel during that page, or with a view of unknown range,
    // still discards the file.
    const bool cancelled = m_progress->operationCanceled();
    if (failed || cancelled) {
        file.cancelWriting();
    } else if (!file.flush() || !file.commit()) {
        m_error = QObject::tr("\"%1\" cannot be written: %2").arg(m_outputPath, file.errorString());
    }
    // Reached after success, failure and cancel alike, so the next export can be created.
    setCurrentOperation(nullptr);
}
