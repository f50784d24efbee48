/*
 * Copies a partition of a LUN into a sparse host file and copies back only what changed. load
 * reads the LUN's data ranges, writes their non-zero pieces and remembers the ranges. storeBack
 * joins those ranges with the file's own data ranges and rewrites each 64 KiB piece that now
 * differs. create must run first, since both depend on its length and file.
 */
#include "platform/emulated/RegionImage.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "emulator/SparseImage.h"

namespace platform::emulated {
namespace {

constexpr std::size_t kCopyChunk = 1u << 20;
constexpr std::size_t kCompareChunk = 64u << 10;

bool allZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Sorted, merged.
std::vector<std::pair<std::uint64_t, std::uint64_t>> merged(std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges)
{
    // Sorts by start and joins ranges that overlap or touch: [0,10), [5,8) and [10,20) become
    // [0,20).
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& r : ranges) {
        if (!out.empty() && r.first <= out.back().second)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

}  // namespace

TempFile::~TempFile()
{
    // Only a file that create actually made is unlinked and closed.
    if (_fd >= 0) {
        ::unlink(_path.c_str());
        ::close(_fd);
    }
}

bool TempFile::create()
{
    const char* folder = std::getenv("TMPDIR");
    // A TMPDIR that is empty or not absolute is ignored, and /tmp is used instead.
    std::string pattern = std::string(folder && *folder == '/' ? folder : "/tmp") + "/corvane-lock-XXXXXX";
    // mkostemp creates the file exclusively, readable and writable by its owner only.
    _fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (_fd < 0)
        return false;
    _path = pattern;
    return true;
}

bool TempFile::fill(std::span<const std::uint8_t> bytes)
{
    return emulator::writeAt(_fd, bytes, 0);
}

bool RegionImage::create(std::uint64_t length)
{
    if (!_file.create())
        return false;
    _length = length;
    // Growing an empty file leaves it all holes, so it takes no space until it is written.
    return ::ftruncate(_file.fd(), static_cast<off_t>(length)) == 0;
}

bool RegionImage::load(emulator::LunBytes& lun, std::uint64_t offset)
{
    std::vector<std::uint8_t> chunk(kCopyChunk);
    for (std::uint64_t cursor = offset;;) {
        const auto range = lun.nextData(cursor, offset + _length);
        if (!range)
            break;
        const auto [first, last] = *range;
        _loaded.emplace_back(first - offset, last - offset);
        for (std::uint64_t at = first; at < last;) {
            const auto piece =
                std::span(chunk).first(static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), last - at)));
            if (!lun.read(at, piece))
                return false;
            // Zero pieces stay as holes, which read back as zeros, so the file stays sparse.
            if (!allZero(piece) && !emulator::writeAt(_file.fd(), piece, at - offset))
                return false;
            at += piece.size();
        }
        cursor = last;
    }
    return true;
}

bool RegionImage::storeBack(emulator::LunBytes& lun, std::uint64_t offset)
{
    // The loaded ranges are kept because data the tool cleared may now be a hole in the file, and
    // must still be compared so that the zeros are written back.
    auto ranges = _loaded;
    for (std::uint64_t cursor = 0;;) {
        const auto range = emulator::dataRange(_file.fd(), cursor, _length);
        if (!range)
            break;
        ranges.push_back(*range);
        cursor = range->second;
    }
    std::vector<std::uint8_t> mine(kCompareChunk), theirs(kCompareChunk);
    for (const auto& range : merged(std::move(ranges))) {
        // Pieces are aligned to the compare size, so a write never splits a sector.
        for (std::uint64_t at = range.first / kCompareChunk * kCompareChunk; at < range.second;) {
            // Example: a range [70000, 80000) starts at 65536 and is covered by one piece up to
            // 131072, cut short at _length when that comes first.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kCompareChunk, _length - at));
            const auto a = std::span(mine).first(n), b = std::span(theirs).first(n);
            if (!emulator::readAt(_file.fd(), a, at) || !lun.read(offset + at, b))
                return false;
            if (!std::equal(a.begin(), a.end(), b.begin()) && !lun.write(offset + at, a))
                return false;
            at += n;
        }
    }
    return true;
}

}  // namespace platform::emulated
