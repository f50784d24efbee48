/*
 * Keeps one device folder's lock file, flash image and journal open across commands, opening each
 * on its first use. lock() opens the lock file read-only once and takes an exclusive flock on it,
 * remembering the file's device and inode so lockIsCurrent() can tell whether the folder's path
 * still names that same file. The journal is opened in append mode and written one whole line per
 * write call. reopen() drops the journal descriptor and the image so the next use opens the files
 * at their paths again.
 */
#include "emulator/DeviceFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "emulator/DeviceFolder.h"

namespace emulator {

DeviceFiles::~DeviceFiles()
{
    // Closing the lock descriptor also drops any flock still held through it; the journal and the
    // image are released after it.
    forgetLock();
    reopen();
}

bool DeviceFiles::lock()
{
    // The descriptor is kept and reused by later calls; only forgetLock() makes the next call open
    // the path afresh.
    if (_lockFd < 0) {
        // Read-only: closing it leaves no write event for the folder's watchers.
        _lockFd = ::open((_folder + "/" + kLockFile).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        if (_lockFd < 0)
            return false;
        struct stat st {};
        ::fstat(_lockFd, &st);
        // Device and inode identify the file itself, not its path, so a lock file made again under
        // the same name compares unequal.
        _lockDevice = st.st_dev;
        _lockInode = st.st_ino;
    }
    // Blocks until the lock is exclusive; a wait cut short by a signal (EINTR) starts again, any
    // other error gives false.
    while (::flock(_lockFd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

void DeviceFiles::unlock()
{
    if (_lockFd >= 0)
        ::flock(_lockFd, LOCK_UN);
}

bool DeviceFiles::lockIsCurrent() const
{
    struct stat st {};
    // False when no lock file is open, when the path no longer exists, or when it names another
    // file (other inode or other device).
    return _lockFd >= 0 && ::stat((_folder + "/" + kLockFile).c_str(), &st) == 0 && st.st_dev == _lockDevice &&
           st.st_ino == _lockInode;
}

void DeviceFiles::forgetLock()
{
    if (_lockFd >= 0)
        ::close(_lockFd);
    _lockFd = -1;
}

SparseImage& DeviceFiles::image()
{
    // Made on first use and kept until reopen() or destruction.
    if (!_image)
        _image = std::make_unique<SparseImage>(_folder + "/" + kImageFile);
    return *_image;
}

void DeviceFiles::appendJournal(const std::string& line)
{
    if (_journalFd < 0) {
        _journalFd = ::open((_folder + "/" + kJournalFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (_journalFd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open the journal in " + _folder);
    }
    // One write per line: with O_APPEND the line lands whole after the others.
    ssize_t n;
    // A signal before anything was written is retried; a short write counts as failure and is
    // reported as EIO, since errno says nothing then.
    do
        n = ::write(_journalFd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(line.size()))
        throw std::system_error(n < 0 ? errno : EIO, std::generic_category(), "cannot append to the journal in " + _folder);
}

void DeviceFiles::reopen()
{
    if (_journalFd >= 0)
        ::close(_journalFd);
    _journalFd = -1;
    // Resetting the pointer closes the image; image() then opens the file at its path again.
    _image.reset();
}

}  // namespace emulator
