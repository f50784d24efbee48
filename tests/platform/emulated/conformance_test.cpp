// The stand-in drive answers the SDK's command layer as the real drive does: every
// catalogue command through the emulated host, and the SDK's page readers get back the
// configured figures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/LunLayout.h"
#include "platform/OsError.h"
#include "sdk/commands/CSCSICommander.h"
#include "sdk/transport/ScsiPassThrough.h"
#include "tests/support/StandInFixture.h"

namespace {

// Four-byte page selectors for ReadInfoPage. The tests read the identity page (LUN at byte 385,
// fail count at byte 174), the INFO page and the RD page.
constexpr std::uint8_t kIdentity[4] = {0, 0, 0, 0};
constexpr std::uint8_t kInfo[4] = {'I', 'N', 'F', 'O'};
constexpr std::uint8_t kRd[4] = {'R', 'D', 0, 0};

// Holds the security state and result bytes. In these tests the state is 0xA0 with no password,
// 0xA1 when locked and 0xA2 when open, and the result is 0xB0 after a refused password or request.
struct Status {
    std::uint8_t state = 0, result = 0;
};

class Conformance : public StandInFixture {
protected:
    // Sends a raw block through the letter's volume and returns the outcome with its sense.
    platform::PassThroughOutcome raw(char letter, std::vector<std::uint8_t> cdb, platform::Direction dir,
                                     std::span<std::uint8_t> data = {})
    {
        // Each call opens the volume, sends one block and closes the handle, so no handle is
        // shared between commands. A failed open is only reported; the test does not stop.
        auto& volumes = platform::current().volumes();
        int osError = 0;
        auto h = volumes.open(letter, platform::access::kGenericRead | platform::access::kGenericWrite, 3, 0, osError);
        EXPECT_NE(h, platform::kInvalidHandle);
        platform::PassThroughRequest request;
        // The request's cdb array is fixed in size, so cdbLength tells the emulated drive how many
        // bytes are real. This is how a three-byte block gets through.
        std::copy(cdb.begin(), cdb.end(), request.cdb.begin());
        request.cdbLength = static_cast<std::uint8_t>(cdb.size());
        request.direction = dir;
        request.data = data;
        auto outcome = volumes.passThrough(h, request);
        volumes.close(h);
        return outcome;
    }

