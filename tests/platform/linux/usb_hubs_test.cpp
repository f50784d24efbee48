// The USB tree of the Linux host through the hub driver's requests, read with the SDK's own
// record builders and parsers.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "platform/OsError.h"
#include "platform/linux/LinuxUsbHubs.h"
#include "platform/linux/UsbTree.h"
#include "sdk/discovery/UsbDescriptors.h"
#include "sdk/discovery/UsbRecords.h"
#include "tests/platform/linux/LinuxTree.h"

namespace {

using namespace platform::linuxhost;
using lxtest::Bytes;
namespace oserr = platform::oserr;
namespace usbioctl = platform::usbioctl;

class LinuxUsbHubsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bus 2 is added before bus 1, yet HCD0 later reports usb1: controllers are numbered in
        // bus order, not in creation order.
        tree.rootHub(2, "0000:00:14.1", 4);
        tree.rootHub(1, "0000:00:14.0", 8);
        tree.hub("1-1", 2, 4);
        made.usbName = "1-1.3";
        made.devnum = 7;
        made.hidraw = 0;
        made.luns = {{"sdb", 8, 16}};
        tree.drive(made);
        usb = tree.usbfs(1, 7);
    }
    // Every handle a test opens must be closed, which closeAll does.
    void TearDown() override { EXPECT_EQ(kernel.openDescriptors(), 0u); }

    // Keeps the error of the last attempt in lastError and records valid handles for closeAll.
    platform::OsHandle open(const std::string& name)
    {
        int osError = 0;
        const auto h = hubs.open(name, osError);
        lastError = osError;
        if (h != platform::kInvalidHandle)
            opened.push_back(h);
        return h;
    }
    void closeAll()
    {
        for (auto h : opened)
            hubs.close(h);
        opened.clear();
    }
    // Two-step read: a header-sized buffer learns the full length through ActualLengthOf, then a
    // buffer of that length fetches the name. The port goes into byte 0 both times because each
    // request carries it, and a short reply counts as failure.
    std::optional<std::string> name(platform::OsHandle h, std::uint32_t code, std::size_t header,
                                    std::optional<std::uint32_t> port = std::nullopt)
    {
        Bytes head(header, 0);
        if (port)
            head[0] = static_cast<std::uint8_t>(*port);
        std::uint32_t returned = 0;
        if (hubs.control(h, code, head, head, returned) != 0)
            return std::nullopt;
        Bytes whole(ActualLengthOf(head, header), 0);
        if (port)
            whole[0] = static_cast<std::uint8_t>(*port);
        if (hubs.control(h, code, whole, whole, returned) != 0 || returned != whole.size())
            return std::nullopt;
        return NameOf(whole, header, 2048);
    }
    ConnectionInformation connection(platform::OsHandle hub, std::uint32_t port)
    {
        // The same record is both input and output buffer of the request.
        auto record = ConnectionInformationRequest(port);
        std::uint32_t returned = 0;
        EXPECT_EQ(hubs.control(hub, usbioctl::kGetNodeConnectionInformation, record, record, returned), 0);
        return ParseConnectionInformation(record);
    }

    testsupport::FakeKernel kernel;
    lxtest::LinuxTree tree{kernel};
    LinuxUsbHubs hubs{kernel};
    lxtest::MadeUpDrive made;
    std::shared_ptr<lxtest::UsbfsState> usb;
    std::vector<platform::OsHandle> opened;
    int lastError = 0;
};

TEST_F(LinuxUsbHubsTest, ControllersRootHubsAndPortsComeFromSysfs)
{
    // Controllers count root hubs by bus number.
    const auto hcd0 = open("\\\\.\\HCD0");
    const auto hcd1 = open("\\\\.\\HCD1");
    ASSERT_NE(hcd0, platform::kInvalidHandle);
    ASSERT_NE(hcd1, platform::kInvalidHandle);
    // Only two buses exist, so a third controller is not found.
    EXPECT_EQ(open("\\\\.\\HCD2"), platform::kInvalidHandle);
    EXPECT_EQ(lastError, oserr::kFileNotFound);
    const auto roots = rootHubs(kernel);
    ASSERT_EQ(roots.size(), 2u);
    // The interface path of the second root hub in rootHubs order opens as well.
    EXPECT_NE(open(controllerInterfacePath(roots[1])), platform::kInvalidHandle);

    const auto key0 = name(hcd0, usbioctl::kGetHcdDriverKeyName, kHcdNameHeader);
    const auto key1 = name(hcd1, usbioctl::kGetHcdDriverKeyName, kHcdNameHeader);
    ASSERT_TRUE(key0 && key1);
    EXPECT_NE(*key0, *key1);
    const auto root1 = name(hcd0, usbioctl::kGetRootHubName, kHcdNameHeader);
    ASSERT_TRUE(root1);
    // Controller 0 owns usb1, confirming the bus-number order.
    EXPECT_EQ(*root1, hubName("usb1"));
    EXPECT_EQ(name(hcd1, usbioctl::kGetRootHubName, kHcdNameHeader), hubName("usb2"));

    const auto root = open("\\\\.\\" + *root1);
    ASSERT_NE(root, platform::kInvalidHandle);
    Bytes node(kNodeInformationSize, 0);
    std::uint32_t returned = 0;
    ASSERT_EQ(hubs.control(root, usbioctl::kGetNodeInformation, node, node, returned), 0);
    // Root hub 1 was created with 8 ports in SetUp.
    EXPECT_EQ(NumberOfPortsOf(node), 8);

    // Port 1 holds a hub, reached by its connection name; its port 3 holds the drive.
    const auto onHubPort = connection(root, 1);
    EXPECT_TRUE(onHubPort.deviceIsHub);
    const auto hubNameText = name(root, usbioctl::kGetNodeConnectionName, kConnectionNameHeader, 1u);
    ASSERT_TRUE(hubNameText);
    // Port 2 of the root hub is empty, so asking for its connection name fails.
    EXPECT_FALSE(name(root, usbioctl::kGetNodeConnectionName, kConnectionNameHeader, 2u));  // nothing there
    const auto hub = open("\\\\.\\" + *hubNameText);
    ASSERT_NE(hub, platform::kInvalidHandle);
    ASSERT_EQ(hubs.control(hub, usbioctl::kGetNodeInformation, node, node, returned), 0);
    // Hub 1-1 was created with 4 ports.
    EXPECT_EQ(NumberOfPortsOf(node), 4);

    const auto drive = connection(hub, 3);
    EXPECT_EQ(drive.status, kDeviceConnected);
    EXPECT_FALSE(drive.deviceIsHub);
    EXPECT_EQ(drive.vendorId(), 0x3C7A);
    EXPECT_EQ(drive.productId(), 0x1001);
    EXPECT_EQ(drive.openPipes, 4u);  // two bulk and two interrupt endpoints
    EXPECT_EQ(drive.secondPipeMaxPacket, 512);
    auto record = ConnectionInformationRequest(3);
    ASSERT_EQ(hubs.control(hub, usbioctl::kGetNodeConnectionInformation, record, record, returned), 0);
    EXPECT_EQ(record[25], 7);  // the address is the device number
    // An empty port reports status 0.
    EXPECT_EQ(connection(hub, 2).status, 0u);
    // A hub name for a USB device missing from the tree opens nothing.
    EXPECT_EQ(open("\\\\.\\USB#HUB#1-9#{f18a0e88-c30c-11d0-8815-00a0c906bed8}"), platform::kInvalidHandle);
    EXPECT_EQ(open("\\\\.\\something"), platform::kInvalidHandle);
    closeAll();
}

