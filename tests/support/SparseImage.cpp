/*
 * Backs a test LUN with a sparse file of `sectors` × 512 bytes, opened in the constructor and
 * closed and deleted in the destructor. Writes and clears are bounds-checked by `fits`. All-zero
 * data and clears punch holes with fallocate instead of writing, so `allocatedBytes` grows only
 * with sectors that hold data. Range errors come back as false from `write` and `clear`, while
 * `read` and `extract` throw `out_of_range`, and failing system calls throw `system_error`
 * carrying errno.
 */
#include "tests/support/SparseImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/SparseCopy.h"

namespace testsupport {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    // Reads errno when it throws, so it must be called straight after the failing system call.
    throw std::system_error(errno, std::generic_category(), what);
}

bool allZero(std::span<const std::uint8_t> data)
{
    return std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; });
}

void punch(int fd, off_t offset, off_t length)
{
    // KEEP_SIZE leaves the file length unchanged, so punching the last sectors does not shrink the
    // LUN.
    if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) != 0)
        fail("punching a hole");
}

}  // namespace

SparseImage::SparseImage(std::filesystem::path path, std::uint64_t sectors) : _path(std::move(path)), _sectors(sectors)
{
    _fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (_fd < 0)
        fail("creating " + _path.string());
    // ftruncate extends the file without allocating, so a fresh image takes no disk space. On
    // failure the descriptor is closed here because the destructor does not run for a throwing
    // constructor.
    if (ftruncate(_fd, static_cast<off_t>(sectors * kSector)) != 0) {
        ::close(_fd);
        fail("sizing " + _path.string());
    }
}

SparseImage::~SparseImage()
{
    ::close(_fd);
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove(_path, ignored);
}

bool SparseImage::fits(std::uint64_t sector, std::uint64_t count) const
{
    // Checking `sector <= _sectors` first and then comparing `count` with the remainder avoids
    // overflowing `sector + count`. With 100 sectors, (98,2) fits, (99,2) fails and (100,0) fits.
    return sector <= _sectors && count <= _sectors - sector;
}

bool SparseImage::write(std::uint64_t sector, std::span<const std::uint8_t> data)
{
    // Partial sectors are refused too; 1000 bytes of data returns false with nothing written.
    if (data.size() % kSector != 0 || !fits(sector, data.size() / kSector))
        return false;
    const auto offset = static_cast<off_t>(sector * kSector);
    // Zero data becomes a hole rather than a write, and reading it back still gives zeros. An
    // empty span is accepted and changes nothing.
    if (allZero(data)) {
        if (!data.empty())
            punch(_fd, offset, static_cast<off_t>(data.size()));
        return true;
    }
    if (pwrite(_fd, data.data(), data.size(), offset) != static_cast<ssize_t>(data.size()))
        fail("writing " + _path.string());
    return true;
}

bool SparseImage::clear(std::uint64_t sector, std::uint64_t count)
{
    if (!fits(sector, count))
        return false;
    // A zero count succeeds without a system call as long as the start is within the LUN.
    if (count > 0)
        punch(_fd, static_cast<off_t>(sector * kSector), static_cast<off_t>(count * kSector));
    return true;
}

std::vector<std::uint8_t> SparseImage::read(std::uint64_t sector, std::uint32_t count) const
{
    std::vector<std::uint8_t> data(std::size_t{count} * kSector);
    // A short read throws the same `out_of_range` as a range that does not fit.
    if (!fits(sector, count) ||
        pread(_fd, data.data(), data.size(), static_cast<off_t>(sector * kSector)) != static_cast<ssize_t>(data.size()))
        throw std::out_of_range("reading past the end of " + _path.string());
    return data;
}

std::uint64_t SparseImage::allocatedBytes() const
{
    struct stat st {};
    if (fstat(_fd, &st) != 0)
        fail("stat " + _path.string());
    // `st_blocks` counts 512-byte units whatever the file system's block size.
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

void SparseImage::extract(std::uint64_t first, std::uint64_t count, const std::filesystem::path& to) const
{
    // Checked here because `CopySparse` itself would read bytes past the end as zeros instead of
    // failing.
    if (!fits(first, count))
        throw std::out_of_range("extracting past the end of " + _path.string());
    CopySparse(_path, first * kSector, count * kSector, to);
}

}  // namespace testsupport
