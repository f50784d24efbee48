/*
 * Manages the devices folder under a root: it creates, removes, plugs and unplugs devices, runs
 * SCSI commands against them, and reads or exports the bytes of their LUNs. host.lock is taken
 * exclusively around create, remove, plug and unplug. DeviceCache supplies loaded records and the
 * per-device lock around each state change, command and LUN access. Host-side calls carry the
 * plugCount they saw at plug time, and a device plugged again since then no longer answers them.
 * Access to a LUN's bytes also respects the volume lock file that programs using that volume hold.
 */
#include "emulator/DeviceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "emulator/AtomicFile.h"
#include "emulator/Controller.h"
#include "emulator/DeviceCache.h"
#include "emulator/FileLock.h"
#include "emulator/Journal.h"
#include "emulator/LunLayout.h"
#include "emulator/SparseImage.h"

namespace fs = std::filesystem;

namespace emulator {
namespace {

constexpr std::uint64_t kSector = 512;

// A name that can only be a folder inside the devices folder (no path), not a hidden one.
bool isFolderName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

// A device's letters count as taken only while it is plugged. A, B and C are always taken. The
// device named by except is left out, so its own letters never block it.
std::vector<std::string> lettersInUse(const std::vector<DeviceRecord>& devices, const std::string& except)
{
    std::vector<std::string> used = {"A", "B", "C"};
    for (const auto& d : devices)
        if (d.config.serial != except && d.state.plugged)
            for (const auto& l : d.state.letters)
                if (!l.empty())
                    used.push_back(l);
    return used;
}

// True for an empty span too.
bool allZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

// The cache reads the same folder that devicesPath() names.
DeviceStore::DeviceStore(std::string root)
    : _root(std::move(root)), _cache(std::make_unique<DeviceCache>(_root + "/devices"))
{
}

DeviceStore::~DeviceStore() = default;

std::string DeviceStore::devicesPath() const { return _root + "/devices"; }
std::string DeviceStore::hostLockPath() const { return _root + "/host.lock"; }
std::string DeviceStore::devicePath(const std::string& serial) const { return devicesPath() + "/" + serial; }
std::string DeviceStore::imagePath(const std::string& serial) const { return devicePath(serial) + "/" + kImageFile; }
std::string DeviceStore::journalPath(const std::string& serial) const
{
    return devicePath(serial) + "/" + kJournalFile;
}
std::string DeviceStore::volumeLockPath(const std::string& serial, std::uint8_t lun) const
{
    return devicePath(serial) + "/" + volumeLockName(lun);
}

void DeviceStore::saveState(const std::string& serial, const ControllerState& state) const
{
    // Replaces state.json whole through writeFileAtomically, dumped with a two-space indent and a
    // final newline.
    writeFileAtomically(devicePath(serial) + "/" + kStateFile, nlohmann::json(state).dump(2) + "\n");
}

// Five random bytes become ten uppercase hex digits after the two-letter prefix, 12 characters
// within the 16-byte buffer. A new draw is made while a folder of that name exists. create calls
// this with the host lock held, so another create that also takes that lock cannot claim the same
// name between this check and the rename.
std::string DeviceStore::newSerial() const
{
    // randombytes_buf is used only after libsodium has initialised.
    if (sodium_init() < 0)
        throw StoreError("libsodium could not be initialised");
    for (;;) {
        std::uint8_t random[5];
        randombytes_buf(random, sizeof random);
        char serial[16];
        std::snprintf(serial, sizeof serial, "CV%02X%02X%02X%02X%02X", random[0], random[1], random[2], random[3],
                      random[4]);
        if (!fs::exists(devicePath(serial)))
            return serial;
    }
}

std::string DeviceStore::create(DeviceConfig config, bool plugIn,
                                const std::function<void(ControllerState&)>& initial)
{
    fs::create_directories(devicesPath());
    std::string serial;
    {
        FileLock host(hostLockPath(), FileLock::Mode::Exclusive);
        // An empty serial asks for a fresh one, so the configuration written below always carries
        // the serial that names the folder.
        if (config.serial.empty())
            config.serial = newSerial();
        if (std::string why = validate(config); !why.empty())
            throw StoreError(why);
        serial = config.serial;
        // An existing folder is never overwritten; damage() lets the error tell a damaged device
        // from a sound one.
        if (fs::exists(devicePath(serial))) {
            if (auto why = damage(serial))
                throw StoreError("a device with serial " + serial + " already exists and is damaged (" + why->file +
                                 ": " + why->reason + "); remove it first");
            throw StoreError("a device with serial " + serial + " already exists");
        }

        // Everything is made in a hidden folder and renamed into place at the end.
        const std::string staging = devicesPath() + "/.new-" + serial;
        // Clears a staging folder of that name that is already there, so create_directory below
        // does not fail on it.
        fs::remove_all(staging);
        try {
            fs::create_directory(staging);
            ControllerState state;
            // The new state starts from the configuration's no-password security byte and public
            // area; the caller's initial callback may change it before it is written.
            state.security = config.noPasswordState;
            state.publicSectors = config.publicSectors;
            if (initial)
                initial(state);
            writeFileAtomically(staging + "/" + kConfigFile, nlohmann::json(config).dump(2) + "\n");
            writeFileAtomically(staging + "/" + kStateFile, nlohmann::json(state).dump(2) + "\n");
            if (!SparseImage::create(staging + "/" + kImageFile, std::uint64_t(config.totalSectors) * kSector))
                throw StoreError("cannot make the flash image in " + staging);
            clearJournal(staging + "/" + kJournalFile);
            // Only this rename makes the folder appear under its serial. A failure at any step
            // before it removes the staging folder and rethrows the error.
            fs::rename(staging, devicePath(serial));
        } catch (...) {
            std::error_code ignored;
            fs::remove_all(staging, ignored);
            throw;
        }
    }
    // plug takes the host lock itself, so it is called only after the block above has released
    // this one.
    if (plugIn)
        plug(serial);
    return serial;
}

void DeviceStore::remove(const std::string& serial)
{
    FileLock host(hostLockPath(), FileLock::Mode::Exclusive);
    if (!hasFolder(serial))
        throw StoreError("no device with serial " + serial + " in " + _root);
    // A hidden name, made distinct per process by the pid, takes the folder out of the serial's
    // path before the slow recursive removal.
    const std::string doomed = devicesPath() + "/.removed-" + serial + "-" + std::to_string(::getpid());
    // Renamed under the device lock, so no command runs on it halfway.
    _cache->withLock(serial, [&](const DeviceLoad&, DeviceFiles&) { fs::rename(devicePath(serial), doomed); });
    std::error_code error;
    // Errors of the removal are ignored; the outcome is judged by whether the serial's folder is
    // still there.
    fs::remove_all(doomed, error);
    if (hasFolder(serial))
        throw StoreError("cannot remove " + devicePath(serial));
}

void DeviceStore::plug(const std::string& serial)
{
    fs::create_directories(devicesPath());
    FileLock host(hostLockPath(), FileLock::Mode::Exclusive);
    // Every device's state is read under the host lock, so no plug in another process that also
    // takes it can hand out the same letters meanwhile.
    const auto everyone = _cache->survey();
    const DeviceRecord me = get(serial);
    // Plugging a plugged device changes nothing; its plugCount and letters stay as they are.
    if (me.state.plugged)
        return;
    const auto used = lettersInUse(everyone->devices, serial);
    const std::size_t luns = lunSlots(me.config).size();
    std::vector<std::string> letters;
    // Letters are handed out upward from D, skipping used ones. With A, B, C and E used and two
    // LUNs, the device gets D and F. A LUN left without a letter past Z gets an empty string.
    char next = 'D';
    for (std::size_t lun = 0; lun < luns; ++lun) {
        while (next <= 'Z' && std::find(used.begin(), used.end(), std::string(1, next)) != used.end())
            ++next;
        letters.push_back(next <= 'Z' ? std::string(1, next++) : std::string());
    }
    modifyState(serial, [&](ControllerState& s) {
        s.plugged = true;
        // A new plugCount makes every call that carries the previous count find the device
        // unplugged.
        ++s.plugCount;
        s.letters = letters;
        // Powered up again: a drive always starts in storage mode.
        s.hidMode = false;
        s.switchStep = 0;
        s.reenumeratingUntilMs = 0;
    });
}

void DeviceStore::unplug(const std::string& serial)
{
    fs::create_directories(devicesPath());
    FileLock host(hostLockPath(), FileLock::Mode::Exclusive);
    // Unplugging keeps plugCount, so a later plug still moves it on.
    modifyState(serial, [](ControllerState& s) {
        s.plugged = false;
        s.letters.clear();
    });
}

std::shared_ptr<const DeviceSurvey> DeviceStore::survey() const { return _cache->survey(); }

std::vector<DeviceRecord> DeviceStore::list() const { return survey()->devices; }

std::vector<DeviceDamage> DeviceStore::damaged() const { return survey()->damaged; }

std::optional<DeviceRecord> DeviceStore::find(const std::string& serial) const
{
    // An invalid serial or a damaged device both give nullopt; damage() tells the two apart.
    if (!isValidSerial(serial))
        return std::nullopt;
    const auto loaded = _cache->load(serial);
    if (const auto* record = loaded ? std::get_if<DeviceRecord>(loaded.get()) : nullptr)
        return *record;
    return std::nullopt;
}

std::optional<DeviceDamage> DeviceStore::damage(const std::string& serial) const
{
    // Looser than isValidSerial, so a folder whose name is no serial can still be reported, and
    // loadDevice names that as its damage.
    if (!isFolderName(serial))
        return std::nullopt;
    const auto loaded = _cache->load(serial);
    if (const auto* why = loaded ? std::get_if<DeviceDamage>(loaded.get()) : nullptr)
        return *why;
    return std::nullopt;
}

bool DeviceStore::hasFolder(const std::string& serial) const
{
    std::error_code error;
    return isFolderName(serial) && fs::is_directory(devicePath(serial), error);
}

DeviceRecord DeviceStore::get(const std::string& serial) const
{
    // A name that cannot be a folder is treated as no device at all; a damaged device throws
    // through recordOf with the text of describe().
    const auto loaded = isFolderName(serial) ? _cache->load(serial) : nullptr;
    if (!loaded)
        throw StoreError("no device with serial " + serial + " in " + _root);
    return recordOf(*loaded);
}

DeviceRecord DeviceStore::recordOf(const DeviceLoad& loaded)
{
    if (const auto* damage = std::get_if<DeviceDamage>(&loaded))
        throw StoreError(describe(*damage));
    return std::get<DeviceRecord>(loaded);
}

void DeviceStore::modifyState(const std::string& serial, const std::function<void(ControllerState&)>& change)
{
    // Read, change and save happen under the device lock, and change works on a copy. The state is
    // saved even when change leaves it as it was. found is false when the cache reports no such
    // device.
    const bool found = isFolderName(serial) && _cache->withLock(serial, [&](const DeviceLoad& loaded, DeviceFiles&) {
        ControllerState state = recordOf(loaded).state;
        change(state);
        saveState(serial, state);
    });
    if (!found)
        throw StoreError("no device with serial " + serial + " in " + _root);
}

void DeviceStore::addFault(const std::string& serial, const FaultRule& rule)
{
    modifyState(serial, [&](ControllerState& s) { s.faults.rules.push_back(rule); });
}

void DeviceStore::clearFaults(const std::string& serial)
{
    modifyState(serial, [](ControllerState& s) {
        s.faults.rules.clear();
        // Clearing the faults also ends any remaining not-ready countdown.
        s.notReadyLeft = 0;
    });
}

bool DeviceStore::withPluggedDevice(const std::string& serial, std::uint32_t plugCount,
                                    const std::function<void(const DeviceConfig&, ControllerState&)>& change)
{
    return withPluggedFiles(serial, plugCount,
                            [&](const DeviceConfig& config, ControllerState& state, DeviceFiles&) { change(config, state); });
}

bool DeviceStore::withPluggedFiles(const std::string& serial, std::uint32_t plugCount,
                                   const std::function<void(const DeviceConfig&, ControllerState&, DeviceFiles&)>& change)
{
    // Unlike the calls above, this one reports an absent device as false rather than throwing.
    if (!isValidSerial(serial))
        return false;
    bool reached = false;
    try {
        _cache->withLock(serial, [&](const DeviceLoad& loaded, DeviceFiles& files) {
            // Damaged, unplugged, or plugged again since: the host does not see it.
            const auto* record = std::get_if<DeviceRecord>(&loaded);
            if (!record || !record->state.plugged || record->state.plugCount != plugCount)
                return;
            ControllerState state = record->state;
            change(record->config, state, files);
            // Only a changed state is written back, so calls that change nothing leave state.json
            // untouched.
            if (state != record->state)
                saveState(serial, state);
            // Set only after change has run; a skipped device, or an exception thrown before this
            // point, leaves it false.
            reached = true;
        });
    } catch (const std::exception&) {
        // The device's files went away under us (removed): it is gone.
        return false;
    }
    return reached;
}

std::unique_ptr<VolumeHold> DeviceStore::holdVolume(const std::string& serial, std::uint8_t lun)
{
    // An invalid serial gives no hold, so the cache is never asked for it.
    return isValidSerial(serial) ? _cache->holdVolume(serial, lun) : nullptr;
}

ScsiReply DeviceStore::execute(const std::string& serial, std::uint32_t plugCount, const ScsiCommand& command)
{
    ScsiReply reply;
    // A command that changes nothing and reaches no flash is answered from the state as
    // last read, without the device lock: the answer is the drive's as it was at that look,
    // as if the command had run then.
    const bool answered =
        isValidSerial(serial) && Controller::readsOnly(command) &&
        _cache->peek(serial, [&](const DeviceLoad& loaded, DeviceFiles& files) {
            const auto* record = std::get_if<DeviceRecord>(&loaded);
            if (!record || !record->state.plugged || record->state.plugCount != plugCount)
                return false;
            ControllerState state = record->state;
            Controller controller(record->config, state, files.image());
            if (!controller.onlyReads(command))
                return false;
            reply = controller.execute(command);
            // The reply from this run is discarded: the command runs again under the device lock,
            // and that run overwrites reply.
            if (state != record->state)
                return false;  // not what onlyReads promised: run it again under the lock
            files.appendJournal(journalLine(command, reply));
            return true;
        });
    if (answered)
        return reply;
    const bool reached = withPluggedFiles(serial, plugCount,
                                          [&](const DeviceConfig& config, ControllerState& state, DeviceFiles& files) {
                                              Controller controller(config, state, files.image());
                                              reply = controller.execute(command);
                                              files.appendJournal(journalLine(command, reply));
                                          });
    if (!reached) {
        // A fresh reply, so nothing from a partial run leaks out; only the transport fault is set.
        reply = ScsiReply{};
        reply.transport = TransportFault::Unplugged;
    }
    return reply;
}

LunRead DeviceStore::readLun(const std::string& serial, std::uint8_t lun, std::uint64_t offset,
                             std::span<std::uint8_t> out)
{
    LunRead result = LunRead::NotPresent;
    if (!isValidSerial(serial))
        return result;
    try {
        _cache->withLock(serial, [&](const DeviceLoad& loaded, DeviceFiles& files) {
            const auto* record = std::get_if<DeviceRecord>(&loaded);
            if (!record || !record->state.plugged || lun >= lunSlots(record->config).size())
                return;
            const LunView view = lunView(record->config, record->state, lun);
            if (!view.readable)
                result = LunRead::Locked;
            else if (offset + out.size() > std::uint64_t(view.sectors) * kSector)
                result = LunRead::OutOfRange;
            else
                result = files.image().read(view.startSector * kSector + offset, out) ? LunRead::Ok : LunRead::IoError;
        });
    } catch (const std::exception&) {
        return LunRead::NotPresent;
    }
    return result;
}

void DeviceStore::exportLun(const std::string& serial, std::uint8_t lun, const std::string& path)
{
    // Held under the device lock for the whole copy, so no command changes the flash or the state
    // midway.
    const bool found = isFolderName(serial) && _cache->withLock(serial, [&](const DeviceLoad& loaded, DeviceFiles& files) {
        const DeviceRecord record = recordOf(loaded);
        exportLocked(record, lun, files.image(), path);
    });
    if (!found)
        throw StoreError("no device with serial " + serial + " in " + _root);
}

void DeviceStore::exportLocked(const DeviceRecord& record, std::uint8_t lun, SparseImage& image,
                               const std::string& path) const
{
    const DeviceConfig& config = record.config;
    const ControllerState& state = record.state;
    const std::string& serial = config.serial;
    if (lun >= lunSlots(config).size())
        throw StoreError("device " + serial + " has no LUN " + std::to_string(lun));
    const LunView view = lunView(config, state, lun);
    if (!view.readable)
        throw StoreError("LUN " + std::to_string(lun) + " of " + serial + " is locked behind the password");
    // A shared, non-waiting claim: other readers of the volume don't stop the export, but an
    // exclusive holder makes it fail at once.
    FileLock volume(volumeLockPath(serial, lun), FileLock::Mode::Shared, /*wait=*/false);
    if (!volume.held())
        throw StoreError("LUN " + std::to_string(lun) + " of " + serial + " is locked by a program using its volume");

    // The target is replaced only when it is a plain file (or not there): never through a
    // symbolic link, never a FIFO, device or folder.
    struct stat target {};
    // lstat looks at the link itself, so a symbolic link at the target is refused rather than
    // followed.
    if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        throw StoreError("cannot export to " + path + ": not a regular file");
    // The bytes go to a fresh file of the target's folder, readable by its owner only (a
    // secure LUN's content), and take the target's name when complete.
    const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
    // The temporary name is hidden in the target's own folder, so the final rename stays within
    // one file system. mkostemp makes the file with owner-only permissions.
    std::string temporary = (folder / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw StoreError("cannot create a file in " + folder.string() + ": " + std::strerror(errno));
    const std::uint64_t start = view.startSector * kSector;
    const std::uint64_t size = std::uint64_t(view.sectors) * kSector;
    // One 1 MiB buffer is reused for every piece.
    std::vector<std::uint8_t> chunk(1u << 20);
    bool ok = true;
    // Only the image's data ranges are read: a large LUN that is mostly holes exports at once.
    for (std::uint64_t cursor = start; ok;) {
        // Each range is a pair of absolute byte offsets, first to last, clamped to the LUN's end;
        // none left ends the copy.
        const auto range = image.nextData(cursor, start + size);
        if (!range)
            break;
        const auto [first, last] = *range;
        for (std::uint64_t at = first; ok && at < last;) {
            const auto piece =
                std::span(chunk).first(static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), last - at)));
            ok = image.read(at, piece);
            // Zero pieces stay holes in the exported file.
            if (ok && !allZero(piece))
                ok = ::pwrite(fd, piece.data(), piece.size(), static_cast<off_t>(at - start)) ==
                     static_cast<ssize_t>(piece.size());
            at += piece.size();
        }
        cursor = last;
    }
    // ftruncate gives the file the LUN's full size even when its last bytes are holes; fsync
    // precedes the rename so complete data takes the target's name.
    ok = ok && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw StoreError("cannot write " + path);
    }
}

