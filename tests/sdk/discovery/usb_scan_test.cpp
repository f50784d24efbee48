/*
 * Runs the USB tree scan over a RecordingPlatform holding one controller, reachable both by name
 * and by interface path, whose root hub has an external hub on port 3. The tests show the scan
 * keeping only devices whose string descriptor 4 identifies them, that declare strings and that
 * pass the global filter. In Switch mode it sends the switch requests, polls until the device
 * reads back and looks up its HID path. Waits are measured on the fake's virtual clock, and the
 * fake counts open handles so tests can check that every handle was closed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/fake/RecordingPlatform.h"
#include "sdk/discovery/DeviceFilter.h"
#include "sdk/discovery/HidPathSearch.h"
#include "sdk/discovery/UsbDescriptors.h"
#include "sdk/discovery/UsbScan.h"

namespace {

using platform::fake::FakeUsbDevice;

const std::string kRootHub = "USB#ROOT_HUB20#4&1a2b3c&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
const std::string kExternalHub = "USB#VID_05E3&PID_0608#5&2f1e&0&3#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
const std::string kControllerInterface = "\\\\?\\pci#ven_8086&dev_a36d#3&11583659&0&A0#{3abf6f2d-71c4-462a-8a92-1e6861e6af27}";
const std::string kHidPath = "\\\\?\\hid#vid_3c7a&pid_ea01#8&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// String descriptor 4 of a type-1 device whose storage-mode ids are 3C7A:0A01.
std::u16string type1String()
{
    std::u16string s = u"U3 Corvane Lock";
    s.resize(21, u' ');
    return s + u"3C7A0A01";
}

class UsbScanTest : public ::testing::Test {
protected:
    UsbScanTest() : _scoped(fake)
    {
        // The filter is process-wide, so each fixture starts from accept-all.
        SetFilter(nullptr, nullptr, 0);
        // One controller reached by name and through its interface, a root hub with an
        // external hub on port 3.
        fake.fakeUsb.addController("\\\\.\\HCD0", kRootHub);
        // The same root hub is reachable by a second controller route, and its devices must still
        // be listed only once.
        fake.fakeUsb.addController(kControllerInterface, kRootHub);
        fake.fakeInterfaces.lists[platform::InterfaceClass::UsbHostController] = {{kControllerInterface, "", ""}};
        fake.fakeUsb.addHub(kRootHub, 4);
        fake.fakeUsb.addHub(kExternalHub, 2);
        fake.fakeUsb.attachHub(kRootHub, 3, kExternalHub);
    }

    // The HID collection the device shows once in HID mode.
    void addHidCollection(std::uint16_t vendor, std::uint16_t product, const std::u16string& serial,
                          const std::string& path = kHidPath)
    {
        auto& c = fake.fakeHid.add(path);
        c.attributes = {vendor, product, 0x100};
        c.serial = serial;
        fake.fakeInterfaces.lists[platform::InterfaceClass::Hid].push_back({path, "", ""});
    }

    // Milliseconds on the fake's virtual clock, which the scan's waits advance.
    std::uint64_t now() { return fake.virtualClock.nowMs(); }

    platform::fake::RecordingPlatform fake;

private:
    platform::ScopedPlatform _scoped;
};

TEST_F(UsbScanTest, SameDeviceThroughBothControllerRoutesIsListedOnceAcrossHubs)
{
    auto onRoot = FakeUsbDevice::make(0x3C7A, 0xEA01, type1String(), u"AA0001");
    auto behindHub = FakeUsbDevice::make(0x3C7A, 0xEA01, type1String(), u"AA0002");
    // pipe64 comes out 1 for the default device and 0 for this one, which has two 512-byte pipes.
    behindHub->pipes = {512, 512};
    fake.fakeUsb.attach(kRootHub, 1, onRoot);
    fake.fakeUsb.attach(kExternalHub, 2, behindHub);

    UsbScanList list;
    ASSERT_EQ(Scan(ScanMode::Listing, list), 0);
    // Even with two routes to the same root hub, each serial appears once: the root-hub port
    // first, then the device behind the external hub.
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.devices[0].serial, "AA0001");
    EXPECT_STREQ(list.devices[1].serial, "AA0002");
    EXPECT_EQ(list.devices[0].pipe64, 1);
    EXPECT_EQ(list.devices[1].pipe64, 0);
    // Already in HID mode (product id differs from the storage one in string 4).
    EXPECT_EQ(list.devices[0].alreadyHid, 1);
    EXPECT_EQ(list.devices[0].hidVendorId, 0x3C7A);
    EXPECT_EQ(list.devices[0].hidProductId, 0xEA01);
    EXPECT_EQ(list.devices[0].storageVendorId, 0x3C7A);
    EXPECT_EQ(list.devices[0].storageProductId, 0x0A01);
    EXPECT_EQ(list.devices[0].identificationType, 1);
    // Every hub and device handle the scan opened has been closed again.
    EXPECT_EQ(fake.fakeUsb.openHandles(), 0);
}

TEST_F(UsbScanTest, DevicesThatAreNotOursOrFilteredOutOrSilentAreSkipped)
{
    // Skipped: string 4 carries no known prefix.
    fake.fakeUsb.attach(kRootHub, 1, FakeUsbDevice::make(0x3C7A, 0x0A01, u"XY not ours", u"S1"));
    auto onePipe = FakeUsbDevice::make(0x3C7A, 0x0A01, type1String(), u"S2");
    // Skipped: it has only a single 64-byte pipe.
    onePipe->pipes = {64};
    fake.fakeUsb.attach(kRootHub, 2, onePipe);
    auto noStrings = FakeUsbDevice::make(0x3C7A, 0x0A01, type1String(), u"S3");
    // Skipped: all three string indices are zeroed, so the device declares no strings.
    noStrings->device[14] = noStrings->device[15] = noStrings->device[16] = 0;
    fake.fakeUsb.attach(kRootHub, 4, noStrings);
    // Skipped by the filter set below, because vendor 3C7B is not listed.
    fake.fakeUsb.attach(kExternalHub, 1, FakeUsbDevice::make(0x3C7B, 0x2666, type1String(), u"S4"));
    auto wanted = FakeUsbDevice::make(0x3C7A, 0x0A01, type1String(), u"S5");
    fake.fakeUsb.attach(kExternalHub, 2, wanted);

    const std::uint32_t vendors[] = {0x3C7A};
    const std::uint32_t products[] = {0x0A01};
    SetFilter(vendors, products, 1);
    UsbScanList list;
    ASSERT_EQ(Scan(ScanMode::Listing, list), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.devices[0].serial, "S5");
    // In storage mode the listing pass leaves the HID-mode ids unknown.
    EXPECT_EQ(list.devices[0].alreadyHid, 0);
    EXPECT_EQ(list.devices[0].hidProductId, 0);
    EXPECT_EQ(list.devices[0].storageProductId, 0x0A01);
    SetFilter(nullptr, nullptr, 0);
}

TEST_F(UsbScanTest, StorageModeDeviceIsSwitchedAndGivenItsHidPath)
{
    auto drive = FakeUsbDevice::make(0x3C7A, 0x0A01, type1String(), u"SN42");
    // Once switched, the drive reports EA01, and its reads fail for two polls before they succeed.
    drive->switchTo = {{0x3C7A, 0xEA01}};
    drive->unreadableAfterSwitch = 2;
    fake.fakeUsb.attach(kExternalHub, 1, drive);
    // The HID serial SN42-hid still matches because the path search compares the serial as a
    // prefix.
    addHidCollection(0x3C7A, 0xEA01, u"SN42-hid");

    testing::internal::CaptureStdout();
    UsbScanList list;
    const auto start = now();
    ASSERT_EQ(ScanBothPasses(list), 0);
    const std::string trace = testing::internal::GetCapturedStdout();

    ASSERT_EQ(list.count, 1);
    const UsbScanDevice& d = list.devices[0];
    EXPECT_EQ(d.alreadyHid, 0);
    EXPECT_EQ(d.storageProductId, 0x0A01);
    EXPECT_EQ(d.hidProductId, 0xEA01);
    EXPECT_EQ(d.hidVendorId, 0x3C7A);
    EXPECT_STREQ(d.hidPath, kHidPath.c_str());
    // The switch: 5, 5, 6, 6, 5, 5 as short requests; 1 s, 4 s and two failed polls of 3 s.
    EXPECT_EQ(now() - start, 1000u + 4000 + 2 * 3000);
    std::vector<std::uint16_t> switchLengths;
    for (const auto& r : fake.fakeUsb.descriptorRequests())
        if ((r.wValue == 0x0305 || r.wValue == 0x0306))
            switchLengths.push_back(r.wLength);
    // All six switch requests are string-descriptor reads of index 5 or 6 with wLength 16.
    EXPECT_EQ(switchLengths, std::vector<std::uint16_t>(6, 16));
    // The trace logs each descriptor read by its index.
    EXPECT_NE(trace.find("GetStringDescriptor : DescriptorIndex = 4\n"), std::string::npos);
    EXPECT_NE(trace.find("GetConfigDescriptor : DescriptorIndex = 0\n"), std::string::npos);
}

TEST_F(UsbScanTest, AlreadySwitchedDevicesAreNotSwitchedAgain)
{
    // Type 1 whose product id differs from the storage one; type 2 with its HID bit set.
    fake.fakeUsb.attach(kRootHub, 1, FakeUsbDevice::make(0x3C7A, 0xEA01, type1String(), u"T1"));
    fake.fakeUsb.attach(kRootHub, 2, FakeUsbDevice::make(0x3232, 0x0011, u"32\x0001\x0001\x0002", u"T2"));
    addHidCollection(0x3C7A, 0xEA01, u"T1");
    addHidCollection(0x3232, 0x0011, u"T2", "\\\\?\\hid#vid_3232&pid_0011#1#{4d1e}");
    const auto start = now();
    UsbScanList list;
    ASSERT_EQ(Scan(ScanMode::Switch, list), 0);
    ASSERT_EQ(list.count, 2);
    // Nothing is switched, so nothing waits and the virtual clock does not move.
    EXPECT_EQ(now(), start);
    for (const auto& r : fake.fakeUsb.descriptorRequests())
        EXPECT_NE(r.wValue, 0x0305);
    // The type-2 string carries no ids, so the storage product id is taken from the device's own
    // 0x0011.
    EXPECT_EQ(list.devices[1].identificationType, 2);
    EXPECT_EQ(list.devices[1].storageProductId, 0x0011);
    EXPECT_STREQ(list.devices[1].hidPath, "\\\\?\\hid#vid_3232&pid_0011#1#{4d1e}");
}

TEST_F(UsbScanTest, SwitchThatNeverCompletesLeavesTheDeviceOut)
{
    auto drive = FakeUsbDevice::make(0x3C7A, 0x0A01, type1String(), u"SN9");
    drive->switchTo = {{0x3C7A, 0xEA01}};
    drive->unreadableAfterSwitch = 100;
    fake.fakeUsb.attach(kRootHub, 1, drive);
    const auto start = now();
    UsbScanList list;
    EXPECT_EQ(Scan(ScanMode::Switch, list), 0);
    EXPECT_EQ(list.count, 0);
    // After 1 s and 4 s, all ten 3-second polls fail. The device is left out, yet Scan still
    // returns 0.
    EXPECT_EQ(now() - start, 1000u + 4000 + 10 * 3000);
    UsbScanList both;
    // For the same setup, ScanBothPasses returns 3.
    EXPECT_EQ(ScanBothPasses(both), 3);
}

TEST_F(UsbScanTest, UnreadableControllerNamesFailTheScanButKeepTheList)
{
    fake.fakeUsb.attach(kRootHub, 1, FakeUsbDevice::make(0x3C7A, 0xEA01, type1String(), u"K1"));
    // A second controller whose name lookups fail: Scan returns 1 but keeps the device found
    // through HCD0.
    fake.fakeUsb.addController("\\\\.\\HCD1", "nowhere", true, false);
    UsbScanList list;
    EXPECT_EQ(Scan(ScanMode::Listing, list), 1);
    EXPECT_EQ(list.count, 1);
    UsbScanList both;
    // ScanBothPasses reports the same controller failure as 2.
    EXPECT_EQ(ScanBothPasses(both), 2);
    EXPECT_EQ(ScanSwitchPass(both), 0u);
}

TEST_F(UsbScanTest, DeviceWithoutHidCollectionFailsTheSwitchPass)
{
    fake.fakeUsb.attach(kRootHub, 1, FakeUsbDevice::make(0x3C7A, 0xEA01, type1String(), u"NOHID"));
    const auto start = now();
    UsbScanList list;
    // The device is already in HID mode but has no HID collection, so the path search fails and
    // the switch pass returns 2.
    EXPECT_EQ(Scan(ScanMode::Switch, list), 2);
    // The HID path search looked 20 times, a second apart.
    EXPECT_EQ(now() - start, 20u * 1000);
}

TEST_F(UsbScanTest, StringDescriptorAcceptance)
{
    auto d = FakeUsbDevice::make(0x3C7A, 0xEA01, type1String(), u"X");
    d->strings[7] = {6, 3, 'a', 0, 'b', 0};  // good
    d->strings[8] = {6, 2, 'a', 0, 'b', 0};  // not a string descriptor
    d->strings[9] = {5, 3, 'a', 0, 'b'};     // odd length
    d->strings[10] = {8, 3, 'a', 0, 'b', 0}; // claims more than came
    // Twenty-five UTF-16 characters plus the header exceed 16 bytes. The read is therefore refused
    // when the last argument asks for a short request, and otherwise accepted through a 12 + 255
    // byte record.
    d->setString(11, u"longer than sixteen bytes");
    fake.fakeUsb.attach(kRootHub, 1, d);
    int osError = 0;
    const auto hub = fake.fakeUsb.open("\\\\.\\" + kRootHub, osError);
    // The root hub is opened directly so that GetStringDescriptor can be called on port 1 without
    // a scan.
    const HubPort at{fake.fakeUsb, hub, 1};
    auto good = GetStringDescriptor(at, 7, 0x0409, false);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->lowBytes(), "ab");
    EXPECT_EQ(good->language, 0x0409);
    EXPECT_FALSE(GetStringDescriptor(at, 8, 0x0409, false));
    EXPECT_FALSE(GetStringDescriptor(at, 9, 0x0409, false));
    EXPECT_FALSE(GetStringDescriptor(at, 10, 0x0409, false));
    EXPECT_FALSE(GetStringDescriptor(at, 11, 0x0409, true));
    EXPECT_TRUE(GetStringDescriptor(at, 11, 0x0409, false));
    EXPECT_EQ(fake.fakeUsb.descriptorRequests().back().recordSize, 12u + 255);
    fake.fakeUsb.close(hub);
}

TEST_F(UsbScanTest, HidPathSearchMatchesIdsAndSerialPrefix)
{
    addHidCollection(0x3C7A, 0xEA02, u"ABC123", "\\\\?\\hid#other-product");
    addHidCollection(0x3C7A, 0xEA01, u"XABC123", "\\\\?\\hid#other-serial");
    addHidCollection(0x3C7A, 0xEA01, u"ABC123-0");
    char path[1024];
    // The first collection has another product id, and the second's serial only contains ABC123
    // rather than starting with it, so the third path is returned.
    EXPECT_EQ(FindHidPath(0xEA01, 0x3C7A, "ABC123", path, sizeof path), 0);
    EXPECT_STREQ(path, kHidPath.c_str());
    // An empty prefix matches any serial, so the first collection with matching ids wins.
    EXPECT_EQ(FindHidPath(0xEA01, 0x3C7A, "", path, sizeof path), 0);
    EXPECT_STREQ(path, "\\\\?\\hid#other-serial");
    // A null serial is refused with 1, and no HID handle is left open.
    EXPECT_EQ(FindHidPath(0xEA01, 0x3C7A, nullptr, path, sizeof path), 1);
    EXPECT_EQ(fake.fakeHid.openHandles(), 0);
    fake.fakeInterfaces.unavailable.insert(platform::InterfaceClass::Hid);
    // With HID interfaces unavailable, the search fails with 2.
    EXPECT_EQ(FindHidPath(0xEA01, 0x3C7A, "ABC123", path, sizeof path), 2);
}

}  // namespace
