/*
 * Reads one device folder and checks it before it is used. The configuration is parsed, validated
 * and matched against the folder's name. Only then is the state parsed, because stateProblem
 * checks it against that configuration. The flash image's size is checked last. The first problem
 * found comes back as a DeviceDamage naming the file at fault; otherwise all three pieces form a
 * DeviceRecord.
 */
#include "emulator/DeviceFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "emulator/AtomicFile.h"
#include "emulator/JsonFields.h"
#include "emulator/StateCheck.h"

namespace emulator {
namespace {

constexpr std::uint64_t kSector = 512;

// The file's JSON content read into T, or why it cannot be.
template <typename T>
std::variant<T, std::string> readJson(const std::string& path)
{
    std::string content;
    try {
        // A missing file (ENOENT) gets its own short reason; any other read error keeps the
        // exception's text.
        content = readWholeFile(path);
    } catch (const std::system_error& e) {
        return e.code().value() == ENOENT ? std::string("the file is missing") : std::string(e.what());
    }
    // Parsed without exceptions: malformed text yields a discarded value instead of throwing.
    const auto json = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return std::string("the file is no valid JSON");
    try {
        // The top level must be an object before any field is read; a FieldError raised while
        // checking or converting becomes the reason.
        requireObject(json);
        return json.get<T>();
    } catch (const FieldError& e) {
        return std::string(e.what());
    }
}

std::string imageProblem(const std::string& path, const DeviceConfig& config)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a plain file of enough size passes.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "the flash image is missing" : std::string("the flash image cannot be read: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "the flash image is not a plain file";
    // Widened to 64 bits before multiplying: 16777216 sectors times 512 is 8589934592 bytes,
    // beyond 32 bits.
    const std::uint64_t needed = std::uint64_t(config.totalSectors) * kSector;
    // A larger file is accepted; only a shortfall counts as damage.
    if (static_cast<std::uint64_t>(st.st_size) < needed)
        return "the flash image holds " + std::to_string(st.st_size) + " bytes, short of the capacity of " +
               std::to_string(needed);
    return {};
}

}  // namespace

std::string volumeLockName(std::uint8_t lun) { return "volume-" + std::to_string(lun) + ".lock"; }

std::string describe(const DeviceDamage& damage)
{
    return "device " + damage.serial + " is damaged: " + damage.file + ": " + damage.reason;
}

std::variant<DeviceRecord, DeviceDamage> loadDevice(const std::string& folder, const std::string& serial)
{
    // Checked before any file is read, so a folder that could not be named by a serial is reported
    // without touching its files.
    if (!isValidSerial(serial))
        return DeviceDamage{serial, folder, "the folder's name is no serial"};
    const std::string configPath = folder + "/" + kConfigFile;
    const std::string statePath = folder + "/" + kStateFile;
    const std::string imagePath = folder + "/" + kImageFile;
    auto config = readJson<DeviceConfig>(configPath);
    if (auto* why = std::get_if<std::string>(&config))
        return DeviceDamage{serial, configPath, *why};
    DeviceRecord record{std::get<DeviceConfig>(std::move(config)), {}, folder};
    // Field checks come before the serial comparison, so a configuration that is wrong in several
    // ways reports its validation problem first.
    if (std::string why = validate(record.config); !why.empty())
        return DeviceDamage{serial, configPath, why};
    if (record.config.serial != serial)
        return DeviceDamage{serial, configPath, "the serial " + record.config.serial + " is not the folder's name"};

    // The state is read only once the configuration is known to be sound, because stateProblem
    // judges it against that configuration.
    auto state = readJson<ControllerState>(statePath);
    if (auto* why = std::get_if<std::string>(&state))
        return DeviceDamage{serial, statePath, *why};
    record.state = std::get<ControllerState>(std::move(state));
    if (std::string why = stateProblem(record.config, record.state); !why.empty())
        return DeviceDamage{serial, statePath, why};

    // Checked last, against the validated totalSectors.
    if (std::string why = imageProblem(imagePath, record.config); !why.empty())
        return DeviceDamage{serial, imagePath, why};
    return record;
}

}  // namespace emulator
