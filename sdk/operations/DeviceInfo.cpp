// Information about a listed device: UDV_GetDeviceInfo, UDV_GetUnitSize, UDV_GetWriteProtect,
// UDV_isHID, UDV_isReady_HIDmode and CheckMountPath.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/Platform.h"
#include "sdk/commands/PageLayout.h"
#include "sdk/core/ByteOrder.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/DriveIdentification.h"
#include "sdk/device/HidListing.h"
#include "sdk/device/IdentityText.h"
#include "sdk/device/LunRoles.h"
#include "sdk/device/SdkState.h"
#include "sdk/operations/ResultCodes.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

namespace {

constexpr std::uint32_t kInfoSize = 299;

// Casting to unsigned char keeps bytes above 127, which are negative as a plain char, out of
// isalpha, where a negative value other than EOF is undefined.
bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// A little-endian 16-bit id of a page as four hex digits.
void hexId(char (&text)[5], const std::uint8_t* at)
{
    // The buffer size of 5 leaves room for four digits and the terminator. The low byte comes
    // first, so the bytes 0x34 0x12 give "1234".
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(bytes::le16(at)));
}

// The identification texts of the device strings, from the identity page.
void fillStrings(CDevString& s, const std::uint8_t* identity)
{
    s.Reset();
    hexId(s.vendorIdText, identity + page::kIdVendorId);
    hexId(s.productIdText, identity + page::kIdProductId);
    char slot[kSerialSlotSize];
    SerialSlotOf(identity, slot);
    // Only the smaller of the two sizes is copied, so neither array is overrun whichever is
    // larger; memcpy adds no terminator of its own.
    std::memcpy(s.serial, slot, std::min(sizeof s.serial, sizeof slot));
    ManufacturerOf(identity, s.manufacturer);
    ProductOf(identity, s.product);
    const std::uint8_t* firmware = identity + page::kIdFirmware;
    // Three firmware bytes become two hex digits each, so 0x01 0x02 0x0A gives "01.02.0A".
    std::snprintf(s.firmware, sizeof s.firmware, "%02X.%02X.%02X", firmware[0], firmware[1], firmware[2]);
    // The build fails if the field and the page's opaque block ever differ in size, so the copy
    // below always takes exactly that block.
    static_assert(sizeof s.identity156 == page::kIdOpaqueBlockBytes);
    std::memcpy(s.identity156, identity + page::kIdOpaqueBlock, sizeof s.identity156);
    // The three opaque values are read as little-endian 32-bit numbers, whatever the host order.
    s.identity176 = bytes::le32(identity + page::kIdOpaqueValue1);
    s.identity180 = bytes::le32(identity + page::kIdOpaqueValue2);
    s.identity184 = bytes::le32(identity + page::kIdOpaqueValue3);
    s.controllerCode = ControllerCodeOf(identity);
}

// Each copy is sized by the destination field of the caller's structure, and only fields filled by
// fillStrings or later steps are taken.
void copyStrings(const CDevString& s, UDV_DeviceInfo& info)
{
    std::memcpy(info.vendorId, s.vendorIdText, sizeof info.vendorId);
    std::memcpy(info.productId, s.productIdText, sizeof info.productId);
    std::memcpy(info.serialNumber, s.serial, sizeof info.serialNumber);
    std::memcpy(info.manufacturer, s.manufacturer, sizeof info.manufacturer);
    std::memcpy(info.product, s.product, sizeof info.product);
    info.identity176 = s.identity176;
    info.identity180 = s.identity180;
    std::memcpy(info.identity156, s.identity156, sizeof info.identity156);
    // identity184 is held as a 32-bit number but copied as raw bytes, so the caller sees it in
    // host byte order.
    std::memcpy(info.identity184, &s.identity184, sizeof info.identity184);
    std::memcpy(info.firmwareVersion, s.firmware, sizeof info.firmwareVersion);
}

}  // namespace

