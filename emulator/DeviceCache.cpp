/*
 * Caches the device folders of a devices directory, with one Slot per folder holding its parsed
 * load and open files. Each public call takes _mutex and runs refresh, which turns the watch's
 * change reports into stale, moved and reopen flags. It then runs rescan, which matches the slots
 * to a listing of the folder. current reloads a stale slot. _generation rises whenever the set of
 * slots or a load changes, which lets survey hand back its last result unchanged. withLock and
 * peek run the caller's work outside _mutex, under the slot's inUse mutex. A changed forkEpoch
 * makes the next refresh start over.
 */
#include "emulator/DeviceCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "emulator/ForkEpoch.h"

namespace fs = std::filesystem;

namespace emulator {

DeviceCache::DeviceCache(std::string devicesFolder)
    : _folder(std::move(devicesFolder)), _watch(std::make_unique<FolderWatch>(_folder)), _epoch(forkEpoch())
{
}

DeviceCache::~DeviceCache() = default;

// Every slot and the watch are dropped, and a rescan and full reload are forced. The generation is
// bumped so that a survey built before is not reused.
void DeviceCache::startOver()
{
    // The parent's descriptors stay the parent's: this process opens its own.
    _slots.clear();
    _touched.clear();
    _unwatched.clear();
    _watch = std::make_unique<FolderWatch>(_folder);
    _rescan = true;
    _someStale = true;
    _survey.reset();
    ++_generation;
    _epoch = forkEpoch();
}

void DeviceCache::refresh()
{
    // The epoch differs in a child process after fork.
    if (_epoch != forkEpoch())
        startOver();
    FolderWatch::Changes changes = _watch->changes();
    // When the watch reports everything changed, every known slot is treated as moved and is
    // watched again.
    if (changes.everything) {
        _rescan = true;
        for (auto& [serial, slot] : _slots) {
            markMoved(*slot);
            watch(serial);
        }
    }
    // A name that changed in the devices folder forces a listing. A known slot of that name is
    // treated as moved, because its folder may have been replaced.
    for (const auto& name : changes.folders) {
        _rescan = true;
        _touched.insert(name);
        if (const auto it = _slots.find(name); it != _slots.end())
            markMoved(*it->second);
    }
    for (const auto& serial : changes.devices)
        if (const auto it = _slots.find(serial); it != _slots.end())
            markStale(*it->second);
    // After a write to a flash image, the cached load is kept unless the image no longer covers
    // the whole capacity.
    for (const auto& serial : changes.written)
        if (const auto it = _slots.find(serial); it != _slots.end() && !imageStillFits(*it->second, serial))
            markStale(*it->second);
    // Only the open files are reopened, at the slot's next use; the load stays as it is.
    for (const auto& serial : changes.reopened)
        if (const auto it = _slots.find(serial); it != _slots.end())
            it->second->reopen = true;
    // A folder that cannot be watched is read again at every use.
    for (const auto& serial : _unwatched)
        markMoved(*_slots.at(serial));
}

// The incarnation bump makes holdVolume create new volume lock files for the replaced folder.
void DeviceCache::markMoved(Slot& slot)
{
    markStale(slot);
    slot.reopen = true;
    slot.moved = true;
    ++slot.incarnation;
}

// _someStale makes the next survey reload the stale slots.
void DeviceCache::markStale(Slot& slot)
{
    slot.stale = true;
    _someStale = true;
}

// A folder that fails to be watched goes into _unwatched, so that refresh marks it moved on every
// call.
void DeviceCache::watch(const std::string& serial)
{
    if (_watch->watch(serial))
        _unwatched.erase(serial);
    else
        _unwatched.insert(serial);
}

void DeviceCache::rescan()
{
    if (!_rescan)
        return;
    std::set<std::string> present;
    std::error_code error;
    // With the error_code overload, a missing devices folder lists nothing, so every slot is
    // dropped below.
    for (const auto& entry : fs::directory_iterator(_folder, error)) {
        const std::string name = entry.path().filename().string();
        // Folders being made or removed carry a leading dot and are never listed.
        if (!name.empty() && name[0] != '.' && entry.is_directory(error))
            present.insert(name);
    }
    for (auto it = _slots.begin(); it != _slots.end();) {
        if (present.count(it->first) == 0) {
            _watch->unwatch(it->first);
            _unwatched.erase(it->first);
            it = _slots.erase(it);
            ++_generation;
        } else {
            ++it;
        }
    }
    for (const auto& name : present) {
        // operator[] creates an empty pointer for a name not seen before.
        auto& slot = _slots[name];
        // Watched before it is read, so that no change in between is missed.
        if (!slot) {
            slot = std::make_shared<Slot>(_folder + "/" + name);
            markStale(*slot);
            ++_generation;
            watch(name);
        } else if (_touched.count(name) || _unwatched.count(name)) {
            watch(name);
        }
    }
    _touched.clear();
    // While the watch is inactive, a listing stays due, so every call reads the folder again.
    _rescan = !_watch->active();
}

bool DeviceCache::imageStillFits(const Slot& slot, const std::string& serial) const
{
    // A damaged load, or no load at all, gives false, so the caller marks the slot stale.
    const auto* record = slot.loaded ? std::get_if<DeviceRecord>(slot.loaded.get()) : nullptr;
    if (!record)
        return false;  // damaged: written back into shape, perhaps
    struct stat st {};
    // The sector count is widened before multiplying so that large capacities do not overflow. For
    // example, 2048 sectors need at least 1048576 bytes. A missing or shorter image means a
    // reload.
    return ::stat((_folder + "/" + serial + "/" + kImageFile).c_str(), &st) == 0 &&
           static_cast<std::uint64_t>(st.st_size) >= std::uint64_t(record->config.totalSectors) * 512;
}

std::shared_ptr<DeviceCache::Slot> DeviceCache::slot(const std::string& serial)
{
    refresh();
    rescan();
    const auto it = _slots.find(serial);
    return it == _slots.end() ? nullptr : it->second;
}

std::shared_ptr<DeviceCache::Slot> DeviceCache::knownSlot(const std::string& serial)
{
    // Fast path: in the same process, with no listing due, a known slot is returned without
    // reading the watch. Anything else takes the full slot().
    if (_epoch == forkEpoch() && !_rescan)
        if (const auto it = _slots.find(serial); it != _slots.end())
            return it->second;
    return slot(serial);
}

std::shared_ptr<const DeviceLoad> DeviceCache::current(Slot& slot, const std::string& serial)
{
    if (slot.stale || !slot.loaded) {
        // The image is watched before it is read, so that a replacement after the read is still
        // reported.
        _watch->watchImage(serial);  // the image may have been made afresh
        // Each reload makes a new shared load, so callers still holding the previous one keep a
        // consistent copy.
        slot.loaded = std::make_shared<const DeviceLoad>(loadDevice(_folder + "/" + serial, serial));
        slot.stale = false;
        ++_generation;
    }
    return slot.loaded;
}

std::shared_ptr<const DeviceSurvey> DeviceCache::survey()
{
    std::lock_guard guard(_mutex);
    refresh();
    rescan();
    // Every stale slot is reloaded before the survey is built, so each slot has a load to sort
    // into devices or damaged.
    if (_someStale) {
        for (auto& [serial, slot] : _slots)
            current(*slot, serial);
        _someStale = false;
    }
    // The survey is rebuilt only when the generation moved; otherwise the same pointer is
    // returned. _slots is ordered by serial, so both lists come out sorted.
    if (!_survey || _survey->generation != _generation) {
        auto survey = std::make_shared<DeviceSurvey>();
        survey->generation = _generation;
        for (const auto& [serial, slot] : _slots) {
            if (const auto* record = std::get_if<DeviceRecord>(slot->loaded.get()))
                survey->devices.push_back(*record);
            else
                survey->damaged.push_back(std::get<DeviceDamage>(*slot->loaded));
        }
        _survey = std::move(survey);
    }
    return _survey;
}

std::shared_ptr<const DeviceLoad> DeviceCache::load(const std::string& serial)
{
    std::lock_guard guard(_mutex);
    const auto found = slot(serial);
    return found ? current(*found, serial) : nullptr;
}

bool DeviceCache::peek(const std::string& serial, const std::function<bool(const DeviceLoad&, DeviceFiles&)>& work)
{
    std::shared_ptr<Slot> held;
    std::shared_ptr<const DeviceLoad> loaded;
    {
        std::lock_guard guard(_mutex);
        held = slot(serial);
        if (!held)
            return false;
        loaded = current(*held, serial);
    }
    // inUse keeps the other threads of this process off the files. No device lock file is taken.
    std::lock_guard inUse(held->inUse);
    // The exchange clears the flag, so only one user reopens the replaced files.
    if (held->reopen.exchange(false))
        held->files.reopen();
    return work(*loaded, held->files);
}

std::unique_ptr<VolumeHold> DeviceCache::holdVolume(const std::string& serial, std::uint8_t lun)
{
    std::shared_ptr<Slot> held;
    {
        std::lock_guard guard(_mutex);
        held = knownSlot(serial);
    }
    if (!held)
        return nullptr;
    std::shared_ptr<VolumeLockFile> file;
    {
        // One lock file per volume and folder: holds on a folder that was replaced keep theirs.
        std::lock_guard guard(held->volumesMutex);
        // The first use of a LUN creates an empty entry.
        auto& [incarnation, current] = held->volumes[lun];
        // A new lock file is made when there is none or the folder's incarnation changed. Earlier
        // holds keep their own file through the shared pointer.
        if (!current || incarnation != held->incarnation) {
            current = std::make_shared<VolumeLockFile>(_folder + "/" + serial + "/" + volumeLockName(lun));
            incarnation = held->incarnation;
        }
        file = current;
    }
    auto hold = std::make_unique<VolumeHold>(std::move(file));
    // The hold is returned only if it got the volume; otherwise nothing.
    return hold->held() ? std::move(hold) : nullptr;
}

bool DeviceCache::withLock(const std::string& serial,
                           const std::function<void(const DeviceLoad&, DeviceFiles&)>& work)
{
    // A folder replaced while this waited for its lock is looked up once more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::shared_ptr<Slot> held;
        {
            // A folder known already is looked at again once its lock is held.
            std::lock_guard guard(_mutex);
            held = knownSlot(serial);
        }
        if (!held)
            return false;
        std::lock_guard inUse(held->inUse);
        // A moved folder's old lock is dropped before locking, because it belonged to the folder
        // that was replaced.
        if (held->moved.exchange(false))
            held->files.forgetLock();
        if (!held->files.lock())
            return false;
        // Declared after inUse, so the device lock is released before inUse on every exit,
        // including continue and an exception from work.
        struct Unlock {
            DeviceFiles& files;
            ~Unlock() { files.unlock(); }
        } unlock{held->files};

        // What the previous holder changed is in the watch's queue by now.
        std::shared_ptr<const DeviceLoad> loaded;
        {
            std::lock_guard guard(_mutex);
            // Under the device lock, the watch is read again so that what the previous holder
            // changed is seen before the load is used.
            refresh();
            rescan();
            const auto it = _slots.find(serial);
            // If the slot was removed or replaced while this waited, it retries with a fresh
            // lookup.
            if (it == _slots.end() || it->second != held)
                continue;
            // If the folder moved again and lockIsCurrent reports false, the lock is retaken.
            if (held->moved && !held->files.lockIsCurrent())
                continue;
            held->moved = false;
            loaded = current(*held, serial);
        }
        if (held->reopen.exchange(false))
            held->files.reopen();
        // work runs holding the device lock and inUse, but not _mutex, so other devices are not
        // blocked.
        work(*loaded, held->files);
        return true;
    }
    return false;
}

}  // namespace emulator
