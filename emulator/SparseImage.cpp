/*
 * Backs a device's flash with a sparse file, reached through positional reads and writes on one
 * descriptor that SparseImage opens on first use and closes on destruction. Writes of all zeros
 * and explicit zeroing become punched holes, with zeros written where the file system refuses.
 * Reads past the file's end fill with zeros, so unwritten ranges read as zero either way.
 * dataRange and nextData walk SEEK_DATA/SEEK_HOLE so callers can skip the holes.
 */
#include "emulator/SparseImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace emulator {

SparseImage::~SparseImage()
{
    if (_fd >= 0)
        ::close(_fd);
}

bool SparseImage::create(const std::string& path, std::uint64_t bytes)
{
    // O_TRUNC empties any existing file, then ftruncate sets the size without writing, so the
    // whole image starts as one hole; instances reopen the path themselves.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SparseImage::open()
{
    // A failed open leaves _fd at -1, so the next call tries again.
    if (_fd < 0)
        _fd = ::open(_path.c_str(), O_RDWR | O_CLOEXEC);
    return _fd >= 0;
}

bool readAt(int fd, std::span<std::uint8_t> out, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        // Interrupted by a signal before anything moved: retry the same piece.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            // Past the end of the file: nothing was ever stored there.
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::uint8_t{0});
            break;
        }
        // Short reads are normal; the loop continues from where the last one stopped.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAt(int fd, std::span<const std::uint8_t> in, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < in.size()) {
        const ssize_t n = ::pwrite(fd, in.data() + done, in.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 would otherwise repeat forever, so it fails like an error.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SparseImage::read(std::uint64_t offset, std::span<std::uint8_t> out)
{
    return open() && readAt(_fd, out, offset);
}

bool SparseImage::write(std::uint64_t offset, std::span<const std::uint8_t> in)
{
    if (!open())
        return false;
    // Zeros are stored as a hole: a drive that is formatted or wiped keeps costing only the
    // sectors that carry data.
    if (!in.empty() && std::all_of(in.begin(), in.end(), [](std::uint8_t b) { return b == 0; }))
        return zero(offset, in.size());
    // Mixed data is written as is, even where some of its sectors are zero.
    return writeRaw(offset, in);
}

bool SparseImage::writeRaw(std::uint64_t offset, std::span<const std::uint8_t> in)
{
    return writeAt(_fd, in, offset);
}

bool SparseImage::zero(std::uint64_t offset, std::uint64_t length)
{
    if (!open())
        return false;
    // Returns before fallocate, which rejects a length of 0.
    if (length == 0)
        return true;
    // PUNCH_HOLE must be paired with KEEP_SIZE, which also keeps a range reaching past the end
    // from growing the file.
    if (::fallocate(_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                    static_cast<off_t>(length)) == 0)
        return true;
    // A file system without hole punching gets zeros written.
    std::vector<std::uint8_t> zeros(std::min<std::uint64_t>(length, 1u << 20), 0);
    // Pieces of at most 1 MiB from one buffer: a 2.5 MiB range takes 1, 1 and 0.5 MiB.
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), length - done));
        if (!writeRaw(offset + done, std::span(zeros.data(), piece)))
            return false;
        done += piece;
    }
    return true;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> SparseImage::nextData(std::uint64_t offset, std::uint64_t end)
{
    if (offset >= end || !open())
        return std::nullopt;
    return dataRange(_fd, offset, end);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> dataRange(int fd, std::uint64_t offset, std::uint64_t end)
{
    if (offset >= end)
        return std::nullopt;
    const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
        // ENXIO: nothing but holes (or the end of the file) from here on.
        if (errno == ENXIO)
            return std::nullopt;
        // Other errors, such as a file system without SEEK_DATA, report all of the rest as data so
        // nothing stored is skipped.
        return std::make_pair(offset, end);  // no hole support: treat it all as data
    }
    if (static_cast<std::uint64_t>(data) >= end)
        return std::nullopt;
    // The end of a file counts as a hole, so this finds where the data run stops; it is clipped to
    // end, e.g. data 4096..8192 with end 6000 gives [4096, 6000).
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    const std::uint64_t last = hole < 0 ? end : std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), end);
    return std::make_pair(static_cast<std::uint64_t>(data), last);
}

}  // namespace emulator
