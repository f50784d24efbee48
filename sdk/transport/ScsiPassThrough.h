#pragma once
#include <cstdint>

#include "platform/Handle.h"
#include "platform/Volumes.h"
#include "sdk/transport/TransportFailure.h"

// SCSI pass-through of a vendor command block to the volume of a drive letter, and the volume
// operations around repartitioning. Results: 0 success; -s when the device answered with
// SCSI status s; a TransportFailure (the pass-through ones); any other positive value is the
// OS error of the pass-through itself.

inline constexpr std::uint8_t kSenseInfoLength = 24;
inline constexpr std::uint32_t kTestUnitReadySenseCopy = 18;

// Opens the volume of the letter, trying four access combinations twice over.
// Returns the handle or platform::kInvalidHandle.
platform::OsHandle OpenVolume(char driveLetter);
// Closes the handle unless it is the invalid handle.
void CloseVolume(platform::OsHandle handle);
bool LockVolume(platform::OsHandle handle);
bool UnlockVolume(platform::OsHandle handle);
bool DismountVolume(platform::OsHandle handle);

// Builds the pass-through record for one command: 0, or CommandTooLong or BadDirection.
int BuildPassThroughRequest(const std::uint8_t* block, std::uint32_t blockLength, std::uint8_t direction,
                            std::uint32_t length, std::uint8_t* buffer, std::uint32_t timeoutSeconds,
                            platform::PassThroughRequest& out);

// Opens the letter's volume, passes the block through and closes it again.
int PassThroughByLetter(char driveLetter, const std::uint8_t* block, std::uint32_t blockLength,
                        std::uint8_t direction, std::uint32_t length, std::uint8_t* buffer,
                        std::uint32_t timeoutSeconds);
// Passes the block through on an open handle; never closes it.
int PassThroughByHandle(platform::OsHandle handle, const std::uint8_t* block, std::uint32_t blockLength,
                        std::uint8_t direction, std::uint32_t length, std::uint8_t* buffer,
                        std::uint32_t timeoutSeconds);
