#pragma once

// Fixtures that benchmarks of a file share (a document window, a booklet): made on first use and
// deleted when the run ends, while the application still exists. A function-local static
// window would be destroyed after main() has returned, with the application gone, and crash
// the program at exit.
#include <functional>
#include <vector>

inline std::vector<std::function<void()>> &benchEndActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

// Called by the benchmark program's main() after the run: the fixtures go, newest first.
inline void benchDeleteFixtures()
{
    std::vector<std::function<void()>> &actions = benchEndActions();
    while (!actions.empty()) {
        const std::function<void()> action = std::move(actions.back());
        actions.pop_back();
        action();
    }
}

template<typename T>
T &benchFixture()
{
    static T *fixture = nullptr;
    if (!fixture) {
        fixture = new T;
        benchEndActions().push_back([] {
            delete fixture;
            fixture = nullptr;
        });
    }
    return *fixture;
}
