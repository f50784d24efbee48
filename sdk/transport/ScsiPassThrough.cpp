/*
 * Sends a vendor command block to a drive's volume through the platform's SCSI pass-through and
 * maps the outcome to one int result. OpenVolume tries up to eight opens; BuildPassThroughRequest
 * checks the block length and direction and fills the record; sendOnHandle sends it and turns the
 * outcome into a result. PassThroughByLetter opens, sends and closes within one call, while
 * PassThroughByHandle works on a handle that the caller opened and must close. Only the letter
 * form zero-fills a short reply to a block starting with 0x12. The lock, unlock and dismount
 * wrappers report success only when the platform call returns 0.
 */
#include "sdk/transport/ScsiPassThrough.h"

#include <cstring>

#include "platform/Platform.h"

namespace {

using namespace platform::access;

// One way to open a volume: the access rights asked for and the flags given with them.
struct OpenAttempt {
    std::uint32_t accessMask;
    std::uint32_t flags;
};

// The access combinations a volume open tries in order: read/write first, then ever wider
// rights with unbuffered I/O.
constexpr OpenAttempt kOpenAttempts[] = {
    {kGenericRead | kGenericWrite, kAttributeNormal},
    {kGenericRead | kGenericWrite | kGenericExecute, kFlagNoBuffering},
    {kGenericRead | kGenericWrite | kGenericExecute | kGenericAll, kFlagNoBuffering},
    {kGenericRead | kGenericWrite | kGenericExecute | kGenericAll | kMaximumAllowed, kFlagNoBuffering},
};

// Both the platform's invalid handle and 0 count as failed opens.
bool isBadHandle(platform::OsHandle handle)
{
    return handle == platform::kInvalidHandle || handle == 0;
}

// Steps shared by both forms once the request is built and the handle is open: send it,
// copy the TEST UNIT READY sense, map the outcome.
int sendOnHandle(platform::OsHandle handle, const std::uint8_t* block, platform::PassThroughRequest& request,
                 std::uint8_t* buffer, std::uint32_t length, bool zeroFillInquiry, bool closeAfter)
{
    auto& volumes = platform::current().volumes();
    platform::PassThroughOutcome outcome = volumes.passThrough(handle, request);
    if (closeAfter)
        volumes.close(handle);

    // Example: length 36 with 20 bytes transferred clears buffer bytes 20 to 35, so nothing past
    // the reply is left from before the call.
    if (zeroFillInquiry && block[0] == 0x12 && outcome.bytesTransferred < length)
        std::memset(buffer + outcome.bytesTransferred, 0, length - outcome.bytesTransferred);

    // TEST UNIT READY hands its sense bytes to the caller, whatever the outcome.
    if (block[0] == 0 && block[1] == 0 && buffer != nullptr)
        std::memcpy(buffer, outcome.sense.data(), kTestUnitReadySenseCopy);

    // A transfer without OS error maps SCSI status s to -s, so status 0 gives 0 (success) and
    // status 2 gives -2; an OS error is returned as its positive code.
    if (outcome.osError == 0)
        return -static_cast<int>(outcome.scsiStatus);
    return outcome.osError;
}

}  // namespace

platform::OsHandle OpenVolume(char driveLetter)
{
    auto& volumes = platform::current().volumes();
    // Two rounds over the four combinations make up to eight opens; the first handle that
    // isBadHandle accepts is returned, and each failure's OS error is dropped.
    for (int round = 0; round < 2; ++round) {
        for (const auto& attempt : kOpenAttempts) {
            int osError = 0;
            platform::OsHandle handle =
                volumes.open(driveLetter, attempt.accessMask, kShareRead | kShareWrite, attempt.flags, osError);
            if (!isBadHandle(handle))
                return handle;
        }
    }
    return platform::kInvalidHandle;
}

void CloseVolume(platform::OsHandle handle)
{
    if (handle != platform::kInvalidHandle)
        platform::current().volumes().close(handle);
}

bool LockVolume(platform::OsHandle handle)
{
    return platform::current().volumes().lock(handle) == 0;
}

bool UnlockVolume(platform::OsHandle handle)
{
    return platform::current().volumes().unlock(handle) == 0;
}

bool DismountVolume(platform::OsHandle handle)
{
    return platform::current().volumes().dismount(handle) == 0;
}

int BuildPassThroughRequest(const std::uint8_t* block, std::uint32_t blockLength, std::uint8_t direction,
                            std::uint32_t length, std::uint8_t* buffer, std::uint32_t timeoutSeconds,
                            platform::PassThroughRequest& out)
{
    // Resetting first means a rejected request leaves a zeroed record behind.
    out = platform::PassThroughRequest{};
    if (blockLength > out.cdb.size())
        return ResultOf(TransportFailure::CommandTooLong);
    if (direction > 2)
        return ResultOf(TransportFailure::BadDirection);
    out.pathId = 0;
    // The path, target and LUN are fixed; only the command and its data phase vary.
    out.targetId = 1;
    out.lun = 0;
    out.cdbLength = static_cast<std::uint8_t>(blockLength);
    out.senseLength = kSenseInfoLength;
    std::memcpy(out.cdb.data(), block, blockLength);
    out.direction = static_cast<platform::Direction>(direction);
    // Without a buffer the data span is empty, whatever length says.
    out.data = std::span<std::uint8_t>(buffer, buffer ? length : 0);
    out.timeoutSeconds = timeoutSeconds;
    return 0;
}

int PassThroughByLetter(char driveLetter, const std::uint8_t* block, std::uint32_t blockLength,
                        std::uint8_t direction, std::uint32_t length, std::uint8_t* buffer,
                        std::uint32_t timeoutSeconds)
{
    if (block == nullptr || (length != 0 && buffer == nullptr))
        return ResultOf(TransportFailure::NoCommand);
    platform::OsHandle handle = OpenVolume(driveLetter);
    if (handle == platform::kInvalidHandle)
        return ResultOf(TransportFailure::VolumeUnavailable);
    platform::PassThroughRequest request;
    if (int built = BuildPassThroughRequest(block, blockLength, direction, length, buffer, timeoutSeconds, request)) {
        // The volume was opened by this call, so it is closed here before the build failure is
        // returned.
        CloseVolume(handle);
        return built;
    }
    return sendOnHandle(handle, block, request, buffer, length, /*zeroFillInquiry=*/true, /*closeAfter=*/true);
}

int PassThroughByHandle(platform::OsHandle handle, const std::uint8_t* block, std::uint32_t blockLength,
                        std::uint8_t direction, std::uint32_t length, std::uint8_t* buffer,
                        std::uint32_t timeoutSeconds)
{
    if (block == nullptr || (length != 0 && buffer == nullptr))
        return ResultOf(TransportFailure::NoCommand);
    if (isBadHandle(handle))
        return ResultOf(TransportFailure::VolumeUnavailable);
    platform::PassThroughRequest request;
    // On failure the handle is left open for its owner.
    if (int built = BuildPassThroughRequest(block, blockLength, direction, length, buffer, timeoutSeconds, request))
        return built;
    return sendOnHandle(handle, block, request, buffer, length, /*zeroFillInquiry=*/false, /*closeAfter=*/false);
}
