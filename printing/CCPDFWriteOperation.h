#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class CCRenderingView;

// What a print job carries to the PDF export: the paper size (points) and a dictionary that may
// hold "FTDocumentTitle" and "FTDocumentAuthor".
struct CCPrintInfo
{
    QSizeF paperSize;
    QVariantMap dictionary;
};

// Raised when an export is asked for while one runs; the running one is not disturbed.
class CCPDFWriteOperationExistsException : public std::exception
{
public:
    const char *what() const noexcept override { return "CCPDFWriteOperationExistsException"; }
};

// The progress of a PDF export as the export thread reports it: the range of pages, the page
// being written and the user's cancel. The window (printing/ui) shows it; this base runs the
// modal wait without a window.
class CCPDFExportProgress : public QObject
{
    Q_OBJECT
public:
    CCPDFExportProgress();
    ~CCPDFExportProgress() override;

    int lowPageNumber() const { return m_low; }
    int highPageNumber() const { return m_high; }
    int currentPageNumber() const { return m_current; }
    bool operationCanceled() const { return m_canceled.load(); }
    // The Cancel button: the export stops at the next page boundary.
    void cancel() { m_canceled.store(true); }

    // Main thread: waits (modally) until endModal; answers whether the export was not cancelled.
    virtual bool showModal();
    virtual void endModal();

    // Export thread: the range and each page as it starts. The numbers reach the main thread
    // through queued calls; the window updates there.
    virtual void exportThreadSetRange(int low, int high);
    virtual void exportThreadPageBegins(int page);

Q_SIGNALS:
    void pagesChanged();

protected:
    void setRange(int low, int high);
    void setCurrent(int page);

private:
    std::atomic<int> m_low{1}, m_high{1}, m_current{1};
    std::atomic<bool> m_canceled{false};
    std::unique_ptr<class QEventLoop> m_loop;
    bool m_ended = false;
};

// Writes every page of a rendering view as one PDF file on a worker thread while a modal
// progress window runs. At most one exists at a time. The file goes through a save file: a
// cancel or a failure leaves what was at the path as it was.
class CCPDFWriteOperation
{
public:
    ~CCPDFWriteOperation();

    // Throws CCPDFWriteOperationExistsException while an export runs. The operation takes the
    // view.
    static std::shared_ptr<CCPDFWriteOperation> operationWithView(std::unique_ptr<CCRenderingView> view,
                                                                  const QString &path, const CCPrintInfo &printInfo);
    static std::shared_ptr<CCPDFWriteOperation> currentOperation();
    static void setCurrentOperation(std::shared_ptr<CCPDFWriteOperation> operation);

    // Makes the progress window of each run (the windows library installs its own).
    using ProgressFactory = std::function<std::unique_ptr<CCPDFExportProgress>()>;
    static void setProgressFactory(ProgressFactory factory);
    // The factory in use (a test that replaces it puts this one back).
    static ProgressFactory currentProgressFactory();

    CCPrintInfo printInfo() const { return m_printInfo; }
    void setPrintInfo(const CCPrintInfo &info) { m_printInfo = info; }

    // Main thread. True when the file was written whole; false when the user cancelled
    // (wasCancelled) or it failed (errorString). Returns after the export thread ended.
    bool runOperation();
    bool wasCancelled() const { return m_cancelled; }
    QString errorString() const { return m_error; }
    // The window of the current run (null outside runOperation).
    CCPDFExportProgress *progressController() const { return m_progress.get(); }

private:
    CCPDFWriteOperation(std::unique_ptr<CCRenderingView> view, const QString &path, const CCPrintInfo &printInfo);
    void performExport();

    std::unique_ptr<CCRenderingView> m_printView;
    CCPrintInfo m_printInfo;
    QString m_outputPath;
    std::unique_ptr<CCPDFExportProgress> m_progress;
    bool m_cancelled = false;
    QString m_error;
};