// The checks, then the record, then the info and identity pages, sizes and security state each
// return early on failure. Fields written before the failing step stay written, and the text
// fields are only copied at the very end.
extern "C" int UDV_GetDeviceInfo(char drive, UDV_DeviceInfo* info)
{
    return Guarded([&]() -> int {
        SdkState& sdk = Sdk();
        if (!sdk.initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!isLetter(drive) || info == nullptr || info->size != kInfoSize)
            return UDV_ERR_PARAMETER;

        UDV_CDevice device;
        TokenRecord* record = nullptr;
        // A drive letter that has no record in the current token table counts as a device error,
        // not as a missing drive.
        if (sdk.currentTable->FindRecord(drive, &record, nullptr) != 0)
            return UDV_ERR_DEVICE;
        // TakeRecord's non-zero result is already an SDK code and is passed on unchanged.
        if (int taken = TakeRecord(device, *record, drive))
            return taken;
        if (sdk.nonAdministrator) {
            // A device switched into HID mode must be fully back before it is asked.
            std::uint32_t ready = 0;
            if (!isFinished_HIDmode(sdk.currentTable->Records(), device, ready))
                return UDV_ERR_DRIVE_NOT_FOUND;
            // The record is looked up again after the wait. Its HID path must be non-empty before
            // the device is aimed at it over HID.
            if (sdk.currentTable->FindRecord(drive, &record, nullptr) != 0)
                return UDV_ERR_DEVICE;
            if (record->hidPath[0] == 0)
                return UDV_ERR_DRIVE_NOT_FOUND;
            device.SetHidTarget(record->hidPath, kHidPathSize, record->hidReportMode);
        }

        device.strings.Reset();
        std::uint8_t infoPage[kPageSize] = {};
        std::uint8_t identity[kPageSize] = {};
        if (device.ReadInfoPage(blocks::kSelectorInfo, infoPage) != 0)
            return UDV_ERR_DRIVE_INFO;
        const std::uint8_t type = infoPage[page::kInfoDeviceType];
        // The device type is reported before the identity page is read, so it stays set even when
        // a later step fails.
        info->deviceType = type;
        if (device.ReadInfoPage(blocks::kSelectorIdentity, identity) != 0)
            return UDV_ERR_DRIVE_INFO;
        device.deviceFlag = DeviceFlagOf(identity);

        // The roles give the LUN position of the AP, secure and public areas, or -1 for an area
        // the device lacks. A type and flag with no known roles is refused.
        auto roles = GetLunRoles(type, device.deviceFlag);
        if (!roles)
            return UDV_ERR_DEVICE;

        fillStrings(device.strings, identity);
        info->controllerCode = device.strings.controllerCode;
        const std::uint16_t deviceCode = DeviceCodeOf(identity);
        info->deviceCode = deviceCode;
        // For these two device codes the product id comes from the info page. A layout byte of 0
        // or 0xFF takes the usual offset, the alternative layout takes the other one, and any
        // other layout keeps the identity page's id.
        if (deviceCode == 0xFF0C || deviceCode == 0xFF0E) {
            const std::uint8_t layout = infoPage[page::kInfoProductIdLayout];
            if (layout == 0 || layout == 0xFF)
                hexId(device.strings.productIdText, infoPage + page::kInfoProductId);
            else if (layout == page::kProductIdLayoutAlt)
                hexId(device.strings.productIdText, infoPage + page::kInfoProductIdAlt);
        }

        std::uint32_t total = 0;
        // Anything but PageRead::Done, including a partial read, is a capacity error.
        if (device.ReadTotalSectors(&total, nullptr) != PageRead::Done)
            return UDV_ERR_CAPACITY;
        const std::uint32_t reserved = InfoReservedSectors(infoPage);
        info->reservedSectors = reserved;
        info->zero293 = info->zero289 = info->zero285 = info->zero277 = 0;

        // The secure area is what the others leave; pages whose sizes leave less than
        // nothing describe no device that can be used.
        if (total == 0 || reserved > total)
            return UDV_ERR_SIZES;
        // An area whose role is -1 is reported as zero sectors and takes nothing from the total.
        const std::uint32_t apSize = roles->ap != -1 ? InfoApSectors(infoPage) : 0;
        info->apSectors = apSize;
        std::uint32_t publicSize = 0;
        if (roles->pub != -1) {
            publicSize = InfoPublicSectors(infoPage);
            // For types 3 and 15 a public size of zero means everything past the reserved sectors.
            // With a total of 1000 and 40 reserved, public becomes 960, which leaves no room for
            // the AP or secure areas.
            if (publicSize == 0 && (type == 3 || type == 15))
                publicSize = total - reserved;
        }
        info->publicSectors = publicSize;
        // The sum is taken in 64 bits so three 32-bit sizes cannot wrap before being compared.
        // With a total of 1000, reserved 100, public 600 and AP 200, the secure area is 100.
        const std::uint64_t taken = std::uint64_t{reserved} + publicSize + apSize;
        if (roles->secure != -1 && taken > total)
            return UDV_ERR_SIZES;
        // The sum check above applies only when a secure role exists. Without one the secure size
        // is 0 and an oversized sum passes.
        info->secureSectors = roles->secure != -1 ? static_cast<std::uint32_t>(total - taken) : 0;

        // The counters are cleared before the status read, so a failing read leaves them at zero.
        info->attempts = info->maxAttempts = info->loggedIn = info->zero249 = 0;
        std::uint8_t state = 0, result = 0;
        if (device.ReadSecurityStatus(&state, &result) != 0)
            return UDV_ERR_DRIVE_INFO;
        if (state == 0xA1 || state == 0xA2)
            info->passwordSet = 1;
        if (state == 0xA2)
            info->loggedIn = 1;
        info->maxAttempts = UDV_MAX_ATTEMPTS;
        // The attempt count is the identity page's fail counter. It is copied only when
        // passwordSet holds 1.
        if (info->passwordSet == 1)
            info->attempts = identity[page::kIdFailCount];

        copyStrings(device.strings, *info);
        return UDV_OK;
    });
}

