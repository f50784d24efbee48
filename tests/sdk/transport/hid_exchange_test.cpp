/*
 * Drives the HID transport through a scripted fake device. Each case queues expected output
 * reports with the input reports that answer them, sends one 12-byte block through a
 * CommandRequest or CSCSICommander, and checks the result, the recorded reads and writes, the
 * mutex names, the error-reset string requests and the virtual clock. The fixture installs the
 * recording platform for its lifetime. TearDown fails the case on any report the script did not
 * expect, on a device handle left open or on a mutex left held.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/OsError.h"
#include "platform/fake/RecordingPlatform.h"
#include "sdk/commands/CSCSICommander.h"
#include "sdk/commands/CommandRequest.h"
#include "sdk/transport/HidExchange.h"
#include "sdk/transport/HidReports.h"
#include "tests/support/HidScript.h"

namespace {

using platform::fake::HidInput;
using platform::fake::HidWriteOutcome;
namespace oserr = platform::oserr;
using hidscript::commandReport;
using hidscript::dataReports;
using hidscript::statusReport;

const std::string kPath = "\\\\?\\hid#vid_3c7a&pid_e0a1#7&2c3d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The part of kPath after its last backslash, the name HidMutexName gives the mutex every exchange
// on kPath must create and free.
const std::string kMutexName = "hid#vid_3c7a&pid_e0a1#7&2c3d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// kInfoBlock is sent for reads from the device and, in the failure table, for the write row;
// kWriteBlock for the write case; kNoDataBlock for exchanges with no data stage.
constexpr std::uint8_t kInfoBlock[12] = {0x06, 0x05, 'I', 'N', 'F', 'O', 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kWriteBlock[12] = {0x2A, 0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0x53, 1};
constexpr std::uint8_t kNoDataBlock[12] = {0x06, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The exchange's own failures, by the names the cases below use.
constexpr int kHidCommandShort = ResultOf(TransportFailure::HidCommandShort);
constexpr int kHidStatusOrTimeout = ResultOf(TransportFailure::HidStatusOrTimeout);
constexpr int kHidDataInLength = ResultOf(TransportFailure::HidDataInLength);
constexpr int kHidDataOutShort = ResultOf(TransportFailure::HidDataOutShort);
constexpr int kHidNoMutex = ResultOf(TransportFailure::HidNoMutex);
constexpr int kHidCaps = ResultOf(TransportFailure::HidCaps);
constexpr int kHidBadReportMode = ResultOf(TransportFailure::HidBadReportMode);
constexpr int kHidMutexNotMade = ResultOf(TransportFailure::HidMutexNotMade);

// Bytes i*7+3 cut to 8 bits, so neighbouring bytes differ and a shifted or dropped report shows up
// as a mismatch; e.g. byte 37 is 262 mod 256 = 6.
std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

class HidExchangeTest : public ::testing::Test {
protected:
    // fake is declared before _scoped, so it exists when _scoped takes it, and every platform call
    // during a case reaches the recording fakes.
    HidExchangeTest() : _scoped(fake) {}

    void TearDown() override
    {
        // Any output report that matched no scripted expectation was recorded as a line and
        // becomes a failure here.
        for (const auto& line : fake.fakeHid.unexpected())
            ADD_FAILURE() << "unexpected report: " << line;
        EXPECT_EQ(fake.fakeHid.openHandles(), 0);
        EXPECT_TRUE(fake.fakeMutexes.isFree(kMutexName));
    }

    platform::fake::ScriptedHidDevice& device() { return fake.fakeHid.device(kPath); }
    std::uint64_t now() { return fake.virtualClock.nowMs(); }

    // Sends one block through a request aimed at the device, as a command operation would.
    int send(const std::uint8_t* block, std::uint8_t direction, std::uint8_t* buffer, std::uint32_t length,
             std::uint8_t mode = kHidModeTorm, const std::string& path = kPath)
    {
        CommandRequest request;
        // Aiming the request at a HID path makes Send use the HID exchange with `mode`; `path`
        // picks the scripted device and the mutex name.
        request.target.kind = kTargetHidPath;
        request.target.hidReportMode = mode;
        std::copy(path.begin(), path.end(), request.target.hidPath);
        return request.Send(block, direction, buffer, length, 10);
    }

    platform::fake::RecordingPlatform fake;
    // Bound when the fixture is built; the failure table instead re-adds kPath and resets that
    // device for each row.
    platform::fake::ScriptedHidDevice& hid = fake.fakeHid.add(kPath);

private:
    platform::ScopedPlatform _scoped;
};

TEST_F(HidExchangeTest, PageReadTakesEightReportsAndTheStatusInOnePass)
{
    // The same 512-byte page read runs twice: once with the fake returning every queued report in
    // one read, once returning one 65-byte report per read.
    for (bool onePerRead : {false, true}) {
        SCOPED_TRACE(onePerRead ? "one report per read" : "all reports in one read");
        const auto page = pattern(512);
        auto replies = dataReports(page);
        replies.push_back(statusReport(0));
        hid.onePerRead = onePerRead;
        // The reply is 512/64 = 8 data reports plus the status report, 9 in all.
        hid.expect(commandReport(kHidModeTorm, kInfoBlock, 512, 8, true), replies);

        char path[kHidPathSize] = {};
        std::copy(kPath.begin(), kPath.end(), path);
        CSCSICommander commander;
        // Going through CSCSICommander checks that the command layer hands the HID target and mode
        // down to the exchange.
        commander.SetHidTarget(path, kHidPathSize, kHidModeTorm);
        std::vector<std::uint8_t> buffer(kPageSize, 0);
        // readSizes accumulates over both passes, so only the reads made in this pass are
        // compared.
        const std::size_t readsBefore = fake.fakeHid.readSizes().size();
        ASSERT_EQ(commander.ReadInfoPage(blocks::kSelectorInfo, buffer.data()), 0);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 512), page);

        // Each read asks for the bytes still missing of 9 reports of 65 bytes.
        const std::vector<std::size_t> reads(fake.fakeHid.readSizes().begin() + readsBefore,
                                             fake.fakeHid.readSizes().end());
        // Trace: the first read asks for 9*65 = 585 bytes; if it gets only one report, the next
        // asks for the 520 still missing, then 455, down to 65, nine reads in all.
        std::vector<std::size_t> expected = {585};
        if (onePerRead)
            for (std::size_t missing = 520; missing > 0; missing -= 65)
                expected.push_back(missing);
        EXPECT_EQ(reads, expected);
        // On success the exchange has set 32 input buffers and made no indexed string request.
        EXPECT_EQ(fake.fakeHid.inputBuffers, 32u);
        EXPECT_TRUE(fake.fakeHid.indexedStrings().empty());
    }
    // Exactly one mutex per exchange, one per pass, each under the name after the path's last
    // backslash.
    EXPECT_EQ(fake.fakeMutexes.created, (std::vector<std::string>{kMutexName, kMutexName}));
}

TEST_F(HidExchangeTest, BlockToTheDeviceGoesInEightDataReportsThenTheStatusIsRead)
{
    const auto sector = pattern(512);
    // The command report, then each of the 8 data reports is written with no reply, and the status
    // report comes only after the last one.
    hid.expect(commandReport(kHidModePmap, kWriteBlock, 512, 8, false));
    auto reports = dataReports(sector);
    for (std::size_t i = 0; i < reports.size(); ++i)
        hid.expect(reports[i].bytes, i + 1 == reports.size() ? std::vector<HidInput>{statusReport(0)}
                                                             : std::vector<HidInput>{});
    auto buffer = sector;
    EXPECT_EQ(send(kWriteBlock, 0, buffer.data(), 512, kHidModePmap), 0);
    // Trace: 1 command report + 8 data reports = 9 writes; the only read is the single 65-byte
    // status read.
    EXPECT_EQ(fake.fakeHid.written().size(), 9u);
    EXPECT_EQ(fake.fakeHid.readSizes(), std::vector<std::size_t>{65});
    EXPECT_TRUE(hid.script.empty());
}

TEST_F(HidExchangeTest, LongReplyIsReadReportByReport)
{
    const auto reply = pattern(1000);
    auto replies = dataReports(reply);  // 16 reports, the last one partly used
    replies.push_back(statusReport(0));
    // 1000 bytes need 16 reports, since 15*64 = 960 leaves 40 bytes for the 16th.
    hid.expect(commandReport(kHidModeTorm, kInfoBlock, 1000, 16, true), replies);
    std::vector<std::uint8_t> buffer(1000, 0);
    EXPECT_EQ(send(kInfoBlock, 1, buffer.data(), 1000), 0);
    EXPECT_EQ(buffer, reply);
    // Unlike the 512-byte page read, each of the 16 data reports and the status is read with its
    // own 65-byte read: 17 reads.
    EXPECT_EQ(fake.fakeHid.readSizes(), std::vector<std::size_t>(17, 65));
}

TEST_F(HidExchangeTest, DeadDeviceCostsThreeAttemptsThenTheErrorReset)
{
    // Three command writes are scripted but no input, so each attempt waits for a status that
    // never comes.
    for (int i = 0; i < 3; ++i)
        hid.expect(commandReport(kHidModeTorm, kInfoBlock, 512, 8, true));
    std::vector<std::uint8_t> buffer(512, 0);
    const auto start = now();
    EXPECT_EQ(send(kInfoBlock, 1, buffer.data(), 512), kHidStatusOrTimeout);
    EXPECT_EQ(fake.fakeHid.written().size(), 3u);
    // 5000 ms of virtual time per failed attempt, times 3, plus 100 ms: 15100 ms.
    EXPECT_EQ(now() - start, 3u * 5000 + 100);
    using Request = std::pair<std::uint32_t, std::size_t>;
    // After the last attempt, one string request with index 6 and size 14 is made: the error
    // reset.
    EXPECT_EQ(fake.fakeHid.indexedStrings(), (std::vector<Request>{{6, 14}}));
}

TEST_F(HidExchangeTest, AttemptThatTimesOutIsRepeatedWhole)
{
    const auto page = pattern(512);
    auto replies = dataReports(page);
    replies.push_back(statusReport(0));
    const auto command = commandReport(kHidModeTorm, kInfoBlock, 512, 8, true);
    // The first attempt is scripted to time out with no replies; the exchange writes the whole
    // command again, and the second attempt gets the page.
    hid.expect(command, {}, HidWriteOutcome{true, 0, {}});
    hid.expect(command, replies);
    std::vector<std::uint8_t> buffer(512, 0);
    EXPECT_EQ(send(kInfoBlock, 1, buffer.data(), 512), 0);
    EXPECT_EQ(buffer, page);
}

TEST_F(HidExchangeTest, PathWithoutBackslashNamesTheMutexWithTheWholePath)
{
    // With no backslash in the path, HidMutexName returns it whole, so the mutex is named after
    // the bare path.
    const std::string bare = "hid-device-7";
    fake.fakeHid.add(bare).expect(commandReport(kHidModeTorm, kNoDataBlock, 0, 0, false), {statusReport(0)});
    // Direction 2 with a null buffer and zero length: only the command and status reports pass.
    EXPECT_EQ(send(kNoDataBlock, 2, nullptr, 0, kHidModeTorm, bare), 0);
    EXPECT_EQ(fake.fakeMutexes.created, std::vector<std::string>{bare});
    EXPECT_TRUE(fake.fakeMutexes.isFree(bare));
}

// Each failure ends with the result of its row, the device closed and the mutex free.
struct FailureCase {
    const char* name;
    // Sets up one failure; it gets the platform and the freshly reset device at kPath.
    void (*script)(platform::fake::RecordingPlatform&, platform::fake::ScriptedHidDevice&);
    std::uint8_t direction;
    // Data length in bytes; 0 for the direction 2 rows.
    std::uint32_t length;
    int expected;
    bool errorReset;  // the index-6 string request precedes the result
};

// The command reports the rows expect, built for the same blocks, lengths and directions the loop
// sends.
const std::vector<std::uint8_t> kNoDataCommand = commandReport(kHidModeTorm, kNoDataBlock, 0, 0, false);
const std::vector<std::uint8_t> kReadCommand = commandReport(kHidModeTorm, kInfoBlock, 1000, 16, true);
const std::vector<std::uint8_t> kShortReadCommand = commandReport(kHidModeTorm, kInfoBlock, 512, 8, true);
// 100 bytes to the device need 2 data reports (64 + 36).
const std::vector<std::uint8_t> kWriteCommand = commandReport(kHidModeTorm, kInfoBlock, 100, 2, false);

// The status byte sits at index 7 (see statusReport), so a declared input report length of 7
// cannot hold it and is refused as kHidCaps, like unreadable caps or input buffers that cannot be
// set. Every row but the refused short reply expects the error reset.
const FailureCase kFailures[] = {
    {"caps unreadable", [](auto&, auto& d) { d.capsReadable = false; }, 2, 0, kHidCaps, true},
    {"input buffers not set", [](auto&, auto& d) { d.buffersSettable = false; }, 2, 0, kHidCaps, true},
    {"report too short for the status byte", [](auto&, auto& d) { d.caps.inputReportLength = 7; }, 2, 0, kHidCaps,
     true},
    {"command report written short",
     [](auto&, auto& d) { d.expect(kNoDataCommand, {}, HidWriteOutcome{false, 0, 64u}); }, 2, 0, kHidCommandShort,
     true},
    {"command report write fails",
     [](auto&, auto& d) { d.expect(kNoDataCommand, {}, HidWriteOutcome{false, oserr::kDeviceNotConnected, {}}); }, 2,
     0, oserr::kDeviceNotConnected, true},
    {"no status report", [](auto&, auto& d) { d.expect(kNoDataCommand); }, 2, 0, kHidStatusTimeout, true},
    {"status report of the wrong length", [](auto&, auto& d) { d.expect(kNoDataCommand, {statusReport(0, 64)}); }, 2,
     0, kHidStatusOrTimeout, true},
    {"status read fails", [](auto&, auto& d) { d.expect(kNoDataCommand, {HidInput{{}, oserr::kGenFailure}}); }, 2, 0,
     oserr::kGenFailure, true},
    {"device refuses", [](auto&, auto& d) { d.expect(kNoDataCommand, {statusReport(0x5A)}); }, 2, 0,
     kHidDeviceRefused, true},
    {"device refuses a short reply",
     [](auto&, auto& d) {
         auto replies = dataReports(pattern(512));
         replies.push_back(statusReport(1));
         // The device sends the full 512-byte page but a nonzero status, so the result is
         // kHidDeviceRefused with no error reset.
         d.expect(kShortReadCommand, replies);
     },
     1, 512, kHidDeviceRefused, false},
    {"combined read fails",
     [](auto&, auto& d) { d.expect(kShortReadCommand, {HidInput{{}, oserr::kIoDevice}}); }, 1, 512, oserr::kIoDevice,
     true},
    {"data report from the device of the wrong length",
     [](auto&, auto& d) {
         d.onePerRead = true;
         // A 64-byte data report where 65 are expected; with one report per read it arrives alone
         // and is refused as kHidDataInLength.
         d.expect(kReadCommand, {HidInput{std::vector<std::uint8_t>(64, 0), 0}});
     },
     1, 1000, kHidDataInLength, true},
    {"data report to the device written short",
     [](auto&, auto& d) {
         d.expect(kWriteCommand);
         std::vector<std::uint8_t> first(65, 0);
         // The first data report write reports only 10 bytes written, which ends the exchange with
         // kHidDataOutShort.
         d.expect(first, {}, HidWriteOutcome{false, 0, 10u});
     },
     0, 100, kHidDataOutShort, true},
};

TEST_F(HidExchangeTest, FailuresEndWithTheirResultAndGiveEverythingBack)
{
    for (const auto& row : kFailures) {
        SCOPED_TRACE(row.name);
        auto& d = fake.fakeHid.add(kPath);
        // The device that add returns for kPath is reset to a default, so state left by the
        // previous row cannot leak into this one.
        d = platform::fake::ScriptedHidDevice{};
        row.script(fake, d);
        const std::size_t resetsBefore = fake.fakeHid.indexedStrings().size();
        // At least one byte, so the buffer is never empty, even for the zero-length rows.
        std::vector<std::uint8_t> buffer(std::max<std::uint32_t>(row.length, 1), 0);
        // Direction 0 and 1 rows send kInfoBlock and direction 2 rows send kNoDataBlock, matching
        // the command reports the rows script.
        EXPECT_EQ(send(row.direction == 1 ? kInfoBlock : row.direction == 0 ? kInfoBlock : kNoDataBlock,
                       row.direction, buffer.data(), row.length),
                  row.expected);
        // Counted from resetsBefore because the string requests accumulate over the rows.
        EXPECT_EQ(fake.fakeHid.indexedStrings().size() - resetsBefore, row.errorReset ? 1u : 0u);
        EXPECT_EQ(fake.fakeHid.openHandles(), 0);
        EXPECT_TRUE(fake.fakeMutexes.isFree(kMutexName));
        // Leftover expectations and input are dropped, so the next row and TearDown do not see
        // them.
        d.script.clear();
        d.input.clear();
    }
}

TEST_F(HidExchangeTest, DeviceThatCannotBeOpenedCostsSixOpens)
{
    // All 6 opens fail with a sharing violation, and that OS error itself is returned.
    hid.failOpens = 6;
    hid.openError = oserr::kSharingViolation;
    const auto start = now();
    EXPECT_EQ(send(kNoDataBlock, 2, nullptr, 0), oserr::kSharingViolation);
    EXPECT_EQ(fake.fakeHid.opensAttempted(), 6);
    // 500 ms per failed open: 6*500 + 100 = 3100 ms. There is no error reset, because the device
    // was never opened.
    EXPECT_EQ(now() - start, 6u * 500 + 100);
    EXPECT_TRUE(fake.fakeHid.indexedStrings().empty());
}

TEST_F(HidExchangeTest, NothingIsSentWithoutAModeOrAMutex)
{
    // Report modes 0 and 3 are refused, an empty path gives no mutex name, and a failed mutex
    // creation has its own code; in none of these is an open tried.
    EXPECT_EQ(send(kNoDataBlock, 2, nullptr, 0, 0), kHidBadReportMode);
    EXPECT_EQ(send(kNoDataBlock, 2, nullptr, 0, 3), kHidBadReportMode);
    EXPECT_EQ(send(kNoDataBlock, 2, nullptr, 0, kHidModeTorm, ""), kHidNoMutex);
    fake.fakeMutexes.failCreates = true;
    EXPECT_EQ(send(kNoDataBlock, 2, nullptr, 0), kHidMutexNotMade);
    EXPECT_EQ(fake.fakeHid.opensAttempted(), 0);
}

}  // namespace
