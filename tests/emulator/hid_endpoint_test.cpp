// The drive's HID endpoint: command, data and status reports of both report modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/HidEndpoint.h"

namespace {

using emulator::HidEndpoint;
using emulator::HidReport;
using emulator::ScsiCommand;
using emulator::ScsiReply;

// A command report laid out by hand: mode 1 "TORM" or 2 "PMAP".
HidReport commandReport(int mode, const std::vector<std::uint8_t>& block, std::uint32_t length,
                        std::uint32_t reports, bool fromDevice)
{
    // Zero-initialised, so every byte not set below, report ID byte 0 included, is 0.
    HidReport r{};
    // Only bytes 3 and 4 of the length are written, low byte first, so this helper builds lengths
    // up to 65535. Byte 7 takes the report count, and byte 15 is 1 for data coming from the
    // device.
    r[3] = static_cast<std::uint8_t>(length);
    r[4] = static_cast<std::uint8_t>(length >> 8);
    r[7] = static_cast<std::uint8_t>(reports);
    r[15] = fromDevice ? 1 : 0;
    // Mode 1 puts the first two block bytes at 1 and 2 and the other ten from 17. Mode 2 puts all
    // twelve from 17. Either way, block must hold at least 12 bytes.
    if (mode == 1) {
        r[1] = block[0];
        r[2] = block[1];
        std::memcpy(&r[11], "TORM", 4);
        std::memcpy(&r[17], block.data() + 2, 10);
    } else {
        std::memcpy(&r[11], "PMAP", 4);
        std::memcpy(&r[17], block.data(), 12);
    }
    return r;
}

// Both are twelve bytes long. The tests send kInfoPageBlock with data from the device and
// kWriteBlock with data to it.
const std::vector<std::uint8_t> kInfoPageBlock = {0x06, 0x05, 'I', 'N', 'F', 'O', 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> kWriteBlock = {0x2A, 0, 0, 0, 0, 8, 0, 0, 1, 0, 0x53, 1};

// A controller stand-in that records what reached it and answers data-in commands with a
// counting pattern.
struct Recorder {
    // blocks and directions gain one entry for each command that reached the runner; dataOut gains
    // one only for data sent to the device. reply is copied into every answer, with bytes set to
    // that command's buffer size.
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::vector<std::uint8_t>> dataOut;
    std::vector<emulator::DataDirection> directions;
    ScsiReply reply;

    HidEndpoint::Runner runner()
    {
        // Captures this, so the Recorder must outlive every call the endpoint makes through the
        // runner. Data-in bytes get i*7 cut to a byte; byte 64, for example, gets 448 - 256 = 192.
        return [this](const ScsiCommand& c) {
            blocks.emplace_back(c.cdb.begin(), c.cdb.end());
            directions.push_back(c.direction);
            // Every command the endpoint passes on must be marked as having come over HID.
            EXPECT_TRUE(c.viaHid);
            if (c.direction == emulator::DataDirection::FromDevice)
                for (std::size_t i = 0; i < c.data.size(); ++i)
                    c.data[i] = static_cast<std::uint8_t>(i * 7);
            if (c.direction == emulator::DataDirection::ToDevice)
                dataOut.emplace_back(c.data.begin(), c.data.end());
            ScsiReply r = reply;
            r.bytes = static_cast<std::uint32_t>(c.data.size());
            return r;
        };
    }
};

// Pops reports until next() yields none, so the endpoint's queue is empty afterwards.
std::vector<HidReport> drain(HidEndpoint& e)
{
    std::vector<HidReport> out;
    while (auto r = e.next())
        out.push_back(*r);
    return out;
}

TEST(HidEndpoint, BothModesCarryTheSameBlock)
{
    for (int mode : {1, 2}) {
        // The same block, length 512 and count 8 must parse to the same fields in both layouts.
        // Only mode tells them apart.
        const auto parsed = emulator::parseHidCommandReport(commandReport(mode, kWriteBlock, 512, 8, false));
        ASSERT_TRUE(parsed) << mode;
        EXPECT_EQ(parsed->mode, mode);
        EXPECT_EQ(std::vector<std::uint8_t>(parsed->block.begin(), parsed->block.end()), kWriteBlock);
        EXPECT_EQ(parsed->length, 512u);
        EXPECT_EQ(parsed->reports, 8u);
        EXPECT_FALSE(parsed->fromDevice);
    }
}

TEST(HidEndpoint, APageReadComesAsEightDataReportsAndAStatusReport)
{
    for (int mode : {1, 2}) {
        HidEndpoint endpoint;
        Recorder controller;
        // 512 bytes at 64 per report make 8 data reports, followed by one status report.
        endpoint.receive(commandReport(mode, kInfoPageBlock, 512, 8, true), controller.runner());
        ASSERT_EQ(controller.blocks.size(), 1u);
        EXPECT_EQ(controller.blocks[0], kInfoPageBlock);
        const auto reports = drain(endpoint);
        ASSERT_EQ(reports.size(), 9u);
        // Each data report has ID 0 in byte 0 and 64 payload bytes after it. Byte i of report r
        // carries buffer byte r*64+i, so the order of the reports is checked as well.
        for (std::size_t r = 0; r < 8; ++r) {
            EXPECT_EQ(reports[r][0], 0);
            for (std::size_t i = 0; i < 64; ++i)
                ASSERT_EQ(reports[r][1 + i], static_cast<std::uint8_t>((r * 64 + i) * 7)) << r << " " << i;
        }
        // Byte 7 of the status report holds the status; 0 means success.
        EXPECT_EQ(reports[8][7], 0);
    }
}

TEST(HidEndpoint, DataToTheDeviceRunsOnceTheLastReportIsIn)
{
    HidEndpoint endpoint;
    Recorder controller;
    // 100 bytes over 2 reports: the first carries 64, the second 36 plus padding. The command must
    // not run until the second arrives.
    endpoint.receive(commandReport(2, kWriteBlock, 100, 2, false), controller.runner());
    HidReport data{};
    for (int i = 0; i < 64; ++i)
        data[1 + i] = static_cast<std::uint8_t>(i);
    endpoint.receive(data, controller.runner());
    // After the first data report, the command has not run and nothing is queued to send back.
    EXPECT_TRUE(controller.blocks.empty());
    EXPECT_EQ(endpoint.queued(), 0u);
    for (int i = 0; i < 64; ++i)
        data[1 + i] = static_cast<std::uint8_t>(64 + i);
    endpoint.receive(data, controller.runner());
    ASSERT_EQ(controller.dataOut.size(), 1u);
    ASSERT_EQ(controller.dataOut[0].size(), 100u);  // the padding of the last report is dropped
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(controller.dataOut[0][i], i);
    const auto reports = drain(endpoint);
    ASSERT_EQ(reports.size(), 1u);
    // A write gets only the status report back.
    EXPECT_EQ(reports[0][7], 0);
}

TEST(HidEndpoint, ARefusedCommandStillSendsItsDataReportsThenAFailingStatus)
{
    HidEndpoint endpoint;
    Recorder controller;
    controller.reply.status = emulator::kStatusCheckCondition;
    controller.reply.sense = emulator::sense::kInvalidField;
    // Length 8 with count 1 still yields one data report from the refused command, before the
    // status.
    endpoint.receive(commandReport(1, kInfoPageBlock, 8, 1, true), controller.runner());
    const auto reports = drain(endpoint);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1][7], emulator::kStatusCheckCondition);
    // The status report carries the sense key in byte 8 and the ASC in byte 9, after the status in
    // byte 7.
    EXPECT_EQ(reports[1][8], emulator::sense::kInvalidField.key);
    EXPECT_EQ(reports[1][9], emulator::sense::kInvalidField.asc);
}

