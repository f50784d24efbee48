#pragma once
#include <string>

namespace emulator {

// An advisory lock on a file (flock), held while the object lives. Locks taken through
// different FileLock objects exclude each other, in one process or across processes, and
// the system drops them when their holder dies.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    // Blocks until the lock is held. Throws std::system_error when the file cannot be opened.
    FileLock(const std::string& path, Mode mode);
    // Tries once; held() tells whether it got the lock.
    FileLock(const std::string& path, Mode mode, bool wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;

    bool held() const { return _held; }
    // Changes the mode without waiting; false (and no lock held at all) when another holder
    // prevents it.
    bool convert(Mode mode);

private:
    int _fd = -1;
    bool _held = false;
};

}  // namespace emulator
