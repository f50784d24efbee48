/*
 * Maps a USB storage device to the drive letters of its volumes. First, CD-ROM and then disk
 * interfaces are collected, each with the vendor and product ids of its parent instance and its
 * storage device number. Next, each drive letter's volume is matched to an interface by that
 * number, and each interface path is split into serial and LUN. Last, MatchVolumes fills the query
 * by LUN from the interfaces whose ids and serial agree with it.
 */
#include "sdk/discovery/VolumeMatching.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "sdk/discovery/ScanTrace.h"

namespace {

constexpr std::size_t kMaxRecords = 32;
constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kPathReadLimit = 512;
// Only the first seven characters after the last '&' are parsed as the LUN.
constexpr std::size_t kLunFieldChars = 7;

// One CD-ROM or disk interface of the system.
struct StorageInterface {
    // The root stays "?" when no volume matches, and a LUN without a volume receives that '?'.
    std::string driveRoot = "?";
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string parentId;
    char serial[kScanSerialSize] = {};
    std::uint8_t lun = 0;
    bool pathParsed = false;
    std::string path;
    platform::StorageDeviceNumber number;
};

// "VID_xxxx" / "PID_xxxx" of an instance id.
bool idAfter(const std::string& instanceId, const char* key, std::uint16_t& out)
{
    const auto at = instanceId.find(key);
    unsigned value = 0;
    // Both keys are four characters, so the digits start at at + 4, and up to four hex digits are
    // read from the first occurrence. Example: "USB\VID_1234&PID_00A1" gives 0x1234 and 0x00A1.
    if (at == std::string::npos || std::sscanf(instanceId.c_str() + at + 4, "%4x", &value) != 1)
        return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool numberOf(platform::Volumes& volumes, platform::OsHandle handle, platform::StorageDeviceNumber& out)
{
    if (handle == platform::kInvalidHandle)
        return false;
    // The handle is closed whether or not the query worked. An invalid handle is never closed.
    const bool read = volumes.deviceNumber(handle, out) == 0;
    volumes.close(handle);
    return read;
}

void addInterfaces(platform::InterfaceClass cls, std::vector<StorageInterface>& records)
{
    auto& backend = platform::current();
    std::vector<platform::DeviceInterface> present;
    if (!backend.deviceInterfaces().list(cls, present))
        return;
    for (const auto& i : present) {
        // Both classes share records, so CD-ROMs fill it first and disks get what is left of the
        // 32 slots.
        if (records.size() >= kMaxRecords)
            return;
        if (i.path.size() >= kMaxPath || i.parentInstanceId.empty())
            continue;
        StorageInterface r;
        r.parentId = i.parentInstanceId;
        r.path = i.path;
        if (!idAfter(r.parentId, "VID_", r.vendorId) || !idAfter(r.parentId, "PID_", r.productId))
            continue;
        int osError = 0;
        // An interface whose device number cannot be read is left out, because volumes are matched
        // by that number.
        if (!numberOf(backend.volumes(), backend.volumes().openPath(i.path, 0, 0, osError), r.number))
            continue;
        records.push_back(std::move(r));
    }
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Empty fields are kept and at least one part is returned: "a##b" gives "a", "", "b".
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

bool sameNumber(const platform::StorageDeviceNumber& a, const platform::StorageDeviceNumber& b)
{
    return a.deviceType == b.deviceType && a.deviceNumber == b.deviceNumber && a.partitionNumber == b.partitionNumber;
}

// Gives each interface the root of the first volume that lives on it.
void findVolumes(std::vector<StorageInterface>& records)
{
    auto& backend = platform::current();
    const std::uint32_t present = backend.drives().logicalDrives();
    // Bit 0 of the mask is A, so D tests bit 3; A and B are never looked at.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!(present & (1u << (letter - 'A'))))
            continue;
        int osError = 0;
        platform::StorageDeviceNumber number;
        if (!numberOf(backend.volumes(), backend.volumes().open(letter, 0, 0, 0, osError), number))
            continue;
        // A removable medium is the whole disk, whatever partition it reports.
        if (backend.drives().driveType(letter) == platform::DriveType::Removable)
            number.partitionNumber = 0;
        // The volume goes to the first record agreeing in device type, number and partition. A
        // later letter with the same number replaces an earlier root.
        for (auto& r : records)
            if (sameNumber(r.number, number)) {
                r.driveRoot = std::string(1, letter) + ":\\";
                break;
            }
    }
}

}  // namespace

int MatchVolumes(VolumeQuery& query)
{
    std::vector<StorageInterface> records;
    addInterfaces(platform::InterfaceClass::CdRom, records);
    addInterfaces(platform::InterfaceClass::Disk, records);
    findVolumes(records);
    for (auto& r : records)
        r.pathParsed = getSN_LUN_from_PartitionPath(r.path.c_str(), r.serial, &r.lun) == 0;

    for (const auto& r : records) {
        // An interface whose path gave no LUN cannot be placed.
        if (!r.pathParsed || r.vendorId != query.vendorId || r.productId != query.productId ||
            strcmp_NoCast(r.serial, query.serial) != 0)
            continue;
        // LUNs of 8 and above are skipped. count grows for each accepted interface, so two
        // interfaces reporting one LUN count twice.
        if (r.lun < kQueryLuns) {
            query.driveLetters[r.lun] = r.driveRoot[0];
            query.luns[r.lun] = r.lun;
            ++query.count;
        }
    }
    return 0;
}

int getSN_LUN_from_PartitionPath(const char* path, char* serial, std::uint8_t* lun)
{
    if (path == nullptr || serial == nullptr || lun == nullptr)
        return 1;
    const std::string text(path, strnlen(path, kPathReadLimit));
    ScanTrace("getSN_LUN_from_PartitionPath::pd.path%s\n", text.c_str());

    const auto fields = split(text, '#');
    if (fields.size() != 4)
        return 2;
    // The instance id: serial number and LUN joined by '&'.
    const auto parts = split(fields[2], '&');
    // The serial is written before the LUN is checked, so it is set even on return 4. Example:
    // "x#disk#ABC123&0#y" gives serial "ABC123" and LUN 0, and "A&B&C" as the third field gives
    // serial "B".
    std::snprintf(serial, kScanSerialSize, "%s", parts.size() > 1 ? parts[parts.size() - 2].c_str() : "");
    if (parts.size() < 2)
        return 4;
    // The parsed value is stored as one byte, so 300 becomes 44.
    const std::string lunField = parts.back().substr(0, kLunFieldChars);
    int value = 0;
    if (std::sscanf(lunField.c_str(), "%d", &value) != 1)
        return 4;
    *lun = static_cast<std::uint8_t>(value);
    return 0;
}

int strcmp_NoCast(const char* text1, const char* text2)
{
    // A null text counts as empty, and an empty text agrees with any other.
    const char* a = text1 ? text1 : "";
    const char* b = text2 ? text2 : "";
    const std::size_t lengthA = std::strlen(a);
    const std::size_t lengthB = std::strlen(b);
    ScanTrace("HidDevice::strcmp_NoCast: strlen(p_str1)=%d; strlen(p_str2)=%d\n", static_cast<int>(lengthA),
              static_cast<int>(lengthB));
    const std::size_t shorter = lengthA < lengthB ? lengthA : lengthB;
    for (std::size_t i = 0; i < shorter; ++i) {
        // Characters pass through unsigned char, so bytes above 127 are valid input to toupper.
        const int upperA = std::toupper(static_cast<unsigned char>(a[i]));
        const int upperB = std::toupper(static_cast<unsigned char>(b[i]));
        ScanTrace("HidDevice::strcmp_NoCast: i=%d, toupper(p_str1[i])=%c; toupper(p_str1[i])=%c \n",
                  static_cast<int>(i), upperA, upperB);
        if (upperA != upperB)
            return 1;
    }
    return 0;
}
