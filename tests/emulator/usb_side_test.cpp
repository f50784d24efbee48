// The drive's USB identity byte by byte, and its switch into HID mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/UsbDevice.h"
#include "emulator/UsbIdentity.h"

namespace {

using emulator::ControllerState;
using emulator::DeviceConfig;
using Bytes = std::vector<std::uint8_t>;

DeviceConfig drive(std::uint8_t hidType = 1)
{
    DeviceConfig c;
    c.serial = "SN42";
    c.hidType = hidType;
    return c;
}

ControllerState hidMode()
{
    ControllerState s;
    s.hidMode = true;
    return s;
}

std::u16string textOf(const Bytes& descriptor)
{
    std::u16string t;
    for (std::size_t i = 2; i + 1 < descriptor.size(); i += 2)
        t += static_cast<char16_t>(descriptor[i] | (descriptor[i + 1] << 8));
    return t;
}

TEST(UsbIdentity, DeviceDescriptorShowsTheIdsOfTheMode)
{
    const auto storage = emulator::deviceDescriptor(drive(), ControllerState{});
    EXPECT_EQ(Bytes(storage.begin(), storage.end()),
              (Bytes{18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x7A, 0x3C, 0xC1, 0x5E, 0x00, 0x01, 1, 2, 3, 1}));
    // Type 1 takes another product id in HID mode: the storage one with 0xE in its top four bits.
    const auto type1 = emulator::deviceDescriptor(drive(1), hidMode());
    EXPECT_EQ(type1[10] | (type1[11] << 8), 0xEEC1);
    DeviceConfig own = drive(1);
    own.hidProductId = 0x1234;
    EXPECT_EQ(emulator::deviceDescriptor(own, hidMode())[10], 0x34);
    // Type 2 keeps its ids.
    const auto type2 = emulator::deviceDescriptor(drive(2), hidMode());
    EXPECT_EQ(type2[10] | (type2[11] << 8), 0x5EC1);
    DeviceConfig noSerial = drive();
    noSerial.serialPresent = false;
    EXPECT_EQ(emulator::deviceDescriptor(noSerial, ControllerState{})[16], 0);
}

TEST(UsbIdentity, ConfigurationGainsTheHidInterfaceInHidMode)
{
    EXPECT_EQ(emulator::configurationDescriptor(ControllerState{}),
              (Bytes{9, 2, 32, 0, 1, 1, 0, 0x80, 50,        // configuration, one interface
                     9, 4, 0, 0, 2, 0x08, 0x06, 0x50, 0,    // mass storage, bulk only
                     7, 5, 0x81, 2, 64, 0, 0,               // bulk in
                     7, 5, 0x02, 2, 64, 0, 0}));            // bulk out, 64-byte packets
    const Bytes hid = emulator::configurationDescriptor(hidMode());
    ASSERT_EQ(hid.size(), 32u + 9 + 9 + 7 + 7);
    EXPECT_EQ(hid[2], hid.size());
    EXPECT_EQ(hid[4], 2);  // two interfaces
    EXPECT_EQ(Bytes(hid.begin() + 32, hid.end()),
              (Bytes{9, 4, 1, 0, 2, 0x03, 0, 0, 0,                             // HID interface
                     9, 0x21, 0x11, 0x01, 0, 1, 0x22,
                     static_cast<std::uint8_t>(emulator::hidReportDescriptor().size()), 0,
                     7, 5, 0x83, 3, 64, 0, 1,                                  // interrupt in
                     7, 5, 0x04, 3, 64, 0, 1}));                               // interrupt out
    EXPECT_EQ(emulator::endpointDescriptors(hidMode()).size(), 4u);
    // 64-byte reports each way (report size 8 bits, count 64, input and output items).
    const Bytes report = emulator::hidReportDescriptor();
    EXPECT_EQ(report.size(), 27u);
    EXPECT_EQ(report[15], 0x40);
    EXPECT_EQ(report[21], 0x40);
}

TEST(UsbIdentity, StringDescriptors)
{
    const DeviceConfig c = drive();
    EXPECT_EQ(*emulator::stringDescriptor(c, {}, 0), (Bytes{4, 3, 0x09, 0x04}));
    EXPECT_EQ(*emulator::stringDescriptor(c, {}, 3), (Bytes{10, 3, 'S', 0, 'N', 0, '4', 0, '2', 0}));
    EXPECT_EQ(textOf(*emulator::stringDescriptor(c, {}, 1)), u"Corvane");
    // 5 and 6 fit the 16-byte request they are read with.
    for (std::uint8_t index : {5, 6}) {
        const auto s = emulator::stringDescriptor(c, {}, index);
        ASSERT_TRUE(s);
        EXPECT_LE(s->size(), 16u);
        EXPECT_EQ((*s)[0], s->size());
    }
    EXPECT_FALSE(emulator::stringDescriptor(c, {}, 7));
    DeviceConfig noSerial = c;
    noSerial.serialPresent = false;
    EXPECT_FALSE(emulator::stringDescriptor(noSerial, {}, 3));
}

TEST(UsbIdentity, IdentificationOfBothTypes)
{
    // Type 1: "U3", the storage-mode ids at characters 21..28, in either mode.
    for (const ControllerState& state : {ControllerState{}, hidMode()}) {
        const std::u16string t1 = emulator::identificationText(drive(1), state);
        EXPECT_EQ(t1.substr(0, 2), u"U3");
        EXPECT_EQ(t1.substr(21, 8), u"3C7A5EC1");
    }
    // Type 2: "32", bit 1 of character 4 only in HID mode.
    const std::u16string storage = emulator::identificationText(drive(2), {});
    const std::u16string hid = emulator::identificationText(drive(2), hidMode());
    EXPECT_EQ(storage.substr(0, 2), u"32");
    EXPECT_EQ(storage[4] & 0x02, 0);
    EXPECT_EQ(hid[4] & 0x02, 0x02);
    EXPECT_EQ(textOf(*emulator::stringDescriptor(drive(2), hidMode(), 4)), hid);
}

// Reads the strings in order; whether the drive ends up in HID mode.
bool switchesAfter(const std::vector<std::uint8_t>& strings)
{
    ControllerState s;
    for (std::uint8_t index : strings)
        emulator::answerDescriptor(drive(), s, static_cast<std::uint16_t>(0x0300 | index), 0);
    return s.hidMode;
}

TEST(ModeSwitch, OnlyTheWholeSequenceInARowSwitches)
{
    struct Case {
        std::vector<std::uint8_t> strings;
        bool switches;
    } cases[] = {
        {{5, 5, 6, 6, 5, 5}, true},
        {{3, 4, 5, 5, 6, 6, 5, 5}, true},
        {{5, 5, 5, 6, 6, 5, 5}, true},  // a third 5 still leaves the last two as a start
        {{5, 5, 6, 6, 5}, false},
        {{5, 5, 6, 6, 6, 5, 5}, false},
        {{5, 5, 6, 3, 6, 5, 5}, false},
        {{6, 6, 5, 5, 6, 6}, false},
    };
    for (const auto& c : cases) {
        std::string text;
        for (auto i : c.strings)
            text += std::to_string(i) + " ";
        EXPECT_EQ(switchesAfter(c.strings), c.switches) << text;
    }
}

TEST(ModeSwitch, TheDriveIsAwayForAWhileThenBackWithItsHidIds)
{
    const DeviceConfig c = drive(1);
    ControllerState s;
    const std::uint64_t at = 50'000;
    for (std::uint8_t index : {5, 5, 6, 6, 5})
        ASSERT_TRUE(emulator::answerDescriptor(c, s, static_cast<std::uint16_t>(0x0300 | index), at));
    // The request that completes the sequence is still answered.
    ASSERT_TRUE(emulator::answerDescriptor(c, s, 0x0305, at));
    EXPECT_TRUE(s.hidMode);

    EXPECT_FALSE(emulator::onPort(s, at));
    EXPECT_FALSE(emulator::answerDescriptor(c, s, 0x0100, at + emulator::kReenumerationMs - 1));
    const auto back = emulator::answerDescriptor(c, s, 0x0100, at + emulator::kReenumerationMs);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[10] | ((*back)[11] << 8), 0xEEC1);
    EXPECT_EQ(s.reenumeratingUntilMs, 0u);

    // In HID mode the strings switch nothing again.
    for (std::uint8_t index : {5, 5, 6, 6, 5, 5})
        emulator::answerDescriptor(c, s, static_cast<std::uint16_t>(0x0300 | index), at + 60'000);
    EXPECT_TRUE(emulator::onPort(s, at + 60'000));
}

TEST(ModeSwitch, ADeadlineFromAnotherClockCountsAsPassed)
{
    ControllerState s;
    s.hidMode = true;
    s.reenumeratingUntilMs = 10'000'000;
    EXPECT_TRUE(emulator::onPort(s, 0));  // far beyond one re-enumeration from here
    EXPECT_FALSE(emulator::onPort(s, 10'000'000 - emulator::kReenumerationMs));
}

}  // namespace
