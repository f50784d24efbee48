// HID collections of the Linux host through hidraw: report lengths from the report
// descriptor, report framing, time limits, strings through usbfs and the device's attributes.
#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>

#include "platform/OsError.h"
#include "platform/linux/HidCollections.h"
#include "platform/linux/LinuxHid.h"
#include "platform/linux/ReportDescriptor.h"
#include "platform/linux/UsbControl.h"
#include "tests/platform/linux/LinuxTree.h"

namespace {

using namespace platform::linuxhost;
using lxtest::Bytes;
namespace oserr = platform::oserr;

// One vendor-page collection: a 64-byte input and a 64-byte output report, no report ids.
const Bytes kVendorReports{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x00,
                           0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x09, 0x03, 0x91, 0x02, 0xC0};

// Each length counts one byte for the report id, even when reports have no ids. So 64-byte reports
// come back as 65. A direction with no reports gives 0. An item cut short by the end of the
// descriptor gives no lengths at all, not partial ones.
TEST(ReportDescriptor, LengthsOfTheLongestReportsWithTheIdByte)
{
    struct Case {
        const char* what;
        Bytes descriptor;
        std::optional<ReportLengths> lengths;
    };
    const Case cases[] = {
        {"64-byte reports", kVendorReports, ReportLengths{65, 65, false}},
        {"numbered reports: the longest counts",
         {0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x95, 0x04, 0x91, 0x02, 0x85, 0x02, 0x95, 0x20,
          0x81, 0x02, 0xC0},
         ReportLengths{33, 5, true}},
        {"bits round up to bytes", {0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x04, 0x95, 0x01, 0x81, 0x03},
         ReportLengths{2, 0, false}},
        {"push and pop keep the globals",
         {0x75, 0x08, 0x95, 0x02, 0xA4, 0x95, 0x10, 0x81, 0x02, 0xB4, 0x81, 0x02},
         ReportLengths{19, 0, false}},
        {"a two-byte count and a long item skipped",
         {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x96, 0x00, 0x01, 0x91, 0x02}, ReportLengths{0, 257, false}},
        {"an item past the end", {0x75, 0x08, 0x96, 0x00}, std::nullopt},
        {"a long item past the end", {0xFE, 0x05, 0x10}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto lengths = parseReportDescriptor(c.descriptor);
        // The ASSERT stops this case before the dereferences below whenever exactly one side is
        // empty. The continue then skips the cases where both are empty.
        ASSERT_EQ(lengths.has_value(), c.lengths.has_value()) << c.what;
        if (!lengths)
            continue;
        EXPECT_EQ(lengths->input, c.lengths->input) << c.what;
        EXPECT_EQ(lengths->output, c.lengths->output) << c.what;
        EXPECT_EQ(lengths->numbered, c.lengths->numbered) << c.what;
    }
}

// These are the fields of a standard GET_DESCRIPTOR request: device-to-host (0x80), request 6,
// wValue of type in the high byte and index in the low byte, and wLength equal to the room in the
// buffer. Only string descriptors past index 0 carry the language 0x0409. String 0, which is the
// language list, and device and configuration descriptors use 0.
TEST(UsbControl, DescriptorTransferFields)
{
    std::uint8_t buffer[255];
    struct Case {
        std::uint16_t wValue, wIndex;
        std::size_t room;
    };
    for (const Case& c : {Case{0x0300, 0, 255}, Case{0x0305, 0x0409, 16}, Case{0x0100, 0, 18}, Case{0x0200, 0, 9}}) {
        const auto t = descriptorTransfer(c.wValue, std::span(buffer, c.room));
        EXPECT_EQ(t.bRequestType, 0x80);
        EXPECT_EQ(t.bRequest, 6);
        EXPECT_EQ(t.wValue, c.wValue);
        EXPECT_EQ(t.wIndex, c.wIndex) << c.wValue;
        EXPECT_EQ(t.wLength, c.room);
        EXPECT_EQ(t.timeout, 1000u);
        EXPECT_EQ(t.data, buffer);
    }
    // The bus and device numbers are zero-padded to three digits.
    EXPECT_EQ(usbfsNode(1, 4), "/dev/bus/usb/001/004");
    EXPECT_EQ(usbfsNode(12, 127), "/dev/bus/usb/012/127");
}

// One drive with a mass-storage LUN and hidraw1 sits at "1-2" as devnum 5. Each test starts with
// its only collection open.
class LinuxHidTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.rootHub(1, "0000:00:14.0", 8);
        lxtest::MadeUpDrive made;
        made.usbName = "1-2";
        made.devnum = 5;
        made.serial = "CV00000042";
        made.productId = 0xE001;
        made.hidraw = 1;
        made.reportDescriptor = kVendorReports;
        made.luns = {{"sdb", 8, 16}};
        tree.drive(made);
        node = tree.hidraw(1);
        usb = tree.usbfs(1, 5);
        const auto collections = hidCollections(kernel);
        ASSERT_EQ(collections.size(), 1u);
        // Starting at -1 shows that a successful open writes 0.
        int osError = -1;
        handle = hid.open(collections[0].path, osError);
        ASSERT_NE(handle, platform::kInvalidHandle);
        EXPECT_EQ(osError, 0);
    }
    void TearDown() override
    {
        hid.close(handle);
        // After the close no descriptor may stay open, so every call in a test must close whatever
        // it opens.
        EXPECT_EQ(kernel.openDescriptors(), 0u);
    }

    testsupport::FakeKernel kernel;
    lxtest::LinuxTree tree{kernel};
    LinuxHid hid{kernel};
    std::shared_ptr<lxtest::HidrawState> node;
    std::shared_ptr<lxtest::UsbfsState> usb;
    platform::OsHandle handle = platform::kInvalidHandle;
};

