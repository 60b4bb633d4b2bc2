#pragma once

#include "common/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace windowtest {

// Answers the modal windows a command brings up, in order, as a user would: each handler is
// given the next window that becomes modal and closes it. The long-work progress sheet is
// left to end by itself.
class ModalAnswers
{
public:
    using Handler = std::function<void(QWidget *)>;
    ModalAnswers()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // The long-work progress sheet comes and goes by itself (a slow machine shows it
            // where a fast one does not): a user waits for it, and so do the answers.
            if (modal && modal->objectName() == QLatin1String("LaunchScript"))
                return;
            if (!modal || modal == m_last || m_handlers.empty())
                return;
            m_last = modal;
            Handler handler = std::move(m_handlers.front());
            m_handlers.pop_front();
            handler(modal);
        });
        m_timer.start();
    }
    void then(Handler handler) { m_handlers.push_back(std::move(handler)); }
    bool allAnswered() const { return m_handlers.empty(); }

    // Picks a file in the open panel.
    static Handler chooseFile(const QString &path, std::function<void(QFileDialog *)> adjust = {})
    {
        return [path, adjust](QWidget *w) {
            auto *panel = qobject_cast<QFileDialog *>(w);
            if (!panel)
                return;
            if (adjust)
                adjust(panel);
            lumora::test::chooseInFileDialog(panel, path);
        };
    }
    // Notes an alert's title and text and presses its button.
    static Handler noteAlert(QStringList *seen)
    {
        return [seen](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return;
            *seen << box->text() << box->informativeText();
            box->buttons().first()->click();
        };
    }

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
    std::deque<Handler> m_handlers;
};

} // namespace windowtest
