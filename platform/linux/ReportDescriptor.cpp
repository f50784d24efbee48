/*
 * Computes a HID report descriptor's longest input and output report by walking its short items.
 * It tracks the global report size, count and id in a Globals value, which push and pop save and
 * restore. Each Input or Output main item adds size × count bits to its report id's total in a
 * map. lengthOf turns the largest total into bytes.
 */
#include "platform/linux/ReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform::linuxhost {
namespace {

constexpr std::uint8_t kLongItem = 0xFE;
// Item prefixes without their size bits.
constexpr std::uint8_t kInput = 0x80;
constexpr std::uint8_t kOutput = 0x90;
constexpr std::uint8_t kReportSize = 0x74;
constexpr std::uint8_t kReportId = 0x84;
constexpr std::uint8_t kReportCount = 0x94;
constexpr std::uint8_t kPush = 0xA4;
constexpr std::uint8_t kPop = 0xB4;

struct Globals {
    std::uint32_t size = 0;
    std::uint32_t count = 0;
    std::uint32_t id = 0;
};

std::uint16_t lengthOf(const std::map<std::uint32_t, std::uint64_t>& bits)
{
    std::uint64_t longest = 0;
    for (const auto& [id, b] : bits)
        longest = std::max(longest, (b + 7) / 8);
    // Bits round up to bytes, and one byte is added for the report id, capped at 0xFFFF. E.g. size
    // 8 × count 3 = 24 bits, 3 bytes, length 4. No report of a kind gives 0.
    return longest == 0 ? 0 : static_cast<std::uint16_t>(std::min<std::uint64_t>(longest + 1, 0xFFFF));
}

}  // namespace

std::optional<ReportLengths> parseReportDescriptor(std::span<const std::uint8_t> d)
{
    Globals globals;
    std::vector<Globals> stack;
    std::map<std::uint32_t, std::uint64_t> input, output;
    bool numbered = false;
    for (std::size_t at = 0; at < d.size();) {
        const std::uint8_t prefix = d[at];
        if (prefix == kLongItem) {
            if (at + 1 >= d.size())
                return std::nullopt;
            // A long item is the 0xFE prefix, a data-size byte and a tag byte, then the data, so
            // it spans 3 plus that size; its contents are not looked at.
            at += 3 + std::size_t{d[at + 1]};
            if (at > d.size())
                return std::nullopt;
            continue;
        }
        static constexpr std::size_t kSizes[] = {0, 1, 2, 4};
        // The low two prefix bits code the data size, where 3 means 4 bytes; the data that follows
        // is little-endian.
        const std::size_t size = kSizes[prefix & 3];
        if (at + 1 + size > d.size())
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint32_t{d[at + 1 + i]} << (8 * i);
        at += 1 + size;

        switch (prefix & 0xFC) {
        case kReportSize: globals.size = value; break;
        case kReportCount: globals.count = value; break;
        case kReportId:
            globals.id = value;
            numbered = true;
            break;
        case kPush: stack.push_back(globals); break;
        case kPop:
            // A pop without a matching push leaves the globals unchanged.
            if (!stack.empty()) {
                globals = stack.back();
                stack.pop_back();
            }
            break;
        case kInput: input[globals.id] += std::uint64_t{globals.size} * globals.count; break;
        case kOutput: output[globals.id] += std::uint64_t{globals.size} * globals.count; break;
        default: break;
        }
    }
    return ReportLengths{lengthOf(input), lengthOf(output), numbered};
}

}  // namespace platform::linuxhost
