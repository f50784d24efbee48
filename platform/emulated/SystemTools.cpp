/*
 * Turns the parameter text of format and convert commands into a FormatRequest and carries it out
 * with the host's mkfs.ntfs. Both parsers split the text with tokens, require a drive letter first
 * and /FS:NTFS somewhere, and reject unknown or repeated switches. formatNtfs claims the LUN
 * through the DeviceStore and builds the file system in a RegionImage of the partition. It then
 * copies back only the pieces that changed, all inside the claim.
 */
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

// Returned for every failure except a missing mkfs.ntfs, which gives -1 with osError set.
constexpr int kExitFailed = 4;  // format's and convert's "fatal error"

// Splits at blanks; a double quote starts or ends a part that keeps its blanks. false for an
// unbalanced quote.
bool tokens(const std::string& text, std::vector<std::string>& out)
{
    // Example: X: /V:"My Disk" /Q gives X:, /V:My Disk and /Q. A bare "" gives an empty part, and
    // quotes inside a word only join text, so a"b c" gives ab c.
    out.clear();
    std::string current;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        out.push_back(current);
    return !quoted;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool driveToken(const std::string& t, char& letter)
{
    // "c:" gives 'C'. Anything longer, such as a path after the colon, is rejected.
    if (t.size() != 2 || t[1] != ':' || !std::isalpha(static_cast<unsigned char>(t[0])))
        return false;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    return true;
}

// UTF-16 length of a label; -1 when it is not UTF-8 or holds a control character.
int labelLength(const std::string& s)
{
    // Counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as two.
    const std::u16string units = utf16FromUtf8(s);
    for (char16_t c : units)
        if (c < 0x20 || c == 0x7F || c == u'\uFFFD')
            return -1;
    return static_cast<int>(units.size());
}

bool clusterSize(const std::string& text, std::uint32_t& bytes)
{
    // Example: "4k" gives 4096 and "64K" gives 65536. "3K" (3072, not a power of two) and "128K"
    // (above 65536) are rejected. The six-digit limit keeps stoull far from overflow.
    std::string digits = upper(text);
    std::uint32_t scale = 1;
    if (!digits.empty() && digits.back() == 'K') {
        scale = 1024;
        digits.pop_back();
    }
    if (digits.empty() || digits.size() > 6)
        return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const std::uint64_t value = std::stoull(digits) * scale;
    if (value < 512 || value > 65536 || (value & (value - 1)) != 0)
        return false;
    bytes = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

bool parseFormatParameters(const std::string& text, FormatRequest& out)
{
    // Reset first, but fields already filled stay filled when a later part fails to parse.
    out = FormatRequest{};
    std::vector<std::string> parts;
    if (!tokens(text, parts) || parts.empty() || !driveToken(parts[0], out.letter))
        return false;
    bool fs = false, label = false, cluster = false, quick = false, dismount = false, backup = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        const std::string u = upper(p);
        auto once = [](bool& seen) { return !std::exchange(seen, true); };
        if (u == "/FS:NTFS") {
            if (!once(fs))
                return false;
        } else if (u.rfind("/V:", 0) == 0) {
            // The label comes from the original text, so its case is kept. An empty /V: leaves no
            // label, and the 32 limit is counted in UTF-16 units.
            out.label = p.substr(3);
            const int length = labelLength(out.label);
            if (!once(label) || length < 0 || length > 32)
                return false;
        } else if (u.rfind("/A:", 0) == 0) {
            if (!once(cluster) || !clusterSize(p.substr(3), out.clusterBytes))
                return false;
        } else if (u == "/Q") {
            if (!once(quick))
                return false;
        } else if (u == "/X") {
            if (!once(dismount))
                return false;
        } else if (u == "/BACKUP") {
            if (!once(backup))
                return false;
        } else {
            return false;
        }
    }
    out.quick = quick;
    out.forceDismount = dismount;
    // Every switch is optional except /FS:NTFS, without which the parse fails.
    return fs;
}

bool parseConvertParameters(const std::string& text, FormatRequest& out)
{
    out = FormatRequest{};
    // clusterBytes stays 0, so mkfs.ntfs later picks its default cluster size.
    out.convert = true;
    std::vector<std::string> parts;
    if (!tokens(text, parts) || parts.empty() || !driveToken(parts[0], out.letter))
        return false;
    bool fs = false, dismount = false, verbose = false, security = false, chkdsk = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string u = upper(parts[i]);
        // Unlike in format, /V here is a bare switch with no label. Each flag pointer rejects a
        // second occurrence of its switch.
        bool* seen = u == "/FS:NTFS" ? &fs : u == "/X" ? &dismount : u == "/V" ? &verbose
                   : u == "/NOSECURITY" ? &security : u == "/NOCHKDSK" ? &chkdsk : nullptr;
        if (!seen || std::exchange(*seen, true))
            return false;
    }
    // A fresh format of the partition: quick, no label.
    out.quick = true;
    out.forceDismount = dismount;
    return fs;
}

int formatNtfs(HostView& view, const FormatRequest& request, int& osError)
{
    osError = 0;
    // Checked before any drive is claimed, so a missing tool touches nothing.
    if (findTool("mkfs.ntfs").empty()) {
        osError = oserr::kFileNotFound;
        return -1;
    }
    const auto built = view.current();
    const HostUnit* unit = built->snapshot.byLetter(request.letter);
    // Foreign units and CD drives are refused without touching the store.
    if (!unit || unit->foreign || unit->cdrom)
        return kExitFailed;

    int exitCode = kExitFailed;
    emulator::LunRead reached = emulator::LunRead::NotPresent;
    try {
        // /X asks for a forced claim instead of an exclusive one. Any early return from the lambda
        // leaves exitCode at kExitFailed.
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
                // --partition-start is counted in 512-byte sectors: a region at byte 1048576 gives
                // 2048. The geometry values are fixed.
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
                // A tool that could not be started is reported the same way as a missing one.
                if (!run.started) {
                    osError = oserr::kFileNotFound;
                    exitCode = -1;
                    return;
                }
                if (run.exitCode != 0)
                    return;
                // Zeroing comes before storeBack, so the copy-back compares against the zeroed
                // partition and writes every piece the new file system uses. Zeroing afterwards
                // would erase it.
                if (!request.quick && !lun.zero(region.offset, region.length))
                    return;
                if (!image.storeBack(lun, region.offset))
                    return;
                if (region.partitioned) {
                    std::array<std::uint8_t, 512> mbr{};
                    if (!lun.read(0, mbr))
                        return;
                    // Byte 4 of the first entry is its type, the one probeNtfs checks when sector
                    // 0 is not NTFS.
                    mbr[446 + 4] = 0x07;  // NTFS (IFS)
                    if (!lun.write(0, mbr))
                        return;
                }
                exitCode = 0;
            });
    } catch (const std::exception&) {
        return kExitFailed;
    }
    // A claim that did not reach the LUN overrides any exitCode.
    return reached == emulator::LunRead::Ok ? exitCode : kExitFailed;
}

}  // namespace platform::emulated
