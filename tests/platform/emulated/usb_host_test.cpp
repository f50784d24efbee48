// The emulated host's USB tree, HID collections and interface lists over the stand-in drives,
// read with the SDK's own record parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "emulator/UsbDevice.h"
#include "platform/OsError.h"
#include "platform/emulated/UsbTopology.h"
#include "sdk/discovery/UsbDescriptors.h"
#include "sdk/discovery/UsbRecords.h"
#include "sdk/transport/HidReports.h"
#include "tests/support/StandInFixture.h"

namespace {

namespace oserr = platform::oserr;
using platform::InterfaceClass;
using Bytes = std::vector<std::uint8_t>;

// Tests the emulated host's USB hub tree, device-interface lists and HID collections using the
// SDK's record builders and parsers, on top of the host and drive store from StandInFixture. The
// helpers walk the tree as a hub driver does. They open a controller or hub by path and fetch a
// name record in two control calls. They then ask a hub port for connection information or
// descriptors. switchToHid sends the string-descriptor reads that make a drive drop off and come
// back in HID mode. switchedDrive creates the first drive, switches it and advances the virtual
// clock past the re-enumeration delay.
class UsbHost : public StandInFixture {
protected:
    platform::UsbHubs& usb() { return host.usbHubs(); }
    platform::Hid& hid() { return host.hid(); }

    // A name record read the hub driver's way: the length first, then the whole.
    std::optional<std::string> name(platform::OsHandle h, std::uint32_t code, std::size_t header,
                                    std::optional<std::uint32_t> port = std::nullopt)
    {
        // The first buffer holds only the header, so the first call just reports how long the full
        // record is.
        Bytes head(header, 0);
        // Per-port codes carry the port number in the first byte, cut to 8 bits.
        if (port)
            head[0] = static_cast<std::uint8_t>(*port);
        std::uint32_t returned = 0;
        // Any nonzero result means the record is unavailable, and the caller gets nullopt instead
        // of an empty name.
        if (usb().control(h, code, head, head, returned) != 0)
            return std::nullopt;
        // The second buffer is sized from the length that the first call wrote into the header.
        Bytes whole(ActualLengthOf(head, header), 0);
        if (port)
            whole[0] = static_cast<std::uint8_t>(*port);
        // A short answer counts as failure too, because returned must equal the whole buffer's
        // size.
        if (usb().control(h, code, whole, whole, returned) != 0 || returned != whole.size())
            return std::nullopt;
        // The name is taken from the bytes after the header.
        return NameOf(whole, header, 2048);
    }

    std::string rootHubOf(const std::string& controller)
    {
        // EXPECT rather than ASSERT lets a bad controller path show up as an empty root-hub name,
        // so the test can still compare results.
        int osError = 0;
        const auto h = usb().open(controller, osError);
        EXPECT_NE(h, platform::kInvalidHandle) << controller;
        auto root = name(h, platform::usbioctl::kGetRootHubName, kHcdNameHeader);
        // The driver key name is only checked for being readable; its text is not used.
        EXPECT_TRUE(name(h, platform::usbioctl::kGetHcdDriverKeyName, kHcdNameHeader));
        usb().close(h);
        // An empty string stands in for a missing root-hub name, so callers that compare two names
        // still run.
        return root.value_or("");
    }

    platform::OsHandle openHub(const std::string& hub)
    {
        int osError = 0;
        // Hub names come back without the device-path prefix, so it is added here before opening.
        return usb().open("\\\\.\\" + hub, osError);
    }

    ConnectionInformation connection(platform::OsHandle hub, std::uint32_t port)
    {
        // One buffer carries the port number in and the answer out, and it is parsed after the
        // call.
        auto record = ConnectionInformationRequest(port);
        std::uint32_t returned = 0;
        EXPECT_EQ(usb().control(hub, platform::usbioctl::kGetNodeConnectionInformation, record, record, returned), 0);
        return ParseConnectionInformation(record);
    }

