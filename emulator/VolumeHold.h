#pragma once
#include <memory>
#include <mutex>
#include <string>

namespace emulator {

// One volume's lock file as this process holds it (volume-<lun>.lock): a single descriptor,
// shared by all of the process's holds on the volume, locked shared while any of them has the
// volume open and exclusive while one has it locked. Kept open between holds.
struct VolumeLockFile {
    explicit VolumeLockFile(const std::string& path);
    ~VolumeLockFile();
    VolumeLockFile(const VolumeLockFile&) = delete;
    VolumeLockFile& operator=(const VolumeLockFile&) = delete;

    // Whether this process opened it (not a parent it was forked from): a child never lets go
    // of the lock it shares with its parent.
    bool ours() const;

    std::mutex mutex;
    int fd = -1;
    int holders = 0;
    bool locked = false;
    unsigned epoch = 0;  // forkEpoch() when opened
};

// A program's hold on a LUN's volume while it has it open for data. Other programs count it:
// none of them can lock the volume meanwhile, and while one of them has it locked no hold is
// given (DeviceStore::holdVolume).
class VolumeHold {
public:
    // Joins the volume's holders; held() false when someone else has the volume locked.
    explicit VolumeHold(std::shared_ptr<VolumeLockFile> file);
    ~VolumeHold();
    VolumeHold(const VolumeHold&) = delete;
    VolumeHold& operator=(const VolumeHold&) = delete;

    bool held() const { return _held; }
    // Locks the volume: false when anyone else (another hold of this process, or another
    // program) has it open; the hold stays as it was.
    bool lock();
    void unlock();

private:
    std::shared_ptr<VolumeLockFile> _file;
    bool _held = false;
    bool _locked = false;
};

}  // namespace emulator
