#pragma once
// Timing whole processes for the benchmarks that start programs: wall time from fork until
// the program ends (or reports an instant of its own), and its peak resident memory.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Run {
    double ms = 0;
    long maxRssKiB = 0;
};

// Monotonic clock in nanoseconds, comparable across processes.
std::uint64_t NowNs();

// Starts `args` (args[0] is the program's path) with its output to /dev/null and this
// process's environment. With `report` the child gets a pipe in $BENCH_REPORT_FD and the run
// ends at the NowNs() instant it writes there (or when it exits without writing one); else
// when it exits. A program that does not exit with 0 ends the benchmark.
Run Spawn(std::vector<std::string> args, bool report = false);

// One table row: "| what | median | fastest | peak memory |".
void Print(const std::string& what, std::vector<Run> runs);

}  // namespace bench
