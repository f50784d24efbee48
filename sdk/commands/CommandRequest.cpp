#include "sdk/commands/CommandRequest.h"

#include "platform/Platform.h"
#include "sdk/transport/HidExchange.h"
#include "sdk/transport/ScsiPassThrough.h"

CommandRequest::~CommandRequest()
{
    if (hidMutex != kNullHandle) {
        auto& mutexes = platform::current().mutexes();
        mutexes.release(hidMutex);
        mutexes.close(hidMutex);
        hidMutex = kNullHandle;
    }
}

int CommandRequest::Send(const std::uint8_t* block, std::uint8_t direction, std::uint8_t* buffer,
                         std::uint32_t length, std::uint32_t timeoutSeconds)
{
    switch (target.kind) {
    case kTargetHidPath:
        return HidExchange(*this, target.hidPath, block, direction, length, buffer);
    case kTargetDriveLetter:
        return PassThroughByLetter(target.driveLetter, block, kCommandBlockSize, direction, length, buffer,
                                   timeoutSeconds);
    case kTargetVolumeHandle:
        return PassThroughByHandle(target.volumeHandle, block, kCommandBlockSize, direction, length, buffer,
                                   timeoutSeconds);
    case kTargetReserved:
        return 1;
    default:
        return 255;
    }
}
