#pragma once
#include <string>

// A command run through the shell, as a test runs a tool in its own process.
namespace testsupport {

struct ToolRun {
    int exitCode = -1;
    std::string output;  // what the command wrote to standard output (and what it redirects there)
};

// Runs `command` with /bin/sh and collects its standard output and exit code.
ToolRun RunCommand(const std::string& command);

}  // namespace testsupport