    // Reads a big-endian 32-bit value. For example, bytes 00 00 07 FF give 2047.
    static std::uint32_t be32(const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

    // Capacity of a LUN in 512-byte sectors as the SDK computes it; -1 when refused.
    static std::int64_t capacity(CSCSICommander& d, std::uint8_t unit)
    {
        // READ CAPACITY returns the last block address in bytes 0–3 and the block length in bytes
        // 4–7.
        std::uint8_t reply[8] = {};
        if (d.ReadCapacity(reply, unit) != 0)
            return -1;
        // (last + 1) × (block length / 512). For a 2048-byte-block LUN whose last block is 2047,
        // this is 2048 × 4 = 8192 sectors. The -1 on refusal keeps a refused LUN apart from an
        // empty one.
        return std::int64_t(be32(reply) + 1) * (be32(reply + 4) / 512);
    }

    static Status status(CSCSICommander& d)
    {
        Status s;
        // A failed read is only reported, and the zeroed Status is returned.
        EXPECT_EQ(d.ReadSecurityStatus(&s.state, &s.result), 0);
        return s;
    }

    static int setPassword(CSCSICommander& d, const char* password, const char* hint = "")
    {
        // A null old password of length zero sets the first password. The hint defaults to empty.
        return d.WritePasswordAndHint(nullptr, 0, password, std::strlen(password), hint, std::strlen(hint), false);
    }
    static int submit(CSCSICommander& d, const char* password)
    {
        // The tests show this command toggles the state: it logs in when locked and logs out when
        // open.
        return d.SubmitPassword(password, std::strlen(password), false);
    }
};

TEST_F(Conformance, EveryCatalogueCommandIsAnswered)
{
    store().create(smallDrive(), true);  // D: secure (LUN 0), E: public (LUN 1)
    CSCSICommander d{'D', kNullHandle}, e{'E', kNullHandle};
    std::uint8_t buffer[528] = {};

    EXPECT_EQ(d.TestUnitReady(buffer), 0);
    EXPECT_EQ(d.RequestSense(buffer, 18, 0), 0);
    EXPECT_EQ(buffer[0], 0x70);
    EXPECT_EQ(buffer[2], 0);

    ASSERT_EQ(d.Inquiry(buffer), 0);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 36), 8), "PMAP1234");

    // smallDrive has 64 units of 2048 sectors. Taking away one reserved unit and 16 public units
    // leaves 131072 − 2048 − 32768 = 96256 sectors.
    EXPECT_EQ(capacity(d, 0), 64 * 2048 - 2048 - 16 * 2048);  // secure
    EXPECT_EQ(capacity(d, 1), 16 * 2048);                     // public, asked through the other LUN
    // There is no LUN 2, so the drive refuses and the helper returns -1.
    EXPECT_EQ(capacity(d, 2), -1);

    // The value 9 is a sentinel, so a reply that never writes the flag cannot pass as 0.
    std::uint8_t flag = 9;
    EXPECT_EQ(d.ReadWriteProtect(&flag, 0), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(d.ReadRdFlag(&flag), PageRead::Done);
    EXPECT_EQ(flag, 0);

    std::uint32_t value = 0;
    EXPECT_EQ(d.ReadExtraSectors(&value), 0);
    EXPECT_EQ(value, 2048u);
    EXPECT_EQ(d.ReadUnitSize(&value, nullptr, 0), PageRead::Done);
    EXPECT_EQ(value, 2048u);
    EXPECT_EQ(d.ReadTotalSectors(&value, nullptr), PageRead::Done);
    EXPECT_EQ(value, 64u * 2048);

    // The identity page carries the LUN it was read through.
    ASSERT_EQ(d.ReadInfoPage(kIdentity, buffer), 0);
    EXPECT_EQ(buffer[385], 0);
    ASSERT_EQ(e.ReadInfoPage(kIdentity, buffer), 0);
    // The same page read through E reports LUN 1.
    EXPECT_EQ(buffer[385], 1);

    // The fail count is written through D and read back through E, so it belongs to the device,
    // not to one LUN.
    EXPECT_EQ(d.WriteFailCount(3), 0);
    ASSERT_EQ(e.ReadInfoPage(kIdentity, buffer), 0);
    EXPECT_EQ(buffer[174], 3);

    EXPECT_EQ(d.SwitchFfapMode(), 0);
    EXPECT_EQ(d.SelectUnit(1), 0);
    // A unit that does not exist is refused with -2, the same return these tests see for refused
    // media access.
    EXPECT_EQ(d.SelectUnit(2), -2);

    Status s = status(d);
    // No password has been set yet, so the state is 0xA0.
    EXPECT_EQ(s.state, 0xA0);
    EXPECT_EQ(s.result, 0x00);
}

