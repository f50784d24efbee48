#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "emulator/SparseImage.h"

namespace emulator {

// The files of one device folder that its commands use, kept open between commands: the
// lock file (flock, held exclusively around each command), the flash image and the journal
// (appended to). Opened on first use. Not thread-safe: one thread at a time (DeviceCache
// keeps this process's threads apart, the lock file other processes).
class DeviceFiles {
public:
    explicit DeviceFiles(std::string folder) : _folder(std::move(folder)) {}
    ~DeviceFiles();
    DeviceFiles(const DeviceFiles&) = delete;
    DeviceFiles& operator=(const DeviceFiles&) = delete;

    // Takes the device lock, waiting for other holders. false when the lock file cannot be
    // opened (the folder is gone).
    bool lock();
    void unlock();
    // Whether the lock file held is still the folder's, not one of a folder removed (and
    // perhaps made again) since it was opened.
    bool lockIsCurrent() const;
    // Closes the lock file (not held), so the next lock() opens the folder's present one.
    void forgetLock();

    SparseImage& image();
    // Appends one whole line (O_APPEND, one write). Throws std::system_error on failure.
    void appendJournal(const std::string& line);
    // The journal or the flash image was replaced: both are opened afresh at their next use.
    void reopen();

private:
    std::string _folder;
    int _lockFd = -1;
    dev_t _lockDevice = 0;
    ino_t _lockInode = 0;
    int _journalFd = -1;
    std::unique_ptr<SparseImage> _image;
};

}  // namespace emulator
