#include "platform/emulated/SystemTools.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/OsError.h"
#include "platform/emulated/HostDriveFiles.h"
#include "platform/emulated/HostSnapshot.h"
#include "platform/emulated/RegionImage.h"
#include "platform/emulated/ToolRunner.h"
#include "platform/host/Utf16.h"
#include "platform/emulated/VolumeLayout.h"

namespace platform::emulated {
namespace {

constexpr int kExitFailed = 4;  // format's and convert's "fatal error"

}  // namespace

int formatNtfs(HostView& view, const FormatRequest& request, int& osError)
{
    osError = 0;
    if (findTool("mkfs.ntfs").empty()) {
        osError = oserr::kFileNotFound;
        return -1;
    }
    const auto built = view.current();
    const HostUnit* unit = built->snapshot.byLetter(request.letter);
    if (!unit || unit->foreign || unit->cdrom)
        return kExitFailed;

    int exitCode = kExitFailed;
    emulator::LunRead reached = emulator::LunRead::NotPresent;
    try {
        reached = view.store().withLunBytes(
            unit->serial, unit->plugCount, unit->lun,
            request.forceDismount ? emulator::VolumeClaim::Forced : emulator::VolumeClaim::Exclusive,
            [&](emulator::LunBytes& lun) {
                VolumeRegion region;
                if (!lun.writable() ||
                    !locateVolume([&](std::uint64_t at, std::span<std::uint8_t> out) { return lun.read(at, out); },
                                  lun.size(), region))
                    return;
                if (request.convert && region.kind != FileSystemKind::Fat) {
                    // Already NTFS: nothing to convert. No file system: nothing to convert from.
                    exitCode = region.kind == FileSystemKind::Ntfs ? 0 : kExitFailed;
                    return;
                }
                // mkfs.ntfs only ever writes the structures into a blank file (--quick); a full
                // format zeroes the partition in the flash below instead of writing zeros.
                RegionImage image;
                if (!image.create(region.length))
                    return;
                std::vector<std::string> arguments = {
                    "--quick", "--force", "--quiet", "--sector-size", "512",
                    "--partition-start", std::to_string(region.offset / 512),
                    "--heads", "255", "--sectors-per-track", "63"};
                if (request.clusterBytes) {
                    arguments.push_back("--cluster-size");
                    arguments.push_back(std::to_string(request.clusterBytes));
                }
                if (!request.label.empty()) {
                    arguments.push_back("--label");
                    arguments.push_back(request.label);
                }
                arguments.push_back(image.path());
                const ToolResult run = runTool("mkfs.ntfs", arguments, HostDriveFiles::toolEnvironment());
                if (!run.started) {
                    osError = oserr::kFileNotFound;
                    exitCode = -1;
                    return;
                }
                if (run.exitCode != 0)
                    return;
                if (!request.quick && !lun.zero(region.offset, region.length))
                    return;
                if (!image.storeBack(lun, region.offset))
                    return;
                if (region.partitioned) {
                    std::array<std::uint8_t, 512> mbr{};
                    if (!lun.read(0, mbr))
                        return;
                    mbr[446 + 4] = 0x07;  // NTFS (IFS)
                    if (!lun.write(0, mbr))
                        return;
                }
                exitCode = 0;
            });
    } catch (const std::exception&) {
        return kExitFailed;
    }
    return reached == emulator::LunRead::Ok ? exitCode : kExitFailed;
}

}  // namespace platform::emulated
