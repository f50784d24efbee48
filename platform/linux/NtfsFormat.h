#pragma once
#include <string>

#include "platform/Drives.h"
#include "platform/host/SystemToolParameters.h"
#include "platform/linux/Kernel.h"

namespace platform::linuxhost {

// "format X: /FS:NTFS ..." on Linux: the letter's file system is unmounted (by umount2 with
// raw I/O rights, else by udisksctl as the desktop user; /X detaches it even while in use),
// `node` (the block device that holds it, "/dev/sdb1") gets a new NTFS file system from
// mkfs.ntfs with the label and cluster size asked for, and is mounted again through udisks
// when it was mounted before, so the desktop shows it as it would after a format. Programs run
// without a shell; the label is one argument of its own. Returns the exit code: 0, or 4 (no
// such drive, it could not be unmounted, or mkfs.ntfs failed); -1 with osError
// kFileNotFound when mkfs.ntfs is not installed.
int formatNtfs(Kernel& kernel, Drives& drives, const std::string& node, const FormatRequest& request, int& osError);

}  // namespace platform::linuxhost
