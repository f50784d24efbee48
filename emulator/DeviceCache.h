#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "emulator/DeviceFiles.h"
#include "emulator/DeviceFolder.h"
#include "emulator/FolderWatch.h"
#include "emulator/VolumeHold.h"

namespace emulator {

using DeviceLoad = std::variant<DeviceRecord, DeviceDamage>;

// Every device folder as read at one moment: the sound devices and the damaged ones, each
// sorted by serial. `generation` differs between any two surveys that differ.
struct DeviceSurvey {
    std::uint64_t generation = 0;
    std::vector<DeviceRecord> devices;
    std::vector<DeviceDamage> damaged;
};

// The device folders of a state directory as this process keeps them between calls: each
// folder read and checked once, then read again only when its watch (FolderWatch) says that
// what describes it changed, and its files kept open (DeviceFiles). Without inotify every
// call reads everything afresh. Thread-safe; in a child after fork() it starts over.
class DeviceCache {
public:
    explicit DeviceCache(std::string devicesFolder);
    ~DeviceCache();
    DeviceCache(const DeviceCache&) = delete;
    DeviceCache& operator=(const DeviceCache&) = delete;

    // Every device folder as it is now. Shared and never changed: a new one after a change.
    std::shared_ptr<const DeviceSurvey> survey();
    // One device folder as it is now; nothing when there is no such folder.
    std::shared_ptr<const DeviceLoad> load(const std::string& serial);
    // Runs `work` holding the device's lock (other threads of this process and other
    // processes kept out), with the folder as read under that lock and its open files.
    // false, and `work` not run, when there is no such folder or it went away meanwhile.
    bool withLock(const std::string& serial, const std::function<void(const DeviceLoad&, DeviceFiles&)>& work);
    // Runs `work` with the device folder as it is now, without its lock (other threads of
    // this process kept off its files): for what changes nothing and reaches no flash, which
    // may be answered from the state as last read once the watch has been looked at. Returns
    // what `work` returns; false when there is no such folder.
    bool peek(const std::string& serial, const std::function<bool(const DeviceLoad&, DeviceFiles&)>& work);
    // A hold on the volume of a LUN of a device folder already known (VolumeHold); nothing
    // when there is no such folder or someone else has the volume locked.
    std::unique_ptr<VolumeHold> holdVolume(const std::string& serial, std::uint8_t lun);

private:
    struct Slot {
        explicit Slot(const std::string& folder) : files(folder) {}
        std::mutex inUse;                       // held around a command, with the lock file
        DeviceFiles files;                      // used under inUse only
        std::shared_ptr<const DeviceLoad> loaded;
        bool stale = true;                      // read again at next use
        std::atomic<bool> reopen{false};        // journal or flash image replaced
        std::atomic<bool> moved{false};         // the folder itself was removed or replaced
        std::atomic<unsigned> incarnation{0};   // counts the times it was
        std::mutex volumesMutex;
        std::map<std::uint8_t, std::pair<unsigned, std::shared_ptr<VolumeLockFile>>> volumes;
    };

    // Everything below runs under _mutex.
    void refresh();
    void rescan();
    std::shared_ptr<Slot> slot(const std::string& serial);
    void markStale(Slot& slot);
    void markMoved(Slot& slot);
    void watch(const std::string& serial);
    // After the flash image was written to: whether it still holds the whole capacity.
    bool imageStillFits(const Slot& slot, const std::string& serial) const;
    // The slot of a folder already known, without a look at the watch; else slot().
    std::shared_ptr<Slot> knownSlot(const std::string& serial);
    std::shared_ptr<const DeviceLoad> current(Slot& slot, const std::string& serial);
    void startOver();

    std::mutex _mutex;
    std::string _folder;
    std::unique_ptr<FolderWatch> _watch;
    std::map<std::string, std::shared_ptr<Slot>> _slots;
    std::set<std::string> _touched;    // names in the devices folder to look at again
    std::set<std::string> _unwatched;  // device folders that could not be watched
    bool _someStale = true;            // a slot is stale: a survey reads it again
    bool _rescan = true;
    std::uint64_t _generation = 1;
    std::shared_ptr<const DeviceSurvey> _survey;
    unsigned _epoch = 0;
};

}  // namespace emulator
