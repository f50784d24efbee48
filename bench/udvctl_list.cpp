// `udvctl list` in a fresh process with one stand-in drive plugged in beside the same with 32,
// runs interleaved, real time.
//   bench_udvctl_list [RUNS]        (default 15)
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ProcessRun.h"
#include "bench/StandInDrives.h"

int main(int argc, char** argv)
{
    // RUNS comes from the first argument; atoi turns non-numeric text into 0, which means no runs
    // and empty timing lists.
    const int runs = argc >= 2 ? std::atoi(argv[1]) : 15;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    // udvctl is found from the resolved path of this executable, in a tools folder next to its
    // parent folder, so the working directory does not matter.
    const std::string udvctl = (std::filesystem::path(self).parent_path() / "../tools/udvctl").string();
    ::setenv("UDV_PLATFORM", "emulated", 1);
    ::unsetenv("UDV_EMULATOR_CLOCK");

    const int counts[] = {1, 32};
    std::vector<std::string> dirs;
    for (int count : counts)
        dirs.push_back(bench::MakeStandInDrives("LIST", count));
    std::vector<std::vector<bench::Run>> times(dirs.size());
    // Each round runs the 1-drive and the 32-drive directory back to back, so any drift in machine
    // load falls on both counts alike.
    for (int i = 0; i < runs; ++i) {
        for (std::size_t d = 0; d < dirs.size(); ++d) {
            ::setenv("UDV_EMULATOR_DIR", dirs[d].c_str(), 1);
            // The child inherits the environment, so the UDV_EMULATOR_DIR set just above decides
            // which drive directory it sees.
            times[d].push_back(bench::Spawn({udvctl, "list"}));
        }
    }
    std::printf("| Drives plugged in | median | fastest | peak memory (max RSS) |\n|---|---|---|---|\n");
    for (std::size_t d = 0; d < dirs.size(); ++d) {
        bench::Print("udvctl list, " + std::to_string(counts[d]) + (counts[d] == 1 ? " drive" : " drives"), times[d]);
        // Each directory is removed only after its row is printed.
        std::filesystem::remove_all(dirs[d]);
    }
    return 0;
}