// Every malformed block must end in CHECK CONDITION (status 2) with fixed-format sense (0x70) and
// ILLEGAL REQUEST (sense key 5). The ASC at byte 12 tells the cases apart: 0x20 is an invalid
// operation code, 0x24 is an invalid field in the block and 0x21 is an address out of range.
TEST_F(Conformance, UnknownAndMalformedCommandsGetIllegalRequest)
{
    store().create(smallDrive(), true);
    std::uint8_t data[600] = {};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> cdb;
        platform::Direction dir;
        std::size_t length;
        std::uint8_t asc;
    };
    // In "write past the end", bytes 2–5 give address 0x00100000 = 1048576, which is beyond the
    // drive's 131072 sectors. In "write length not count x 512", byte 8 asks for 2 blocks but only
    // 512 bytes are sent.
    const Case cases[] = {
        {"unknown operation code", {0xC7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, platform::Direction::None, 0, 0x20},
        {"unknown page selector", {0x06, 0x05, 'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0}, platform::Direction::FromDevice, 528, 0x24},
        {"unknown 06 sub-code", {0x06, 0x77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, platform::Direction::None, 0, 0x24},
        {"unknown 0D sub-code", {0x0D, 0, 0, 0, 0, 0x09, 0, 0, 0, 0, 0, 0}, platform::Direction::FromDevice, 8, 0x24},
        {"unknown 0E sub-code", {0x0E, 0, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0}, platform::Direction::ToDevice, 512, 0x24},
        {"password block too short", {0x0E, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}, platform::Direction::ToDevice, 100, 0x24},
        {"status read as data out", {0x0D, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}, platform::Direction::ToDevice, 8, 0x24},
        {"write length not count x 512", {0x2A, 0, 0, 0, 0, 0, 0x50, 0, 2, 0x48, 0, 0}, platform::Direction::ToDevice, 512, 0x24},
        {"write past the end", {0x2A, 0, 0x00, 0x10, 0, 0, 0x50, 0, 1, 0x48, 0, 0}, platform::Direction::ToDevice, 512, 0x21},
        {"capacity of a missing unit", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0}, platform::Direction::FromDevice, 8, 0x24},
        {"block of three bytes", {0x12, 0, 0}, platform::Direction::FromDevice, 44, 0x24},
    };
    for (const auto& c : cases) {
        // Cases with no data phase pass a span of length 0.
        auto outcome = raw('D', c.cdb, c.dir, std::span(data, c.length));
        // The transport itself succeeds; the refusal shows only in the SCSI status and sense.
        EXPECT_EQ(outcome.osError, 0) << c.name;
        EXPECT_EQ(outcome.scsiStatus, 2) << c.name;
        EXPECT_EQ(outcome.sense[0], 0x70) << c.name;
        EXPECT_EQ(outcome.sense[2], 0x05) << c.name;
        EXPECT_EQ(outcome.sense[12], c.asc) << c.name;
    }
    // The drive still answers afterwards.
    CSCSICommander d{'D', kNullHandle};
    // A run of refused commands must leave the drive still answering.
    EXPECT_EQ(d.TestUnitReady(data), 0);
}

TEST_F(Conformance, InquirySignaturesAreConfigurable)
{
    struct Case {
        emulator::InquirySignature signature;
        int offset;
        std::string text;
    };
    // Only the short Pmap signature sits at offset 32; the others sit at 36.
    const Case cases[] = {
        {emulator::InquirySignature::Pmap1234, 36, "PMAP1234"},
        {emulator::InquirySignature::Pmap, 32, "PMAP"},
        {emulator::InquirySignature::Ffap1234, 36, "FFAP1234"},
        {emulator::InquirySignature::BNand123, 36, "bNAND123"},
    };
    for (const auto& c : cases) {
        // Each case uses its own serial, and the drive is unplugged at the end of the loop, so
        // every case looks at a fresh drive through the first letter of its first LUN.
        auto config = smallDrive(7, std::string("SIG") + c.text);
        config.signature = c.signature;
        const std::string serial = store().create(config, true);
        const char letter = store().get(serial).state.letters[0][0];
        CSCSICommander d{letter, kNullHandle};
        std::uint8_t inquiry[44] = {};
        ASSERT_EQ(d.Inquiry(inquiry), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + c.offset), c.text.size()), c.text);
        store().unplug(serial);
    }
}

