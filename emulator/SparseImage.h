#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <string>

namespace emulator {

// The flash of one device: a sparse file whose unwritten ranges cost no disk. Opened on
// first use and closed with the object. Every call returns false on an I/O failure.
class SparseImage {
public:
    explicit SparseImage(std::string path) : _path(std::move(path)) {}
    ~SparseImage();
    SparseImage(const SparseImage&) = delete;
    SparseImage& operator=(const SparseImage&) = delete;

    // Makes a new image of `bytes` bytes, all holes. Replaces a file of the same name.
    static bool create(const std::string& path, std::uint64_t bytes);

    // Bytes never written read as zero.
    bool read(std::uint64_t offset, std::span<std::uint8_t> out);
    // Stores the bytes; an all-zero write is stored as a hole.
    bool write(std::uint64_t offset, std::span<const std::uint8_t> in);
    // Returns the range to zero, releasing its disk space where the file system can.
    bool zero(std::uint64_t offset, std::uint64_t length);
    // The first range in [offset, end) that may hold data (holes are skipped with
    // SEEK_DATA/SEEK_HOLE; a file system without them reports everything as data), as
    // [first, last); nullopt when the rest of the range reads as zero or cannot be read.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> nextData(std::uint64_t offset, std::uint64_t end);

    const std::string& path() const { return _path; }

private:
    bool open();
    bool writeRaw(std::uint64_t offset, std::span<const std::uint8_t> in);
    std::string _path;
    int _fd = -1;
};

// Reads `out.size()` bytes of `fd` at `offset`; bytes past the end of the file read as zero.
// false on an I/O failure.
bool readAt(int fd, std::span<std::uint8_t> out, std::uint64_t offset);
// Writes all of `in` to `fd` at `offset`. false on an I/O failure.
bool writeAt(int fd, std::span<const std::uint8_t> in, std::uint64_t offset);

// The same for any open file: the first range in [offset, end) of `fd` that may hold data.
std::optional<std::pair<std::uint64_t, std::uint64_t>> dataRange(int fd, std::uint64_t offset, std::uint64_t end);

}  // namespace emulator
