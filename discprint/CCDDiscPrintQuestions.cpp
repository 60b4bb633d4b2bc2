/*
 * Turns the callback-style questions of CCDDiscPrintFeedback into calls that return the answer. A
 * worker sleeps on a condition variable guarded by m_lock, while the main thread runs nested event
 * loops tied to a shared OpenQuestion. The two paths keep separate state, and shutdown() wakes the
 * sleeping worker.
 */
#include "discprint/CCDDiscPrintQuestions.h"

#include <QEventLoop>
#include <QList>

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
    // -1 marks "no answer yet"; without the reset, the wait below would end at once with the
    // previous question's answer.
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
    // Waiting releases m_lock, which the answer callback on the main thread needs. A shutdown
    // takes precedence even when an answer has also arrived.
    m_answered.wait(lock, [this] { return m_answer >= 0 || m_shutdown; });
    return m_shutdown ? int(CCDDiscPrintFeedback::Alternate) : m_answer;
}

struct CCDDiscPrintQuestions::OpenQuestion
{
    QString text;
    int answer = -1;
    QList<QEventLoop *> waiting;
};

int CCDDiscPrintQuestions::askHere(const CCDDiscPrintFeedback::Question &question)
{
    if (m_open && m_open->answer < 0 && m_open->text == question.text) {
        // This copy keeps the question alive after the first asker has reset m_open.
        const std::shared_ptr<OpenQuestion> open = m_open;
        m_feedback()->showQuestion();
        QEventLoop loop;
        open->waiting << &loop;
        loop.exec();
        return open->answer;
    }
    const auto open = std::make_shared<OpenQuestion>();
    open->text = question.text;
    m_open = open;
    QEventLoop loop;
    open->waiting << &loop;
    // Every asker's loop ends with the answer, the one asked last (running innermost) first.
    m_feedback()->ask(question, [open](int a) {
        open->answer = a;
        for (QEventLoop *waiting : std::as_const(open->waiting))
            waiting->quit();
        open->waiting.clear();
    });
    // The feedback may answer inside ask(), as CCDSilentDiscPrintFeedback does. quit() has then
    // already run and would not end a loop started afterwards.
    if (open->answer < 0)
        loop.exec();
    // A different question asked meanwhile may have replaced m_open, and it must stay registered.
    if (m_open == open)
        m_open.reset();
    return open->answer;
}

void CCDDiscPrintQuestions::shutdown()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shutdown = true;
    }
    m_answered.notify_all();
}
