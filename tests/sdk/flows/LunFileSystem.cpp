#include "tests/sdk/flows/LunFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "sdk/core/ByteOrder.h"

namespace {

// Copies a byte range into a new file, leaving holes where the source reads zero.
void copyRangeSparse(const std::string& from, std::uint64_t offset, std::uint64_t length, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::uint8_t> chunk(1 << 20);
    std::uint64_t done = 0;
    while (done < length) {
        // Skip whole holes of the source.
        off_t data = ::lseek(in, static_cast<off_t>(offset + done), SEEK_DATA);
        if (data < 0 || static_cast<std::uint64_t>(data) >= offset + length)
            break;
        done = static_cast<std::uint64_t>(data) - offset;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done));
        const ssize_t got = ::pread(in, chunk.data(), want, static_cast<off_t>(offset + done));
        if (got <= 0)
            break;
        if (std::any_of(chunk.begin(), chunk.begin() + got, [](std::uint8_t b) { return b != 0; }))
            (void)::pwrite(out, chunk.data(), static_cast<std::size_t>(got), static_cast<off_t>(done));
        done += static_cast<std::uint64_t>(got);
    }
    (void)::ftruncate(out, static_cast<off_t>(length));
    ::close(in);
    ::close(out);
}

}  // namespace

LunFileSystem InspectLun(emulator::DeviceStore& store, const std::string& serial, std::uint8_t lun)
{
    LunFileSystem result;
    const auto dir = std::filesystem::temp_directory_path() / ("lun-" + serial + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string whole = (dir / "lun.img").string();
    const std::string partition = (dir / "part.img").string();
    store.exportLun(serial, lun, whole);

    std::uint8_t mbr[512] = {};
    const int fd = ::open(whole.c_str(), O_RDONLY | O_CLOEXEC);
    (void)::pread(fd, mbr, sizeof mbr, 0);
    ::close(fd);
    result.partitioned = mbr[510] == 0x55 && mbr[511] == 0xAA && mbr[446 + 4] != 0;
    if (result.partitioned) {
        result.partitionStart = bytes::le32(mbr + 446 + 8);
        result.partitionSectors = bytes::le32(mbr + 446 + 12);
        copyRangeSparse(whole, std::uint64_t(result.partitionStart) * 512, std::uint64_t(result.partitionSectors) * 512,
                        partition);
        result.fsck = testsupport::FsckFat(partition);
        const auto listing = testsupport::Mdir(partition);
        result.label = testsupport::ValueAfter(listing.output, "Volume in drive : is");
        result.directory = listing.output;
        result.volumeSerial = testsupport::ValueAfter(listing.output, "Volume Serial Number is");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}
