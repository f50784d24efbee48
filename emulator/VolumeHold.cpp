/*
 * Counts this process's holds on one volume lock file and maps them onto flock. The first hold
 * takes a shared lock and the last one releases it; a sole holder may convert it to exclusive and
 * back. All counting happens under the file's mutex. Holds in a forked child leave the lock alone.
 */
#include "emulator/VolumeHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "emulator/ForkEpoch.h"

namespace emulator {
namespace {

bool takeLock(int fd, int operation)
{
    // LOCK_NB makes a conflicting lock fail at once instead of waiting; only a call interrupted by
    // a signal is retried.
    while (::flock(fd, operation | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

}  // namespace

VolumeLockFile::VolumeLockFile(const std::string& path)
    : fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600)), epoch(forkEpoch())
{
}

bool VolumeLockFile::ours() const { return epoch == forkEpoch(); }

VolumeLockFile::~VolumeLockFile()
{
    if (fd >= 0)
        ::close(fd);
}

VolumeHold::VolumeHold(std::shared_ptr<VolumeLockFile> file) : _file(std::move(file))
{
    std::lock_guard guard(_file->mutex);
    // Locked by one of this process's own holds: nobody else may have it open.
    if (_file->fd < 0 || _file->locked)
        return;
    // Only the first holder takes the shared lock; later holds ride on the same descriptor's lock.
    // A failure here leaves held() false.
    if (_file->holders == 0 && !takeLock(_file->fd, LOCK_SH))
        return;
    ++_file->holders;
    _held = true;
}

VolumeHold::~VolumeHold()
{
    if (!_held || !_file->ours())
        return;
    std::lock_guard guard(_file->mutex);
    if (_locked)
        _file->locked = false;
    if (--_file->holders == 0)
        ::flock(_file->fd, LOCK_UN);
}

bool VolumeHold::lock()
{
    std::lock_guard guard(_file->mutex);
    if (_locked)
        return true;
    // Converting to exclusive needs this to be the process's only hold. Another program's shared
    // lock makes the exclusive flock fail.
    if (!_held || _file->holders != 1 || !_file->ours())
        return false;
    if (!takeLock(_file->fd, LOCK_EX)) {
        // A failed conversion may have let go of the shared lock too: take it back.
        takeLock(_file->fd, LOCK_SH);
        return false;
    }
    _file->locked = _locked = true;
    return true;
}

void VolumeHold::unlock()
{
    std::lock_guard guard(_file->mutex);
    if (!_locked || !_file->ours())
        return;
    takeLock(_file->fd, LOCK_SH);
    _file->locked = _locked = false;
}

}  // namespace emulator
