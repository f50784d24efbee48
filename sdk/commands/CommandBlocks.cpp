/*
 * Builds the 12-byte command blocks and the 512-byte data blocks. make value-initialises a block
 * and copies the given leading bytes, so every byte not named stays zero. The builders then place
 * fields at fixed byte positions: big-endian for WRITE(10), little-endian for the vendor fields.
 * The password block packs the old password, the new password and the hint into fixed fields with
 * no gaps.
 */
#include "sdk/commands/CommandBlocks.h"

#include <algorithm>
#include <cstring>

#include "sdk/core/ByteOrder.h"

namespace blocks {
namespace {

CommandBlock make(std::initializer_list<std::uint8_t> head)
{
    // Value-initialised, so bytes after the head are zero.
    CommandBlock b{};
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

// The password and hint block: where each text starts.
constexpr std::size_t kOldPasswordAt = 0;
// Old password in bytes 0..15, new in 16..31, hint in 32..511.
constexpr std::size_t kNewPasswordAt = kOldPasswordAt + kMaxPasswordBytes;
constexpr std::size_t kHintAt = kNewPasswordAt + kMaxPasswordBytes;
// 16 + 16 + 480 = 512, so the three fields fill the block exactly.
static_assert(kHintAt + kMaxHintBytes == kPasswordBlockSize);

void markUnlessUnmarked(CommandBlock& b, bool unmarked)
{
    if (!unmarked) {
        b[3] = 0x55;
        b[4] = 0xAA;
    }
}

void confirmWith(CommandBlock& b, bool confirm, std::uint8_t v)
{
    if (confirm) {
        b[10] = 0xA5;
        b[11] = v;
    }
}

}  // namespace

CommandBlock testUnitReady() { return make({kOpTestUnitReady}); }

// Byte 4 asks for 0x12 = 18 bytes of sense.
CommandBlock requestSense(std::uint8_t v) { return make({kOpRequestSense, 0x00, v, 0x00, 0x12}); }

// 0x2C is the 44-byte length the header gives for Inquiry.
CommandBlock inquiry() { return make({kOpInquiry, 0x00, 0x00, 0x00, 0x2C}); }

CommandBlock readCapacity(std::uint8_t unit)
{
    CommandBlock b = make({kOpReadCapacity});
    b[10] = unit;
    return b;
}

CommandBlock writeSectors(std::uint32_t address, std::uint32_t count, bool hidTarget, std::uint8_t v)
{
    CommandBlock b = make({kOpWrite10});
    bytes::putBe32(&b[2], address);
    b[6] = 0x50;
    // Only the low 16 bits of count go in: a count of 0x10001 is sent as 1.
    bytes::putBe16(&b[7], static_cast<std::uint16_t>(count));
    b[9] = 0x48;
    if (hidTarget) {
        b[10] = 0x53;
        b[11] = v;
    }
    return b;
}

CommandBlock writeSectorDirect(std::uint32_t address, std::uint8_t v)
{
    CommandBlock b = make({kOpVendorFF, 0x05, 0x01, v});
    bytes::putLe32(&b[4], address);
    return b;
}

CommandBlock readModeHeader(std::uint8_t v) { return make({kOpModeSense10, 0x00, 0x00, 0x00, v}); }

CommandBlock readInfoPage(const std::uint8_t* selector)
{
    CommandBlock b = make({kOpVendor06, 0x05});
    // Without a selector, bytes 2..5 stay zero, the same as kSelectorIdentity.
    if (selector)
        std::memcpy(&b[2], selector, 4);
    return b;
}

CommandBlock readExtraSectors() { return make({kOpVendor06, 0x0C}); }

CommandBlock writeFailCount() { return make({kOpVendor06, 0x06, 0x00}); }

CommandBlock switchFfapMode() { return make({kOpVendor06, 0x1D, 0x00, 0x00, 0x41, 0x57}); }

CommandBlock selectUnit(std::uint8_t unit) { return make({kOpVendor06, 0x30, unit}); }

CommandBlock clearSectors(std::uint32_t a, std::uint16_t b, std::uint8_t v, std::uint16_t c)
{
    CommandBlock blk = make({kOpVendor06, 0x86});
    bytes::putLe32(&blk[2], a);
    bytes::putLe16(&blk[6], b);
    bytes::putLe16(&blk[8], c);
    blk[10] = v;
    return blk;
}

CommandBlock readSecurityStatus() { return make({kOpSecurity0D, 0x00, 0x00, 0x00, 0x08, 0x00}); }

CommandBlock prepareSecurityChange(bool confirm, std::uint8_t v)
{
    CommandBlock b = make({kOpSecurity0D, 0x00, 0x00, 0x00, 0x00, 0x01});
    confirmWith(b, confirm, v);
    return b;
}

CommandBlock setPartitionBoundary(std::uint32_t publicSectors, bool confirm, std::uint8_t v)
{
    CommandBlock b = make({kOpSecurity0D, 0x00, 0x00, 0x00, 0x00, 0x02});
    // publicSectors occupies bytes 6..9, clear of the confirmation bytes 10 and 11.
    bytes::putLe32(&b[6], publicSectors);
    confirmWith(b, confirm, v);
    return b;
}

CommandBlock submitPassword(bool unmarked)
{
    CommandBlock b = make({kOpPassword0E, 0x00, 0x00});
    markUnlessUnmarked(b, unmarked);
    return b;
}

CommandBlock writePasswordAndHint(bool unmarked)
{
    CommandBlock b = make({kOpPassword0E, 0x00, 0x01});
    markUnlessUnmarked(b, unmarked);
    return b;
}

void failCountData(std::uint8_t count, std::span<std::uint8_t> out)
{
    // Zeroes 512 bytes, so the span must hold at least one sector.
    std::fill_n(out.begin(), kSectorSize, std::uint8_t{0});
    out[0] = count;
}

void passwordData(const char* text, std::uint32_t length, std::span<std::uint8_t> out)
{
    std::fill_n(out.begin(), kPasswordBlockSize, std::uint8_t{0});
    // A text longer than 512 bytes is cut to 512; shorter ones are zero-padded.
    std::memcpy(out.data(), text, std::min(length, kPasswordBlockSize));
}

void passwordAndHintData(const char* oldPassword, std::uint32_t oldLength, const char* newPassword,
                         std::uint32_t newLength, const char* hint, std::uint32_t hintLength,
                         std::span<std::uint8_t> out)
{
    std::fill_n(out.begin(), kPasswordBlockSize, std::uint8_t{0});
    // A null or empty text leaves its field zero. Each copy is capped at its field, so a 20-byte
    // new password sends its first 16 bytes and never reaches the hint.
    if (oldPassword && oldLength)
        std::memcpy(out.data() + kOldPasswordAt, oldPassword, std::min(oldLength, kMaxPasswordBytes));
    if (newPassword && newLength)
        std::memcpy(out.data() + kNewPasswordAt, newPassword, std::min(newLength, kMaxPasswordBytes));
    if (hint && hintLength)
        std::memcpy(out.data() + kHintAt, hint, std::min(hintLength, kMaxHintBytes));
}

}  // namespace blocks
