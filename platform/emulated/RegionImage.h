#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "emulator/DeviceStore.h"

namespace platform::emulated {

// A temporary file of the host: created exclusively with mode 0600 in $TMPDIR (else /tmp),
// removed with the object.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // false with errno set when it cannot be made.
    bool create();
    // Writes all the bytes at the start of the file.
    bool fill(std::span<const std::uint8_t> bytes);
    const std::string& path() const { return _path; }
    int fd() const { return _fd; }

private:
    std::string _path;
    int _fd = -1;
};

// A region of a LUN (a partition) copied into a sparse temporary file so that a host tool
// can work on it, and the tool's changes copied back. Run everything inside
// DeviceStore::withLunBytes, so that no command reaches the drive in between.
class RegionImage {
public:
    // A sparse file of `length` bytes, all holes. false with errno set when it cannot be made.
    bool create(std::uint64_t length);
    // Copies the region's bytes from the LUN: only its data ranges are read (holes are
    // skipped) and only pieces that are not zero are written. false on a read or write failure.
    bool load(emulator::LunBytes& lun, std::uint64_t offset);
    // Copies back, in 64 KiB pieces, every piece of the file's data ranges and of the ranges
    // loaded that now differs from the LUN; nothing else is read or written.
    bool storeBack(emulator::LunBytes& lun, std::uint64_t offset);
    const std::string& path() const { return _file.path(); }

private:
    TempFile _file;
    std::uint64_t _length = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> _loaded;
};

}  // namespace platform::emulated
