// UDV_ResetPassword: the way back from a forgotten password or an exhausted counter. Wipes
// the area behind the password and lets the controller erase the password; mode 1 also
// leaves a freshly formatted secure partition.
#include <cctype>
#include <cstring>
#include <optional>

#include "sdk/commands/PageLayout.h"
#include "sdk/commands/SecurityStates.h"
#include "sdk/core/Pauses.h"
#include "sdk/device/DefaultPassword.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/LunCapacity.h"
#include "sdk/device/LunRoles.h"
#include "sdk/device/PasswordDevice.h"
#include "sdk/device/ResizeSupport.h"
#include "sdk/device/SdkState.h"
#include "sdk/device/VolumeAccess.h"
#include "sdk/device/WaitUntilReady.h"
#include "sdk/format/FormatVolume.h"
#include "sdk/operations/ResultCodes.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

namespace {

constexpr int kStatusAttempts = 6;

struct Resetter {
    UDV_CDevice& device;
    std::int32_t targetIndex;  // the secure LUN, or the public one on a device without
    char targetLetter;         // its letter: every volume the reset takes is this one
    bool shared;
    const char* label;

    std::uint8_t targetUnit() const { return static_cast<std::uint8_t>(targetIndex); }

    // Reads the state, retrying a failing status command; nothing when it never answers.
    std::optional<std::uint8_t> settledState()
    {
        for (int attempt = 0; attempt < kStatusAttempts; ++attempt) {
            if (attempt > 0)
                SdkWait(pauses::kResetStatusRetryMs);
            std::uint8_t state = 0, reply = 0;
            if (device.ReadSecurityStatus(&state, &reply) == 0)
                return state;
        }
        return std::nullopt;
    }

    int formatTarget()
    {
        std::uint32_t sectors = 0;
        if (ReadLunCapacity(device, targetUnit(), sectors) != 0)
            return UDV_ERR_DRIVE_INFO;
        return FormatVolume(device, 0, sectors, targetUnit(), label) != 0 ? UDV_ERR_ERASE_PARTITION : 0;
    }

    // A logged-in device: format the open area before the password goes. Its failures do
    // not stop the reset; the first one is the result.
    int wipeOpenArea()
    {
        HeldVolume volume(device);
        RecordedResult result;
        result.Record(UdvCode(volume.Acquire(targetLetter)));
        AimAt(device, volume);
        Settle(device);
        result.Record(formatTarget());
        volume.Release(pauses::kResetVolumeReleaseMs);
        AimAt(device, targetLetter);
        return result.Value();
    }

    // Sets the default password and takes it away again, so the controller prepares a fresh
    // secure area, then formats it. The default password leaves the device on every path:
    // here on success, through `temporary` on a failure.
    int rebuildSecureArea()
    {
        TemporaryPassword temporary(device, targetLetter, kDefaultPasswordLength);
        HeldVolume volume(device);
        const int result = [&]() -> int {
            if (device.administrator) {
                if (int acquired = UdvCode(volume.Acquire(targetLetter)))
                    return acquired;
                AimAt(device, volume);
            }
            Settle(device);
            if (temporary.Write() != 0)
                return UDV_ERR_SET_PASSWORD;
            auto state = settledState();
            if (!state || *state != kStateOpen)
                return UDV_ERR_SET_PASSWORD;
            Settle(device);
            if (!shared) {
                if (temporary.Remove() != 0)
                    return UDV_ERR_SET_PASSWORD;
                state = settledState();
                if (!state || !HasNoPassword(*state))
                    return UDV_ERR_CHANGE_PASSWORD;
                temporary.Removed();
                Settle(device);
            }
            Settle(device);
            std::uint32_t sectors = 0;
            if (ReadLunCapacity(device, targetUnit(), sectors) != 0)
                return UDV_ERR_DRIVE_INFO;
            if (device.administrator) {
                volume.Release(pauses::kResetVolumeReleaseMs);
                if (int acquired = UdvCode(volume.Acquire(targetLetter)))
                    return acquired;
                AimAt(device, volume);
            }
            if (FormatVolume(device, 0, sectors, targetUnit(), label) != 0)
                return UDV_ERR_ERASE_PARTITION;
            device.SelectUnit(targetUnit());
            SdkWait(pauses::kUnitSelectMs);
            return 0;
        }();
        volume.Release(pauses::kResetVolumeReleaseMs);
        AimAt(device, targetLetter);
        PollReady(device, pauses::kResetPoll, result != 0);
        if (result != 0 || !shared)
            return result;

        // A shared device keeps the default password until here.
        if (temporary.Remove() != 0)
            return UDV_ERR_SET_PASSWORD;
        std::uint8_t state = 0, reply = 0;
        if (device.ReadSecurityStatus(&state, &reply) != 0)
            return UDV_ERR_DRIVE_INFO;
        if (!HasNoPassword(state))
            return UDV_ERR_SET_PASSWORD;
        temporary.Removed();
        return 0;
    }
};

}  // namespace

extern "C" int UDV_ResetPassword(char drive, const char* volumeLabel, uint32_t mode)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!std::isalpha(static_cast<unsigned char>(drive)) || mode > 1)
            return UDV_ERR_PARAMETER;

        UDV_CDevice device;
        std::uint8_t info[kPageSize] = {};
        std::uint8_t identity[kPageSize] = {};
        if (int opened = OpenDevice(drive, device, info, identity, true, nullptr, nullptr))
            return opened;
        const std::uint32_t type = info[page::kInfoDeviceType];
        auto roles = GetLunRoles(type, false);
        if (!roles)
            return UDV_ERR_DEVICE;
        AdjustSecureIndex(*roles, type, ControllerCodeOf(identity));
        const std::int32_t target = roles->secure != -1 ? roles->secure : roles->pub;
        if (target == -1)
            return UDV_ERR_DEVICE;
        char label[2048] = {};
        if (volumeLabel)
            std::strncpy(label, volumeLabel, sizeof label - 1);

        Resetter resetter{device, target, device.record.driveLetters[target], type == 8, label};

        std::uint8_t state = 0, reply = 0;
        if (device.ReadSecurityStatus(&state, &reply) != 0)
            return UDV_ERR_DRIVE_INFO;
        if (HasNoPassword(state))
            return UDV_ERR_NO_PASSWORD;
        AimAt(device, resetter.targetLetter);
        std::uint8_t writeProtected = 0;
        if (device.ReadWriteProtect(&writeProtected, 0) != 0)
            return UDV_ERR_DRIVE_INFO;
        if (writeProtected)
            return UDV_ERR_WRITE_PROTECTED;

        const int openArea = state == kStateOpen ? resetter.wipeOpenArea() : 0;

        if (device.PrepareSecurityChange(&state, &reply, false, 0) != 0)
            return UDV_ERR_SET_PASSWORD;
        if (!resetter.shared && !HasNoPassword(state))
            return UDV_ERR_SET_PASSWORD;
        if (reply == kResultHardware)
            return UDV_ERR_HARDWARE;

        // Mode 1 formats the area again and answers for what it leaves: a failure while
        // wiping the open area (a volume another program held a moment) no longer matters
        // once the erase, the format and the password removal have worked.
        return mode == 1 ? resetter.rebuildSecureArea() : openArea;
    });
}
