#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Handle.h"

namespace platform {

// Access rights, share modes and flags of a volume open, with their Windows values: the
// SDK tries several combinations in a fixed order and a backend may map them as it can.
namespace access {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kGenericExecute = 0x20000000u;
inline constexpr std::uint32_t kGenericAll = 0x10000000u;
inline constexpr std::uint32_t kMaximumAllowed = 0x02000000u;
inline constexpr std::uint32_t kShareRead = 1;
inline constexpr std::uint32_t kShareWrite = 2;
inline constexpr std::uint32_t kFlagNoBuffering = 0x20000000u;
inline constexpr std::uint32_t kAttributeNormal = 0x80u;
}  // namespace access

// Transfer direction of a command's data phase.
enum class Direction : std::uint8_t { ToDevice = 0, FromDevice = 1, None = 2 };

// One SCSI command to pass through to the device behind a volume. A plain value: the
// caller fills it, the backend reads it and never keeps it.
struct PassThroughRequest {
    std::array<std::uint8_t, 16> cdb{};
    std::uint8_t cdbLength = 0;
    std::uint8_t senseLength = 24;  // sense bytes the caller wants back (at most 32)
    Direction direction = Direction::None;
    std::span<std::uint8_t> data;  // written for FromDevice, read for ToDevice; may be empty
    std::uint32_t timeoutSeconds = 10;
    std::uint8_t pathId = 0;
    std::uint8_t targetId = 1;
    std::uint8_t lun = 0;
};

// What came back. When osError is not 0 the request never reached the device and the other
// fields are meaningless; otherwise scsiStatus is the device's status (0 GOOD, 2 CHECK CONDITION).
struct PassThroughOutcome {
    int osError = 0;
    std::uint8_t scsiStatus = 0;
    std::array<std::uint8_t, 32> sense{};
    std::uint8_t senseLength = 0;       // valid bytes in sense
    std::uint32_t bytesTransferred = 0;  // of the data phase
};

struct StorageDeviceNumber {
    std::uint32_t deviceType = 0;  // 7 disk (FILE_DEVICE_DISK), 2 CD-ROM (FILE_DEVICE_CD_ROM)
    std::uint32_t deviceNumber = 0;
    std::uint32_t partitionNumber = 0;
};

inline constexpr std::uint32_t kFileDeviceCdRom = 2;
inline constexpr std::uint32_t kFileDeviceDisk = 7;

// Volumes of drive letters and storage interfaces. Every call is synchronous; a handle is
// owned by whoever opened it and must be closed by them.
class Volumes {
public:
    virtual ~Volumes() = default;
    // Opens the volume "\\.\X:" with the given access, share mode and flags. Returns the
    // handle, or kInvalidHandle with osError set (kFileNotFound for a letter not present,
    // kAccessDenied where the rights do not allow it).
    virtual OsHandle open(char letter, std::uint32_t accessMask, std::uint32_t shareMode, std::uint32_t flags,
                          int& osError) = 0;
    // Opens a storage interface path from the device-interface lists (for its device number).
    virtual OsHandle openPath(const std::string& path, std::uint32_t accessMask, std::uint32_t shareMode,
                              int& osError) = 0;
    // Closes a handle from open/openPath. kInvalidHandle is ignored.
    virtual void close(OsHandle handle) = 0;
    // Volume locking with Windows semantics: lock fails (kAccessDenied) while another
    // handle holds the volume open; dismount makes the file system let go. 0 or an oserr code.
    virtual int lock(OsHandle handle) = 0;
    virtual int unlock(OsHandle handle) = 0;
    virtual int dismount(OsHandle handle) = 0;
    // Sends one command to the device (and LUN) behind the volume. Blocks up to the timeout.
    virtual PassThroughOutcome passThrough(OsHandle handle, const PassThroughRequest& request) = 0;
    // Storage device number of the volume or interface. 0 or an oserr code.
    virtual int deviceNumber(OsHandle handle, StorageDeviceNumber& out) = 0;
};

}  // namespace platform