LunRead DeviceStore::withLunBytes(const std::string& serial, std::uint32_t plugCount, std::uint8_t lun,
                                  VolumeClaim claim, const std::function<void(LunBytes&)>& work)
{
    LunRead result = LunRead::NotPresent;
    if (!isValidSerial(serial))
        return result;
    // Unlike readLun, this requires the plugCount of the caller's plug.
    _cache->withLock(serial, [&](const DeviceLoad& loaded, DeviceFiles& files) {
        const auto* record = std::get_if<DeviceRecord>(&loaded);
        if (!record || !record->state.plugged || record->state.plugCount != plugCount ||
            lun >= lunSlots(record->config).size())
            return;
        const LunView view = lunView(record->config, record->state, lun);
        if (!view.readable) {
            result = LunRead::Locked;
            return;
        }
        std::optional<FileLock> volume;
        // Forced skips the volume lock. Shared and Exclusive try it without waiting and give InUse
        // when another holder stands in the way. The lock, once held, stays held until work
        // returns.
        if (claim != VolumeClaim::Forced) {
            volume.emplace(volumeLockPath(serial, lun),
                           claim == VolumeClaim::Shared ? FileLock::Mode::Shared : FileLock::Mode::Exclusive,
                           /*wait=*/false);
            if (!volume->held()) {
                result = LunRead::InUse;
                return;
            }
        }
        // Writes are allowed unless the LUN's slot is a CD-ROM or the whole device is
        // write-protected.
        LunBytes bytes(files.image(), view.startSector * kSector, std::uint64_t(view.sectors) * kSector,
                       !view.slot.cdrom && !record->config.writeProtect);
        work(bytes);
        result = LunRead::Ok;
    });
    return result;
}

bool LunBytes::read(std::uint64_t offset, std::span<std::uint8_t> out)
{
    // Offsets are relative to the LUN. inside() bounds the request to the LUN before it reaches
    // the image at its absolute position.
    return inside(offset, out.size()) && _image.read(_start + offset, out);
}

bool LunBytes::write(std::uint64_t offset, std::span<const std::uint8_t> in)
{
    // A LUN made read-only refuses every write before any bounds check.
    return _writable && inside(offset, in.size()) && _image.write(_start + offset, in);
}

bool LunBytes::zero(std::uint64_t offset, std::uint64_t length)
{
    return _writable && inside(offset, length) && _image.zero(_start + offset, length);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> LunBytes::nextData(std::uint64_t offset, std::uint64_t end)
{
    // end is clamped to the LUN's size. The result is shifted back to LUN offsets: with the LUN at
    // 1048576 and an image range from 1052672 to 1056768, the result is 4096 to 8192.
    end = std::min(end, _size);
    auto range = _image.nextData(_start + offset, _start + end);
    if (!range)
        return std::nullopt;
    return std::make_pair(range->first - _start, range->second - _start);
}

}  // namespace emulator
