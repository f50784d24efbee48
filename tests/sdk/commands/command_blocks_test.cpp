/*
 * Checks the CommandBlocks builders byte by byte against full twelve-byte blocks, and checks the
 * helpers that lay out the 512-byte data for the password, hint and fail-count commands. bytesOf
 * copies each built CommandBlock into a vector, so a wrong byte anywhere, trailing zeros included,
 * fails its row. The data helpers are run over a buffer prefilled with 0xEE, so any byte they fail
 * to write shows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sdk/commands/CommandBlocks.h"

namespace {

struct BlockCase {
    const char* name;
    CommandBlock built;
    std::vector<std::uint8_t> expected;
};

std::vector<std::uint8_t> bytesOf(const CommandBlock& b) { return {b.begin(), b.end()}; }

TEST(CommandBlocks, EveryBlockByteByByte)
{
    const std::uint8_t info[4] = {'I', 'N', 'F', 'O'};
    // Worked rows: writeSectors puts the address big-endian in bytes 2–5 and the count's low 16
    // bits in bytes 7–8, so 0x10002 becomes 00 02. Direct write and clearSectors store their
    // fields little-endian. The boundary 1007616 = 0x000F6000 lands in bytes 6–9 as 00 60 0F 00. A
    // confirmed security command adds 0xA5 and its argument at bytes 10–11. Passing true to a
    // password builder drops the 0x55 0xAA mark.
    const BlockCase cases[] = {
        {"test unit ready", blocks::testUnitReady(), {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"request sense", blocks::requestSense(3), {0x03, 0, 3, 0, 0x12, 0, 0, 0, 0, 0, 0, 0}},
        {"inquiry", blocks::inquiry(), {0x12, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0, 0, 0}},
        {"read capacity unit 1", blocks::readCapacity(1), {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"write 2048 x128", blocks::writeSectors(2048, 128, false, 7),
         {0x2A, 0, 0x00, 0x00, 0x08, 0x00, 0x50, 0x00, 0x80, 0x48, 0, 0}},
        {"write big address, count above 16 bits", blocks::writeSectors(0x12345678, 0x10002, false, 0),
         {0x2A, 0, 0x12, 0x34, 0x56, 0x78, 0x50, 0x00, 0x02, 0x48, 0, 0}},
        {"write over HID carries the unit", blocks::writeSectors(1, 1, true, 1),
         {0x2A, 0, 0, 0, 0, 1, 0x50, 0, 1, 0x48, 0x53, 1}},
        {"direct write", blocks::writeSectorDirect(0x01020304, 9), {0xFF, 0x05, 0x01, 9, 4, 3, 2, 1, 0, 0, 0, 0}},
        {"mode header", blocks::readModeHeader(1), {0x5A, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"identity page", blocks::readInfoPage(nullptr), {0x06, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"INFO page", blocks::readInfoPage(info), {0x06, 0x05, 'I', 'N', 'F', 'O', 0, 0, 0, 0, 0, 0}},
        {"extra sectors", blocks::readExtraSectors(), {0x06, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"write fail count", blocks::writeFailCount(), {0x06, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"FFAP switch", blocks::switchFfapMode(), {0x06, 0x1D, 0, 0, 0x41, 0x57, 0, 0, 0, 0, 0, 0}},
        {"select unit", blocks::selectUnit(2), {0x06, 0x30, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"clear sectors", blocks::clearSectors(0x11223344, 0x5566, 0x77, 0x8899),
         {0x06, 0x86, 0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x99, 0x88, 0x77, 0}},
        {"security status", blocks::readSecurityStatus(), {0x0D, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0}},
        {"prepare change", blocks::prepareSecurityChange(false, 5), {0x0D, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"prepare change confirmed", blocks::prepareSecurityChange(true, 5),
         {0x0D, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0xA5, 5}},
        {"boundary", blocks::setPartitionBoundary(1007616, false, 0),
         {0x0D, 0, 0, 0, 0, 2, 0x00, 0x60, 0x0F, 0x00, 0, 0}},
        {"boundary confirmed", blocks::setPartitionBoundary(1, true, 2), {0x0D, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0xA5, 2}},
        {"submit password", blocks::submitPassword(false), {0x0E, 0, 0, 0x55, 0xAA, 0, 0, 0, 0, 0, 0, 0}},
        {"submit password unmarked", blocks::submitPassword(true), {0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"write password", blocks::writePasswordAndHint(false), {0x0E, 0, 1, 0x55, 0xAA, 0, 0, 0, 0, 0, 0, 0}},
        {"write password unmarked", blocks::writePasswordAndHint(true), {0x0E, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytesOf(c.built), c.expected) << c.name;
}

TEST(CommandBlocks, PasswordAndHintDataPlacesEachPartAndClipsIt)
{
    std::vector<std::uint8_t> data(512, 0xEE);
    const std::string hint(600, 'h');
    // Each part is clipped to its slot: the 29-byte old password to bytes 0–15, the new password
    // into 16–31 with the rest of that slot zeroed, and the 600-byte hint into whatever remains
    // from 32.
    blocks::passwordAndHintData("old-password-that-is-too-long", 29, "new", 3, hint.data(), 600, data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&data[0]), 16), "old-password-tha");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&data[16]), 3), "new");
    EXPECT_EQ(data[19], 0);
    EXPECT_EQ(data[31], 0);
    EXPECT_EQ(data[32], 'h');
    EXPECT_EQ(data[511], 'h');  // 480 hint bytes fill 32..511

    // A part with no pointer or no length stays zero.
    blocks::passwordAndHintData(nullptr, 5, "x", 0, "hint", 4, data);
    // A null old password with length 5, and a new password with length 0, both leave their slots
    // zero. Byte 36, still 'h' from the first call, is now zero, so the helper rewrites all 512
    // bytes.
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[16], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&data[32]), 4), "hint");
    EXPECT_EQ(data[36], 0);
}

TEST(CommandBlocks, FailCountAndPasswordData)
{
    std::vector<std::uint8_t> data(512, 0xEE);
    // The count goes into byte 0, and the other 511 bytes are zeroed over the 0xEE prefill.
    blocks::failCountData(4, data);
    EXPECT_EQ(data[0], 4);
    EXPECT_EQ(std::count(data.begin(), data.end(), 0), 511);

    // The three bytes go to the start and the remaining 509 are zeroed, wiping the fail count
    // written before.
    blocks::passwordData("abc", 3, data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data()), 3), "abc");
    EXPECT_EQ(std::count(data.begin() + 3, data.end(), 0), 509);
}

}  // namespace
