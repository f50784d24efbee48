// UDV_ResizePublicPartition: moves the boundary between the public and the secure area,
// wiping both first and formatting both afterwards.
#include <cctype>
#include <cstring>
#include <vector>

#include "sdk/commands/PageLayout.h"
#include "sdk/commands/SecurityStates.h"
#include "sdk/core/Pauses.h"
#include "sdk/device/DefaultPassword.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/LunRoles.h"
#include "sdk/device/ResizeSupport.h"
#include "sdk/device/SdkState.h"
#include "sdk/device/VolumeAccess.h"
#include "sdk/device/WaitUntilReady.h"
#include "sdk/format/FormatVolume.h"
#include "sdk/operations/ResultCodes.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

namespace {

constexpr std::uint32_t kZeroedSectors = 128;

// The sizes of a resize, in sectors.
struct ResizePlan {
    std::uint32_t total = 0;
    std::uint32_t extra = 0;
    std::uint32_t oldSecure = 0;
    std::uint32_t newPublic = 0;
    std::uint32_t newSecure = 0;
    std::uint8_t steps = 0;
};

// 0; 20 when the request leaves less than one unit for the secure area; 22 when the
// device's own sizes do not add up.
int planResize(std::uint32_t requested, std::uint32_t unit, ResizePlan& plan, std::uint32_t oldPublic)
{
    if (std::uint64_t{oldPublic} + plan.extra > plan.total)
        return UDV_ERR_SIZES;
    plan.oldSecure = plan.total - oldPublic - plan.extra;
    const std::uint64_t maximum = std::uint64_t(plan.total) - plan.extra - unit;
    if (plan.total < std::uint64_t(plan.extra) + unit || requested > maximum)
        return UDV_ERR_PARAMETER;
    std::uint64_t rounded = (std::uint64_t(requested) + unit - 1) / unit * unit;
    if (rounded > maximum)
        rounded -= unit;
    plan.newPublic = static_cast<std::uint32_t>(rounded);
    plan.newSecure = plan.total - plan.newPublic - plan.extra;
    plan.steps = plan.oldSecure > 20u * unit ? 20 : static_cast<std::uint8_t>(plan.oldSecure / unit);
    return 0;
}

// The temporary password of a shared device opens its secure area while the sizes change.
int submitDefault(UDV_CDevice& device)
{
    return device.SubmitPassword(kDefaultPassword, kDefaultPasswordWithTerminator, false);
}

struct Resizer {
    UDV_CDevice& device;
    const LunRoles& roles;
    char publicLetter;
    char secureLetter;
    bool shared;

    bool hid() const { return device.Kind() == kTargetHidPath; }
    std::uint8_t publicUnit() const { return static_cast<std::uint8_t>(roles.pub); }
    std::uint8_t secureUnit() const { return static_cast<std::uint8_t>(roles.secure); }

    // Formats both areas with empty labels, so nothing of the old contents survives.
    int wipe(const ResizePlan& plan, HeldVolume& publicVolume, HeldVolume& secureVolume)
    {
        std::uint32_t wipeSize = plan.oldSecure;
        for (bool secondPass = false;; secondPass = true) {
            if (device.administrator) {
                if (!shared)
                    if (int acquired = UdvCode(publicVolume.Acquire(publicLetter)))
                        return acquired;
                if (int acquired = UdvCode(secureVolume.Acquire(secureLetter)))
                    return acquired;
                AimAt(device, secureVolume);
            }
            if (FormatVolume(device, 0, wipeSize, secureUnit(), "") != 0)
                return UDV_ERR_ERASE_PARTITION;
            if (!shared) {
                AimAt(device, publicVolume);
                if (FormatVolume(device, 0, plan.total - plan.extra - plan.oldSecure, publicUnit(), "") != 0)
                    return UDV_ERR_ERASE_PARTITION;
                return 0;
            }
            // A shared device shows its public area once logged out: wipe that on the second pass.
            PollReady(device, pauses::kReadyPoll, false);
            submitDefault(device);
            PollReady(device, pauses::kReadyPoll, false);
            if (secondPass)
                return 0;
            secureVolume.Release(pauses::kSharedWipeReleaseMs);
            SdkWait(pauses::kSharedWipeLogoutMs);
            wipeSize = plan.total - plan.extra - plan.oldSecure;
        }
    }

