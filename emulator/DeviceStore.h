#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"
#include "emulator/DeviceFolder.h"
#include "emulator/FaultPlan.h"
#include "emulator/ScsiCommand.h"

namespace emulator {

// A failure of a store operation, with a message fit for the user.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Outcome of reading a LUN's bytes the way the host reads them. InUse: another program
// holds the LUN's volume (withLunBytes only).
enum class LunRead { Ok, NotPresent, Locked, OutOfRange, IoError, InUse };

class DeviceCache;
class DeviceFiles;
class SparseImage;
class VolumeHold;
struct DeviceSurvey;
struct LunView;

// A LUN's bytes as a host-side file-system tool reaches them, inside DeviceStore::withLunBytes
// (under the device lock, so no command that reaches the flash interleaves). Offsets are
// bytes from the LUN's first sector; anything past the LUN's end is refused (false).
class LunBytes {
public:
    LunBytes(SparseImage& image, std::uint64_t start, std::uint64_t size, bool writable)
        : _image(image), _start(start), _size(size), _writable(writable)
    {
    }
    std::uint64_t size() const { return _size; }
    // false for a CD-ROM LUN or a write-protected drive: writes are refused.
    bool writable() const { return _writable; }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out);
    // Zeros are kept as holes.
    bool write(std::uint64_t offset, std::span<const std::uint8_t> in);
    bool zero(std::uint64_t offset, std::uint64_t length);
    // The first range in [offset, end) that may hold data, as [first, last) LUN offsets;
    // nullopt when the rest reads as zero.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> nextData(std::uint64_t offset, std::uint64_t end);

private:
    bool inside(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= _size && length <= _size - offset;
    }
    SparseImage& _image;
    std::uint64_t _start;
    std::uint64_t _size;
    bool _writable;
};

// How withLunBytes treats the LUN's volume (volume-<n>.lock): Shared works beside programs
// that have it open and is refused while one holds it locked; Exclusive is refused while any
// other program has it open; Forced ignores it (a forced dismount).
enum class VolumeClaim { Shared, Exclusive, Forced };

// The stand-in drives of one state directory. Layout:
//   <root>/host.lock                   taken while devices are made, removed, plugged, unplugged
//   <root>/devices/<serial>/config.json  what the device is (written once)
//   <root>/devices/<serial>/state.json   controller state, plug state, armed faults
//   <root>/devices/<serial>/flash.img    the sparse flash image
//   <root>/devices/<serial>/journal.jsonl  the commands it received
//   <root>/devices/<serial>/lock       taken around every command
//   <root>/devices/<serial>/volume-<lun>.lock  held shared by open volumes, exclusive by a lock
// Several processes may use one directory at once; every method is safe against them.
// Every field of a device's files is checked whenever they are read (DeviceFolder.h): a
// device whose files do not make sense is damaged. It is listed apart (damaged()), may be
// looked at (damage()) and removed, and is to everything else as a device that is not there.
class DeviceStore {
public:
    explicit DeviceStore(std::string root);
    ~DeviceStore();
    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;
    const std::string& root() const { return _root; }

    // Makes a device (a serial is drawn when the configuration has none) and plugs it in
    // unless told not to; `initial` may adjust the first controller state (a password set
    // at the factory). Returns the serial. Nothing is left behind on failure.
    std::string create(DeviceConfig config, bool plug,
                       const std::function<void(ControllerState&)>& initial = {});
    // Removes the device, a damaged one too.
    void remove(const std::string& serial);
    void plug(const std::string& serial);
    void unplug(const std::string& serial);

    // Every device folder as it is now, sound and damaged. Kept between calls and read again
    // only where a file changed (DeviceCache), so asking is cheap; shared and never changed.
    std::shared_ptr<const DeviceSurvey> survey() const;
    // Every device that is not damaged, sorted by serial.
    std::vector<DeviceRecord> list() const;
    // Every damaged device, sorted by serial.
    std::vector<DeviceDamage> damaged() const;
    // The device, unless it is missing or damaged.
    std::optional<DeviceRecord> find(const std::string& serial) const;
    // What is wrong with the device; nothing when it is missing or sound.
    std::optional<DeviceDamage> damage(const std::string& serial) const;
    // Like find, but throws StoreError naming the serial (and the damage) when there is no
    // such device or it is damaged.
    DeviceRecord get(const std::string& serial) const;

    // Runs one command under the device lock; one that only reads what the controller keeps
    // (Controller::onlyReads) is answered from the state as last read, looked at again for
    // changes first. A device that is gone, damaged, unplugged, or plugged again since
    // `plugCount` answers TransportFault::Unplugged without seeing the command.
    ScsiReply execute(const std::string& serial, std::uint32_t plugCount, const ScsiCommand& command);

    // Runs `change` on the device's configuration and state under the device lock, as the
    // drive's USB side and HID endpoint do, and saves the state when it changed. false (and
    // `change` not run) when the device is gone, unplugged, or plugged again since `plugCount`.
    bool withPluggedDevice(const std::string& serial, std::uint32_t plugCount,
                           const std::function<void(const DeviceConfig&, ControllerState&)>& change);

    // A hold on a LUN's volume while a program has it open for data (VolumeHold.h): nothing
    // when there is no such device or another program has the volume locked.
    std::unique_ptr<VolumeHold> holdVolume(const std::string& serial, std::uint8_t lun);

    // Reads bytes of a LUN as the host sees them (`offset` in bytes).
    LunRead readLun(const std::string& serial, std::uint8_t lun, std::uint64_t offset, std::span<std::uint8_t> out);
    // Writes the LUN's bytes, as the host would read them, to a file (sparse where zero).
    // Refused while the LUN is locked behind the password or by a program holding its volume.
    void exportLun(const std::string& serial, std::uint8_t lun, const std::string& path);
    // Runs `work` on a LUN's bytes under the device lock, as a host-side file-system tool
    // reaches them. NotPresent when the device is gone, unplugged, plugged again since
    // `plugCount` or has no such LUN; Locked while its area is locked behind the password;
    // InUse when `claim` cannot be had; else Ok (`work` ran).
    LunRead withLunBytes(const std::string& serial, std::uint32_t plugCount, std::uint8_t lun, VolumeClaim claim,
                         const std::function<void(LunBytes&)>& work);

    void addFault(const std::string& serial, const FaultRule& rule);
    void clearFaults(const std::string& serial);
    // Changes the controller state under the device lock (tests and tools).
    void modifyState(const std::string& serial, const std::function<void(ControllerState&)>& change);

    std::string devicePath(const std::string& serial) const;
    std::string imagePath(const std::string& serial) const;
    std::string journalPath(const std::string& serial) const;
    std::string volumeLockPath(const std::string& serial, std::uint8_t lun) const;

private:
    std::string devicesPath() const;
    std::string hostLockPath() const;
    std::string newSerial() const;
    void saveState(const std::string& serial, const ControllerState& state) const;
    // Whether the devices folder holds a (not hidden) folder of that name, sound or damaged.
    bool hasFolder(const std::string& serial) const;
    // The device, or StoreError naming the serial and the damage.
    static DeviceRecord recordOf(const std::variant<DeviceRecord, DeviceDamage>& loaded);
    // withPluggedDevice, with the device's open files.
    bool withPluggedFiles(const std::string& serial, std::uint32_t plugCount,
                          const std::function<void(const DeviceConfig&, ControllerState&, DeviceFiles&)>& change);
    void exportLocked(const DeviceRecord& record, std::uint8_t lun, SparseImage& image, const std::string& path) const;

    std::string _root;
    std::unique_ptr<DeviceCache> _cache;
};

}  // namespace emulator
