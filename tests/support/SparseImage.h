#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace testsupport {

// A LUN's sectors in a sparse file. All-zero writes and clears punch holes, so areas that
// only ever receive zeros take no disk space however large the LUN.
class SparseImage {
public:
    static constexpr std::uint32_t kSector = 512;

    // Creates (or empties) the file with room for `sectors` sectors.
    SparseImage(std::filesystem::path path, std::uint64_t sectors);
    ~SparseImage();
    SparseImage(const SparseImage&) = delete;
    SparseImage& operator=(const SparseImage&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::uint64_t sectors() const { return _sectors; }

    // Whole sectors at `sector`. False (nothing written) when they do not fit the LUN.
    bool write(std::uint64_t sector, std::span<const std::uint8_t> data);
    bool clear(std::uint64_t sector, std::uint64_t count);
    std::vector<std::uint8_t> read(std::uint64_t sector, std::uint32_t count) const;

    // Disk space the file takes.
    std::uint64_t allocatedBytes() const;
    // Copies `count` sectors from `first` into a new sparse file (the data parts only).
    void extract(std::uint64_t first, std::uint64_t count, const std::filesystem::path& to) const;

private:
    bool fits(std::uint64_t sector, std::uint64_t count) const;
    std::filesystem::path _path;
    std::uint64_t _sectors;
    int _fd = -1;
};

}  // namespace testsupport