    int blankOrFormat(std::uint32_t sectors, std::uint8_t unit, const char* label, bool format)
    {
        if (format)
            return FormatVolume(device, 0, sectors, unit, label ? label : "") != 0 ? UDV_ERR_ERASE_PARTITION : 0;
        std::vector<std::uint8_t> zeros(kZeroedSectors * kSectorSize, 0);
        return device.WriteSectors(0, kZeroedSectors, zeros.data(), unit, 1) != 0 ? UDV_ERR_ERASE_PARTITION : 0;
    }

    // The final formats of a two-LUN device. An area whose volume could not be taken from the
    // file system is left alone; a failure of one area never keeps the other from its format.
    int formatTwoLuns(const ResizePlan& plan, const char* publicLabel, const char* secureLabel, bool format)
    {
        HeldVolume publicVolume(device), secureVolume(device);
        RecordedResult result;
        bool publicReady = true, secureReady = true;
        if (device.administrator) {
            publicReady = result.Record(UdvCode(publicVolume.Acquire(publicLetter))) == 0;
            secureReady = result.Record(UdvCode(secureVolume.Acquire(secureLetter))) == 0;
        }
        if (secureReady) {
            AimAt(device, secureVolume);
            PollReady(device, pauses::kReadyPoll, false);
            if (format && FormatVolume(device, 0, plan.newSecure, secureUnit(), secureLabel ? secureLabel : "") != 0)
                result.Record(UDV_ERR_ERASE_PARTITION);
        }
        if (publicReady) {
            AimAt(device, publicVolume);
            PollReady(device, pauses::kReadyPoll, false);
            result.Record(blankOrFormat(plan.newPublic, publicUnit(), publicLabel, format));
        }
        publicVolume.Release(0);
        secureVolume.Release(pauses::kVolumeReleaseMs);
        return result.Value();
    }

    // The final formats of a shared device: the secure area while it is shown, then the
    // public one, then the temporary password goes. As for two LUNs, one area's failure does
    // not keep the other from its format.
    int formatShared(const ResizePlan& plan, const char* publicLabel, const char* secureLabel, bool format,
                     TemporaryPassword& temporary)
    {
        HeldVolume volume(device);
        RecordedResult result;
        bool ready = !device.administrator || result.Record(UdvCode(volume.Acquire(publicLetter))) == 0;
        AimAt(device, volume);
        PollReady(device, pauses::kReadyPoll, false);
        if (ready && format && FormatVolume(device, 0, plan.newSecure, 0, secureLabel ? secureLabel : "") != 0)
            result.Record(UDV_ERR_ERASE_PARTITION);
        PollReady(device, pauses::kReadyPoll, false);
        submitDefault(device);  // logs out: the public area is shown now
        PollReady(device, pauses::kReadyPoll, false);
        if (device.administrator) {
            volume.Release(pauses::kVolumeReleaseMs);
            AimAt(device, publicLetter);
            ready = result.Record(UdvCode(volume.Acquire(publicLetter))) == 0;
            AimAt(device, volume);
        }
        if (ready)
            result.Record(blankOrFormat(plan.newPublic, 0, publicLabel, format));

        // The temporary password goes, and the state read after its removal proves it gone:
        // a removal the controller refused must not end in a reported success.
        std::uint8_t state = 0, reply = 0;
        int status = device.ReadSecurityStatus(&state, &reply);
        if (status == 0 && !HasNoPassword(state)) {
            temporary.Remove();
            status = device.ReadSecurityStatus(&state, &reply);
        }
        if (status == 0 && HasNoPassword(state))
            temporary.Removed();
        volume.Release(pauses::kVolumeReleaseMs);
        result.Record(status != 0 ? UDV_ERR_DRIVE_INFO : HasNoPassword(state) ? 0 : UDV_ERR_CHANGE_PASSWORD);
        return result.Value();
    }
};

}  // namespace