// Opens the device through its record and reads the unit size together with the rd page. The
// result is written only on success.
extern "C" int UDV_GetUnitSize(char drive, uint32_t* unitSectors)
{
    return Guarded([&]() -> int {
        SdkState& sdk = Sdk();
        if (!sdk.initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!isLetter(drive) || unitSectors == nullptr)
            return UDV_ERR_PARAMETER;
        UDV_CDevice device;
        TokenRecord* record = nullptr;
        if (int opened = OpenDevice(drive, device, nullptr, nullptr, true, nullptr, &record))
            return opened;
        std::uint8_t rd[kPageSize] = {};
        std::uint32_t unit = 0;
        if (device.ReadUnitSize(&unit, rd, sizeof rd) != PageRead::Done)
            return UDV_ERR_DRIVE_INFO;
        // The record's copy of the rd page is refreshed here. The listing reads that page only
        // when the record's first byte is zero, so a filled copy is reused there.
        std::memcpy(record->rdPage, rd, kPageSize);
        *unitSectors = unit;
        return UDV_OK;
    });
}

// Finds the LUN behind the drive letter, then asks that LUN for its write-protect flag. The letter
// that gets asked changes for a CD-ROM drive when running as administrator.
extern "C" int UDV_GetWriteProtect(char drive, uint8_t* flag)
{
    return Guarded([&]() -> int {
        SdkState& sdk = Sdk();
        if (!sdk.initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!isLetter(drive) || flag == nullptr)
            return UDV_ERR_PARAMETER;
        UDV_CDevice device;
        std::uint8_t infoPage[kPageSize] = {};
        TokenRecord* record = nullptr;
        if (int opened = OpenDevice(drive, device, infoPage, nullptr, true, nullptr, &record))
            return opened;
        const std::uint8_t type = infoPage[page::kInfoDeviceType];
        // The roles are looked up with the device flag false, whatever the identity page holds.
        auto roles = GetLunRoles(type, false);
        if (!roles)
            return UDV_ERR_DEVICE;

        char query = drive;
        auto& drives = platform::current().drives();
        // On a CD-ROM letter only types 21 and 28 are accepted. The question then goes to the
        // removable sibling drive of the secure LUN, or of the public LUN when there is no secure
        // one.
        if (drives.driveType(drive) == platform::DriveType::CdRom) {
            if (type != 21 && type != 28)
                return UDV_ERR_DEVICE;
            const std::int32_t index = roles->secure != -1 ? roles->secure : roles->pub;
            if (index == -1)
                return UDV_ERR_DEVICE;
            if (!sdk.nonAdministrator) {
                char sibling = 0;
                platform::DriveType siblingType{};
                // The search asks every drive, one at a time: it must not hold this device
                // meanwhile, or two searches from two devices would wait on each other.
                device.lock.Release();
                const SiblingSearch found =
                    FindSiblingDrive(drive, static_cast<std::uint32_t>(index), sibling, siblingType);
                // The lock is taken back before the search result is looked at, so each return
                // after this point leaves the device held again.
                if (!device.lock.Acquire(record->driveLetters, kMaxLuns))
                    return UDV_ERR_DEVICE_IN_USE;
                if (found != SiblingSearch::Done)
                    return UdvCode(found);
                if (siblingType != platform::DriveType::Removable)
                    return UDV_ERR_DEVICE;
                query = sibling;
            }
        }

        std::uint8_t lun = 0;
        // As administrator the LUN comes from the identity page read through the queried letter.
        if (!sdk.nonAdministrator) {
            device.SetTarget(query, kNullHandle);
            std::uint8_t identity[kPageSize] = {};
            if (device.ReadInfoPage(blocks::kSelectorIdentity, identity) != 0)
                return UDV_ERR_DRIVE_INFO;
            lun = identity[page::kIdLun];
        } else {
            // Without administrator rights the LUN is the drive letter's position in the record,
            // compared without case. With the letters 'E','F' and a drive of 'f', the LUN is 1.
            const int wanted = std::toupper(static_cast<unsigned char>(drive));
            bool found = false;
            for (std::uint32_t i = 0; i < record->letterCount && i < kMaxLuns && !found; ++i) {
                if (std::toupper(static_cast<unsigned char>(record->driveLetters[i])) == wanted) {
                    lun = static_cast<std::uint8_t>(i);
                    found = true;
                }
            }
            if (!found)
                return UDV_ERR_DEVICE;
        }

        std::uint8_t protectedFlag = 0;
        const int read = device.ReadWriteProtect(&protectedFlag, lun);
        *flag = read == 0 ? protectedFlag : 0;
        return read == 0 ? UDV_OK : UDV_ERR_DRIVE_INFO;
    });
}

