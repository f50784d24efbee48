/*
 * Builds and reads the reports of the HID exchange. The command report carries the 12-byte block
 * with the data-phase length and report count, and data reports carry the data phase in slices of
 * one report's payload. HidReportCount gives the count that the command report announces.
 * BuildHidDataReport and TakeHidDataReport each return the bytes they moved, which the caller adds
 * to its offset for the next report.
 */
#include "sdk/transport/HidReports.h"

#include <algorithm>
#include <cstring>

#include "sdk/core/ByteOrder.h"

namespace {

// The command report: where each field is.
constexpr std::size_t kOpcodes = 1;       // TORM: the block's first two bytes
constexpr std::size_t kLength = 3;        // little-endian 32-bit: bytes of the data phase
constexpr std::size_t kReportCount = 7;   // little-endian 32-bit: data reports of the data phase
constexpr std::size_t kLayoutName = 11;   // "TORM" or "PMAP"
constexpr std::size_t kFromDevice = 15;   // 1: the data phase comes from the device
constexpr std::size_t kBlock = 17;        // TORM: the block from its third byte on; PMAP: all 12 bytes
// The PMAP copy ends at byte 28, so a report of the minimum size holds every field; byte 16 is
// never written and stays zero.
static_assert(kBlock + 12 == kHidCommandReportMinSize);

}  // namespace

std::uint32_t HidReportCount(std::uint32_t length, std::uint32_t reportSize)
{
    if (reportSize < 2)
        return 0;
    const std::uint32_t payload = reportSize - 1;
    // Rounds up: length 130 with 65-byte reports is 2 full payloads of 64 plus 1 report for the
    // last 2 bytes, so 3; length 0 needs none.
    return length / payload + (length % payload != 0 ? 1 : 0);
}

bool BuildHidCommandReport(std::uint8_t mode, const std::uint8_t* block, std::uint32_t length,
                           std::uint32_t reportCount, bool fromDevice, std::span<std::uint8_t> report)
{
    if ((mode != kHidModeTorm && mode != kHidModePmap) || report.size() < kHidCommandReportMinSize)
        return false;
    std::fill(report.begin(), report.end(), std::uint8_t{0});
    std::uint8_t* r = report.data();
    bytes::putLe32(r + kLength, length);
    bytes::putLe32(r + kReportCount, reportCount);
    r[kFromDevice] = fromDevice ? 1 : 0;
    if (mode == kHidModeTorm) {
        std::memcpy(r + kOpcodes, block, 2);
        std::memcpy(r + kLayoutName, "TORM", 4);
        // TORM splits the block: its bytes 0 and 1 go to report bytes 1 and 2, its bytes 2 to 11
        // to report bytes 17 to 26.
        std::memcpy(r + kBlock, block + 2, 10);
    } else {
        std::memcpy(r + kLayoutName, "PMAP", 4);
        std::memcpy(r + kBlock, block, 12);
    }
    return true;
}

std::uint32_t BuildHidDataReport(std::span<const std::uint8_t> source, std::uint32_t offset,
                                 std::span<std::uint8_t> report)
{
    std::fill(report.begin(), report.end(), std::uint8_t{0});
    if (report.size() < 2 || offset >= source.size())
        return 0;
    // Example: 130 source bytes, a 65-byte report and offset 128 take min(64, 2) = 2 bytes, and
    // the rest of the payload stays zero.
    const auto take = static_cast<std::uint32_t>(std::min(report.size() - 1, source.size() - offset));
    std::memcpy(report.data() + 1, source.data() + offset, take);
    return take;
}

std::uint32_t TakeHidDataReport(std::span<const std::uint8_t> report, std::span<std::uint8_t> target,
                                std::uint32_t offset)
{
    if (report.size() < 2 || offset >= target.size())
        return 0;
    const auto take = static_cast<std::uint32_t>(std::min(report.size() - 1, target.size() - offset));
    std::memcpy(target.data() + offset, report.data() + 1, take);
    return take;
}

std::uint8_t HidStatusOf(std::span<const std::uint8_t> report)
{
    // A report too short to hold the byte reads as 0xFF, which is not the success status 0.
    return report.size() > kHidStatusByte ? report[kHidStatusByte] : 0xFF;
}

std::string HidMutexName(const std::string& path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
