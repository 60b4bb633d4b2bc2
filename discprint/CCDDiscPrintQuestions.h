#pragma once

#include "discprint/CCDDiscPrintFeedback.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Questions of a disc printer to the user. From a worker thread the question goes to the main
// thread as a queued call and the worker waits for the answer; on the main thread it is asked
// at once and a local event loop runs until it is answered, one at a time: the same question
// asked again while it is open is brought forward, and its one answer is every asker's. After
// shutdown() every waiting or later question answers the alternate button.
class CCDDiscPrintQuestions
{
public:
    using FeedbackOf = std::function<CCDDiscPrintFeedback *()>;

    CCDDiscPrintQuestions(QObject *context, FeedbackOf feedback);

    int askFromWorker(const CCDDiscPrintFeedback::Question &question);
    int askHere(const CCDDiscPrintFeedback::Question &question);
    void shutdown();

private:
    // The question asked on the main thread and not answered yet, with the loops waiting for it.
    struct OpenQuestion;

    QObject *m_context;
    FeedbackOf m_feedback;
    std::mutex m_lock;
    std::condition_variable m_answered;
    int m_answer = -1;
    bool m_shutdown = false;
    std::shared_ptr<OpenQuestion> m_open;
};
