#pragma once
// Times whole program runs for the start-up benchmarks: spawn, wait, wall clock and processor
// time of the child.

#include <algorithm>
#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace lumora::bench {

struct Timing
{
    double wall = -1; // seconds from spawning the program to its exit; negative when it failed
    double cpu = 0;   // user and system seconds of the process
};

inline Timing runOnce(const std::vector<std::string> &arguments, char **environment = environ)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment) != 0)
        return {};
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return {took.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace lumora::bench
