/*
 * Exports a LUN to an image in a temporary directory and reads its first sector. When that sector
 * looks like a master boot record with a first partition, it copies that partition out and runs
 * fsck and mdir on it.
 */
#include "tests/sdk/flows/LunFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include "sdk/core/ByteOrder.h"
#include "tests/support/SparseCopy.h"
#include "tests/support/TempDir.h"

LunFileSystem InspectLun(emulator::DeviceStore& store, const std::string& serial, std::uint8_t lun)
{
    LunFileSystem result;
    const testsupport::TempDir dir("lun");
    const std::string whole = (dir / "lun.img").string();
    const std::string partition = (dir / "part.img").string();
    store.exportLun(serial, lun, whole);

    // The buffer starts zeroed and the read's result is ignored, so a short or failed read leaves
    // the LUN reported as unpartitioned.
    std::uint8_t mbr[512] = {};
    const int fd = ::open(whole.c_str(), O_RDONLY | O_CLOEXEC);
    (void)::pread(fd, mbr, sizeof mbr, 0);
    ::close(fd);
    // The first partition entry sits at byte 446, with its type byte at offset 4, start sector at
    // 8 and sector count at 12. Sectors are 512 bytes, widened to 64 bits, so a start of 2048
    // means byte 1048576.
    result.partitioned = mbr[510] == 0x55 && mbr[511] == 0xAA && mbr[446 + 4] != 0;
    if (result.partitioned) {
        result.partitionStart = bytes::le32(mbr + 446 + 8);
        result.partitionSectors = bytes::le32(mbr + 446 + 12);
        testsupport::CopySparse(whole, std::uint64_t(result.partitionStart) * 512,
                                std::uint64_t(result.partitionSectors) * 512, partition);
        result.fsck = testsupport::FsckFat(partition);
        const auto listing = testsupport::Mdir(partition);
        result.label = testsupport::ValueAfter(listing.output, "Volume in drive : is");
        result.directory = listing.output;
        result.volumeSerial = testsupport::ValueAfter(listing.output, "Volume Serial Number is");
    }
    return result;
}