TEST(HidEndpoint, MalformedReportsGetAFailingStatusAndTheEndpointCarriesOn)
{
    struct Case {
        const char* what;
        HidReport report;
    };
    std::vector<Case> cases;
    // Each case starts from a valid report and spoils one field, so the refusal comes from that
    // field alone.
    HidReport unsigned_ = commandReport(1, kInfoPageBlock, 512, 8, true);
    std::memcpy(&unsigned_[11], "XXXX", 4);
    cases.push_back({"no signature", unsigned_});
    // 512 bytes need 8 reports, so a count of 9 does not match. A count of 1 with length 0 is
    // inconsistent in the same way.
    cases.push_back({"count not matching the length", commandReport(2, kInfoPageBlock, 512, 9, true)});
    cases.push_back({"count without a length", commandReport(2, kInfoPageBlock, 0, 1, true)});
    HidReport withId = commandReport(1, kInfoPageBlock, 512, 8, true);
    withId[0] = 3;
    cases.push_back({"report id not 0", withId});
    HidReport direction = commandReport(1, kInfoPageBlock, 512, 8, true);
    direction[15] = 2;
    cases.push_back({"direction 2", direction});
    HidReport huge = commandReport(2, kWriteBlock, 0, 0, false);
    huge[6] = 0x10;  // 256 MiB
    // Byte 9 raises the report count so that, at 64 bytes a report, it agrees with that length.
    // This case then fails on size alone rather than on a mismatched count.
    huge[9] = 0x40;
    cases.push_back({"too long a data phase", huge});
    cases.push_back({"all zero", HidReport{}});

    for (const auto& c : cases) {
        HidEndpoint endpoint;
        Recorder controller;
        // A malformed report never reaches the controller, and it yields exactly one status report
        // carrying kHidStatusMalformed.
        endpoint.receive(c.report, controller.runner());
        EXPECT_TRUE(controller.blocks.empty()) << c.what;
        const auto reports = drain(endpoint);
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0][7], emulator::kHidStatusMalformed) << c.what;
        // The next exchange is answered as usual.
        endpoint.receive(commandReport(2, kInfoPageBlock, 512, 8, true), controller.runner());
        // A valid page read afterwards still yields 8 data reports plus a status report, so the
        // bad report left no exchange half open.
        EXPECT_EQ(drain(endpoint).size(), 9u) << c.what;
    }

    // A report of the wrong size, and a data report with a report ID, end the exchange.
    HidEndpoint endpoint;
    Recorder controller;
    const std::vector<std::uint8_t> shortReport(64, 0);
    // Data reports use bytes 1 to 64, so a HidReport is at least 65 bytes long, and this 64-byte
    // vector has the wrong size.
    endpoint.receive(shortReport, controller.runner());
    EXPECT_EQ(drain(endpoint).at(0)[7], emulator::kHidStatusMalformed);
    endpoint.receive(commandReport(1, kWriteBlock, 512, 8, false), controller.runner());
    HidReport data{};
    data[0] = 1;
    // This is the first data report of an eight-report write, but it carries report ID 1. The
    // exchange ends before any command runs.
    endpoint.receive(data, controller.runner());
    EXPECT_TRUE(controller.blocks.empty());
    EXPECT_EQ(drain(endpoint).at(0)[7], emulator::kHidStatusMalformed);
}

