/*
 * Opens an operation's device object. OpenDevice finds the letter's token record, TakeRecord
 * copies it in, takes the device lock and aims the object, and the optional pages are then read
 * and checked. Alongside these are readers of identity-page fields and the administrator probe
 * used by the listing.
 */
#include "sdk/device/DeviceOpen.h"

#include <cstring>

#include "platform/Platform.h"
#include "sdk/commands/PageLayout.h"
#include "sdk/core/ByteOrder.h"
#include "sdk/device/SdkState.h"
#include "sdk/udv.h"

std::uint16_t ControllerCodeOf(const std::uint8_t* identityPage)
{
    // Read big-endian: bytes 0xFF 0x01 give 0xFF01.
    return bytes::be16(identityPage + page::kIdControllerCode);
}

std::uint16_t DeviceCodeOf(const std::uint8_t* identityPage)
{
    return bytes::be16(identityPage + page::kIdDeviceCode);
}

bool DeviceFlagOf(const std::uint8_t* identityPage)
{
    // Either condition alone sets the flag, so controller code 0x2230 gives true whatever the flag
    // byte holds.
    return ControllerCodeOf(identityPage) == 0x2230 || identityPage[page::kIdDeviceFlag] == page::kDeviceFlagSet;
}

bool CheckSupported(const std::uint8_t* identityPage, const std::uint8_t* infoPage)
{
    const std::uint16_t code = DeviceCodeOf(identityPage);
    const bool knownCode = code == 0xFF01 || code == 0xFFD1 || code == 0xFF02 || code == 0xFF07;
    const std::uint8_t type = infoPage[page::kInfoDeviceType];
    const bool knownType = type == 7 || type == 8 || type == 21 || type == 255 || type == 3 || type == 28 || type == 30;
    return knownCode && knownType;
}

RightsProbe IsAdministrator(UDV_CDevice& device)
{
    auto& rights = platform::current().rights();
    platform::OsVersion version;
    if (!rights.osVersion(version))
        return RightsProbe::VersionUnreadable;
    bool administrator = true;
    // For major version 6 with product type 1 the group test is skipped. When the group test gives
    // no answer, administrator also stays true.
    if (!(version.major == 6 && version.productType == 1)) {
        if (auto member = rights.administratorsMember())
            administrator = *member;
    }
    device.administrator = administrator;
    if (!administrator)
        device.SetKind(kTargetHidPath);
    return RightsProbe::Read;
}

int TakeRecord(UDV_CDevice& device, const TokenRecord& record, char driveLetter)
{
    // HID mode comes from the SDK-wide nonAdministrator setting, and the object's administrator
    // flag is overwritten to match it.
    const bool hidMode = Sdk().nonAdministrator;
    device.record = record;
    device.TakeHidPath(record.hidPath, record.hidReportMode);
    device.deviceFlag = record.deviceFlag != 0;
    device.administrator = !hidMode;
    // All kMaxLuns letter places are passed; empty places are not letters, so Acquire skips them.
    if (!device.lock.Acquire(record.driveLetters, kMaxLuns))
        return UDV_ERR_DEVICE_IN_USE;
    if (!hidMode) {
        device.SetTarget(driveLetter, kNullHandle);
        return 0;
    }
    if (record.hidPath[0] == 0)
        return UDV_ERR_DRIVE_NOT_FOUND;
    device.SetKind(kTargetHidPath);
    return 0;
}

int OpenDevice(char driveLetter, UDV_CDevice& device, std::uint8_t* infoPage, std::uint8_t* identityPage,
               bool check, std::uint8_t* deviceFlag, TokenRecord** record)
{
    SdkState& sdk = Sdk();
    TokenRecord* found = nullptr;
    std::uint32_t index = 0;
    if (sdk.currentTable->FindRecord(driveLetter, &found, &index) != 0)
        return UDV_ERR_DEVICE;

    if (int taken = TakeRecord(device, *found, driveLetter))
        return taken;

    std::uint8_t localInfo[kPageSize] = {};
    std::uint8_t localIdentity[kPageSize] = {};
    // With a null page pointer, the page is read into a local buffer that is discarded after the
    // check.
    std::uint8_t* info = infoPage ? infoPage : localInfo;
    std::uint8_t* identity = identityPage ? identityPage : localIdentity;

    // Any failure from here on returns with the device lock still held in device.lock, until that
    // object releases it.
    if (check && device.ReadInfoPage(blocks::kSelectorInfo, info) != 0)
        return UDV_ERR_DRIVE_INFO;
    if (check || deviceFlag) {
        if (device.ReadInfoPage(blocks::kSelectorIdentity, identity) != 0)
            return UDV_ERR_DRIVE_INFO;
        if (deviceFlag) {
            device.deviceFlag = DeviceFlagOf(identity);
            *deviceFlag = device.deviceFlag ? 1 : 0;
        }
    }
    if (check && !CheckSupported(identity, info))
        return UDV_ERR_DEVICE;
    if (record)
        *record = found;
    return 0;
}
