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
#include "emulator/FileLock.h"
#include "emulator/Journal.h"
#include "emulator/LunLayout.h"
#include "emulator/SparseImage.h"

namespace fs = std::filesystem;

namespace emulator {
namespace {

constexpr std::uint64_t kSector = 512;

// Folders being made or removed carry a leading dot and are never listed.
bool isDeviceFolder(const fs::directory_entry& entry)
{
    const std::string name = entry.path().filename().string();
    return entry.is_directory() && !name.empty() && name[0] != '.';
}

// A name that can only be a folder inside the devices folder (no path), not a hidden one.
bool isFolderName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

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

// The sound devices, or the damaged ones, of a survey.
template <typename T>
std::vector<T> only(std::vector<std::variant<DeviceRecord, DeviceDamage>> all)
{
    std::vector<T> picked;
    for (auto& one : all)
        if (auto* wanted = std::get_if<T>(&one))
            picked.push_back(std::move(*wanted));
    return picked;
}

bool allZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

DeviceStore::DeviceStore(std::string root) : _root(std::move(root)) {}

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
    return devicePath(serial) + "/volume-" + std::to_string(lun) + ".lock";
}

bool DeviceStore::hasFolder(const std::string& serial) const
{
    std::error_code error;
    return isFolderName(serial) && fs::is_directory(devicePath(serial), error);
}

DeviceRecord DeviceStore::loadOrThrow(const std::string& serial) const
{
    auto loaded = loadDevice(devicePath(serial), serial);
    if (auto* damage = std::get_if<DeviceDamage>(&loaded))
        throw StoreError(describe(*damage));
    return std::get<DeviceRecord>(std::move(loaded));
}

void DeviceStore::saveState(const std::string& serial, const ControllerState& state) const
{
    writeFileAtomically(devicePath(serial) + "/" + kStateFile, nlohmann::json(state).dump(2) + "\n");
}

std::string DeviceStore::newSerial() const
{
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
        if (config.serial.empty())
            config.serial = newSerial();
        if (std::string why = validate(config); !why.empty())
            throw StoreError(why);
        serial = config.serial;
        if (fs::exists(devicePath(serial))) {
            if (auto why = damage(serial))
                throw StoreError("a device with serial " + serial + " already exists and is damaged (" + why->file +
                                 ": " + why->reason + "); remove it first");
            throw StoreError("a device with serial " + serial + " already exists");
        }

        // Everything is made in a hidden folder and renamed into place at the end.
        const std::string staging = devicesPath() + "/.new-" + serial;
        fs::remove_all(staging);
        try {
            fs::create_directory(staging);
            ControllerState state;
            state.security = config.noPasswordState;
            state.publicSectors = config.publicSectors;
            if (initial)
                initial(state);
            writeFileAtomically(staging + "/" + kConfigFile, nlohmann::json(config).dump(2) + "\n");
            writeFileAtomically(staging + "/" + kStateFile, nlohmann::json(state).dump(2) + "\n");
            if (!SparseImage::create(staging + "/" + kImageFile, std::uint64_t(config.totalSectors) * kSector))
                throw StoreError("cannot make the flash image in " + staging);
            clearJournal(staging + "/" + kJournalFile);
            fs::rename(staging, devicePath(serial));
        } catch (...) {
            std::error_code ignored;
            fs::remove_all(staging, ignored);
            throw;
        }
    }
    if (plugIn)
        plug(serial);
    return serial;
}

void DeviceStore::remove(const std::string& serial)
{
    FileLock host(hostLockPath(), FileLock::Mode::Exclusive);
    if (!hasFolder(serial))
        throw StoreError("no device with serial " + serial + " in " + _root);
    const std::string doomed = devicesPath() + "/.removed-" + serial + "-" + std::to_string(::getpid());
    {
        FileLock device(devicePath(serial) + "/" + kLockFile, FileLock::Mode::Exclusive);
        fs::rename(devicePath(serial), doomed);
    }
    fs::remove_all(doomed);
}

