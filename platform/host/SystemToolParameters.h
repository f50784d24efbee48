#pragma once
#include <cstdint>
#include <string>

// The parameter texts of the system's "format" and "convert" tools, as the program passes
// them, read by every backend that carries the tools out.
namespace platform {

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

}  // namespace platform