extern "C" int UDV_ResizePublicPartition(char drive, uint32_t publicSectors, const char* publicLabel,
                                         const char* secureLabel, uint32_t format)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!std::isalpha(static_cast<unsigned char>(drive)) || format > 1 || publicSectors == 0)
            return UDV_ERR_PARAMETER;

        UDV_CDevice device;
        std::uint8_t info[kPageSize] = {};
        TokenRecord* record = nullptr;
        if (int opened = OpenDevice(drive, device, info, nullptr, true, nullptr, &record))
            return opened;
        const std::uint32_t type = info[page::kInfoDeviceType];
        auto roles = GetLunRoles(type, false);
        if (!roles || (type != 7 && type != 8))
            return UDV_ERR_DEVICE;

        std::uint8_t rd[kPageSize] = {};
        std::uint32_t unit = 0;
        if (device.ReadUnitSize(&unit, rd, sizeof rd) != PageRead::Done || unit == 0)
            return UDV_ERR_DRIVE_INFO;
        std::memcpy(record->rdPage, rd, kPageSize);

        std::uint8_t state = 0, reply = 0;
        if (device.ReadSecurityStatus(&state, &reply) != 0)
            return UDV_ERR_DRIVE_INFO;
        if (!HasNoPassword(state))
            return UDV_ERR_PASSWORD_EXISTS;

        const char publicLetter = roles->pub >= 0 ? device.record.driveLetters[roles->pub] : 0;
        const char secureLetter = roles->secure >= 0 ? device.record.driveLetters[roles->secure] : 0;
        std::uint8_t flag = 0;
        if (roles->pub != -1) {
            AimAt(device, publicLetter);
            if (device.ReadWriteProtect(&flag, 0) != 0)
                return UDV_ERR_DRIVE_INFO;
            if (flag)
                return UDV_ERR_WRITE_PROTECTED;
        }
        if (roles->secure == -1)
            return UDV_ERR_DEVICE;
        AimAt(device, secureLetter);
        if (device.ReadWriteProtect(&flag, 0) != 0)
            return UDV_ERR_DRIVE_INFO;
        if (flag)
            return UDV_ERR_WRITE_PROTECTED;
        if (device.ReadRdFlag(&flag) != PageRead::Done)
            return UDV_ERR_DRIVE_INFO;
        if (flag)
            return UDV_ERR_WRITE_PROTECTED;
        if (roles->pub == -1)
            return UDV_ERR_DEVICE;

        // The sizes are settled before anything is written, so a refused size changes nothing.
        ResizePlan plan;
        if (device.ReadTotalSectors(&plan.total, rd) != PageRead::Done)
            return UDV_ERR_DRIVE_INFO;
        if (device.ReadExtraSectors(&plan.extra) != 0)
            return UDV_ERR_CAPACITY;
        if (int planned = planResize(publicSectors, unit, plan, InfoPublicSectors(info)))
            return planned;

        Resizer resizer{device, *roles, publicLetter, secureLetter, type == 8};
        // Every return from here on takes the temporary password of a shared device away again.
        TemporaryPassword temporary(device, publicLetter, kDefaultPasswordWithTerminator);
        if (resizer.shared) {
            if (temporary.Write() != 0)
                return UDV_ERR_CHANGE_PASSWORD;
            if (device.ReadSecurityStatus(&state, &reply) != 0 || state != kStateOpen)
                return UDV_ERR_DRIVE_INFO;
            PollReady(device, pauses::kReadyPoll, false);
        }
        SdkWait(pauses::kTemporaryPasswordMs);

        RecordedResult result;
        {
            HeldVolume publicVolume(device), secureVolume(device);
            result.Record(resizer.wipe(plan, publicVolume, secureVolume));
            secureVolume.Release(0);
            publicVolume.Release(0);
            if (device.administrator)
                SdkWait(pauses::kVolumeReleaseMs);
        }
        AimAt(device, publicLetter);

        if (resizer.shared) {
            if (device.ReadSecurityStatus(&state, &reply) != 0)
                return UDV_ERR_DRIVE_INFO;
            if (state != kStateOpen)
                submitDefault(device);
        }
        PollReady(device, pauses::kReadyPoll, false);
        if (device.SetPartitionBoundary(plan.newPublic, &state, &reply, true, plan.steps) != 0 ||
            reply == kResultWrongPassword)
            return UDV_ERR_SET_PARTITION;
        PollReady(device, pauses::kReadyPoll, false);

        if (resizer.shared)
            result.Record(resizer.formatShared(plan, publicLabel, secureLabel, format == 1, temporary));
        else
            result.Record(resizer.formatTwoLuns(plan, publicLabel, secureLabel, format == 1));

        AimAt(device, publicLetter);
        device.SelectUnit(static_cast<std::uint8_t>(roles->pub));
        SdkWait(pauses::kUnitSelectMs);
        PollReady(device, pauses::kResizeEndPoll, result.Failed());
        return result.Value();
    });
}
