// UDV_ChangePassword_Hint and UDV_DisablePassword: both prove the old password with the
// write-password command; a wrong one advances the counter.
#include <cctype>
#include <optional>

#include "sdk/commands/SecurityStates.h"
#include "sdk/core/Pauses.h"
#include "sdk/core/WipedBuffer.h"
#include "sdk/device/PasswordDevice.h"
#include "sdk/device/SdkState.h"
#include "sdk/device/WaitUntilReady.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

namespace {

// Longest hint accepted, in bytes; also the size of the hint's WipedBuffer.
constexpr std::uint32_t kMaxHint = 32;

// Opens the device and checks that it has a password. 0, or the result that ends the call.
int openWithPassword(PasswordDevice& d, char drive)
{
    if (int opened = d.Open(drive))
        return opened;
    std::uint8_t state = 0;
    // The state value itself is discarded. Only ReadPasswordState's result decides whether the
    // call goes on.
    return d.ReadPasswordState(state);
}

// Sends the old password with what replaces it and reads the verdict.
int proveAndWrite(PasswordDevice& d, const WipedBuffer& old, std::uint32_t oldLength, const char* newPassword,
                  std::uint32_t newLength, const char* hint, std::uint32_t hintLength)
{
    // The counter is read before the write, so ReadVerdict gets the count from before this
    // attempt.
    const std::uint8_t counter = d.FailCount();
    // Any nonzero result from the command becomes UDV_ERR_CHANGE_PASSWORD, and the command's own
    // code is lost.
    if (d.device.WritePasswordAndHint(old.chars(), oldLength, newPassword, newLength, hint, hintLength, false) != 0)
        return UDV_ERR_CHANGE_PASSWORD;
    std::uint8_t state = 0, reply = 0;
    if (int verdict = d.ReadVerdict(counter, state, reply))
        return verdict;
    // The reply is checked only after ReadVerdict returns 0. Any reply other than the hardware one
    // counts as success.
    if (reply == kResultHardware)
        return UDV_ERR_HARDWARE;
    return UDV_OK;
}

int settle(PasswordDevice& d, int result)
{
    // When Hid() is false this waits for the device to be ready. The result passed in is returned
    // whatever the poll gives.
    if (!d.Hid())
        PollReady(d.device, pauses::kReadyPoll, false);
    return result;
}

}  // namespace

extern "C" int UDV_ChangePassword_Hint(char drive, const char* oldPassword, uint32_t oldLength,
                                       const char* newPassword, uint32_t newLength, const char* hint,
                                       uint32_t hintLength)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        // Arguments are checked before the device is opened. A null hint is accepted only with
        // hintLength 0.
        if (!std::isalpha(static_cast<unsigned char>(drive)) || hintLength > kMaxHint ||
            (hintLength > 0 && hint == nullptr) || !ValidPassword(oldPassword, oldLength) ||
            !ValidPassword(newPassword, newLength))
            return UDV_ERR_PARAMETER;
        PasswordDevice d;
        if (int opened = openWithPassword(d, drive))
            return opened;
        // Starts as exhausted, so that when the counter has reached UDV_MAX_ATTEMPTS nothing is
        // written but settle still runs.
        int result = UDV_ERR_ATTEMPTS_EXHAUSTED;
        if (d.FailCount() < UDV_MAX_ATTEMPTS) {
            // The device receives the chars() of these WipedBuffer copies, not the caller's
            // pointers.
            WipedBuffer old(kMaxPasswordBytes, oldPassword, oldLength);
            WipedBuffer fresh(kMaxPasswordBytes, newPassword, newLength);
            WipedBuffer hintText(kMaxHint, hint, hintLength);
            result = proveAndWrite(d, old, oldLength, fresh.chars(), newLength, hintText.chars(), hintLength);
        }
        return settle(d, result);
    });
}

extern "C" int UDV_DisablePassword(char drive, const char* password, uint32_t length)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!std::isalpha(static_cast<unsigned char>(drive)) || !ValidPassword(password, length))
            return UDV_ERR_PARAMETER;
        PasswordDevice d;
        if (int opened = openWithPassword(d, drive))
            return opened;
        // Unlike the change path, an exhausted counter returns at once without calling settle.
        if (d.FailCount() >= UDV_MAX_ATTEMPTS)
            return UDV_ERR_ATTEMPTS_EXHAUSTED;
        WipedBuffer old(kMaxPasswordBytes, password, length);
        // Disabling uses the same write as a change, with a null new password and hint and zero
        // lengths.
        return settle(d, proveAndWrite(d, old, length, nullptr, 0, nullptr, 0));
    });
}