// Reports 1 when the process lacks administrator rights, which is when the SDK works through HID.
// A probe that did not read the rights returns its own code.
extern "C" int UDV_isHID(uint32_t* flag)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (flag == nullptr)
            return UDV_ERR_PARAMETER;
        UDV_CDevice probe;
        if (const RightsProbe probed = IsAdministrator(probe); probed != RightsProbe::Read)
            return UdvCode(probed);
        *flag = probe.administrator ? 0 : 1;
        return UDV_OK;
    });
}

// Sets the flag from isFinished_HIDmode on the current table's records. Once its arguments are
// valid it always returns UDV_OK; the count it gets is not used.
extern "C" int UDV_isReady_HIDmode(uint32_t* flag)
{
    return Guarded([&]() -> int {
        SdkState& sdk = Sdk();
        if (!sdk.initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (flag == nullptr)
            return UDV_ERR_PARAMETER;
        UDV_CDevice device;
        device.administrator = !sdk.nonAdministrator;
        std::uint32_t count = 0;
        *flag = isFinished_HIDmode(sdk.currentTable->Records(), device, count) ? 1 : 0;
        return UDV_OK;
    });
}

// This check needs no initialised SDK. A drive whose free-space query fails, or which has fewer
// than 2 clusters, counts as not mounted.
extern "C" int CheckMountPath(char drive, char* path, uint32_t pathSize)
{
    return Guarded([&]() -> int {
        if (!isLetter(drive) || path == nullptr || pathSize == 0)
            return UDV_ERR_PARAMETER;
        auto& drives = platform::current().drives();
        platform::DiskSpace space;
        if (drives.diskFreeSpace(drive, space) != 0 || space.totalClusters < 2)
            return UDV_ERR_NOT_MOUNTED;
        const std::string where = drives.mountPath(drive);
        // snprintf cuts a long path to pathSize - 1 characters and always terminates it. A
        // pathSize of 0 was refused above.
        std::snprintf(path, pathSize, "%s", where.c_str());
        return UDV_OK;
    });
}