    // The port of the first drive: behind the external hub on root hub 0's port 1.
    std::string externalHub()
    {
        // Root hub 0 of the first controller; the external hub sits on its port 1.
        const auto root = openHub(rootHubOf("\\\\.\\HCD0"));
        // The connection name of port 1 is the name of the hub plugged into it. It is passed to
        // openHub, which adds the prefix.
        auto hub = name(root, platform::usbioctl::kGetNodeConnectionName, kConnectionNameHeader, 1);
        usb().close(root);
        return hub.value_or("");
    }

    std::vector<platform::DeviceInterface> interfaces(InterfaceClass cls)
    {
        std::vector<platform::DeviceInterface> out;
        // A failed listing is flagged, but whatever was collected is still returned.
        EXPECT_TRUE(host.deviceInterfaces().list(cls, out));
        return out;
    }

    void switchToHid(const HubPort& at)
    {
        // This exact sequence of string-descriptor reads triggers the switch. An ASSERT failure
        // here only returns from this helper, so callers keep running.
        for (std::uint8_t index : {5, 5, 6, 6, 5, 5})
            ASSERT_TRUE(GetStringDescriptor(at, index, 0, true)) << int(index);
    }

    // Switches the first drive and lets it come back.
    std::string switchedDrive(std::uint8_t hidType)
    {
        auto config = smallDrive(7, "SN0001");
        config.hidType = hidType;
        // create returns the drive's serial, which later store lookups use.
        const std::string serial = store().create(config, true);
        const auto hub = openHub(externalHub());
        switchToHid(HubPort{usb(), hub, 1});
        usb().close(hub);
        // Pausing for the whole re-enumeration delay means the drive is back, in HID mode, before
        // this returns.
        host.clock().pause(emulator::kReenumerationMs);
        return serial;
    }
};

TEST_F(UsbHost, ControllersByNameAndInterfaceLeadToTheSameRootHubs)
{
    // The controllers found by interface class must lead, in order, to the same root hubs as the
    // fixed HCD0 and HCD1 paths.
    const auto controllers = interfaces(InterfaceClass::UsbHostController);
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_EQ(rootHubOf(controllers[0].path), rootHubOf("\\\\.\\HCD0"));
    EXPECT_EQ(rootHubOf(controllers[1].path), rootHubOf("\\\\.\\HCD1"));
    EXPECT_NE(rootHubOf("\\\\.\\HCD0"), rootHubOf("\\\\.\\HCD1"));
    int osError = 0;
    // Only two controllers exist, so a third name fails with file-not-found instead of opening.
    EXPECT_EQ(usb().open("\\\\.\\HCD2", osError), platform::kInvalidHandle);
    EXPECT_EQ(osError, oserr::kFileNotFound);
}

TEST_F(UsbHost, HubsPortsAndTheDrivesOnThem)
{
    store().create(smallDrive(7, "SN0001"), true);
    store().create(smallDrive(8, "SN0002"), true);

    const auto root = openHub(rootHubOf("\\\\.\\HCD0"));
    Bytes node(kNodeInformationSize, 0);
    std::uint32_t returned = 0;
    ASSERT_EQ(usb().control(root, platform::usbioctl::kGetNodeInformation, node, node, returned), 0);
    EXPECT_EQ(returned, kNodeInformationSize);
    // Root hub 0 has four ports. Port 1 holds the external hub and port 2 is empty, so its status
    // is 0.
    EXPECT_EQ(NumberOfPortsOf(node), 4);
    EXPECT_TRUE(connection(root, 1).deviceIsHub);
    EXPECT_EQ(connection(root, 2).status, 0u);  // nothing there
    usb().close(root);

    const auto hub = openHub(externalHub());
    ASSERT_NE(hub, platform::kInvalidHandle);
    // In storage mode, both drives report the same product id.
    const std::pair<std::uint32_t, std::uint16_t> drives[] = {{1, 0x5EC1}, {2, 0x5EC1}};
    for (auto [port, product] : drives) {
        const auto c = connection(hub, port);
        EXPECT_EQ(c.status, kDeviceConnected);
        EXPECT_EQ(c.vendorId(), 0x3C7A);
        EXPECT_EQ(c.productId(), product);
        EXPECT_EQ(c.openPipes, 2u);
        EXPECT_EQ(c.secondPipeMaxPacket, 64);
    }
    // A descriptor request answers after its 12-byte header; the count includes the header.
    auto request = DescriptorRequest(1, 0x0100, 0, 18);
    ASSERT_EQ(usb().control(hub, platform::usbioctl::kGetDescriptorFromNodeConnection, request, request, returned), 0);
    // 30 is the 12-byte request header plus the 18 descriptor bytes asked for.
    EXPECT_EQ(returned, 30u);
    const auto sent = DescriptorRequest(1, 0x0100, 0, 18);
    // The header comes back unchanged, and the descriptor starts right after it.
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 12, request.begin()));
    EXPECT_EQ(request[12], 18);
    const HubPort first{usb(), hub, 1};
    // String index 3 in language 0x0409 holds the serial; lowBytes keeps the low byte of each
    // character.
    const auto serial = GetStringDescriptor(first, 3, 0x0409, false);
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->lowBytes(), "SN0001");
    EXPECT_EQ(GetStringDescriptor(HubPort{usb(), hub, 2}, 3, 0x0409, false)->lowBytes(), "SN0002");
    const auto config = GetConfigDescriptor(first, 0);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->size(), 32u);
    usb().close(hub);

    // The keyboard on root hub 1 has one pipe.
    const auto root1 = openHub(rootHubOf("\\\\.\\HCD1"));
    // The keyboard on root hub 1 has one pipe, while each storage drive has two.
    EXPECT_EQ(connection(root1, 1).openPipes, 1u);
    EXPECT_EQ(connection(root1, 1).vendorId(), 0x046D);
    usb().close(root1);
}