TEST_F(LinuxHidTest, ReportsTravelWithTheirIdOnTheSeamAndWithoutItFromHidraw)
{
    platform::HidCaps caps;
    ASSERT_TRUE(hid.caps(handle, caps));
    EXPECT_EQ(caps.inputReportLength, 65);
    EXPECT_EQ(caps.outputReportLength, 65);
    EXPECT_TRUE(hid.setNumInputBuffers(handle, 64));

    Bytes report(65, 0);
    report[1] = 'T';
    report[64] = 0xEE;
    // The report is 65 bytes: the id 0 followed by 64 bytes of data. It reaches hidraw unchanged,
    // id included.
    const auto written = hid.write(handle, report, 1000);
    EXPECT_EQ(written.osError, 0);
    EXPECT_EQ(written.bytes, 65u);
    ASSERT_EQ(node->written.size(), 1u);
    EXPECT_EQ(node->written[0], report);  // hidraw takes the id (0) first
    // A report one byte shorter than outputReportLength is refused before anything is written.
    EXPECT_EQ(hid.write(handle, Bytes(64, 0), 1000).osError, oserr::kInvalidParameter);

    Bytes payload(64);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i + 1);
    // hidraw queues 64 bytes with no id. The read puts a 0 id in front, so 65 bytes are counted.
    // The 0xCC fill shows that byte 0 really was written.
    node->input.push_back(payload);
    Bytes buffer(65, 0xCC);
    const auto read = hid.read(handle, buffer, 5000);
    EXPECT_EQ(read.osError, 0);
    EXPECT_FALSE(read.timedOut);
    EXPECT_EQ(read.bytes, 65u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end()), payload);
    // The time limit reaches poll unchanged, in milliseconds.
    EXPECT_EQ(node->pollTimeouts.back(), 5000);

    Bytes small(64);
    // A buffer shorter than inputReportLength fails, even though the queue is empty.
    EXPECT_EQ(hid.read(handle, small, 10).osError, oserr::kInsufficientBuffer);
}

TEST_F(LinuxHidTest, ReadWaitsOutItsTimeLimitAndSeesTheDeviceGo)
{
    Bytes buffer(65);
    // With nothing queued, poll runs out the whole limit. The result is both timedOut and
    // kWaitTimeout, with 0 bytes.
    const auto nothing = hid.read(handle, buffer, 250);
    EXPECT_TRUE(nothing.timedOut);
    EXPECT_EQ(nothing.osError, oserr::kWaitTimeout);
    EXPECT_EQ(nothing.bytes, 0u);
    EXPECT_EQ(node->pollTimeouts.back(), 250);

    // A hang-up counts as the device being gone, not as a timeout. It stays set on the node, so
    // the write that follows fails the same way.
    node->revents = POLLHUP;
    const auto gone = hid.read(handle, buffer, 250);
    EXPECT_FALSE(gone.timedOut);
    EXPECT_EQ(gone.osError, oserr::kDeviceNotConnected);
    EXPECT_EQ(hid.write(handle, Bytes(65, 0), 250).osError, oserr::kDeviceNotConnected);
    // A value that open never returned is refused as a handle.
    EXPECT_EQ(hid.read(0x7777, buffer, 1).osError, oserr::kInvalidHandle);
}

TEST_F(LinuxHidTest, StringsAttributesAndSerialOfTheUsbDevice)
{
    // The string descriptor has bLength 10 and type 3, followed by four UTF-16 code units.
    usb->descriptors[0x0306] = {10, 3, 'E', 0, 'r', 0, 'r', 0, '!', 0};
    std::uint8_t text[16];
    std::fill(std::begin(text), std::end(text), 0xCC);
    ASSERT_TRUE(hid.indexedString(handle, 6, text));
    EXPECT_EQ(text[0], 'E');
    EXPECT_EQ(text[6], '!');
    // The 8 bytes of UTF-16 fill text[0..7], and text[8] gets a terminator. text[15] shows the
    // 0xCC fill was overwritten through to the end of the buffer.
    EXPECT_EQ(text[8], 0);  // terminated where there is room
    EXPECT_EQ(text[15], 0);
    // One control transfer is made per string, asking for the 0x0409 language.
    ASSERT_EQ(usb->seen.size(), 1u);
    EXPECT_EQ(usb->seen[0].wValue, 0x0306);
    EXPECT_EQ(usb->seen[0].wIndex, 0x0409);
    // Index 7 has no descriptor, so the fake node stalls and the call returns false.
    EXPECT_FALSE(hid.indexedString(handle, 7, text));  // the device stalls

    platform::HidAttributes attributes;
    ASSERT_TRUE(hid.attributes(handle, attributes));
    EXPECT_EQ(attributes.vendorId, 0x3C7A);
    EXPECT_EQ(attributes.productId, 0xE001);
    EXPECT_EQ(attributes.versionNumber, 0x0100);
    std::u16string serial;
    ASSERT_TRUE(hid.serialString(handle, serial));
    EXPECT_EQ(serial, u"CV00000042");
    // The single descriptor left is the hidraw handle itself. The usbfs node opened for the
    // transfers has already been closed.
    EXPECT_EQ(kernel.openDescriptors(), 1u);  // the usbfs node was let go

    int osError = 0;
    // The path has the right ids but a different serial segment, so it names no collection and
    // open fails with kFileNotFound.
    EXPECT_EQ(hid.open("\\\\?\\hid#vid_3c7a&pid_e001#7&other&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}", osError),
              platform::kInvalidHandle);
    EXPECT_EQ(osError, oserr::kFileNotFound);
}

}  // namespace
