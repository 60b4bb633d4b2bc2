#pragma once

#include "printing/CCPDFWriteOperation.h"
#include "printing/PTAutomatorWorkflow.h"

#include <QDialog>
#include <QPointer>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a PDF export: "Page n of m", a bar and Cancel, application-modal
// while the export thread writes. Cancel stops the export at the next page.
class CCPDFExportProgressController : public CCPDFExportProgress
{
    Q_OBJECT
public:
    CCPDFExportProgressController();
    ~CCPDFExportProgressController() override;

    // Makes every PDF export show this window, and every PDF workflow its own.
    static void install();
    static std::unique_ptr<CCPDFExportProgress> progressController();

    bool showModal() override;
    void endModal() override;

    QDialog *window() const { return m_window; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    void updatePages();

    QPointer<QDialog> m_window;
    QLabel *m_pageLabel = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_ended = false;
};

// The window of a running PDF workflow: its name, a busy bar and Cancel (Escape too), modal to
// the application while the workflow runs; the program keeps drawing meanwhile.
class CCPDFWorkflowProgressController : public PTWorkflowProgress
{
    Q_OBJECT
public:
    CCPDFWorkflowProgressController();
    ~CCPDFWorkflowProgressController() override;

    void begin(const QString &name) override;
    void end() override;
    bool takesUserInput() const override { return true; }

    QDialog *window() const { return m_window; }
    QLabel *label() const { return m_label; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    QPointer<QDialog> m_window;
    QLabel *m_label = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_running = false;
};
