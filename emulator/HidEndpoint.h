#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "emulator/ScsiCommand.h"
#include "emulator/UsbIdentity.h"

// The drive's HID endpoint: it takes a command report, the data reports of a command that
// sends data, runs the command on the controller and answers with data reports and a status
// report. Report byte 0 is the report ID (0); the rest is payload.
namespace emulator {

using HidReport = std::array<std::uint8_t, kHidReportBytes>;

// A command as its command report carries it.
struct HidCommand {
    std::uint8_t mode = 0;  // 1 "TORM", 2 "PMAP"
    std::array<std::uint8_t, 12> block{};
    std::uint32_t length = 0;   // bytes of the data phase
    std::uint32_t reports = 0;  // data reports of the data phase
    bool fromDevice = false;
};

// The largest data phase the endpoint takes.
inline constexpr std::uint32_t kHidMaxTransfer = 1u << 20;

// Status byte values of the status report (byte 7): 0 the command succeeded, the SCSI status
// when the controller refused it, kHidStatusMalformed for a report it could not take.
inline constexpr std::uint8_t kHidStatusMalformed = 0x01;
inline constexpr std::size_t kHidStatusAt = 7;

// Reads a command report: report ID 0, "TORM" (block bytes 0..1 at 1..2, 2..11 at 17..26) or
// "PMAP" (block at 17..28) at 11..14, data length at 3, report count at 7 (both little-endian,
// the count matching the length), direction at 15 (1 from the device, 0 otherwise). Nothing
// for a report that is not one.
std::optional<HidCommand> parseHidCommandReport(std::span<const std::uint8_t> report);

// The status report: status byte at 7 and, after a refusal, sense key, code and qualifier at 8..10.
HidReport hidStatusReport(std::uint8_t status, const Sense& sense = {});

class HidEndpoint {
public:
    // Runs one command on the controller (its data span is written for data from the device).
    using Runner = std::function<ScsiReply(const ScsiCommand&)>;

    ~HidEndpoint();

    // Takes one output report. A command runs once its last report is in; its answer is
    // queued for the host. A report that fits no exchange ends the exchange with a failing
    // status. A command that never reached the controller (transport fault) queues nothing.
    void receive(std::span<const std::uint8_t> report, const Runner& run);
    // The next queued input report, if any.
    std::optional<HidReport> next();
    std::size_t queued() const { return _input.size(); }
    // Whether a command is waiting for more of its data reports.
    bool collecting() const { return _collecting.has_value(); }
    // Drops a half-received exchange and every unread report.
    void reset();

private:
    void finish(const HidCommand& command, const Runner& run);
    void wipeData();

    std::optional<HidCommand> _collecting;  // a command waiting for its data reports
    std::vector<std::uint8_t> _data;        // may carry a password: wiped after use
    std::deque<HidReport> _input;
};

}  // namespace emulator