TEST_F(UsbHost, TheSwitchTakesTheDriveAwayForAWhileAndBringsItBackWithItsHidCollection)
{
    const std::string serial = store().create(smallDrive(7, "SN0001"), true);
    const auto hub = openHub(externalHub());
    const HubPort at{usb(), hub, 1};
    EXPECT_EQ(interfaces(InterfaceClass::Hid).size(), 1u);  // the keyboard
    switchToHid(at);
    // HID mode is recorded as soon as the sequence completes, before the drive comes back.
    EXPECT_TRUE(store().get(serial).state.hidMode);

    // Away: nothing on the port, no device descriptor, no HID collection.
    EXPECT_EQ(connection(hub, 1).status, 0u);
    EXPECT_FALSE(GetDeviceDescriptor(at));
    EXPECT_EQ(interfaces(InterfaceClass::Hid).size(), 1u);
    // One millisecond before the delay ends, the drive is still gone.
    host.clock().pause(emulator::kReenumerationMs - 1);
    EXPECT_FALSE(GetDeviceDescriptor(at));
    // This last millisecond reaches exactly kReenumerationMs, and the drive reappears.
    host.clock().pause(1);

    const auto device = GetDeviceDescriptor(at);
    ASSERT_TRUE(device);
    // Bytes 10 and 11 of the device descriptor hold the product id low byte first, which is the
    // HID-mode id.
    EXPECT_EQ((*device)[10] | ((*device)[11] << 8), 0xEEC1);
    const auto c = connection(hub, 1);
    EXPECT_EQ(c.productId(), 0xEEC1);
    // In HID mode the drive has four open pipes, against two in storage mode.
    EXPECT_EQ(c.openPipes, 4u);
    usb().close(hub);

    const auto collections = interfaces(InterfaceClass::Hid);
    ASSERT_EQ(collections.size(), 2u);
    // The new collection is listed after the keyboard's, at the path derived from the drive's
    // config.
    EXPECT_EQ(collections[1].path, platform::emulated::hidInterfacePath(store().get(serial).config));
    EXPECT_NE(collections[1].parentInstanceId.find("VID_3C7A&PID_EEC1"), std::string::npos);
    // Its LUNs and letters stay; their interfaces now hang under the HID-mode ids.
    EXPECT_EQ(store().get(serial).state.letters, (std::vector<std::string>{"D", "E"}));
    // Only disk interfaces whose path contains the first drive's serial are checked against the
    // new product id.
    for (const auto& disk : interfaces(InterfaceClass::Disk)) {
        if (disk.path.find("SN0001") != std::string::npos) {
            EXPECT_NE(disk.parentInstanceId.find("PID_EEC1"), std::string::npos) << disk.parentInstanceId;
        }
    }
}

