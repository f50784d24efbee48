#pragma once

// A command's result travels up the layers as one int: 0 success; a negative value, the
// device's refusal (the negated SCSI status); a positive value, an OS error
// (platform/OsError.h); and from kOwnFailures on, a failure of the SDK's own making. Each
// layer names its own failures in an enum class with a block of values of its own, so no
// value means two things:
//   transport     TransportFailure   kOwnFailures + 0x100
//   command set   CommandFailure     kOwnFailures + 0x200
//   formatter     FormatFailure      kOwnFailures + 0x300
inline constexpr int kOwnFailures = 0x7FFF0000;

// The result value of a layer's own failure.
template <class Failure>
constexpr int ResultOf(Failure failure)
{
    return static_cast<int>(failure);
}
