#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace platform::linuxhost {

// Report lengths of a HID report descriptor as the system's HID capabilities give them: the
// longest input and output report in bytes, plus one for the report-id byte (which is 0 when
// the collection numbers no reports). 0 for a kind the descriptor has no report of.
struct ReportLengths {
    std::uint16_t input = 0;
    std::uint16_t output = 0;
    bool numbered = false;  // reports carry a report id of their own
};

// Walks the descriptor's items, keeping the global report size, count and id (with push and
// pop) and adding each input and output main item's bits to its report. Nothing for a
// descriptor whose items run past its end.
std::optional<ReportLengths> parseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace platform::linuxhost
