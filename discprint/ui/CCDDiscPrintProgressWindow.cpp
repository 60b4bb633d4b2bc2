/*
 * Shows what a print job reports (caption, status, bar, button) and puts its questions to the user
 * without blocking. The job drives the window through the feedback methods; in the other
 * direction, the button and the closing of the dialog go to the job's abortPrinting. The job is
 * fetched through the setJob callback at each use and may be null, so the window does not keep a
 * pointer to it.
 */
#include "discprint/ui/CCDDiscPrintProgressWindow.h"

#include "discprint/CCDDiscPrintJob.h"
#include "foundation/FTBundle.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CCDDiscPrintProgressWindow::CCDDiscPrintProgressWindow(QWidget *parent)
    : QDialog(parent)
    , m_caption(new QLabel(this))
    , m_status(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("discPrintProgress"));
    setWindowTitle(FTLocalizedString("Print Progress", "vosk"));
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setMinimumWidth(320);
    m_bar->setTextVisible(false);
    m_button->setObjectName(QStringLiteral("abortButton"));
    auto *line = new QHBoxLayout;
    line->addWidget(m_caption);
    line->addWidget(m_status, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (CCDDiscPrintJob *printer = job())
            printer->abortPrinting();
    });
}

void CCDDiscPrintProgressWindow::showWindow(const QString &title)
{
    setWindowTitle(title);
    show();
    raise();
}

void CCDDiscPrintProgressWindow::closeWindow()
{
    // Hides instead of calling close(), which would pass through reject() and could abort the job.
    hide();
}

// Escape and the title bar's close button arrive here. While the job says its progress is
// launching, the dialog is not dismissed by this call; it stays up until something else hides it.
void CCDDiscPrintProgressWindow::reject()
{
    // Closing the window is the button's Abort (or OK) as well: a burn never runs unseen.
    if (CCDDiscPrintJob *printer = job(); printer && printer->isProgressLaunching())
        printer->abortPrinting();
    else
        QDialog::reject();
}

void CCDDiscPrintProgressWindow::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void CCDDiscPrintProgressWindow::setStatus(const QString &status)
{
    m_status->setText(status);
}

QString CCDDiscPrintProgressWindow::statusText() const
{
    return m_status->text();
}

void CCDDiscPrintProgressWindow::setBar(int maximum, int value, bool)
{
    // The range comes first because QProgressBar ignores a value outside its current range. A
    // maximum of 0 turns the bar into a busy indicator.
    m_bar->setRange(0, maximum);
    m_bar->setValue(value);
}

void CCDDiscPrintProgressWindow::setButton(const QString &title, bool enabled)
{
    m_button->setText(title);
    m_button->setEnabled(enabled);
}

void CCDDiscPrintProgressWindow::ask(const Question &question, std::function<void(int)> answered)
{
    // A hidden window is not used as parent, so the question then stands as a window of its own.
    auto *box = new QMessageBox(question.informational ? QMessageBox::Information : QMessageBox::Warning,
                                question.title, question.text, QMessageBox::NoButton, isVisible() ? this : nullptr);
    box->setObjectName(QStringLiteral("discPrintQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *first = box->addButton(question.defaultButton, QMessageBox::AcceptRole);
    QPushButton *second = nullptr;
    if (!question.alternateButton.isEmpty())
        second = box->addButton(question.alternateButton, QMessageBox::RejectRole);
    box->setDefaultButton(first);
    // Escape counts as the alternate answer when there is one, otherwise as the only button, so
    // dismissing the box still gives an answer.
    box->setEscapeButton(second ? second : first);
    box->setWindowModality(isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    m_question = box;
    // The handler holds its own copy of `answered`, since open() returns at once and the reply
    // comes after ask() has ended.
    connect(box, &QMessageBox::finished, box, [box, first, answered] {
        answered(box->clickedButton() == first ? Default : Alternate);
    });
    box->open();
}

void CCDDiscPrintProgressWindow::showQuestion()
{
    // The box deletes itself on closing and the QPointer then reads null, so an answered question
    // is not touched.
    if (!m_question)
        return;
    // The parent is raised first so that the box ends up on top of it.
    if (m_question->parentWidget() == this)
        raise();
    m_question->raise();
    m_question->activateWindow();
}

void CCDDiscPrintProgressWindow::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
