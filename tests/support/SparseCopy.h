#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace testsupport {

// Copies `length` bytes at `offset` of the file `from` into a new file `to` (mode 0600,
// replacing one of that name), leaving holes where `from` has holes (SEEK_DATA/SEEK_HOLE) or
// reads zero, so a large, mostly empty image copies at once and takes no more disk than its
// data. Bytes past the end of `from` read as zero. Throws std::system_error on failure.
inline void CopySparse(const std::filesystem::path& from, std::uint64_t offset, std::uint64_t length,
                       const std::filesystem::path& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw std::system_error(errno, std::generic_category(), "opening " + from.string());
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw std::system_error(error, std::generic_category(), "creating " + to.string());
    }
    const auto end = static_cast<off_t>(offset + length);
    std::vector<std::uint8_t> chunk(1 << 20);
    bool ok = ::ftruncate(out, static_cast<off_t>(length)) == 0;
    for (off_t at = static_cast<off_t>(offset); ok && at < end;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 || data >= end)
            break;  // only holes (or the end of the file) are left
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        hole = std::min(hole < 0 ? end : hole, end);
        for (off_t pos = data; ok && pos < hole;) {
            const auto want = static_cast<std::size_t>(std::min<off_t>(hole - pos, static_cast<off_t>(chunk.size())));
            const ssize_t got = ::pread(in, chunk.data(), want, pos);
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            const auto piece = static_cast<std::size_t>(got);
            if (std::any_of(chunk.begin(), chunk.begin() + got, [](std::uint8_t b) { return b != 0; }))
                ok = ::pwrite(out, chunk.data(), piece, pos - static_cast<off_t>(offset)) == got;
            pos += got;
        }
        at = hole;
    }
    const int error = errno;
    ::close(in);
    ::close(out);
    if (!ok)
        throw std::system_error(error, std::generic_category(), "copying " + from.string() + " into " + to.string());
}

}  // namespace testsupport
