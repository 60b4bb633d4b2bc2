#pragma once

#include "printing/CCPDFWriteOperation.h"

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

    // Makes every PDF export show this window.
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
