// The layers' named results: where they become UDV_ codes, and the one numbering in which a
// command's result travels up.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/OsError.h"
#include "sdk/commands/CommandFailure.h"
#include "sdk/format/FormatFailure.h"
#include "sdk/operations/ResultCodes.h"
#include "sdk/transport/TransportFailure.h"
#include "sdk/udv.h"

namespace {

// Each row pairs a step's named outcome, mapped by UdvCode (or UdvHintCode for the hint's PageRead
// results), with the UDV_ code the public API must hand out. Every failed volume step collapses to
// UDV_ERR_DEVICE_IN_USE.
TEST(ResultCodes, EveryNamedResultAnOperationHandsOutHasItsCode)
{
    struct Row {
        const char* name;
        int code;
        int expected;
    };
    // The name is streamed with each check because a single loop checks all rows, and it shows
    // which row failed.
    const Row rows[] = {
        {"volume taken", UdvCode(VolumeStep::Done), UDV_OK},
        {"volume not opened", UdvCode(VolumeStep::OpenFailed), UDV_ERR_DEVICE_IN_USE},
        {"volume not locked", UdvCode(VolumeStep::LockFailed), UDV_ERR_DEVICE_IN_USE},
        {"volume not dismounted", UdvCode(VolumeStep::DismountFailed), UDV_ERR_DEVICE_IN_USE},
        {"volume not unlocked", UdvCode(VolumeStep::UnlockFailed), UDV_ERR_DEVICE_IN_USE},
        {"rights read", UdvCode(RightsProbe::Read), UDV_OK},
        {"version unreadable", UdvCode(RightsProbe::VersionUnreadable), UDV_ERR_VERSION_PROBE},
        {"sibling searched", UdvCode(SiblingSearch::Done), UDV_OK},
        {"no devices", UdvCode(SiblingSearch::NoDevices), UDV_ERR_DRIVE_NOT_FOUND},
        {"letter of no device", UdvCode(SiblingSearch::NotADeviceLetter), UDV_ERR_PARAMETER},
        {"hint read", UdvHintCode(PageRead::Done), UDV_OK},
        {"hint page unreadable", UdvHintCode(PageRead::PageUnreadable), UDV_ERR_HINT_READ},
        {"no place for the hint", UdvHintCode(PageRead::BadArgument), UDV_ERR_PARAMETER},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.code, row.expected) << row.name;
}

// An OS error, the device's refusal and a layer's own failure never share a value: a
// transport's "no volume" must not read as the OS's "file not found" (2).
TEST(ResultCodes, OwnFailuresOfTheLayersMeanNothingElse)
{
    // Every named own failure of the transport, command and format layers, turned into its numeric
    // result by ResultOf.
    const std::vector<int> own = {
        ResultOf(TransportFailure::NoCommand),          ResultOf(TransportFailure::VolumeUnavailable),
        ResultOf(TransportFailure::CommandTooLong),     ResultOf(TransportFailure::BadDirection),
        ResultOf(TransportFailure::HidBadReportMode),   ResultOf(TransportFailure::HidMutexNotMade),
        ResultOf(TransportFailure::HidMutexBusy),       ResultOf(TransportFailure::HidNoMutex),
        ResultOf(TransportFailure::HidStatusOrTimeout), ResultOf(TransportFailure::HidDataOutShort),
        ResultOf(TransportFailure::HidDataInLength),    ResultOf(TransportFailure::HidCommandShort),
        ResultOf(TransportFailure::HidCaps),            ResultOf(CommandFailure::BadArgument),
        ResultOf(CommandFailure::TargetNotAllowed),     ResultOf(CommandFailure::ReservedTarget),
        ResultOf(CommandFailure::NoTarget),             ResultOf(CommandFailure::NotSupported),
        ResultOf(FormatFailure::NoAllocationUnit),      ResultOf(FormatFailure::VolumeTooSmall),
    };
    namespace oserr = platform::oserr;
    // The OS error codes the platform layer names; any of them can come back as a command's
    // result, so none may equal an own failure.
    const std::set<int> osErrors = {
        oserr::kInvalidFunction, oserr::kFileNotFound,      oserr::kPathNotFound,    oserr::kAccessDenied,
        oserr::kInvalidHandle,   oserr::kNotReady,          oserr::kCrc,             oserr::kGenFailure,
        oserr::kSharingViolation, oserr::kLockViolation,    oserr::kNotSupported,    oserr::kInvalidParameter,
        oserr::kSemTimeout,      oserr::kInsufficientBuffer, oserr::kBusy,            oserr::kWaitTimeout,
        oserr::kIoPending,       oserr::kUnrecognizedVolume, oserr::kIoDevice,       oserr::kDeviceNotConnected,
    };
    // Building a set drops duplicate values, so the set has the vector's size only if every own
    // failure has a distinct value.
    EXPECT_EQ(std::set<int>(own.begin(), own.end()).size(), own.size()) << "two own failures share a value";
    for (int value : own) {
        // Own failures start at kOwnFailures and OS errors stay below it, so the range alone tells
        // them apart. The membership check also catches an own value that equals a listed OS code.
        EXPECT_GE(value, kOwnFailures) << value;
        EXPECT_EQ(osErrors.count(value), 0u) << value;
    }
    // The split is checked from the OS side too: a kOwnFailures that fell inside the OS range
    // would fail here even if no own value collided.
    for (int osError : osErrors)
        EXPECT_LT(osError, kOwnFailures) << osError;
}

}  // namespace
