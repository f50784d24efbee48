#pragma once
#include <cstdint>
#include <string>

#include "platform/emulated/HostView.h"
#include "platform/host/SystemToolParameters.h"

namespace platform::emulated {

// Formats the letter's LUN of a stand-in drive as NTFS with mkfs.ntfs (ntfs-3g): in its first
// partition (whose type becomes 0x07 in the master boot record) or, on a LUN without one,
// from sector 0. mkfs.ntfs writes into a sparse temporary file of the partition's size; the
// pieces it wrote are copied into the drive's flash (a format without /Q first returns the
// whole partition to zero, as a full format does), all under the drive's device lock.
// "convert" on a volume that already holds NTFS leaves it as it is; on one without a file
// system it fails. Returns the exit code: 0, or 4 (the drive is not there, is locked behind
// the password, is write-protected, is in use without /X, or mkfs.ntfs failed); -1 with
// osError kFileNotFound when mkfs.ntfs is not installed.
int formatNtfs(HostView& view, const FormatRequest& request, int& osError);

}  // namespace platform::emulated