TEST(HidEndpoint, ResetDropsAHalfReceivedExchange)
{
    HidEndpoint endpoint;
    Recorder controller;
    endpoint.receive(commandReport(1, kWriteBlock, 512, 8, false), controller.runner());
    // One of the eight data reports arrives, leaving the write half received when reset() is
    // called.
    endpoint.receive(HidReport{}, controller.runner());
    endpoint.reset();
    // The next report is a command again, not the rest of the data.
    endpoint.receive(commandReport(1, kInfoPageBlock, 512, 8, true), controller.runner());
    // Only the page read reached the controller; the write's block was dropped together with its
    // data.
    ASSERT_EQ(controller.blocks.size(), 1u);
    EXPECT_EQ(controller.blocks[0], kInfoPageBlock);
}

TEST(HidEndpoint, ACommandThatNeverReachedTheControllerQueuesNothing)
{
    HidEndpoint endpoint;
    // The runner returns nothing but a transport fault. The endpoint then queues neither data
    // reports nor a status report.
    endpoint.receive(commandReport(1, kInfoPageBlock, 512, 8, true), [](const ScsiCommand&) {
        ScsiReply r;
        r.transport = emulator::TransportFault::IoError;
        return r;
    });
    EXPECT_EQ(endpoint.queued(), 0u);
}

}  // namespace
