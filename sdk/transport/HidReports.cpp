#include "sdk/transport/HidReports.h"

#include <algorithm>
#include <cstring>

#include "sdk/core/ByteOrder.h"

std::uint32_t HidReportCount(std::uint32_t length, std::uint32_t reportSize)
{
    if (reportSize < 2)
        return 0;
    const std::uint32_t payload = reportSize - 1;
    return length / payload + (length % payload != 0 ? 1 : 0);
}

bool BuildHidCommandReport(std::uint8_t mode, const std::uint8_t* block, std::uint32_t length,
                           std::uint32_t reportCount, bool fromDevice, std::span<std::uint8_t> report)
{
    if ((mode != kHidModeTorm && mode != kHidModePmap) || report.size() < kHidCommandReportMinSize)
        return false;
    std::fill(report.begin(), report.end(), std::uint8_t{0});
    std::uint8_t* r = report.data();
    bytes::putLe32(r + 3, length);
    bytes::putLe32(r + 7, reportCount);
    r[15] = fromDevice ? 1 : 0;
    if (mode == kHidModeTorm) {
        r[1] = block[0];
        r[2] = block[1];
        std::memcpy(r + 11, "TORM", 4);
        std::memcpy(r + 17, block + 2, 10);
    } else {
        std::memcpy(r + 11, "PMAP", 4);
        std::memcpy(r + 17, block, 12);
    }
    return true;
}

std::uint32_t BuildHidDataReport(std::span<const std::uint8_t> source, std::uint32_t offset,
                                 std::span<std::uint8_t> report)
{
    std::fill(report.begin(), report.end(), std::uint8_t{0});
    if (report.size() < 2 || offset >= source.size())
        return 0;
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
    return report.size() > kHidStatusByte ? report[kHidStatusByte] : 0xFF;
}

std::string HidMutexName(const std::string& path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
