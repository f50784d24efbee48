/*
 * Implements the Files seam and its helpers with POSIX calls, turning errno into the seam's error
 * codes. openWrite hands out an FdWriter that owns the descriptor and keeps the first error it
 * meets, which flush and close then return. remove refuses a file being executed before unlinking
 * it.
 */
#include "platform/host/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/OsError.h"

namespace platform {
namespace {

class FdWriter final : public FileWriter {
public:
    explicit FdWriter(int fd) : _fd(fd) {}
    ~FdWriter() override { close(); }

    std::size_t write(std::span<const std::uint8_t> bytes) override
    {
        std::size_t done = 0;
        while (_fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(_fd, bytes.data() + done, bytes.size() - done);
            // Retries interrupted calls and partial writes; a write of zero bytes counts as EIO so
            // the loop cannot spin.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                _error = osErrorFromErrno(n < 0 ? errno : EIO);
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }
    // Nothing is synced: flush only reports the kept error.
    int flush() override { return _error; }
    int close() override
    {
        if (_fd >= 0) {
            // A failing close is recorded only if no earlier error was kept.
            if (::close(_fd) != 0 && _error == 0)
                _error = osErrorFromErrno(errno);
            _fd = -1;
        }
        return _error;
    }

private:
    int _fd;
    int _error = 0;
};

// A file that a running process executes cannot be written or replaced, as on a system
// that keeps running program files open.
bool isRunningProgram(const std::string& path)
{
    // Opening a file that is being executed for writing fails with ETXTBSY; O_NONBLOCK keeps a
    // FIFO from blocking the probe. Any other failure returns false and lets unlink report its own
    // error.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ETXTBSY;
}

}  // namespace

int osErrorFromErrno(int error)
{
    switch (error) {
    case 0: return oserr::kSuccess;
    case ENOENT: return oserr::kFileNotFound;
    case ENOTDIR: return oserr::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return oserr::kAccessDenied;
    case ETXTBSY:
    case EBUSY: return oserr::kSharingViolation;
    case EINVAL: return oserr::kInvalidParameter;
    case ENOSPC: return oserr::kGenFailure;
    default: return oserr::kIoDevice;
    }
}

bool splitDrivePath(const std::string& path, char& letter, std::string& rest)
{
    // "E:" gives 'E' and an empty rest, "e:/x" gives 'E' and "x"; "E:x" and "1:" are refused.
    if (path.size() < 2 || path[1] != ':')
        return false;
    const char c = path[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return false;
    if (path.size() > 2 && path[2] != '/' && path[2] != '\\')
        return false;
    // Clearing bit 0x20 upper-cases an ASCII letter.
    letter = static_cast<char>(c & ~0x20);
    rest = path.size() > 3 ? path.substr(3) : std::string();
    return true;
}

std::unique_ptr<FileWriter> HostFiles::openWrite(const std::string& path, int& osError)
{
    char letter = 0;
    std::string rest;
    // Drive paths are refused here rather than opened as relative names.
    if (splitDrivePath(path, letter, rest)) {
        osError = oserr::kPathNotFound;
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        osError = osErrorFromErrno(errno);
        return nullptr;
    }
    osError = 0;
    return std::make_unique<FdWriter>(fd);
}

int HostFiles::readAll(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // out is left untouched when the file cannot be opened; after a read error it keeps what was
    // read so far.
    if (fd < 0)
        return osErrorFromErrno(errno);
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = osErrorFromErrno(errno);
            ::close(fd);
            return error;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

int HostFiles::remove(const std::string& path)
{
    // The check runs before unlink, which removes a name even while a process runs it.
    if (isRunningProgram(path))
        return oserr::kSharingViolation;
    if (::unlink(path.c_str()) != 0)
        return osErrorFromErrno(errno);
    return 0;
}

int HostFiles::setMode(const std::string& path, unsigned mode)
{
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0)
        return osErrorFromErrno(errno);
    return 0;
}

}  // namespace platform
