#include "emulator/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace emulator {
namespace {

int operation(FileLock::Mode mode) { return mode == FileLock::Mode::Shared ? LOCK_SH : LOCK_EX; }

bool takeLock(int fd, int op)
{
    while (::flock(fd, op) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

}  // namespace

FileLock::FileLock(const std::string& path, Mode mode) : FileLock(path, mode, true) {}

FileLock::FileLock(const std::string& path, Mode mode, bool wait)
{
    // Read-only: a lock file is never written, and closing it leaves no write event behind
    // for those who watch the folder.
    _fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open lock file " + path);
    _held = takeLock(_fd, operation(mode) | (wait ? 0 : LOCK_NB));
}

FileLock::FileLock(FileLock&& other) noexcept : _fd(other._fd), _held(other._held)
{
    other._fd = -1;
    other._held = false;
}

FileLock::~FileLock()
{
    if (_fd >= 0)
        ::close(_fd);  // closing drops the lock
}

bool FileLock::convert(Mode mode)
{
    if (_fd < 0)
        return false;
    // A failed conversion leaves no lock at all; the caller takes back what it can.
    _held = takeLock(_fd, operation(mode) | LOCK_NB);
    return _held;
}

}  // namespace emulator