TEST_F(UsbHost, HidCollectionAnswersThePageReadInBothReportModes)
{
    // Both HID report types are covered. Each iteration creates, switches and finally removes its
    // own drive.
    for (std::uint8_t type : {1, 2}) {
        SCOPED_TRACE(int(type));
        const std::string serial = switchedDrive(type);
        const std::string path = platform::emulated::hidInterfacePath(store().get(serial).config);
        int osError = 0;
        const auto h = hid().open(path, osError);
        ASSERT_NE(h, platform::kInvalidHandle);
        platform::HidCaps caps;
        ASSERT_TRUE(hid().caps(h, caps));
        EXPECT_EQ(caps.inputReportLength, 65);
        EXPECT_EQ(caps.outputReportLength, 65);
        EXPECT_TRUE(hid().setNumInputBuffers(h, 32));
        platform::HidAttributes attributes;
        ASSERT_TRUE(hid().attributes(h, attributes));
        // Type 1 reports the HID-mode product id, while type 2 keeps the storage-mode one.
        EXPECT_EQ(attributes.productId, type == 1 ? 0xEEC1 : 0x5EC1);
        std::u16string text;
        ASSERT_TRUE(hid().serialString(h, text));
        EXPECT_EQ(text, u"SN0001");

        // Only the first six bytes of the 12-byte command block are set; the rest are zero.
        const std::uint8_t block[12] = {0x06, 0x05, 'I', 'N', 'F', 'O'};
        Bytes command(65);
        ASSERT_TRUE(BuildHidCommandReport(type, block, 512, 8, true, command));
        const auto written = hid().write(h, command, 5000);
        EXPECT_EQ(written.osError, 0);
        EXPECT_EQ(written.bytes, 65u);
        // Room for nine 65-byte reports; the answer to this command fills all of them.
        Bytes all(9 * 65);
        const auto read = hid().read(h, all, 5000);
        ASSERT_EQ(read.osError, 0);
        EXPECT_EQ(read.bytes, all.size());  // every queued report in one read
        // The reply data starts at byte 1, after the report id byte.
        EXPECT_EQ(std::string(all.begin() + 1, all.begin() + 5), "INFO");
        // The status is byte 7 of the ninth report.
        EXPECT_EQ(all[8 * 65 + 7], 0);  // status

        hid().close(h);
        // Removing the drive lets the next iteration create a fresh one with the same serial.
        store().remove(serial);
    }
}

