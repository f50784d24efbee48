/*
 * Drives each CSCSICommander command against a recording fake volume and checks what reaches the
 * platform seam: the command block, data direction, data length, timeout and drive letter. The
 * fixture's volumes() serves scripted replies, either one answer for every command (respondWith)
 * or an expected block with its reply and, optionally, the outgoing data it must carry (expect).
 * sent() lists what was sent. Further tests cover failure paths: a direct write that stops at the
 * first failed sector, output buffers that a failed command leaves untouched, password bytes
 * carried only in the data, and missing or short buffers refused before anything is sent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "sdk/commands/CSCSICommander.h"
#include "tests/support/RecordingFixture.h"

namespace {

using platform::Direction;
using platform::fake::Expectation;
using platform::fake::Reply;

class Catalogue : public RecordingFixture {
protected:
    // The target is drive letter E with no handle, so every command takes the letter path, which
    // opens and closes the volume itself.
    CSCSICommander device{'E', kNullHandle};
};

// Every command's block, direction, data length and timeout as it reaches the seam.
TEST_F(Catalogue, EachCommandReachesTheVolumeAsListed)
{
    struct Case {
        const char* name;
        std::function<int(CSCSICommander&)> call;
        std::vector<std::uint8_t> cdb;
        Direction direction;
        std::uint32_t length;
        std::uint32_t timeout;
    };
    // The buffer is static so that its 64 KiB, exactly the 128 × 512 = 65536 bytes of the largest
    // write, stays off the stack.
    static std::uint8_t buffer[64 * 1024];
    std::uint8_t state = 0, result = 0;
    std::uint32_t value = 0;
    const std::uint8_t rd[4] = {'R', 'D', 0, 0};
    // Worked rows: writing 128 sectors at 2048 puts 0x00000800 big-endian into bytes 2–5 and 0x80
    // into byte 8. With multiplier 2 the block still says 4 sectors, but the data grows to 4 × 2 ×
    // 512 = 4096 bytes. Clear sectors at 8064 = 0x1F80 is stored little-endian (0x80, 0x1F).
    // Timeouts differ: 20 for read capacity, 50 for clear sectors, 60 for security and password
    // writing, and 180 for the boundary.
    const Case cases[] = {
        {"test unit ready", [&](auto& d) { return d.TestUnitReady(buffer); }, block({0x00}), Direction::None, 0, 10},
        {"request sense", [&](auto& d) { return d.RequestSense(buffer, 18, 0); }, block({0x03, 0, 0, 0, 0x12}),
         Direction::FromDevice, 18, 10},
        {"inquiry", [&](auto& d) { return d.Inquiry(buffer); }, block({0x12, 0, 0, 0, 0x2C}), Direction::FromDevice, 44, 10},
        {"read capacity", [&](auto& d) { return d.ReadCapacity(buffer, 1); }, block({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
         Direction::FromDevice, 8, 20},
        {"write sectors", [&](auto& d) { return d.WriteSectors(2048, 128, buffer, 0, 1); },
         block({0x2A, 0, 0, 0, 0x08, 0, 0x50, 0x00, 0x80, 0x48}), Direction::ToDevice, 128 * 512, 10},
        {"write sectors, multiplier 2", [&](auto& d) { return d.WriteSectors(0, 4, buffer, 0, 2); },
         block({0x2A, 0, 0, 0, 0, 0, 0x50, 0x00, 0x04, 0x48}), Direction::ToDevice, 4 * 2 * 512, 10},
        {"mode header", [&](auto& d) { return d.ReadModeHeader(buffer, 8, 1); }, block({0x5A, 0, 0, 0, 1}),
         Direction::FromDevice, 8, 10},
        {"RD page", [&](auto& d) { return d.ReadInfoPage(rd, buffer); }, block({0x06, 0x05, 'R', 'D'}),
         Direction::FromDevice, 528, 10},
        {"extra sectors", [&](auto& d) { return d.ReadExtraSectors(&value); }, block({0x06, 0x0C}), Direction::FromDevice, 4, 10},
        {"write fail count", [&](auto& d) { return d.WriteFailCount(3); }, block({0x06, 0x06}), Direction::ToDevice, 512, 10},
        {"FFAP switch", [&](auto& d) { return d.SwitchFfapMode(); }, block({0x06, 0x1D, 0, 0, 0x41, 0x57}), Direction::None, 0, 10},
        {"select unit", [&](auto& d) { return d.SelectUnit(1); }, block({0x06, 0x30, 1}), Direction::None, 0, 10},
        {"clear sectors", [&](auto& d) { return d.Execute(8064, 64, 1, 0); }, block({0x06, 0x86, 0x80, 0x1F, 0, 0, 64, 0, 0, 0, 1}),
         Direction::None, 0, 50},
        {"security status", [&](auto& d) { return d.ReadSecurityStatus(&state, &result); }, block({0x0D, 0, 0, 0, 8}),
         Direction::FromDevice, 8, 60},
        {"prepare change", [&](auto& d) { return d.PrepareSecurityChange(&state, &result, true, 1); },
         block({0x0D, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0xA5, 1}), Direction::FromDevice, 8, 60},
        {"boundary", [&](auto& d) { return d.SetPartitionBoundary(2048, &state, &result, false, 0); },
         block({0x0D, 0, 0, 0, 0, 2, 0x00, 0x08}), Direction::FromDevice, 8, 180},
        {"submit password", [&](auto& d) { return d.SubmitPassword("pw", 2, false); }, block({0x0E, 0, 0, 0x55, 0xAA}),
         Direction::ToDevice, 512, 10},
        {"write password", [&](auto& d) { return d.WritePasswordAndHint(nullptr, 0, "pw", 2, "h", 1, true); },
         block({0x0E, 0, 1}), Direction::ToDevice, 512, 60},
    };
    // Every command gets a good reply of 528 zero bytes, the most that any listed command reads
    // (the RD page).
    volumes().respondWith([](const auto&) { return Reply::good(std::vector<std::uint8_t>(528, 0)); });
    for (const auto& c : cases) {
        // The record is cleared for each row, so sent()[0] is this command's block alone.
        volumes().clearRecord();
        EXPECT_EQ(c.call(device), 0) << c.name;
        ASSERT_EQ(sent().size(), 1u) << c.name;
        const auto& got = sent()[0];
        EXPECT_EQ(got.cdb, c.cdb) << c.name;
        EXPECT_EQ(got.direction, c.direction) << c.name;
        EXPECT_EQ(got.dataLength, c.length) << c.name;
        EXPECT_EQ(got.timeoutSeconds, c.timeout) << c.name;
        EXPECT_EQ(got.letter, 'E') << c.name;
        // A command sent by letter must close the volume before returning.
        EXPECT_EQ(volumes().openHandles(), 0) << c.name << ": the volume stays open";
    }
}

TEST_F(Catalogue, DirectWriteSendsOneBlockPerSectorAndStopsAtTheFirstFailure)
{
    // The three sectors are filled with 0x10, 0x11 and 0x12, so each expected data block shows
    // which sector went out.
    std::vector<std::uint8_t> data(3 * 512);
    for (int i = 0; i < 3; ++i)
        std::fill_n(data.begin() + 512 * i, 512, std::uint8_t(0x10 + i));
    // One block per sector, with the address little-endian in bytes 4–7: sector 256 gives 00 01 00
    // 00 and sector 257 gives 01 01 00 00. The second reply is a check condition, so the third
    // sector is never sent.
    volumes().expect(Expectation{block({0xFF, 0x05, 0x01, 0, 0x00, 0x01, 0x00, 0x00}), Reply::good(),
                                 std::vector<std::uint8_t>(512, 0x10)});
    volumes().expect(Expectation{block({0xFF, 0x05, 0x01, 0, 0x01, 0x01, 0x00, 0x00}), Reply::checkCondition(3),
                                 std::vector<std::uint8_t>(512, 0x11)});
    // The failed sector makes the call answer -2 after two blocks. A count of zero sends nothing
    // and answers 0.
    EXPECT_EQ(device.WriteSectorDirect(256, 3, data.data(), 0, 1), -2);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(device.WriteSectorDirect(256, 0, data.data(), 0, 1), 0);
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(Catalogue, RepliesReachTheCallerOnlyOnSuccess)
{
    std::vector<std::uint8_t> reply(44, 0x41);
    // This reply brings 44 bytes of data but does not succeed, so Inquiry answers -2 and the
    // caller's buffer must stay zero.
    volumes().expect(block({0x12, 0, 0, 0, 0x2C}), Reply{0, 2, {}, reply, {}});
    std::uint8_t inquiry[44] = {};
    EXPECT_EQ(device.Inquiry(inquiry), -2);
    EXPECT_EQ(inquiry[0], 0) << "a failed inquiry must not hand out its buffer";

    volumes().expect(block({0x06, 0x05}), Reply{0, 2, {}, std::vector<std::uint8_t>(528, 7), {}});
    std::uint8_t page[528] = {};
    EXPECT_EQ(device.ReadInfoPage(nullptr, page), -2);
    EXPECT_EQ(page[100], 0);

    std::uint8_t state = 0x11, result = 0x22;
    // An OS failure code (31) passes through unchanged as the result, and both outputs keep their
    // earlier values.
    volumes().expect(block({0x0D, 0, 0, 0, 8}), Reply::osFailure(31));
    EXPECT_EQ(device.ReadSecurityStatus(&state, &result), 31);
    EXPECT_EQ(state, 0x11);
    EXPECT_EQ(result, 0x22);

    // On success the first reply byte becomes state and the second becomes result; the remaining
    // six bytes are not used.
    volumes().expect(block({0x0D, 0, 0, 0, 8}), Reply::good({0xA1, 0xB0, 9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(device.ReadSecurityStatus(&state, &result), 0);
    EXPECT_EQ(state, 0xA1);
    EXPECT_EQ(result, 0xB0);
}

// Unlike ReadSecurityStatus, this command zeroes state and result even when it answers -2.
TEST_F(Catalogue, PrepareSecurityChangeAlwaysSetsItsOutputs)
{
    std::uint8_t state = 0x11, result = 0x22;
    volumes().expect(block({0x0D, 0, 0, 0, 0, 1}), Reply::checkCondition(5));
    EXPECT_EQ(device.PrepareSecurityChange(&state, &result, false, 0), -2);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(result, 0);
}

TEST_F(Catalogue, ExtraSectorsAnswerTheCommandsResultAndLeaveTheValueOnAFailure)
{
    // The reply's four bytes are read little-endian: 00 20 00 00 gives 0x2000 = 8192. The failed
    // read before it keeps the old 5.
    std::uint32_t value = 5;
    volumes().expect(block({0x06, 0x0C}), Reply::checkCondition(5));
    EXPECT_EQ(device.ReadExtraSectors(&value), -2);
    EXPECT_EQ(value, 5u);
    volumes().expect(block({0x06, 0x0C}), Reply::good({0x00, 0x20, 0x00, 0x00}));
    EXPECT_EQ(device.ReadExtraSectors(&value), 0);
    EXPECT_EQ(value, 8192u);
}

TEST_F(Catalogue, PasswordBytesTravelOnlyInTheDataBlock)
{
    // Block 0E 00 00 carries none of the password. The seven bytes sit at the start of the
    // 512-byte data, and the other 505 bytes are zero. Passing true leaves out the 0x55 0xAA mark.
    std::vector<std::uint8_t> expected(512, 0);
    std::memcpy(expected.data(), "s3cret!", 7);
    volumes().expect(Expectation{block({0x0E, 0, 0}), Reply::good(), expected});
    EXPECT_EQ(device.SubmitPassword("s3cret!", 7, true), 0);
}

TEST_F(Catalogue, MissingBuffersAreRefusedWithoutSending)
{
    // 17 bytes is one short of the 18 sense bytes and one short of the 8 mode-header bytes when 7
    // is passed. Each refusal answers ResultOf(BadArgument), and the empty record shows that
    // nothing reached the volume.
    std::uint8_t small[17] = {};
    const int refused = ResultOf(CommandFailure::BadArgument);
    EXPECT_EQ(device.RequestSense(nullptr, 18, 0), refused);
    EXPECT_EQ(device.RequestSense(small, 17, 0), refused);
    EXPECT_EQ(device.Inquiry(nullptr), refused);
    EXPECT_EQ(device.ReadModeHeader(small, 7, 0), refused);
    EXPECT_EQ(device.ReadInfoPage(nullptr, nullptr), refused);
    EXPECT_EQ(device.WriteSectors(0, 1, nullptr, 0, 1), refused);
    EXPECT_EQ(device.WriteSectorDirect(0, 1, nullptr, 0, 1), refused);
    EXPECT_EQ(device.SubmitPassword(nullptr, 4, false), refused);
    EXPECT_TRUE(sent().empty());
}

}  // namespace
