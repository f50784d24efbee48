/*
 * Formats a drive letter's block device as NTFS with mkfs.ntfs. If Drives reports a mount path for
 * the letter, the device is first unmounted and afterwards remounted through udisksctl. The
 * unmount helper calls umount2 directly when raw I/O is allowed, else udisksctl.
 */
#include "platform/linux/NtfsFormat.h"

#include <sys/mount.h>

#include <cerrno>
#include <vector>

#include "platform/OsError.h"

namespace platform::linuxhost {
namespace {

constexpr int kExitFailed = 4;  // format's "fatal error"

bool unmount(Kernel& kernel, const std::string& mount, const std::string& node, bool force)
{
    int err = 0;
    if (kernel.rawIoAllowed())
        return kernel.unmount(mount, force ? MNT_DETACH : 0, err) == 0;
    std::vector<std::string> argv{"udisksctl", "unmount", "--no-user-interaction", "-b", node};
    if (force)
        argv.push_back("--force");
    return kernel.run(argv, err) == 0;
}

}  // namespace

int formatNtfs(Kernel& kernel, Drives& drives, const std::string& node, const FormatRequest& request, int& osError)
{
    osError = 0;
    if (node.empty())
        return kExitFailed;
    const std::string mount = drives.mountPath(request.letter);
    // An empty mount path means the letter is not mounted, so the format goes ahead without
    // unmounting.
    if (!mount.empty() && !unmount(kernel, mount, node, request.forceDismount))
        return kExitFailed;

    std::vector<std::string> argv{"mkfs.ntfs"};
    if (request.quick)
        argv.push_back("--quick");
    if (request.clusterBytes != 0) {
        argv.push_back("--cluster-size");
        argv.push_back(std::to_string(request.clusterBytes));
    }
    if (!request.label.empty()) {
        argv.push_back("--label");
        argv.push_back(request.label);
    }
    argv.push_back("--force");  // a whole LUN without a partition table is a device too
    argv.push_back(node);
    int err = 0;
    const int status = kernel.run(argv, err);
    // A negative status with ENOENT means the program could not be started at all. That is told
    // apart from mkfs.ntfs running and failing, which gives 4.
    if (status < 0 && err == ENOENT) {
        osError = oserr::kFileNotFound;
        return -1;
    }
    if (status != 0)
        return kExitFailed;
    if (!mount.empty()) {
        // Back where the desktop shows it; without udisks the drive stays unmounted.
        (void)kernel.run({"udisksctl", "mount", "--no-user-interaction", "-b", node}, err);
    }
    return 0;
}

}  // namespace platform::linuxhost
