/*
 * Routes one command block to the transport that matches the copied target's kind. It returns that
 * transport's result, or a command-set failure for a kind that no transport takes.
 */
#include "sdk/commands/CommandRequest.h"

#include "sdk/commands/CommandFailure.h"
#include "sdk/transport/ScsiPassThrough.h"

int CommandRequest::Send(const std::uint8_t* block, std::uint8_t direction, std::uint8_t* buffer,
                         std::uint32_t length, std::uint32_t timeoutSeconds)
{
    switch (target.kind) {
    case kTargetHidPath:
        // The HID exchange reads its report mode from the channel, so the target's mode is copied
        // in before each exchange; the timeout is not passed on to HID.
        hid.reportMode = target.hidReportMode;
        return HidExchange(hid, target.hidPath, block, direction, length, buffer);
    case kTargetDriveLetter:
        return PassThroughByLetter(target.driveLetter, block, kCommandBlockSize, direction, length, buffer,
                                   timeoutSeconds);
    case kTargetVolumeHandle:
        return PassThroughByHandle(target.volumeHandle, block, kCommandBlockSize, direction, length, buffer,
                                   timeoutSeconds);
    case kTargetReserved:
        return ResultOf(CommandFailure::ReservedTarget);
    default:
        return ResultOf(CommandFailure::NoTarget);
    }
}