TEST_F(UsbHost, HidFailuresAsTheSystemReportsThem)
{
    const std::string serial = switchedDrive(1);
    const std::string path = platform::emulated::hidInterfacePath(store().get(serial).config);
    int osError = 0;
    // The keyboard's collection exists but cannot be opened.
    EXPECT_EQ(hid().open(platform::emulated::kKeyboardHidPath, osError), platform::kInvalidHandle);
    EXPECT_EQ(osError, oserr::kAccessDenied);
    const auto h = hid().open(path, osError);
    ASSERT_NE(h, platform::kInvalidHandle);

    // Nothing queued: the read waits out its limit (virtual time) and times out.
    Bytes report(65);
    // The read timeout runs on the host's virtual clock, so the clock moves by exactly the 5000 ms
    // limit.
    const auto before = host.clock().nowMs();
    const auto idle = hid().read(h, report, 5000);
    EXPECT_TRUE(idle.timedOut);
    EXPECT_EQ(idle.osError, oserr::kWaitTimeout);
    EXPECT_EQ(host.clock().nowMs(), before + 5000);

    // A report of the wrong length is refused; a malformed one gets a failing status.
    EXPECT_EQ(hid().write(h, Bytes(64), 5000).osError, oserr::kInvalidParameter);
    // A report of the right length is accepted even when malformed, and the failure comes back as
    // a nonzero status in the answer report.
    ASSERT_EQ(hid().write(h, Bytes(65, 0xEE), 5000).osError, 0);
    ASSERT_EQ(hid().read(h, report, 5000).bytes, 65u);
    EXPECT_NE(HidStatusOf(report), 0);

    // String 6 drops a half-sent exchange.
    const std::uint8_t write[12] = {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x53, 1};
    Bytes command(65);
    ASSERT_TRUE(BuildHidCommandReport(1, write, 512, 8, false, command));
    ASSERT_EQ(hid().write(h, command, 5000).osError, 0);
    std::uint8_t answer[14] = {};
    // Reading string 6 drops the pending exchange, so the INFO command that follows is answered
    // normally.
    EXPECT_TRUE(hid().indexedString(h, 6, answer));
    const std::uint8_t info[12] = {0x06, 0x05, 'I', 'N', 'F', 'O'};
    ASSERT_TRUE(BuildHidCommandReport(1, info, 512, 8, true, command));
    ASSERT_EQ(hid().write(h, command, 5000).osError, 0);
    Bytes all(9 * 65);
    EXPECT_EQ(hid().read(h, all, 5000).bytes, all.size());
    EXPECT_EQ(all[1], 'I');

    // Unplugged and plugged again, the drive is a storage device once more: the old handle is dead.
    store().unplug(serial);
    store().plug(serial);
    // The handle opened in HID mode fails with device-not-connected after the drive is replugged.
    EXPECT_EQ(hid().write(h, command, 5000).osError, oserr::kDeviceNotConnected);
    EXPECT_EQ(hid().read(h, report, 5000).osError, oserr::kDeviceNotConnected);
    hid().close(h);
    // After replugging, the drive is in storage mode again, so its HID path no longer opens.
    EXPECT_EQ(hid().open(path, osError), platform::kInvalidHandle);
}

TEST_F(UsbHost, APasswordSentOverHidReachesNoFile)
{
    const std::string serial = switchedDrive(2);
    int osError = 0;
    const auto h = hid().open(platform::emulated::hidInterfacePath(store().get(serial).config), osError);
    ASSERT_NE(h, platform::kInvalidHandle);
    // Write password and hint: new password at 16, hint at 32.
    Bytes data(512, 0);
    // The password goes at offset 16 and the hint at offset 32 of the 512-byte data block.
    std::copy_n("Zq8#mellow", 10, data.begin() + 16);
    std::copy_n("quiet", 5, data.begin() + 32);
    const std::uint8_t block[12] = {0x0E, 0x00, 0x01};
    Bytes report(65);
    ASSERT_TRUE(BuildHidCommandReport(2, block, 512, 8, false, report));
    ASSERT_EQ(hid().write(h, report, 5000).osError, 0);
    // BuildHidDataReport returns how many data bytes it packed, and each report is written until
    // all 512 bytes are sent.
    for (std::uint32_t offset = 0; offset < 512;) {
        offset += BuildHidDataReport(data, offset, report);
        ASSERT_EQ(hid().write(h, report, 5000).osError, 0);
    }
    // After the last data report, the drive queues exactly one status report.
    ASSERT_EQ(hid().read(h, report, 5000).bytes, 65u);
    EXPECT_EQ(HidStatusOf(report), 0);
    hid().close(h);
    EXPECT_TRUE(store().get(serial).state.passwordSet());

    // Every regular file under the fixture's folder is scanned, except flash.img.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir())) {
        if (!entry.is_regular_file() || entry.path().filename() == "flash.img")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content.find("mellow"), std::string::npos) << entry.path();
        // A second text form is also searched for, so neither form may appear in any file.
        EXPECT_EQ(content.find("6d 65 6c 6c 6f 77"), std::string::npos) << entry.path();
    }
}

}  // namespace
