#pragma once
#include <algorithm>
#include <vector>

#include "platform/fake/ScriptedHid.h"
#include "sdk/transport/HidReports.h"

// Building blocks for scripting a HID collection with 65-byte reports.
namespace hidscript {

inline std::vector<std::uint8_t> commandReport(std::uint8_t mode, const std::uint8_t* block, std::uint32_t length,
                                               std::uint32_t reports, bool fromDevice)
{
    std::vector<std::uint8_t> r(65);
    BuildHidCommandReport(mode, block, length, reports, fromDevice, r);
    return r;
}

// The input reports that carry `data`, 64 payload bytes each.
inline std::vector<platform::fake::HidInput> dataReports(const std::vector<std::uint8_t>& data)
{
    std::vector<platform::fake::HidInput> out;
    for (std::size_t at = 0; at < data.size(); at += 64) {
        std::vector<std::uint8_t> r(65, 0);
        std::copy(data.begin() + at, data.begin() + std::min(data.size(), at + 64), r.begin() + 1);
        out.push_back({r, 0});
    }
    return out;
}

inline platform::fake::HidInput statusReport(std::uint8_t status, std::size_t size = 65)
{
    std::vector<std::uint8_t> r(size, 0);
    if (size > 7)
        r[7] = status;
    return {r, 0};
}

// The device answers one read of `reply.size()` bytes for `block` with the reply and a good status.
inline void answerRead(platform::fake::ScriptedHidDevice& device, std::uint8_t mode, const std::uint8_t* block,
                       const std::vector<std::uint8_t>& reply)
{
    auto replies = dataReports(reply);
    replies.push_back(statusReport(0));
    const auto size = static_cast<std::uint32_t>(reply.size());
    device.expect(commandReport(mode, block, size, HidReportCount(size, 65), true), replies);
}

}  // namespace hidscript
