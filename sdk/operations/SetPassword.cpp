// UDV_SetPassword_Hint: the first password of a device, optionally erasing the secure area.
#include <cctype>
#include <cstring>

#include "sdk/commands/SecurityStates.h"
#include "sdk/core/Pauses.h"
#include "sdk/core/WipedBuffer.h"
#include "sdk/device/LunCapacity.h"
#include "sdk/device/PasswordDevice.h"
#include "sdk/device/SdkState.h"
#include "sdk/device/VolumeAccess.h"
#include "sdk/device/WaitUntilReady.h"
#include "sdk/format/FormatVolume.h"
#include "sdk/operations/ResultCodes.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

namespace {

// Longest hint accepted; the hint's wiped buffer is sized to it as well.
constexpr std::uint32_t kMaxHint = 32;
// Room for the label of the formatted secure LUN (FAT keeps its first 11 characters).
constexpr std::size_t kLabelRoom = 2048;

// Writes the password and hint and checks what the controller made of it.
int writePassword(PasswordDevice& d, const WipedBuffer& password, std::uint32_t length,
                  const WipedBuffer& hint, std::uint32_t hintLength)
{
    // No old password is passed (null, length 0), because this sets the device's first password.
    if (d.device.WritePasswordAndHint(nullptr, 0, password.chars(), length, hint.chars(), hintLength, false) != 0)
        return UDV_ERR_SET_PASSWORD;
    std::uint8_t state = 0, reply = 0;
    if (d.device.ReadSecurityStatus(&state, &reply) != 0)
        return UDV_ERR_DRIVE_INFO;
    // A write the command layer accepted can still be refused in the reply of the status read that
    // follows; both refusals are told apart here.
    if (reply == kResultWrongPassword)
        return UDV_ERR_SET_PASSWORD;
    if (reply == kResultHardware)
        return UDV_ERR_HARDWARE;
    return UDV_OK;
}

// The erasing path: clear the security area, write the password, format the secure LUN.
int eraseAndWrite(PasswordDevice& d, const WipedBuffer& password, std::uint32_t length,
                  const WipedBuffer& hint, std::uint32_t hintLength, const char* label, std::uint32_t format,
                  platform::OsHandle& handle)
{
    // The handle of the taken volume stays with the caller, which gives it back even when a later
    // step fails.
    if (d.device.administrator) {
        if (const VolumeStep step = AcquireVolume(d.device, d.SecureLetter(), handle); step != VolumeStep::Done)
            return UdvCode(step);
        // A device that is not HID is then addressed through the held volume's handle.
        if (!d.Hid())
            d.device.SetTarget(0, handle);
    }
    std::uint8_t state = 0, reply = 0;
    // A state that still shows a password after the security area is cleared counts as a failed
    // erase.
    if (d.device.PrepareSecurityChange(&state, &reply, false, 0) != 0 || !HasNoPassword(state))
        return UDV_ERR_ERASE_PARTITION;
    if (reply == kResultHardware)
        return UDV_ERR_HARDWARE;
    if (int written = writePassword(d, password, length, hint, hintLength))
        return written;
    // A HID device gets a fixed pause instead of a readiness poll.
    if (!d.Hid())
        PollReady(d.device, pauses::kReadyPoll, false);
    else
        SdkWait(pauses::kHidSettleMs);

    // The capacity is read again after the password is written, and the format uses this count.
    std::uint32_t sectors = 0;
    if (ReadLunCapacity(d.device, d.SecureUnit(), sectors) != 0)
        return UDV_ERR_DRIVE_INFO;
    WipedBuffer volumeLabel(kLabelRoom, label, label ? static_cast<std::uint32_t>(std::strlen(label)) : 0);
    // With format 0 the secure LUN is erased but not formatted, and the call still succeeds.
    if (format == 1 && FormatVolume(d.device, 0, sectors, d.SecureUnit(), volumeLabel.chars()) != 0)
        return UDV_ERR_ERASE_PARTITION;
    d.device.SelectUnit(d.SecureUnit());
    SdkWait(pauses::kUnitSelectMs);
    return UDV_OK;
}

}  // namespace

extern "C" int UDV_SetPassword_Hint(char drive, const char* password, uint32_t length, const char* hint,
                                    uint32_t hintLength, uint32_t erase, const char* volumeLabel, uint32_t format)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        // The hint may be up to kMaxHint bytes, a non-zero hint length needs a hint pointer, and
        // erase and format must each be 0 or 1.
        if (!std::isalpha(static_cast<unsigned char>(drive)) || !ValidPassword(password, length) ||
            hintLength > kMaxHint || (hintLength > 0 && hint == nullptr) || erase > 1 || format > 1)
            return UDV_ERR_PARAMETER;
        PasswordDevice d;
        if (int opened = d.Open(drive))
            return opened;
        std::uint8_t state = 0, reply = 0;
        if (d.device.ReadSecurityStatus(&state, &reply) != 0)
            return UDV_ERR_DRIVE_INFO;
        // Only a device without a password goes on; a locked or open state means one is set
        // already.
        if (state == kStateLocked || state == kStateOpen)
            return UDV_ERR_PASSWORD_EXISTS;
        if (!d.Hid())
            d.device.SetTarget(d.SecureLetter(), kNullHandle);
        // Write protection is checked only when the secure area is to be erased.
        if (erase == 1) {
            std::uint8_t writeProtected = 0;
            if (d.device.ReadWriteProtect(&writeProtected, 0) != 0)
                return UDV_ERR_DRIVE_INFO;
            if (writeProtected)
                return UDV_ERR_WRITE_PROTECTED;
        }
        // A failing capacity read stops the call before anything is written.
        std::uint32_t sectors = 0;
        if (ReadLunCapacity(d.device, d.SecureUnit(), sectors) != 0)
            return UDV_ERR_DRIVE_INFO;

        // The password and hint are copied into buffers that are wiped when they go out of scope.
        WipedBuffer secret(kMaxPasswordBytes, password, length);
        WipedBuffer hintText(kMaxHint, hint, hintLength);
        platform::OsHandle handle = platform::kInvalidHandle;
        int result = erase == 0 ? writePassword(d, secret, length, hintText, hintLength)
                                : eraseAndWrite(d, secret, length, hintText, hintLength, volumeLabel, format, handle);
        // The handle is set only when the erasing path took the volume, even if that path failed
        // later.
        if (handle != platform::kInvalidHandle) {
            ReleaseVolume(d.device, handle);
            SdkWait(pauses::kVolumeReleaseMs);
        }
        // The device is aimed at the secure letter again, and the wait is told whether the call
        // failed.
        d.RetargetAndWait(d.SecureLetter(), result != 0, std::nullopt);
        return result;
    });
}
