#pragma once
// Operating-system error codes as the layers above the platform seam see them.
// Every backend maps its own errors (errno, emulated faults) onto these once, at its edge;
// the numbering is that of the Windows system error codes, which the SDK's results carry on.

namespace platform::oserr {
inline constexpr int kSuccess = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotReady = 21;
inline constexpr int kCrc = 23;
inline constexpr int kGenFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kNotSupported = 50;
inline constexpr int kInvalidParameter = 87;
inline constexpr int kSemTimeout = 121;
inline constexpr int kInsufficientBuffer = 122;
inline constexpr int kBusy = 170;
inline constexpr int kWaitTimeout = 258;
inline constexpr int kIoPending = 997;
inline constexpr int kUnrecognizedVolume = 1005;
inline constexpr int kIoDevice = 1117;
inline constexpr int kDeviceNotConnected = 1167;
}  // namespace platform::oserr