void DeviceStore::plug(const std::string& serial)
{
    fs::create_directories(devicesPath());
    FileLock host(hostLockPath(), FileLock::Mode::Exclusive);
    const auto everyone = list();
    const DeviceRecord me = get(serial);
    if (me.state.plugged)
        return;
    const auto used = lettersInUse(everyone, serial);
    const std::size_t luns = lunSlots(me.config).size();
    std::vector<std::string> letters;
    char next = 'D';
    for (std::size_t lun = 0; lun < luns; ++lun) {
        while (next <= 'Z' && std::find(used.begin(), used.end(), std::string(1, next)) != used.end())
            ++next;
        letters.push_back(next <= 'Z' ? std::string(1, next++) : std::string());
    }
    modifyState(serial, [&](ControllerState& s) {
        s.plugged = true;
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
    get(serial);
    modifyState(serial, [](ControllerState& s) {
        s.plugged = false;
        s.letters.clear();
    });
}

std::vector<std::variant<DeviceRecord, DeviceDamage>> DeviceStore::survey() const
{
    std::vector<std::string> serials;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(devicesPath(), error))
        if (isDeviceFolder(entry))
            serials.push_back(entry.path().filename().string());
    std::sort(serials.begin(), serials.end());
    std::vector<std::variant<DeviceRecord, DeviceDamage>> devices;
    // Both files are only ever replaced whole, so they can be read without the lock.
    for (const auto& serial : serials)
        devices.push_back(loadDevice(devicePath(serial), serial));
    return devices;
}

std::vector<DeviceRecord> DeviceStore::list() const { return only<DeviceRecord>(survey()); }

std::vector<DeviceDamage> DeviceStore::damaged() const { return only<DeviceDamage>(survey()); }

std::optional<DeviceRecord> DeviceStore::find(const std::string& serial) const
{
    if (!isValidSerial(serial))
        return std::nullopt;
    auto loaded = loadDevice(devicePath(serial), serial);
    if (auto* record = std::get_if<DeviceRecord>(&loaded))
        return std::move(*record);
    return std::nullopt;
}

std::optional<DeviceDamage> DeviceStore::damage(const std::string& serial) const
{
    if (!hasFolder(serial))
        return std::nullopt;
    auto loaded = loadDevice(devicePath(serial), serial);
    if (auto* why = std::get_if<DeviceDamage>(&loaded))
        return std::move(*why);
    return std::nullopt;
}

DeviceRecord DeviceStore::get(const std::string& serial) const
{
    if (!hasFolder(serial))
        throw StoreError("no device with serial " + serial + " in " + _root);
    return loadOrThrow(serial);
}

void DeviceStore::modifyState(const std::string& serial, const std::function<void(ControllerState&)>& change)
{
    get(serial);
    FileLock device(devicePath(serial) + "/" + kLockFile, FileLock::Mode::Exclusive);
    ControllerState state = loadOrThrow(serial).state;
    change(state);
    saveState(serial, state);
}

void DeviceStore::addFault(const std::string& serial, const FaultRule& rule)
{
    modifyState(serial, [&](ControllerState& s) { s.faults.rules.push_back(rule); });
}

void DeviceStore::clearFaults(const std::string& serial)
{
    modifyState(serial, [](ControllerState& s) {
        s.faults.rules.clear();
        s.notReadyLeft = 0;
    });
}

bool DeviceStore::withPluggedDevice(const std::string& serial, std::uint32_t plugCount,
                                    const std::function<void(const DeviceConfig&, ControllerState&)>& change)
{
    if (!isValidSerial(serial) || !fs::exists(devicePath(serial)))
        return false;
    try {
        FileLock device(devicePath(serial) + "/" + kLockFile, FileLock::Mode::Exclusive);
        auto loaded = loadDevice(devicePath(serial), serial);
        auto* record = std::get_if<DeviceRecord>(&loaded);
        // Damaged, unplugged, or plugged again since: the host does not see it.
        if (!record || !record->state.plugged || record->state.plugCount != plugCount)
            return false;
        const std::string before = nlohmann::json(record->state).dump();
        change(record->config, record->state);
        if (nlohmann::json(record->state).dump() != before)
            saveState(serial, record->state);
        return true;
    } catch (const std::exception&) {
        // The device's files went away under us (removed): it is gone.
        return false;
    }
}

ScsiReply DeviceStore::execute(const std::string& serial, std::uint32_t plugCount, const ScsiCommand& command)
{
    ScsiReply reply;
    const bool reached = withPluggedDevice(serial, plugCount, [&](const DeviceConfig& config, ControllerState& state) {
        SparseImage image(imagePath(serial));
        Controller controller(config, state, image);
        reply = controller.execute(command);
        appendJournal(journalPath(serial), command, reply);
    });
    if (!reached) {
        reply = ScsiReply{};
        reply.transport = TransportFault::Unplugged;
    }
    return reply;
}

LunRead DeviceStore::readLun(const std::string& serial, std::uint8_t lun, std::uint64_t offset,
                             std::span<std::uint8_t> out)
{
    try {
        FileLock device(devicePath(serial) + "/" + kLockFile, FileLock::Mode::Exclusive);
        auto loaded = loadDevice(devicePath(serial), serial);
        const auto* record = std::get_if<DeviceRecord>(&loaded);
        if (!record || !record->state.plugged || lun >= lunSlots(record->config).size())
            return LunRead::NotPresent;
        const DeviceConfig& config = record->config;
        const ControllerState& state = record->state;
        const LunView view = lunView(config, state, lun);
        if (!view.readable)
            return LunRead::Locked;
        if (offset + out.size() > std::uint64_t(view.sectors) * kSector)
            return LunRead::OutOfRange;
        SparseImage image(imagePath(serial));
        return image.read(view.startSector * kSector + offset, out) ? LunRead::Ok : LunRead::IoError;
    } catch (const std::exception&) {
        return LunRead::NotPresent;
    }
}

void DeviceStore::exportLun(const std::string& serial, std::uint8_t lun, const std::string& path)
{
    get(serial);
    FileLock device(devicePath(serial) + "/" + kLockFile, FileLock::Mode::Exclusive);
    const DeviceRecord record = loadOrThrow(serial);
    const DeviceConfig& config = record.config;
    const ControllerState& state = record.state;
    if (lun >= lunSlots(config).size())
        throw StoreError("device " + serial + " has no LUN " + std::to_string(lun));
    const LunView view = lunView(config, state, lun);
    if (!view.readable)
        throw StoreError("LUN " + std::to_string(lun) + " of " + serial + " is locked behind the password");
    FileLock volume(volumeLockPath(serial, lun), FileLock::Mode::Shared, /*wait=*/false);
    if (!volume.held())
        throw StoreError("LUN " + std::to_string(lun) + " of " + serial + " is locked by a program using its volume");

    if (!fs::exists(imagePath(serial)))
        throw StoreError("the flash image of " + serial + " is missing: " + imagePath(serial));
    // The target is replaced only when it is a plain file (or not there): never through a
    // symbolic link, never a FIFO, device or folder.
    struct stat target {};
    if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        throw StoreError("cannot export to " + path + ": not a regular file");
    // The bytes go to a fresh file of the target's folder, readable by its owner only (a
    // secure LUN's content), and take the target's name when complete.
    const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
    std::string temporary = (folder / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw StoreError("cannot create a file in " + folder.string() + ": " + std::strerror(errno));
    SparseImage image(imagePath(serial));
    const std::uint64_t start = view.startSector * kSector;
    const std::uint64_t size = std::uint64_t(view.sectors) * kSector;
    std::vector<std::uint8_t> chunk(1u << 20);
    bool ok = true;
    // Only the image's data ranges are read: a large LUN that is mostly holes exports at once.
    for (std::uint64_t cursor = start; ok;) {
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
    ok = ok && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw StoreError("cannot write " + path);
    }
}

LunRead DeviceStore::withLunBytes(const std::string& serial, std::uint32_t plugCount, std::uint8_t lun,
                                  VolumeClaim claim, const std::function<void(LunBytes&)>& work)
{
    if (!isValidSerial(serial) || !fs::exists(devicePath(serial)))
        return LunRead::NotPresent;
    std::optional<FileLock> device;
    try {
        device.emplace(devicePath(serial) + "/" + kLockFile, FileLock::Mode::Exclusive);
    } catch (const std::system_error&) {
        return LunRead::NotPresent;  // removed under us
    }
    auto loaded = loadDevice(devicePath(serial), serial);
    const auto* record = std::get_if<DeviceRecord>(&loaded);
    if (!record)
        return LunRead::NotPresent;
    const DeviceConfig& config = record->config;
    const ControllerState& state = record->state;
    if (!state.plugged || state.plugCount != plugCount || lun >= lunSlots(config).size())
        return LunRead::NotPresent;
    const LunView view = lunView(config, state, lun);
    if (!view.readable)
        return LunRead::Locked;
    std::optional<FileLock> volume;
    if (claim != VolumeClaim::Forced) {
        volume.emplace(volumeLockPath(serial, lun),
                       claim == VolumeClaim::Shared ? FileLock::Mode::Shared : FileLock::Mode::Exclusive,
                       /*wait=*/false);
        if (!volume->held())
            return LunRead::InUse;
    }
    SparseImage image(imagePath(serial));
    LunBytes bytes(image, view.startSector * kSector, std::uint64_t(view.sectors) * kSector,
                   !view.slot.cdrom && !config.writeProtect);
    work(bytes);
    return LunRead::Ok;
}

bool LunBytes::read(std::uint64_t offset, std::span<std::uint8_t> out)
{
    return inside(offset, out.size()) && _image.read(_start + offset, out);
}

bool LunBytes::write(std::uint64_t offset, std::span<const std::uint8_t> in)
{
    return _writable && inside(offset, in.size()) && _image.write(_start + offset, in);
}

bool LunBytes::zero(std::uint64_t offset, std::uint64_t length)
{
    return _writable && inside(offset, length) && _image.zero(_start + offset, length);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> LunBytes::nextData(std::uint64_t offset, std::uint64_t end)
{
    end = std::min(end, _size);
    auto range = _image.nextData(_start + offset, _start + end);
    if (!range)
        return std::nullopt;
    return std::make_pair(range->first - _start, range->second - _start);
}

}  // namespace emulator
