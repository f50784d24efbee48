#include "tests/support/SparseImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

bool allZero(std::span<const std::uint8_t> data)
{
    return std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; });
}

void punch(int fd, off_t offset, off_t length)
{
    if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) != 0)
        fail("punching a hole");
}

}  // namespace

SparseImage::SparseImage(std::filesystem::path path, std::uint64_t sectors) : _path(std::move(path)), _sectors(sectors)
{
    _fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (_fd < 0)
        fail("creating " + _path.string());
    if (ftruncate(_fd, static_cast<off_t>(sectors * kSector)) != 0) {
        ::close(_fd);
        fail("sizing " + _path.string());
    }
}

SparseImage::~SparseImage()
{
    ::close(_fd);
    std::error_code ignored;
    std::filesystem::remove(_path, ignored);
}

bool SparseImage::fits(std::uint64_t sector, std::uint64_t count) const
{
    return sector <= _sectors && count <= _sectors - sector;
}

bool SparseImage::write(std::uint64_t sector, std::span<const std::uint8_t> data)
{
    if (data.size() % kSector != 0 || !fits(sector, data.size() / kSector))
        return false;
    const auto offset = static_cast<off_t>(sector * kSector);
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
    if (count > 0)
        punch(_fd, static_cast<off_t>(sector * kSector), static_cast<off_t>(count * kSector));
    return true;
}

std::vector<std::uint8_t> SparseImage::read(std::uint64_t sector, std::uint32_t count) const
{
    std::vector<std::uint8_t> data(std::size_t{count} * kSector);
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
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

void SparseImage::extract(std::uint64_t first, std::uint64_t count, const std::filesystem::path& to) const
{
    if (!fits(first, count))
        throw std::out_of_range("extracting past the end of " + _path.string());
    const int out = ::open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        fail("creating " + to.string());
    const off_t begin = static_cast<off_t>(first * kSector);
    const off_t end = static_cast<off_t>((first + count) * kSector);
    std::vector<std::uint8_t> chunk(1 << 20);
    bool ok = ftruncate(out, end - begin) == 0;
    for (off_t at = begin; ok && at < end;) {
        const off_t data = lseek(_fd, at, SEEK_DATA);
        if (data < 0 || data >= end)
            break;  // only holes are left
        off_t hole = lseek(_fd, data, SEEK_HOLE);
        hole = std::min(hole < 0 ? end : hole, end);
        for (off_t pos = data; ok && pos < hole;) {
            const auto n = static_cast<std::size_t>(std::min<off_t>(hole - pos, static_cast<off_t>(chunk.size())));
            ok = pread(_fd, chunk.data(), n, pos) == static_cast<ssize_t>(n) &&
                 pwrite(out, chunk.data(), n, pos - begin) == static_cast<ssize_t>(n);
            pos += static_cast<off_t>(n);
        }
        at = hole;
    }
    ::close(out);
    if (!ok)
        fail("extracting into " + to.string());
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "udv-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        fail("creating a temporary directory");
    _path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace testsupport
