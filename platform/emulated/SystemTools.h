#pragma once
#include <cstdint>
#include <string>

#include "platform/emulated/HostView.h"

namespace platform::emulated {

// What "format" or "convert" was asked to do.
struct FormatRequest {
    char letter = 0;               // upper case
    bool quick = false;            // /Q: only the file system's structures are written
    bool forceDismount = false;    // /X: go ahead even while programs have the volume open
    std::string label;             // /V:label; empty for none
    std::uint32_t clusterBytes = 0;  // /A:size; 0 for the tool's default
    bool convert = false;          // "convert": keep a volume that already holds NTFS
};

// Parses the parameter text of "format": "X: /FS:NTFS [/V:label] [/A:size] [/Q] [/X] [/backup]"
// (switches in any order and case, each at most once; the drive first; a label may be
// quoted: /V:"MY DATA"; sizes 512 to 64K, powers of two, e.g. 4096 or 64K; labels up to 32
// characters, no control characters). /backup only stops the tool asking for a
// confirmation, which this one never does. Only NTFS is offered. false when anything does
// not fit.
bool parseFormatParameters(const std::string& text, FormatRequest& out);

// Parses the parameter text of "convert": "X: /FS:NTFS [/X] [/V] [/NoSecurity] [/NoChkdsk]"
// (/V asks for verbose output, the last two change nothing here).
bool parseConvertParameters(const std::string& text, FormatRequest& out);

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
