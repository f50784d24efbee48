/*
 * Runs a shell command through popen, collects its standard output in 4096-byte chunks and turns
 * pclose's status into an exit code.
 */
#include "tests/support/CommandRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace testsupport {

ToolRun RunCommand(const std::string& command)
{
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        run.output.append(chunk.data(), n);
    const int status = pclose(pipe);
    // If the pipe was never opened, or the command did not exit normally (e.g. killed by a
    // signal), the exit code is -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport
