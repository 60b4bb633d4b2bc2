#include "discprint/CCDDiscPrintQuestions.h"

#include <QEventLoop>

CCDDiscPrintQuestions::CCDDiscPrintQuestions(QObject *context, FeedbackOf feedback)
    : m_context(context)
    , m_feedback(std::move(feedback))
{
}

int CCDDiscPrintQuestions::askFromWorker(const CCDDiscPrintFeedback::Question &question)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_shutdown)
        return CCDDiscPrintFeedback::Alternate;
    m_answer = -1;
    QMetaObject::invokeMethod(
        m_context,
        [this, question] {
            m_feedback()->ask(question, [this](int answer) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_answer = answer;
                m_answered.notify_all();
            });
        },
        Qt::QueuedConnection);
    m_answered.wait(lock, [this] { return m_answer >= 0 || m_shutdown; });
    return m_shutdown ? int(CCDDiscPrintFeedback::Alternate) : m_answer;
}

int CCDDiscPrintQuestions::askHere(const CCDDiscPrintFeedback::Question &question)
{
    int answer = -1;
    bool running = false;
    QEventLoop loop;
    m_feedback()->ask(question, [&answer, &loop, &running](int a) {
        answer = a;
        if (running)
            loop.quit();
    });
    if (answer < 0) {
        running = true;
        loop.exec();
    }
    return answer;
}

void CCDDiscPrintQuestions::shutdown()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shutdown = true;
    }
    m_answered.notify_all();
}
