/*
 * Prepares a device for password operations and wraps the status reads they need. Open goes
 * through OpenDevice, which fills the info and identity pages and the record. It then looks up the
 * LUN roles and applies the controller adjustment. Open must succeed before the other members are
 * used, since they read the pages and roles it sets.
 */
#include "sdk/device/PasswordDevice.h"

#include <algorithm>
#include <cstring>

#include "sdk/commands/PageLayout.h"
#include "sdk/commands/SecurityStates.h"
#include "sdk/core/Pauses.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/WaitUntilReady.h"
#include "sdk/udv.h"

int PasswordDevice::Open(char driveLetter)
{
    if (int opened = OpenDevice(driveLetter, device, info, identity, true, nullptr, &record))
        return opened;
    // The device flag is passed as false here, so only the table without the flag applies.
    auto found = GetLunRoles(DeviceType(), false);
    if (!found)
        return UDV_ERR_DEVICE;
    roles = *found;
    AdjustSecureIndex(roles, DeviceType(), ControllerCodeOf(identity));
    // A device whose roles have no secure LUN, even after the adjustment, cannot take a password.
    if (roles.secure == -1)
        return UDV_ERR_DEVICE;
    return 0;
}

std::uint32_t PasswordDevice::DeviceType() const
{
    return info[page::kInfoDeviceType];
}

char PasswordDevice::SecureLetter() const
{
    // An index outside 0..kMaxLuns-1, including -1, gives the letter 0 instead of indexing the
    // drive letters.
    return roles.secure >= 0 && roles.secure < static_cast<std::int32_t>(kMaxLuns) ? device.record.driveLetters[roles.secure]
                                                                                  : 0;
}

std::uint8_t PasswordDevice::FailCount() const
{
    return identity[page::kIdFailCount];
}

int PasswordDevice::ReadPasswordState(std::uint8_t& state)
{
    // The result byte is read but not used; only the state decides the outcome.
    std::uint8_t reply = 0;
    if (device.ReadSecurityStatus(&state, &reply) != 0)
        return UDV_ERR_DRIVE_INFO;
    return HasNoPassword(state) ? UDV_ERR_NO_PASSWORD : 0;
}

int PasswordDevice::ReadVerdict(std::uint8_t counter, std::uint8_t& state, std::uint8_t& reply)
{
    if (device.ReadSecurityStatus(&state, &reply) != 0)
        return UDV_ERR_DRIVE_INFO;
    // Only the wrong-password result becomes an error. Any other result byte goes back to the
    // caller with 0.
    if (reply == kResultWrongPassword) {
        device.WriteFailCount(static_cast<std::uint8_t>(counter + 1));  // its own result does not matter
        return UDV_ERR_WRONG_PASSWORD;
    }
    return 0;
}

void PasswordDevice::RetargetAndWait(char driveLetter, bool wantSense, std::optional<std::uint8_t> stopKey)
{
    // A HID target is neither aimed at a letter nor polled, so the call does nothing.
    if (Hid())
        return;
    device.SetTarget(driveLetter, kNullHandle);
    std::uint8_t sense[18] = {};
    WaitUntilReady(device, wantSense, sense, sizeof sense, pauses::kReadyPoll.tries, pauses::kReadyPoll.intervalMs,
                   stopKey);
}

bool ValidPassword(const char* text, std::uint32_t length)
{
    // The length is checked before the text is scanned, so the checker only sees lengths from 1 to
    // the maximum.
    return text != nullptr && length >= 1 && length <= kMaxPasswordBytes &&
           CSCSICommander::CheckPasswordText(text, length) == PasswordText::Valid;
}
