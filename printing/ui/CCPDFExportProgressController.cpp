/*
 * Puts up the modal windows that accompany a PDF export and a PDF workflow, and turns Cancel or
 * Escape in them into a request to stop. The export window blocks its caller: showModal() runs an
 * event loop until endModal() sets m_ended, whatever the user presses. The workflow window does
 * not block: begin() shows it, end() hides it, and m_running tells whether a cancel still counts.
 * install() registers the factories that create both.
 */
#include "printing/ui/CCPDFExportProgressController.h"

#include "foundation/FTBundle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CCPDFExportProgressController::CCPDFExportProgressController()
{
    // The dialog has no parent, so the destructor deletes it; the label, bar and button are its
    // children and go with it.
    m_window = new QDialog;
    m_window->setWindowTitle(QObject::tr("Exporting PDF"));
    m_window->setWindowModality(Qt::ApplicationModal);
    // Closing the window is the same as Cancel: the export ends the window itself.
    m_window->setWindowFlag(Qt::WindowCloseButtonHint, false);
    m_pageLabel = new QLabel(m_window);
    m_bar = new QProgressBar(m_window);
    m_cancelButton = new QPushButton(FTLocalizedString("Cancel", "cc"), m_window);
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(m_pageLabel);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    m_window->setMinimumWidth(320);
    QObject::connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        cancel();
        m_cancelButton->setEnabled(false);
        m_pageLabel->setText(QObject::tr("Cancelling\u2026"));
    });
    // Escape cancels too; the window stays until the export thread stopped.
    QObject::connect(m_window, &QDialog::rejected, this, [this] {
        if (!m_ended)
            cancel();
    });
    connect(this, &CCPDFExportProgress::pagesChanged, this, &CCPDFExportProgressController::updatePages);
    updatePages();
}

CCPDFExportProgressController::~CCPDFExportProgressController()
{
    delete m_window;
}

void CCPDFExportProgressController::install()
{
    CCPDFWriteOperation::setProgressFactory(&CCPDFExportProgressController::progressController);
    PTAutomatorWorkflow::setProgressFactory([] { return std::make_unique<CCPDFWorkflowProgressController>(); });
}

std::unique_ptr<CCPDFExportProgress> CCPDFExportProgressController::progressController()
{
    // m_ended is never set back to false, so each export needs a controller of its own.
    return std::make_unique<CCPDFExportProgressController>();
}

void CCPDFExportProgressController::updatePages()
{
    // Once cancelled, late page reports must not overwrite the "Cancelling…" text.
    if (operationCanceled())
        return;
    const int low = lowPageNumber(), high = highPageNumber(), current = currentPageNumber();
    m_pageLabel->setText(QStringLiteral("%1 %2 / %3").arg(FTLocalizedString("Page", "cc")).arg(current).arg(high));
    // The bar counts the pages before the current one. For pages 3 to 7 the range is 2 to 7: page
    // 3 gives 2, an empty bar, and page 7 gives 6, four of five steps.
    m_bar->setRange(low - 1, high);
    m_bar->setValue(current - 1);
}

bool CCPDFExportProgressController::showModal()
{
    // If endModal() came first, exec() would wait for an end that has already passed, so it is
    // skipped.
    if (!m_ended)
        m_window->exec();
    // Rejected by Escape while running: keep waiting for the thread to stop.
    while (!m_ended)
        m_window->exec();
    m_window->hide();
    return !operationCanceled();
}

void CCPDFExportProgressController::endModal()
{
    // Set before done() ends exec(), so the loop in showModal() finds it true and does not open
    // the window again.
    m_ended = true;
    m_window->done(QDialog::Accepted);
}

// ---- A running PDF workflow ----------------------------------------------------------------------

CCPDFWorkflowProgressController::CCPDFWorkflowProgressController()
{
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("PDFWorkflowProgress"));
    m_window->setWindowTitle(QObject::tr("PDF Workflow"));
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->setWindowFlag(Qt::WindowCloseButtonHint, false);
    m_label = new QLabel(m_window);
    auto *bar = new QProgressBar(m_window);
    bar->setRange(0, 0); // how long a workflow takes is not known
    m_cancelButton = new QPushButton(FTLocalizedString("Cancel", "cc"), m_window);
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(m_label);
    layout->addWidget(bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    m_window->setMinimumWidth(320);
    // Shared by the button and Escape; before begin() and after end() it does nothing.
    auto cancelRun = [this] {
        if (!m_running)
            return;
        m_cancelButton->setEnabled(false);
        m_label->setText(QObject::tr("Cancelling\u2026"));
        Q_EMIT cancelRequested();
    };
    QObject::connect(m_cancelButton, &QPushButton::clicked, this, cancelRun);
    // Escape cancels; the window stays until the workflow has ended.
    QObject::connect(m_window, &QDialog::rejected, this, [this, cancelRun] {
        if (!m_running)
            return;
        cancelRun();
        // reject() has already hidden the dialog when this signal arrives, so it is shown again.
        m_window->show();
    });
}

CCPDFWorkflowProgressController::~CCPDFWorkflowProgressController()
{
    delete m_window;
}

void CCPDFWorkflowProgressController::begin(const QString &name)
{
    m_running = true;
    m_label->setText(QObject::tr("Running the PDF workflow \u201c%1\u201d\u2026").arg(name));
    // Unlike exec(), show() returns at once, so control goes back to the caller while the window
    // is up.
    m_window->show();
    m_window->raise();
}

void CCPDFWorkflowProgressController::end()
{
    m_running = false;
    m_window->hide();
}
