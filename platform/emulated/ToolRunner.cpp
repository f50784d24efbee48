/*
 * Locates host programs by name and runs them without a shell, collecting what they print.
 * findTool turns a bare name into an absolute executable path. runTool spawns that program with
 * posix_spawn, with standard input on /dev/null and standard output and error on pipes. It then
 * polls the pipes until both reach end of file or the deadline passes. A timed-out child gets
 * SIGKILL, and the child is always reaped with waitpid before the result is returned.
 */
#include "platform/emulated/ToolRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform::emulated {
namespace {

// True only for an existing regular file that access() lets the real user execute; a directory
// with its execute bit set fails the S_ISREG test.
bool isExecutable(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Both ends are opened close-on-exec, so the child keeps only the copies dup2 puts on its standard
// streams. ok is false when pipe2 failed, leaving both ends at -1; closeRead and closeWrite may be
// called repeatedly.
class Pipe {
public:
    Pipe() { ok = ::pipe2(fds, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (fds[0] >= 0)
            ::close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
    bool ok = false;
};

// Drops every inherited entry whose name (the text before the first '=') matches an override's
// name, then appends the overrides, so "PATH=/x" replaces the inherited PATH; overrides are not
// deduplicated among themselves.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> merged;
    auto key = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& o : overrides)
            replaced = replaced || key(o) == key(entry);
        if (!replaced)
            merged.push_back(entry);
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The pointers aim into the strings' own buffers, so the strings must stay alive and unchanged
// until the spawn; the trailing null ends the list as exec-style calls require.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string findTool(const std::string& name)
{
    // A name holding a slash is refused rather than treated as a path.
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::string all(path);
        // Splits PATH on ':' and skips empty fields, so "/a::b" gives "/a" and "b"; looping while
        // at <= size takes the last field, and the loop ends once at passes the end.
        for (std::size_t at = 0; at <= all.size();) {
            const std::size_t end = std::min(all.find(':', at), all.size());
            if (end > at)
                folders.push_back(all.substr(at, end - at));
            at = end + 1;
        }
    }
    for (const char* extra : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
        folders.emplace_back(extra);
    for (const auto& folder : folders) {
        const std::string candidate = folder + "/" + name;
        // Relative folders such as "b" are skipped, so the result is always absolute; the first
        // executable match wins, PATH folders before the fixed ones.
        if (folder[0] == '/' && isExecutable(candidate))
            return candidate;
    }
    return {};
}

ToolResult runTool(const std::string& name, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, bool captureOut, int timeoutSeconds)
{
    ToolResult result;
    const std::string program = findTool(name);
    if (program.empty()) {
        result.startError = ENOENT;
        return result;
    }
    Pipe out, err;
    if (!out.ok || !err.ok) {
        result.startError = errno;
        return result;
    }
    // argv[0] is the bare name, not the resolved path.
    std::vector<std::string> argv{name};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = mergedEnvironment(environment);
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureOut)
        posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
    // The tool starts with default signal handling, whatever this process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    // An empty mask means the child starts with no signals blocked, whatever this process blocks.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argvPointers.data(),
                                      envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn reports its failure as a returned error number, not through errno.
    if (spawned != 0) {
        result.startError = spawned;
        return result;
    }
    result.started = true;
    // Closing the parent's write ends lets read() see end of file once the child and anything
    // holding its streams are gone; without this the loop would run to the deadline. When output
    // is not captured, out has no writer at all and its read end is closed at once.
    out.closeWrite();
    err.closeWrite();
    if (!captureOut)
        out.closeRead();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[65536];
    while (out.fds[0] >= 0 || err.fds[0] >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (Pipe* p : {&out, &err})
            if (p->fds[0] >= 0)
                fds[count++] = pollfd{p->fds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        // Each wait is capped at one second so the deadline is checked again. EINTR just repeats
        // the loop, while any other poll failure stops reading and falls through to waitpid.
        const int ready = ::poll(fds, count, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            // A ready descriptor is matched back to its pipe by number. End of file, or a read
            // error other than EINTR, closes that pipe's read end, which drops it from the next
            // poll.
            Pipe& p = fds[i].fd == out.fds[0] ? out : err;
            std::string& sink = &p == &out ? result.out : result.err;
            const ssize_t n = ::read(p.fds[0], buffer, sizeof buffer);
            if (n > 0)
                sink.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                p.closeRead();
        }
    }
    if (result.timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // -1 when the child was killed for the timeout or ended by a signal, otherwise its exit
    // status.
    result.exitCode = (!result.timedOut && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace platform::emulated
