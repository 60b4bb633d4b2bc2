#pragma once

#include "discprint/CCDDiscPrintFeedback.h"
#include "discprint/CCDDiscPrintJob.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The "Print Progress" window of a disc printer: caption, status line, bar and the one button
// (Abort, then OK), and the printer's questions as window-modal message boxes.
class CCDDiscPrintProgressWindow : public QDialog, public CCDDiscPrintFeedback
{
    Q_OBJECT
public:
    explicit CCDDiscPrintProgressWindow(QWidget *parent = nullptr);

    // The printer whose Abort/OK the button is, asked each time (a printer made anew over
    // another driver takes the window over).
    void setJob(std::function<CCDDiscPrintJob *()> job) { m_job = std::move(job); }

    void showWindow(const QString &title) override;
    void closeWindow() override;
    void setCaption(const QString &caption) override;
    void setStatus(const QString &status) override;
    void setBar(int maximum, int value, bool animating) override;
    void setButton(const QString &title, bool enabled) override;
    void ask(const Question &question, std::function<void(int)> answered) override;
    void showQuestion() override;
    void openUrl(const QUrl &url) override;

    QString statusText() const;
    QPushButton *button() const { return m_button; }

protected:
    void reject() override;

private:
    QLabel *m_caption;
    QLabel *m_status;
    QProgressBar *m_bar;
    QPushButton *m_button;
    CCDDiscPrintJob *job() const { return m_job ? m_job() : nullptr; }

    std::function<CCDDiscPrintJob *()> m_job;
    // The question asked last (gone once answered).
    QPointer<QMessageBox> m_question;
};
