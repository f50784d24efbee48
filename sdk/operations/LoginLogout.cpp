// UDV_Login and UDV_Logout: the same submit-password command opens the secure area of a
// logged-out device and locks it on a logged-in one.
#include <cctype>
#include <cstring>

#include "sdk/commands/PageLayout.h"
#include "sdk/commands/SecurityStates.h"
#include "sdk/core/Pauses.h"
#include "sdk/core/WipedBuffer.h"
#include "sdk/device/PasswordDevice.h"
#include "sdk/device/SdkState.h"
#include "sdk/device/VolumeAccess.h"
#include "sdk/operations/ResultCodes.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

namespace {

// This value is the sense passed to RetargetAndWait when a login or logout finishes.
constexpr std::uint8_t kSenseNotReady = 2;

bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Takes the secure volume away from the file system and aims the commands at its handle.
int takeSecureVolume(PasswordDevice& d, platform::OsHandle& handle)
{
    // Any step other than Done becomes its SDK code. In HID mode the commands keep their HID
    // target and only the volume is taken.
    if (const VolumeStep step = AcquireVolume(d.device, d.SecureLetter(), handle); step != VolumeStep::Done)
        return UdvCode(step);
    if (!d.Hid())
        d.device.SetTarget(0, handle);
    return 0;
}

// Cleanup that runs whatever happened: release the volume, aim at the letter, poll.
int finish(PasswordDevice& d, char drive, platform::OsHandle& handle, int result)
{
    // The volume is released only if one was taken, followed by a pause.
    if (handle != platform::kInvalidHandle) {
        ReleaseVolume(d.device, handle);
        SdkWait(pauses::kVolumeReleaseMs);
    }
    // The device is aimed back at the drive letter and polled on every path, and the result is
    // passed through unchanged.
    d.RetargetAndWait(drive, false, kSenseNotReady);
    return result;
}

}  // namespace

extern "C" int UDV_Login(char drive, const char* password, uint32_t length)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!isLetter(drive) || !ValidPassword(password, length))
            return UDV_ERR_PARAMETER;
        PasswordDevice d;
        if (int opened = d.Open(drive))
            return opened;
        std::uint8_t state = 0, reply = 0;
        if (int read = d.ReadPasswordState(state))
            return read;
        // An open area is refused before the password is copied or any volume is taken.
        if (state == kStateOpen)
            return UDV_ERR_ALREADY_LOGGED_IN;

        WipedBuffer secret(kMaxPasswordBytes, password, length);
        platform::OsHandle handle = platform::kInvalidHandle;
        // The steps run in a lambda so every early return still passes through finish.
        int result = [&]() -> int {
            // Only an administrator on a shared device takes the secure volume before the password
            // goes out.
            if (d.device.administrator && d.Shared())
                if (int taken = takeSecureVolume(d, handle))
                    return taken;
            // The counter from before the submit is given to ReadVerdict, which judges the reply
            // against it.
            const std::uint8_t counter = d.FailCount();
            if (counter >= UDV_MAX_ATTEMPTS)
                return UDV_ERR_ATTEMPTS_EXHAUSTED;
            if (d.device.SubmitPassword(secret.chars(), length, false) != 0)
                return UDV_ERR_LOGIN;
            if (int verdict = d.ReadVerdict(counter, state, reply))
                return verdict;
            // A device still locked after the submit, or a hardware reply, is a failed login.
            if (state == kStateLocked || reply == kResultHardware)
                return UDV_ERR_LOGIN;
            return UDV_OK;
        }();
        return finish(d, drive, handle, result);
    });
}

extern "C" int UDV_Logout(char drive, const char* password, uint32_t length, uint32_t keepVolume)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!isLetter(drive) || keepVolume > 1)
            return UDV_ERR_PARAMETER;
        PasswordDevice d;
        if (int opened = d.Open(drive))
            return opened;
        std::uint8_t rd[kPageSize] = {};
        if (d.device.ReadInfoPage(blocks::kSelectorRd, rd) != 0)
            return UDV_ERR_DRIVE_INFO;
        // The rd page just read replaces the record's cached copy.
        std::memcpy(d.record->rdPage, rd, kPageSize);

        // An 'f' at this position means logout needs no password. The length is then forced to 0,
        // so the caller's password is ignored.
        const bool withoutPassword = rd[page::kRdNoPasswordLogout] == 'f';
        const bool checksPassword = !d.Shared() && !withoutPassword;
        if (withoutPassword)
            length = 0;
        if (checksPassword && !ValidPassword(password, length))
            return UDV_ERR_PARAMETER;
        // Devices that do not check the password still must not be handed more than fits.
        if (length > kMaxPasswordBytes || (length > 0 && password == nullptr))
            return UDV_ERR_PARAMETER;

        std::uint8_t state = 0, reply = 0;
        if (int read = d.ReadPasswordState(state))
            return read;
        if (state == kStateLocked)
            return UDV_ERR_ALREADY_LOGGED_OUT;
        const std::uint8_t counter = d.FailCount();
        if (counter >= UDV_MAX_ATTEMPTS)
            return UDV_ERR_ATTEMPTS_EXHAUSTED;

        platform::OsHandle handle = platform::kInvalidHandle;
        int result = [&]() -> int {
            if (d.device.administrator && keepVolume == 0)
                if (int taken = takeSecureVolume(d, handle))
                    return taken;
            WipedBuffer secret(kMaxPasswordBytes, password, length);
            if (d.device.SubmitPassword(secret.chars(), length, false) != 0)
                return UDV_ERR_LOGOUT;
            // A device that does not check the password is done once the submit command succeeds;
            // no verdict is read.
            if (!checksPassword)
                return UDV_OK;
            if (int verdict = d.ReadVerdict(counter, state, reply))
                return verdict;
            // An area still open after the submit means the password was refused, which is
            // reported as a login error.
            if (state == kStateOpen || reply == kResultHardware)
                return UDV_ERR_LOGIN;
            return UDV_OK;
        }();
        return finish(d, drive, handle, result);
    });
}