TEST_F(LinuxUsbHubsTest, DescriptorsComeFromSysfsAndStringsFromTheDevice)
{
    const auto hub = open("\\\\.\\" + hubName("1-1"));
    ASSERT_NE(hub, platform::kInvalidHandle);
    // Binds the hub handle and port 3 so the SDK helpers send their requests through LinuxUsbHubs.
    const HubPort at{hubs, hub, 3};
    const Bytes blob = lxtest::LinuxTree::descriptors(made);

    const auto device = GetDeviceDescriptor(at);
    ASSERT_TRUE(device);
    EXPECT_TRUE(std::equal(device->begin(), device->end(), blob.begin()));
    const auto configuration = GetConfigDescriptor(at, 0);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(*configuration, Bytes(blob.begin() + 18, blob.end()));
    // The device and configuration descriptors came from the sysfs blob, so no control transfer
    // was recorded.
    EXPECT_TRUE(usb->seen.empty());

    // Strings are real control transfers, every one of them: reading 5,5,6,6,5,5 is a command.
    usb->descriptors[0x0300] = {4, 3, 0x09, 0x04};
    usb->descriptors[0x0305] = {6, 3, 'A', 0, 'B', 0};
    usb->descriptors[0x0306] = {4, 3, 'C', 0};
    const auto languages = GetStringDescriptor(at, 0, 0, false);
    ASSERT_TRUE(languages);
    EXPECT_EQ(languages->bytes, (Bytes{4, 3, 0x09, 0x04}));
    // Six string reads plus the language read make 7 transfers; repeated indices are fetched
    // again, not cached.
    for (std::uint8_t index : {5, 5, 6, 6, 5, 5})
        EXPECT_TRUE(GetStringDescriptor(at, index, 0, true)) << int(index);
    ASSERT_EQ(usb->seen.size(), 7u);
    EXPECT_EQ(usb->seen[0].wIndex, 0);
    // Entry 0 is the language request with wIndex 0; every later entry carries language 0x0409.
    for (std::size_t i = 1; i < usb->seen.size(); ++i) {
        EXPECT_EQ(usb->seen[i].bRequestType, 0x80);
        EXPECT_EQ(usb->seen[i].bRequest, 6);
        EXPECT_EQ(usb->seen[i].wIndex, 0x0409);
        EXPECT_EQ(usb->seen[i].wLength, 16);
        EXPECT_EQ(usb->seen[i].timeout, 1000u);
    }
    // Entry 3 is the first read of index 6, after the language read and the two reads of index 5.
    EXPECT_EQ(usb->seen[3].wValue, 0x0306);

    // A stalled request, a device that fails, one that is gone.
    auto request = DescriptorRequest(3, 0x0309, 0x0409, 255);
    std::uint32_t returned = 0;
    EXPECT_EQ(hubs.control(hub, usbioctl::kGetDescriptorFromNodeConnection, request, request, returned),
              oserr::kGenFailure);
    // An ENODEV failure from the transfer maps to not connected.
    usb->failure = ENODEV;
    EXPECT_EQ(hubs.control(hub, usbioctl::kGetDescriptorFromNodeConnection, request, request, returned),
              oserr::kDeviceNotConnected);
    // With the device's sysfs folders removed, even the device descriptor, normally read from
    // sysfs, reports not connected, and port 3 reads as empty.
    kernel.removeTree(tree.usbPath("1-1.3"));
    kernel.removeTree("/sys/bus/usb/devices/1-1.3");
    auto deviceRequest = DescriptorRequest(3, 0x0100, 0, 18);
    EXPECT_EQ(hubs.control(hub, usbioctl::kGetDescriptorFromNodeConnection, deviceRequest, deviceRequest, returned),
              oserr::kDeviceNotConnected);
    EXPECT_EQ(connection(hub, 3).status, 0u);
    closeAll();
}

}  // namespace
