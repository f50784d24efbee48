#pragma once
#include <cstdint>

// Every pause of the SDK and every time it waits for someone else, in one table, in
// milliseconds. Pauses are waits on a UDV_CTimer (the platform clock), so a virtual clock
// runs them at once and tests can still add them up.
namespace pauses {

// Polling a device with TEST UNIT READY until it answers: `tries` polls after the first,
// `intervalMs` apart.
struct Polling {
    std::uint32_t tries;
    std::uint32_t intervalMs;
};

// --- The operations ---
// After a change of the security state or the partitions, before the next command.
inline constexpr Polling kReadyPoll{30, 300};
// The reset's polls, slower.
inline constexpr Polling kResetPoll{30, 500};
// The last poll of a resize.
inline constexpr Polling kResizeEndPoll{20, 500};
// Between two attempts to lock, dismount or unlock a volume.
inline constexpr std::uint32_t kVolumeRetryMs = 1000;
// After a login, logout, first password or resize gives a volume back to the file system.
inline constexpr std::uint32_t kVolumeReleaseMs = 1000;
// After the reset gives a volume back.
inline constexpr std::uint32_t kResetVolumeReleaseMs = 500;
// A device reached over HID cannot be polled: the time it is given to settle instead.
inline constexpr std::uint32_t kHidSettleMs = 4000;
// After the LUN selection that ends a first password with erase, a resize or a reset.
inline constexpr std::uint32_t kUnitSelectMs = 4000;
// After the temporary password of a resize is set, before the areas are wiped.
inline constexpr std::uint32_t kTemporaryPasswordMs = 1000;
// A shared device between its two wipes: its volume given back, then logged out.
inline constexpr std::uint32_t kSharedWipeReleaseMs = 1500;
inline constexpr std::uint32_t kSharedWipeLogoutMs = 4000;
// The reset between two reads of a security state that does not answer.
inline constexpr std::uint32_t kResetStatusRetryMs = 2000;
// Before a listing starts over.
inline constexpr std::uint32_t kListingRetryMs = 1500;

// --- The HID exchange ---
// Between two attempts to open a busy HID collection.
inline constexpr std::uint32_t kHidOpenRetryMs = 500;
// After the error reset request that ends a failed exchange.
inline constexpr std::uint32_t kHidErrorResetMs = 100;

// --- The USB scan ---
// A device asked to switch into HID mode: first to take the request, then to come back.
inline constexpr std::uint32_t kHidSwitchSettleMs = 1000;
inline constexpr std::uint32_t kReenumerationMs = 4000;
// Between two reads of the device descriptor of a device that is coming back.
inline constexpr std::uint32_t kDescriptorPollMs = 3000;
// Between two searches for the HID path of a device.
inline constexpr std::uint32_t kHidPathSearchMs = 1000;

// --- How long the SDK waits for others at most ---
// For an operation of another thread or process on the same device.
inline constexpr std::uint32_t kDeviceLockWaitMs = 5 * 60 * 1000;
// For the exchange mutex of a HID device.
inline constexpr std::uint32_t kHidMutexWaitMs = 30000;
// For each report transfer over HID.
inline constexpr std::uint32_t kHidReplyWaitMs = 5000;

}  // namespace pauses
