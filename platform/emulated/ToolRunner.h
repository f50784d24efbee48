#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::emulated {

// What a host tool did.
struct ToolResult {
    bool started = false;   // false: not found, or it could not be executed (see startError)
    int startError = 0;     // errno when it did not start
    bool timedOut = false;  // killed after its time limit
    int exitCode = -1;      // its exit status; -1 when it died of a signal or never ran
    std::string out;        // standard output (when captured)
    std::string err;        // standard error
};

// The full path of a host tool by name: the folders of PATH, then /usr/sbin, /sbin,
// /usr/bin and /bin (mkfs.ntfs and ntfscp live in sbin, which a user's PATH may lack).
// Empty when there is none.
std::string findTool(const std::string& name);

// Runs a host tool with an argument vector (no shell is involved: no argument is ever
// parsed as shell text). Standard input is /dev/null; standard output is captured when
// `captureOut` (else dropped), standard error always. The environment is the process's own
// with `environment` ("NAME=value") overriding. Waits at most `timeoutSeconds`, then kills it.
ToolResult runTool(const std::string& name, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {}, bool captureOut = false,
                   int timeoutSeconds = 300);

}  // namespace platform::emulated
