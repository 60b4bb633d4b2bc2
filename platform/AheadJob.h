#pragma once

#include "platform/ThreadPlacement.h"

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

// A value made ahead, on a thread of the application's pool, for a later taker on the main
// thread (a picture the first drawing will need, made while the window is still being built).
// The pool's queue may be long: a job that has not started when its value is taken is taken
// over (it will not run, and the taker makes the value itself); one that has started is waited
// for. Dropped (or destroyed, or replaced), a job not started will not run and one started ends on
// its own, its value unused.
// What the job throws stays in it: it then gives nothing.
template<class T>
class AheadJob
{
public:
    AheadJob() = default;
    AheadJob(AheadJob &&) noexcept = default;
    AheadJob &operator=(AheadJob &&other) noexcept
    {
        if (this != &other) {
            release();
            m_state = std::move(other.m_state);
            m_value = std::move(other.m_value);
        }
        return *this;
    }
    ~AheadJob() { release(); }

    static AheadJob start(std::function<T()> make)
    {
        AheadJob job;
        job.m_state = std::make_shared<std::atomic<int>>(Queued);
        auto promise = std::make_shared<std::promise<std::optional<T>>>();
        job.m_value = promise->get_future();
        QThreadPool::globalInstance()->start(
            ThreadPlacement::awayFromCaller([state = job.m_state, promise, make = std::move(make)] {
                int queued = Queued;
                if (!state->compare_exchange_strong(queued, Running))
                    return;
                std::optional<T> value;
                try {
                    value = make();
                } catch (...) {
                }
                promise->set_value(std::move(value));
            }));
        return job;
    }

    bool valid() const { return m_state != nullptr; }

    // The value made ahead; nothing for a job taken over before it started or one that failed.
    std::optional<T> take()
    {
        std::optional<T> value;
        if (valid() && !takeOver())
            value = m_value.get();
        m_state.reset();
        m_value = {};
        return value;
    }

    void drop() { release(); }

private:
    enum State { Queued, Running, TakenOver };

    // Whether the job had not started (it will not now).
    bool takeOver()
    {
        int queued = Queued;
        return m_state->compare_exchange_strong(queued, TakenOver);
    }
    void release()
    {
        if (valid())
            takeOver();
        m_state.reset();
        m_value = {};
    }

    std::shared_ptr<std::atomic<int>> m_state;
    std::future<std::optional<T>> m_value;
};
