/*
 * Implements named mutexes that every process of the host shares, each one a lock file held with
 * flock, plus a recursion depth per handle kept in memory. create opens the file under a new
 * handle. wait takes the lock by polling with a growing sleep, then reads and sets the one-byte
 * owner mark. release and close go through giveUp, which clears the mark before unlocking. _lock
 * guards only the handle map.
 */
#include "platform/host/LockFileMutexes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/OsError.h"

namespace platform {
namespace {

constexpr char kOwned = 1;
constexpr char kFree = 0;

bool plainCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '#' || c == '&' ||
           c == '{' || c == '}';
}

}  // namespace

LockFileMutexes::~LockFileMutexes()
{
    for (auto& [handle, m] : _mutexes) {
        giveUp(*m);
        ::close(m->fd);
    }
}

std::string LockFileMutexes::lockPath(const std::string& name) const
{
    std::string file;
    for (char c : name) {
        // A leading '.' is escaped as well, so no file is named "." or "..", or starts with a dot:
        // ".a/b" becomes "%2Ea%2Fb.lock".
        if (plainCharacter(c) && !(file.empty() && c == '.')) {
            file += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            file += hex;
        }
    }
    return _directory + "/" + file + ".lock";
}

OsHandle LockFileMutexes::create(const std::string& name, int& osError)
{
    std::error_code ignored;
    std::filesystem::create_directories(_directory, ignored);
    // Each create opens its own descriptor, and a flock belongs to the open file, so two handles
    // for one name in this process contend like two processes.
    const int fd = ::open(lockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Any open failure other than EACCES is reported as a missing path.
        osError = errno == EACCES ? oserr::kAccessDenied : oserr::kPathNotFound;
        return kInvalidHandle;
    }
    auto m = std::make_unique<Mutex>();
    m->fd = fd;
    std::lock_guard guard(_lock);
    const OsHandle handle = _next++;
    _mutexes.emplace(handle, std::move(m));
    osError = 0;
    return handle;
}

LockFileMutexes::Mutex* LockFileMutexes::find(OsHandle handle)
{
    std::lock_guard guard(_lock);
    auto it = _mutexes.find(handle);
    return it == _mutexes.end() ? nullptr : it->second.get();
}

WaitResult LockFileMutexes::wait(OsHandle handle, std::uint32_t timeoutMs)
{
    Mutex* m = find(handle);
    if (!m)
        return WaitResult::Failed;
    // A wait by the current owner only counts one more level; the file lock is already held.
    if (m->depth > 0) {
        ++m->depth;
        return WaitResult::Signalled;
    }
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    // Failed non-blocking attempts sleep 200, 400, 800 µs and so on, each pause capped at 10 ms,
    // until the deadline passes.
    auto step = microseconds(200);
    while (::flock(m->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return WaitResult::Failed;
        if (steady_clock::now() >= deadline)
            return WaitResult::TimedOut;
        std::this_thread::sleep_for(step);
        step = std::min<microseconds>(step * 2, milliseconds(10));
    }
    char mark = kFree;
    // A mark still set means the last owner never reached giveUp. A new, empty file reads no byte
    // and counts as free.
    const bool abandoned = ::pread(m->fd, &mark, 1, 0) == 1 && mark == kOwned;
    mark = kOwned;
    if (::pwrite(m->fd, &mark, 1, 0) != 1) {
        ::flock(m->fd, LOCK_UN);
        return WaitResult::Failed;
    }
    m->depth = 1;
    return abandoned ? WaitResult::Abandoned : WaitResult::Signalled;
}

void LockFileMutexes::giveUp(Mutex& m)
{
    if (m.depth == 0)
        return;
    m.depth = 0;
    // The mark is cleared before the unlock, so the next owner never sees a stale mark after a
    // clean release.
    const char mark = kFree;
    // Clearing the mark can only fail with the file gone; the lock goes regardless.
    [[maybe_unused]] const auto written = ::pwrite(m.fd, &mark, 1, 0);
    ::flock(m.fd, LOCK_UN);
}

void LockFileMutexes::release(OsHandle handle)
{
    Mutex* m = find(handle);
    if (!m || m->depth == 0)
        return;
    if (--m->depth == 0) {
        // giveUp returns at once on depth 0, so the depth is set back to 1 to let it clear the
        // mark and unlock.
        m->depth = 1;
        giveUp(*m);
    }
}

void LockFileMutexes::close(OsHandle handle)
{
    std::unique_ptr<Mutex> m;
    {
        std::lock_guard guard(_lock);
        auto it = _mutexes.find(handle);
        if (it == _mutexes.end())
            return;
        m = std::move(it->second);
        _mutexes.erase(it);
    }
    // Unlocking and closing happen after the map lock is dropped, so other handles are not held up
    // meanwhile.
    giveUp(*m);
    ::close(m->fd);
}

}  // namespace platform
