/*
 * Spawn forks, sends the child's output to /dev/null and execs the program. The parent then takes
 * the end instant either from a pipe the child writes to or from the moment it reaps the child,
 * and wait4 supplies the peak RSS. Print sorts runs by time to get the median and the fastest, and
 * keeps the largest RSS.
 */
#include "bench/ProcessRun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

std::uint64_t NowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // Seconds scaled to nanoseconds plus the remainder; for example, 2 s and 500 ns give
    // 2000000500.
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

Run Spawn(std::vector<std::string> args, bool report)
{
    int pipeFds[2] = {-1, -1};
    if (report && ::pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const std::uint64_t start = NowNs();
    const pid_t child = ::fork();
    if (child == 0) {
        std::FILE* devnull = std::fopen("/dev/null", "w");
        ::dup2(::fileno(devnull), 1);
        ::dup2(::fileno(devnull), 2);
        if (report) {
            ::close(pipeFds[0]);
            ::setenv("BENCH_REPORT_FD", std::to_string(pipeFds[1]).c_str(), 1);
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::uint64_t end = 0;
    if (report) {
        ::close(pipeFds[1]);
        // The parent closed its own write end first, so this read returns either when the child
        // writes eight bytes or when the child exits. A short read leaves end at 0, and the reap
        // time is used instead.
        if (::read(pipeFds[0], &end, sizeof end) != sizeof end)
            end = 0;
        ::close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (end == 0)
        end = NowNs();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not run cleanly (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
    return Run{static_cast<double>(end - start) / 1e6, usage.ru_maxrss};
}

void Print(const std::string& what, std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    // The element at index size/2. For 15 runs that is the 8th fastest; for an even count it is
    // the upper of the middle two.
    const Run& median = runs[runs.size() / 2];
    long rss = 0;
    for (const Run& r : runs)
        rss = std::max(rss, r.maxRssKiB);
    std::printf("| %s | %.1f ms | %.1f ms | %.1f MB |\n", what.c_str(), median.ms, runs.front().ms, rss / 1024.0);
}

}  // namespace bench
