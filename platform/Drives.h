#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Drive types as the drive walk distinguishes them (values of the Windows drive-type query).
enum class DriveType : std::uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct DiskSpace {
    std::uint64_t sectorsPerCluster = 0;
    std::uint64_t bytesPerSector = 0;
    std::uint64_t freeClusters = 0;
    std::uint64_t totalClusters = 0;
};

// The system's drive letters. Letters are 'A'..'Z'; lower case is accepted and folded.
class Drives {
public:
    virtual ~Drives() = default;
    // Bitmap of the letters present, bit 0 = A. Never fails, never blocks for long.
    virtual std::uint32_t logicalDrives() = 0;
    // Type of the drive whose root is "X:\". NoRootDir for a letter that is not present.
    virtual DriveType driveType(char letter) = 0;
    // Size figures of the file system mounted on the letter. 0 on success, else an
    // oserr code (kNotReady without a medium, kUnrecognizedVolume without a file system).
    virtual int diskFreeSpace(char letter, DiskSpace& out) = 0;
    // Where the letter's file system can be reached by path ("E:" on the emulated host,
    // a mount point on a real host). Empty when it has none.
    virtual std::string mountPath(char letter) = 0;
};

}  // namespace platform
