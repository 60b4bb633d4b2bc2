// lumora-swish INDEX: searches one swish-e keyword index for the program, in a process of its
// own. The swish-e library ends its process (exit) on some damaged indexes instead of
// answering an error; here that ends only this helper, and the program sees the search fail.
//
// Protocol (standard input and output, one line each, ASCII):
//   at start    "ready" once the index is open, else "error <text>" (and the helper ends)
//   query line  the query; answered by "hits <n>", n lines each a hit's "swishdocpath" (line
//               breaks in it turned into blanks), then "end"; or "error <text>" when the engine
//               refuses the query. End of input ends the helper. Queries may come several at
//               once: each is answered in turn, every answer in one write.
#include <cstdio> // before swish-e.h, which names FILE
#include <string>

#include <csignal>
#include <malloc.h>
#include <swish-e.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

void reply(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string oneLine(const char *text)
{
    std::string line = text ? text : "";
    for (char &c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

std::string engineError(SW_HANDLE handle)
{
    return "error " + oneLine(SwishErrorString(handle)) + ": " + oneLine(SwishLastErrorMsg(handle));
}

// The size of a regular file, or -1.
long long regularFileSize(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<long long>(info.st_size);
}

// The CPU seconds one step (opening the index, one query) may take; the program waits as long.
constexpr rlim_t kStepSeconds = 10;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The engine trusts the index it reads: a damaged one may make it loop or ask for any amount
// of memory. Bounds on what this process may use: memory for the index many times over, no
// file written (its messages to a standard error that is a file are dropped, not a reason to
// end), and the CPU time of the next step (SIGXCPU ends the helper past it).
void limitResources(long long indexBytes)
{
    // A sanitizer's shadow memory reserves far more address space than any limit allows.
    if (!kSanitized) {
        const rlim_t memory = rlim_t(1) << 30;
        const rlim_t wanted = memory + rlim_t(indexBytes) * 8;
        const rlimit as{wanted, wanted};
        setrlimit(RLIMIT_AS, &as);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit noFiles{0, 0};
    setrlimit(RLIMIT_FSIZE, &noFiles);
}

// The CPU time this process has used and may use for one more step.
void allowOneStep()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t seconds = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + kStepSeconds;
    const rlimit cpu{seconds, RLIM_INFINITY};
    setrlimit(RLIMIT_CPU, &cpu);
}

} // namespace

int main(int argc, char **argv)
{
    // The engine's own messages go to standard error, never into the replies. An answer leaves
    // in one piece (flushed by its last line), not in pieces of the default buffer's size.
    SwishErrorsToStderr();
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // The engine allocates and frees a great deal for each query. Left to its defaults, the
    // allocator hands the freed top of the heap back to the system after every query and takes
    // fresh pages again for the next one, and those page faults cost more than the search: the
    // memory of one query is kept for the next.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    if (argc != 2 || !*argv[1]) {
        reply("error usage: lumora-swish INDEX");
        return 2;
    }
    const std::string index = argv[1];
    if (regularFileSize(index) <= 0 || regularFileSize(index + ".prop") <= 0) {
        reply("error the index or its property file is missing or empty");
        return 1;
    }
    limitResources(regularFileSize(index) + regularFileSize(index + ".prop"));
    // Quoted, a path with blanks is one file name to the engine.
    std::string quoted = "\"" + index + "\"";
    allowOneStep();
    SW_HANDLE handle = SwishInit(&quoted[0]);
    if (!handle) {
        reply("error the index could not be opened");
        return 1;
    }
    if (SwishError(handle)) {
        reply(engineError(handle));
        SwishClose(handle);
        return 1;
    }
    reply("ready");

    std::string query;
    int c;
    while ((c = std::getchar()) != EOF) {
        if (c != '\n') {
            if (query.size() < 65536)
                query.push_back(static_cast<char>(c));
            continue;
        }
        allowOneStep();
        SW_RESULTS results = SwishQuery(handle, &query[0]);
        query.clear();
        if (!results || SwishError(handle)) {
            reply(engineError(handle));
            if (results)
                Free_Results_Object(results);
            continue;
        }
        int count = 0;
        std::string lines;
        while (SW_RESULT result = SwishNextResult(results)) {
            char name[] = "swishdocpath";
            // A hit that names no picture (the engine answers "(null)" for a path it lost to a
            // damaged index) is no hit.
            const std::string path = oneLine(SwishResultPropertyStr(result, name));
            if (path.empty() || path == "(null)" || path[0] == ',')
                continue;
            lines += path;
            lines += '\n';
            ++count;
        }
        Free_Results_Object(results);
        std::fputs(("hits " + std::to_string(count) + "\n").c_str(), stdout);
        std::fputs(lines.c_str(), stdout);
        reply("end");
    }
    SwishClose(handle);
    return 0;
}
