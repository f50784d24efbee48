// The reports a device sends back in HID mode: data reports of any length taken into a
// buffer at any offset, and the status byte of a status report.
#include <cstdint>
#include <vector>

#include "sdk/transport/HidReports.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    std::vector<std::uint8_t> target(in.u16() % 2048);
    std::uint32_t offset = in.u16();
    while (!in.empty()) {
        const auto report = in.piece(130);
        const std::uint32_t taken = TakeHidDataReport(report, target, offset);
        if (taken > target.size() || (taken > 0 && offset + taken > target.size()))
            __builtin_trap();  // wrote past the target
        offset += taken + (in.byte() & 3);
        (void)HidStatusOf(report);
        (void)HidReportCount(in.u32(), in.byte());
    }
    return 0;
}