// The sizes the SDK derives from the pages (total − reserved − public − AP for the secure
// area) equal what READ CAPACITY reports, for every RD form and with the INFO count.
TEST_F(Conformance, PageFiguresAgreeWithTheLunCapacities)
{
    struct Case {
        std::uint8_t type;
        emulator::RdFormat format;
        std::uint8_t layout;
        std::uint32_t unit;
        bool infoCount;
    };
    // The cases cover every RD form, several layout codes, the INFO count marker, unit sizes of
    // 2048, 4096 and 0x20000 sectors, and device types 7, 8, 21 and 3.
    const Case cases[] = {
        {7, emulator::RdFormat::A5, 0, 2048, false},        {7, emulator::RdFormat::A5Layout, 0xAD, 2048, false},
        {7, emulator::RdFormat::A5Layout, 0xDD, 2048, true}, {7, emulator::RdFormat::B5, 0, 2048, false},
        {8, emulator::RdFormat::A5, 0, 4096, true},         {21, emulator::RdFormat::B5, 0, 2048, false},
        {7, emulator::RdFormat::A5, 0, 0x20000, false},     {3, emulator::RdFormat::A5Layout, 0xAD, 2048, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // Every figure is a multiple of the unit: 64 units in total, 1 extra unit, 16 public
        // units, and 4 AP units only for type 21. With unit 0x20000 the total is 8388608 sectors,
        // which still fits in 32 bits.
        auto config = smallDrive(c.type, "FIG" + std::to_string(n++));
        config.rdFormat = c.format;
        config.rdLayoutCode = c.layout;
        config.unitSectors = c.unit;
        config.extraSectors = c.unit;
        config.totalSectors = c.unit * 64;
        config.publicSectors = c.unit * 16;
        config.apSectors = c.type == 21 ? c.unit * 4 : 0;
        config.infoSizeMarker = c.infoCount;
        const std::string serial = store().create(config, true);
        const auto device = store().get(serial);
        // lunSlots gives the role of each LUN, so the loops below can tell which areas the drive
        // actually exposes.
        const auto slots = emulator::lunSlots(config);

        CSCSICommander d{device.state.letters[0][0], kNullHandle};
        std::uint32_t unit = 0, total = 0;
        ASSERT_EQ(d.ReadUnitSize(&unit, nullptr, 0), PageRead::Done);
        EXPECT_EQ(unit, c.unit);
        ASSERT_EQ(d.ReadTotalSectors(&total, nullptr), PageRead::Done);
        EXPECT_EQ(total, config.totalSectors);
        std::uint8_t info[528] = {};
        ASSERT_EQ(d.ReadInfoPage(kInfo, info), 0);
        EXPECT_EQ(info[172], c.type);
        // Reserved sectors come from the INFO page, not from the config, so this checks the SDK's
        // reading of that page.
        const std::uint32_t reserved = InfoReservedSectors(info);

        std::int64_t publicSize = 0, apSize = 0;
        // The public and AP sizes stay at 0 unless a LUN with that role exists, so absent areas do
        // not lower the secure size.
        for (std::size_t lun = 0; lun < slots.size(); ++lun) {
            if (slots[lun].role == emulator::LunRole::Public || slots[lun].role == emulator::LunRole::Shared)
                publicSize = InfoPublicSectors(info);
            if (slots[lun].role == emulator::LunRole::Ap)
                apSize = InfoApSectors(info);
        }
        // For type 3, a public figure of 0 is taken to mean everything after the reserved sectors.
        // With no AP area, this makes the secure size come out as 0.
        if (c.type == 3 && publicSize == 0)
            publicSize = total - reserved;
        // Example for the first case: 131072 − 2048 − 32768 − 0 = 96256, if INFO reports the
        // single reserved unit. For type 21 with 8192 AP sectors, the result is 88064.
        const std::int64_t secureSize = total - reserved - publicSize - apSize;

        for (std::size_t lun = 0; lun < slots.size(); ++lun) {
            const auto role = slots[lun].role;
            // Shared and Public LUNs are both expected to show the public size.
            const std::int64_t expected = role == emulator::LunRole::Ap       ? apSize
                                          : role == emulator::LunRole::Secure ? secureSize
                                                                              : publicSize;
            EXPECT_EQ(capacity(d, static_cast<std::uint8_t>(lun)), expected) << "LUN " << lun;
        }
        // Type 8 has a single shared LUN. Setting the first password opens the secure area, so LUN
        // 0 switches to the secure size.
        if (c.type == 8) {
            // The shared LUN shows the secure area once logged in.
            ASSERT_EQ(setPassword(d, "pw"), 0);
            EXPECT_EQ(capacity(d, 0), secureSize);
        }
        store().unplug(serial);
    }
}

TEST_F(Conformance, SecurityStateMachine)
{
    store().create(smallDrive(), true);
    CSCSICommander d{'D', kNullHandle}, e{'E', kNullHandle};
    std::uint8_t buffer[528] = {};

    // First password: the secure area opens, the hint is kept.
    ASSERT_EQ(setPassword(d, "secret1", "a hint"), 0);
    // Setting the first password leaves the secure area open (state 0xA2).
    EXPECT_EQ(status(d).state, 0xA2);
    char hint[32] = {};
    // The hint is read through E, which shows it is kept per device.
    ASSERT_EQ(e.ReadHint(hint, sizeof hint), PageRead::Done);
    EXPECT_STREQ(hint, "a hint");

    // Logging out needs the password on this device.
    ASSERT_EQ(submit(e, "wrong"), 0);
    EXPECT_EQ(status(e).state, 0xA2);
    EXPECT_EQ(status(e).result, 0xB0);
    ASSERT_EQ(submit(e, "secret1"), 0);
    // The right password locks the area (state 0xA1) and clears the result.
    EXPECT_EQ(status(e).state, 0xA1);
    EXPECT_EQ(status(e).result, 0x00);

    // Locked: media access to the secure LUN is refused with NOT READY, medium not present,
    // while INQUIRY, the pages, MODE SENSE and the vendor commands are still answered.
    std::uint8_t sense[32] = {};
    // The sense is NOT READY (key 2) with ASC 0x3A, medium not present.
    EXPECT_EQ(d.TestUnitReady(sense), -2);
    EXPECT_EQ(sense[2], 0x02);
    EXPECT_EQ(sense[12], 0x3A);
    EXPECT_EQ(capacity(d, 0), -1);
    std::vector<std::uint8_t> sector(512, 0x5A);
    EXPECT_EQ(d.WriteSectors(0, 1, sector.data(), 0, 1), -2);
    EXPECT_EQ(d.Inquiry(buffer), 0);
    EXPECT_EQ(d.ReadInfoPage(kRd, buffer), 0);
    std::uint8_t flag = 0;
    EXPECT_EQ(d.ReadWriteProtect(&flag, 0), 0);
    EXPECT_EQ(status(d).state, 0xA1);
    // The public LUN on E keeps working while the secure LUN is locked.
    EXPECT_EQ(e.TestUnitReady(sense), 0);
    EXPECT_EQ(capacity(e, 1), 16 * 2048);

    // Login: a wrong password keeps the lock and sets 0xB0; the right one opens.
    ASSERT_EQ(submit(d, "secret2"), 0);
    EXPECT_EQ(status(d).state, 0xA1);
    EXPECT_EQ(status(d).result, 0xB0);
    ASSERT_EQ(submit(d, "secret1"), 0);
    EXPECT_EQ(status(d).state, 0xA2);
    EXPECT_EQ(status(d).result, 0x00);
    EXPECT_EQ(d.WriteSectors(0, 1, sector.data(), 0, 1), 0);

    // Change: the old password must match; the lock state stays.
    ASSERT_EQ(d.WritePasswordAndHint("nope", 4, "secret2", 7, "h2", 2, false), 0);
    EXPECT_EQ(status(d).result, 0xB0);
    ASSERT_EQ(d.WritePasswordAndHint("secret1", 7, "secret2", 7, "h2", 2, false), 0);
    EXPECT_EQ(status(d).result, 0x00);
    EXPECT_EQ(status(d).state, 0xA2);
    // Submitting while open logs out again, so the next change is made while locked.
    ASSERT_EQ(submit(d, "secret2"), 0);
    EXPECT_EQ(status(d).state, 0xA1);
    // A change while locked keeps the lock. The null hint passes no new hint.
    ASSERT_EQ(d.WritePasswordAndHint("secret2", 7, "secret3", 7, nullptr, 0, false), 0);
    EXPECT_EQ(status(d).state, 0xA1);

    // A password sent with its terminating zero is the same password.
    ASSERT_EQ(d.SubmitPassword("secret3", 8, false), 0);
    EXPECT_EQ(status(d).state, 0xA2);

    // Remove: no new password.
    ASSERT_EQ(d.WritePasswordAndHint("secret3", 7, nullptr, 0, nullptr, 0, false), 0);
    EXPECT_EQ(status(d).state, 0xA0);
    // The buffer is filled with 1s first, so a zero first byte proves the hint was cleared rather
    // than left over.
    std::memset(hint, 1, sizeof hint);
    ASSERT_EQ(e.ReadHint(hint, sizeof hint), PageRead::Done);
    EXPECT_EQ(hint[0], 0);
}

TEST_F(Conformance, PrepareSecurityChangeErasesPasswordCounterAndSecureArea)
{
    const std::string serial = store().create(smallDrive(), true);
    CSCSICommander d{'D', kNullHandle};
    std::vector<std::uint8_t> sector(512, 0x77);
    ASSERT_EQ(setPassword(d, "secret1"), 0);
    ASSERT_EQ(d.WriteSectors(7, 1, sector.data(), 0, 1), 0);
    ASSERT_EQ(submit(d, "secret1"), 0);  // logged out
    // The fail count is set to 5, so the reset to 0 below shows the erase.
    ASSERT_EQ(d.WriteFailCount(5), 0);

    std::uint8_t state = 0, result = 0;
    // The last two arguments are passed as true and 20 here and in SetPartitionBoundary.
    ASSERT_EQ(d.PrepareSecurityChange(&state, &result, true, 20), 0);
    EXPECT_EQ(state, 0xA0);
    EXPECT_EQ(result, 0x00);
    std::uint8_t identity[528] = {};
    ASSERT_EQ(d.ReadInfoPage(kIdentity, identity), 0);
    EXPECT_EQ(identity[174], 0);
    // The buffer is filled with 1s, so reading back all zeros proves that sector 7, written
    // earlier, was erased.
    std::vector<std::uint8_t> back(512, 1);
    ASSERT_EQ(store().readLun(serial, 0, 7 * 512, back), emulator::LunRead::Ok);
    EXPECT_EQ(back, std::vector<std::uint8_t>(512, 0));
    // With no password, anything opens nothing and changes nothing.
    ASSERT_EQ(submit(d, "secret1"), 0);
    EXPECT_EQ(status(d).state, 0xA0);
}

TEST_F(Conformance, PartitionBoundaryMovesAndResizesTheLuns)
{
    const std::string serial = store().create(smallDrive(), true);
    CSCSICommander e{'E', kNullHandle};
    std::uint8_t state = 0, result = 0;
    struct Case {
        std::uint32_t publicSectors;
        std::uint8_t result;
    };
    // 64 units minus the reserved one leave 63 units to split. A boundary must be a whole number
    // of units, must leave at least one public unit and at least one secure unit.
    const Case cases[] = {
        {10 * 2048, 0x00},
        {10 * 2048 + 1, 0xB0},  // not a whole number of units
        {0, 0xB0},
        {63 * 2048, 0xB0},      // leaves no unit for the secure area
        {62 * 2048, 0x00},
    };
    for (const auto& c : cases) {
        // The capacity is recorded before each attempt, so a refusal can be shown to leave the LUN
        // unchanged.
        const std::int64_t before = capacity(e, 1);
        ASSERT_EQ(e.SetPartitionBoundary(c.publicSectors, &state, &result, true, 20), 0);
        EXPECT_EQ(result, c.result) << c.publicSectors;
        if (c.result == 0) {
            EXPECT_EQ(capacity(e, 1), c.publicSectors);
            // Example: 10 public units leave 63×2048 − 20480 = 108544 secure sectors.
            EXPECT_EQ(capacity(e, 0), 63 * 2048 - c.publicSectors);
            std::uint8_t info[528] = {};
            ASSERT_EQ(e.ReadInfoPage(kInfo, info), 0);
            EXPECT_EQ(InfoPublicSectors(info), c.publicSectors);
        } else {
            EXPECT_EQ(capacity(e, 1), before);
        }
    }
    // Refused while the secure area is locked.
    ASSERT_EQ(setPassword(e, "pw"), 0);
    // Submitting right after the first password logs out, so the area is locked when the boundary
    // is asked for.
    ASSERT_EQ(submit(e, "pw"), 0);
    ASSERT_EQ(e.SetPartitionBoundary(8 * 2048, &state, &result, true, 20), 0);
    EXPECT_EQ(result, 0xB0);
    // The stored boundary stays at the last accepted value, 62 units.
    EXPECT_EQ(store().get(serial).state.publicSectors, 62u * 2048);
}

TEST_F(Conformance, SharedDeviceShowsOneAreaAtATime)
{
    auto config = smallDrive(8);
    const std::string serial = store().create(config, true);
    // 63×2048 − 16×2048 = 96256 secure sectors.
    const std::int64_t publicSize = 16 * 2048, secureSize = 63 * 2048 - 16 * 2048;
    CSCSICommander d{'D', kNullHandle};
    std::vector<std::uint8_t> marker(512, 0xAB);

    EXPECT_EQ(capacity(d, 0), publicSize);
    // Before any password, LUN 0 shows the public area, so the marker lands there.
    ASSERT_EQ(d.WriteSectors(0, 1, marker.data(), 0, 1), 0);  // into the public area
    ASSERT_EQ(setPassword(d, "9748"), 0);
    EXPECT_EQ(capacity(d, 0), secureSize);
    std::vector<std::uint8_t> seen(512);
    // readLun reads what LUN 0 shows right now. Zeros mean the secure area is being shown, not the
    // marker.
    ASSERT_EQ(store().readLun(serial, 0, 0, seen), emulator::LunRead::Ok);
    EXPECT_EQ(seen, std::vector<std::uint8_t>(512, 0));  // the secure area is shown

    // Logging out of a shared device needs no password (an all-zero block).
    ASSERT_EQ(d.SubmitPassword("", 0, false), 0);
    EXPECT_EQ(status(d).state, 0xA1);
    EXPECT_EQ(capacity(d, 0), publicSize);
    ASSERT_EQ(store().readLun(serial, 0, 0, seen), emulator::LunRead::Ok);
    // The marker reappears, so switching areas keeps the public area's contents.
    EXPECT_EQ(seen, marker);
    ASSERT_EQ(submit(d, "1234"), 0);
    EXPECT_EQ(status(d).result, 0xB0);
    ASSERT_EQ(submit(d, "9748"), 0);
    EXPECT_EQ(status(d).state, 0xA2);
}

TEST_F(Conformance, FlagsOfTheRdPageAndModeSense)
{
    auto config = smallDrive();
    config.writeProtect = true;
    config.rdWriteProtect = true;
    config.logoutWithoutPassword = true;
    store().create(config, true);
    CSCSICommander d{'D', kNullHandle};
    std::uint8_t flag = 0;
    ASSERT_EQ(d.ReadWriteProtect(&flag, 0), 0);
    // The volume write protect comes from writeProtect, and the RD flag from rdWriteProtect.
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(d.ReadRdFlag(&flag), PageRead::Done);
    EXPECT_EQ(flag, 1);
    std::uint8_t rd[528] = {};
    std::uint32_t unit = 0;
    ASSERT_EQ(d.ReadUnitSize(&unit, rd, sizeof rd), PageRead::Done);
    // With these settings the RD page carries 'f' at byte 302.
    EXPECT_EQ(rd[302], 'f');

    std::vector<std::uint8_t> sector(512, 1);
    auto outcome = raw('E', {0x2A, 0, 0, 0, 0, 0, 0x50, 0, 1, 0x48, 0, 0}, platform::Direction::ToDevice, sector);
    EXPECT_EQ(outcome.scsiStatus, 2);
    // A write to the public LUN is refused with sense key 7 because of the write protection.
    EXPECT_EQ(outcome.sense[2], 0x07);  // DATA PROTECT

    // The mark lets a logged-in device lock with an all-zero block.
    ASSERT_EQ(setPassword(d, "secret1"), 0);
    // With logoutWithoutPassword set, an empty block locks a logged-in device even though it is
    // not a shared device.
    ASSERT_EQ(d.SubmitPassword("", 0, false), 0);
    EXPECT_EQ(status(d).state, 0xA1);
}

TEST_F(Conformance, CdromApLun)
{
    auto config = smallDrive(21);
    config.apSectors = 4 * 2048;
    store().create(config, true);  // D: AP CD-ROM (LUN 0), E: secure (LUN 1)
    CSCSICommander d{'D', kNullHandle};
    std::uint8_t inquiry[44] = {}, reply[8] = {};
    ASSERT_EQ(d.Inquiry(inquiry), 0);
    // Peripheral type 5 is a CD/DVD device.
    EXPECT_EQ(inquiry[0], 0x05);
    ASSERT_EQ(d.ReadCapacity(reply, 0), 0);
    // 8192 sectors of 512 bytes make 2048 blocks of 2048 bytes, so the last block address is 2047.
    EXPECT_EQ(be32(reply), 4u * 2048 / 4 - 1);
    EXPECT_EQ(be32(reply + 4), 2048u);
    std::uint8_t flag = 0;
    ASSERT_EQ(d.ReadWriteProtect(&flag, 0), 0);
    EXPECT_EQ(flag, 1);
    // The host reports the AP LUN as a CD-ROM and the secure LUN as removable.
    EXPECT_EQ(platform::current().drives().driveType('D'), platform::DriveType::CdRom);
    EXPECT_EQ(platform::current().drives().driveType('E'), platform::DriveType::Removable);
}

TEST_F(Conformance, WritesLandAtTheLunOffsetInTheImage)
{
    const std::string serial = store().create(smallDrive(), true);
    const auto summary = store().get(serial);
    CSCSICommander d{'D', kNullHandle}, e{'E', kNullHandle};
    std::vector<std::uint8_t> a(2 * 512, 0xA1), b(512, 0xB2);
    ASSERT_EQ(d.WriteSectors(10, 2, a.data(), 0, 1), 0);       // secure LUN 0
    ASSERT_EQ(e.WriteSectorDirect(5, 1, b.data(), 1, 1), 0);   // public LUN 1, named in the block

    // areaMap gives the image sector where each area starts. It uses the current boundary, which a
    // resize can move.
    const auto areas = emulator::areaMap(summary.config, summary.state.publicSectors);
    std::ifstream image(store().imagePath(serial), std::ios::binary);
    std::vector<std::uint8_t> got(512);
    // The seek is in bytes. It checks sector 11, the second of the two written at 10.
    image.seekg(static_cast<std::streamoff>((areas.secureStart + 11) * 512));
    image.read(reinterpret_cast<char*>(got.data()), 512);
    EXPECT_EQ(got, std::vector<std::uint8_t>(512, 0xA1));
    image.seekg(static_cast<std::streamoff>((areas.publicStart + 5) * 512));
    image.read(reinterpret_cast<char*>(got.data()), 512);
    EXPECT_EQ(got, b);

    // 06 86 clears sectors again.
    CSCSICommander_FF01 clearer{'D', kNullHandle};
    ASSERT_EQ(clearer.Execute(10, 2, 0, 0), 0);
    std::vector<std::uint8_t> back(1024, 1);
    ASSERT_EQ(store().readLun(serial, 0, 10 * 512, back), emulator::LunRead::Ok);
    EXPECT_EQ(back, std::vector<std::uint8_t>(1024, 0));
}

}  // namespace
