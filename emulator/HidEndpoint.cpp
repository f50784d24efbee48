/*
 * Turns HID output reports into controller commands and queues input reports for the host. receive
 * parses a command report; for a command that sends data it gathers the following data reports
 * into _data. finish then runs the command through the Runner and queues data reports and a status
 * report, which next hands out one at a time. _data is zeroed after each command, on reset and on
 * destruction. Each report carries kPayload bytes after its report ID byte.
 */
#include "emulator/HidEndpoint.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "emulator/Bytes.h"

namespace emulator {
namespace {

// Payload bytes per report: every byte but the leading report ID.
constexpr std::size_t kPayload = kHidReportBytes - 1;

// Rounds up, so a length one byte past a multiple of kPayload takes one more report, and a length
// of zero takes none.
std::uint32_t reportsFor(std::uint32_t length) { return static_cast<std::uint32_t>((length + kPayload - 1) / kPayload); }

}  // namespace

std::optional<HidCommand> parseHidCommandReport(std::span<const std::uint8_t> report)
{
    // The PMAP block ends at byte 28, so a shorter span is refused before any byte is read, as is
    // any report ID other than 0.
    if (report.size() < 29 || report[0] != 0)
        return std::nullopt;
    const std::uint8_t* r = report.data();
    HidCommand c;
    if (std::memcmp(r + 11, "TORM", 4) == 0) {
        c.mode = 1;
        c.block[0] = r[1];
        c.block[1] = r[2];
        std::memcpy(&c.block[2], r + 17, 10);
    } else if (std::memcmp(r + 11, "PMAP", 4) == 0) {
        c.mode = 2;
        std::memcpy(c.block.data(), r + 17, 12);
    } else {
        return std::nullopt;
    }
    c.length = bytes::le32(r + 3);
    c.reports = bytes::le32(r + 7);
    // The direction byte must be 0 or 1, and the count must equal the rounded-up need of the
    // length, so a command report cannot announce more or fewer data reports than its length
    // requires.
    if (r[15] > 1 || c.length > kHidMaxTransfer || c.reports != reportsFor(c.length))
        return std::nullopt;
    c.fromDevice = r[15] == 1;
    return c;
}

HidReport hidStatusReport(std::uint8_t status, const Sense& sense)
{
    HidReport r{};
    r[kHidStatusAt] = status;
    // After a success the sense bytes stay zero.
    if (status != 0) {
        r[8] = sense.key;
        r[9] = sense.asc;
        r[10] = sense.ascq;
    }
    return r;
}

HidEndpoint::~HidEndpoint() { wipeData(); }

void HidEndpoint::wipeData()
{
    if (!_data.empty())
        sodium_memzero(_data.data(), _data.size());
    _data.clear();
}

std::optional<HidReport> HidEndpoint::next()
{
    if (_input.empty())
        return std::nullopt;
    HidReport r = _input.front();
    _input.pop_front();
    return r;
}

void HidEndpoint::reset()
{
    _collecting.reset();
    wipeData();
    _input.clear();
}

void HidEndpoint::receive(std::span<const std::uint8_t> report, const Runner& run)
{
    if (report.size() != kHidReportBytes) {
        reset();
        _input.push_back(hidStatusReport(kHidStatusMalformed));
        return;
    }
    if (_collecting) {
        // A data report of the command being collected.
        if (report[0] != 0) {
            reset();
            _input.push_back(hidStatusReport(kHidStatusMalformed));
            return;
        }
        _data.insert(_data.end(), report.begin() + 1, report.end());
        // Runs the command once payload for the announced report count has arrived; the padding of
        // the last report past the length is cut off by the resize in finish.
        if (_data.size() >= std::size_t{_collecting->reports} * kPayload) {
            const HidCommand command = *_collecting;
            _collecting.reset();
            finish(command, run);
        }
        return;
    }
    // A new exchange: whatever the host left unread of the last one is stale.
    _input.clear();
    auto command = parseHidCommandReport(report);
    if (!command) {
        _input.push_back(hidStatusReport(kHidStatusMalformed));
        return;
    }
    // Only a command that sends data waits for data reports; a read, or a command with no data
    // phase, runs at once.
    if (!command->fromDevice && command->length > 0) {
        _collecting = command;
        _data.clear();
        _data.reserve(std::size_t{command->reports} * kPayload);
        return;
    }
    finish(*command, run);
}

void HidEndpoint::finish(const HidCommand& command, const Runner& run)
{
    const bool hasData = command.length > 0;
    // For a read this gives the controller a zeroed buffer of exactly length bytes to fill; for a
    // write it drops the padding of the last data report.
    _data.resize(command.length);
    ScsiCommand scsi;
    scsi.cdb = command.block;
    scsi.direction = !hasData ? DataDirection::None
                     : command.fromDevice ? DataDirection::FromDevice
                                          : DataDirection::ToDevice;
    scsi.data = _data;
    scsi.viaHid = true;
    const ScsiReply reply = run(scsi);
    if (reply.transport == TransportFault::None) {
        if (command.fromDevice) {
            // Splits the reply into reports; the last one carries only the remainder and keeps
            // zero padding, e.g. a length of one and a half payloads gives two reports, the second
            // half filled.
            for (std::uint32_t r = 0; r < command.reports; ++r) {
                HidReport data{};
                const std::size_t from = std::size_t{r} * kPayload;
                std::copy_n(_data.begin() + static_cast<std::ptrdiff_t>(from),
                            std::min(kPayload, _data.size() - from), data.begin() + 1);
                _input.push_back(data);
            }
        }
        _input.push_back(hidStatusReport(reply.status, reply.sense));
    }
    // The data is wiped whether or not the command reached the controller.
    wipeData();
}

}  // namespace emulator
