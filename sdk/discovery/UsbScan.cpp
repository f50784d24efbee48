/*
 * Walks the USB tree. Each host controller, opened by fixed name or found through its interface
 * class, leads to its root hub; each hub leads to its ports, and a port holding a hub leads
 * recursively to that hub. A connected device is recorded only after its language list,
 * configuration, declared strings, pipes, vendor filter, string 4 identification and string 3
 * serial all pass. In the switch pass, a device still in storage mode is first sent the
 * string-descriptor sequence and read again. A failure to read a controller's names is kept in the
 * scanner and reported only after the walk.
 */
#include "sdk/discovery/UsbScan.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "sdk/core/ByteOrder.h"
#include "sdk/core/DelayTimer.h"
#include "sdk/core/Pauses.h"
#include "sdk/discovery/DeviceFilter.h"
#include "sdk/discovery/HidPathSearch.h"
#include "sdk/discovery/Identification.h"
#include "sdk/discovery/UsbDescriptors.h"
#include "sdk/discovery/UsbRecords.h"

namespace {

constexpr int kHostControllerNames = 16;
constexpr std::size_t kNameBufferSize = 2048;
constexpr int kDriverKeyUnreadable = 241;
constexpr int kRootHubUnreadable = 242;
// Reading these string descriptors in this order switches a device into HID mode.
constexpr std::uint8_t kSwitchSequence[] = {5, 5, 6, 6, 5, 5};
constexpr int kDescriptorPolls = 10;

// Reads a name record of the hub driver: first only its length, then the whole record.
std::optional<std::string> readName(platform::UsbHubs& usb, platform::OsHandle handle, std::uint32_t code,
                                    std::size_t headerSize, std::optional<std::uint32_t> port)
{
    // The first request is only header-sized, which is enough for the driver to report the full
    // length. A given port goes little-endian into the first four bytes of both requests.
    std::vector<std::uint8_t> head(headerSize, 0);
    auto withPort = [&](std::vector<std::uint8_t>& record) {
        if (port)
            for (int i = 0; i < 4; ++i)
                record[i] = static_cast<std::uint8_t>(*port >> (8 * i));
    };
    withPort(head);
    std::uint32_t returned = 0;
    if (usb.control(handle, code, head, head, returned) != 0)
        return std::nullopt;
    const std::uint32_t length = ActualLengthOf(head, headerSize);
    // A length no larger than the header leaves no characters, so the name counts as unreadable.
    if (length <= headerSize)
        return std::nullopt;
    std::vector<std::uint8_t> whole(length, 0);
    withPort(whole);
    if (usb.control(handle, code, whole, whole, returned) != 0)
        return std::nullopt;
    return NameOf(whole, headerSize, kNameBufferSize);
}

class Scanner {
public:
    Scanner(ScanMode mode, UsbScanList& list)
        : _mode(mode), _list(list), _usb(platform::current().usbHubs())
    {
    }

    int run()
    {
        // Host controllers by name, then through their interface class: usually the same
        // controllers twice, so the duplicates go afterwards.
        for (int n = 0; n < kHostControllerNames; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "\\\\.\\HCD%d", n);
            hostController(name);
        }
        std::vector<platform::DeviceInterface> controllers;
        if (platform::current().deviceInterfaces().list(platform::InterfaceClass::UsbHostController, controllers))
            for (const auto& controller : controllers)
                hostController(controller.path);
        // Controllers reached both ways add the same devices twice, and removing duplicates keeps
        // the first of each.
        _list.RemoveDuplicates();

        // A name failure on any controller gives 1 even with a filled list, and it skips the HID
        // path search.
        if (_remembered != 0)
            return 1;
        if (_mode == ScanMode::Switch)
            for (std::uint8_t i = 0; i < _list.count; ++i) {
                UsbScanDevice& d = _list.devices[i];
                // The first device whose search fails or leaves the path empty ends the loop, and
                // later devices keep empty paths.
                if (FindHidPath(d.hidProductId, d.hidVendorId, d.serial, d.hidPath, sizeof d.hidPath) != 0)
                    return 2;
                if (d.hidPath[0] == 0)
                    return 3;
            }
        return 0;
    }

private:
    void hostController(const std::string& name)
    {
        int osError = 0;
        const platform::OsHandle hcd = _usb.open(name, osError);
        if (hcd == platform::kInvalidHandle)
            return;
        // The driver key name is read only as a check and its text is dropped. When that read
        // fails, the root hub is not tried.
        if (!readName(_usb, hcd, platform::usbioctl::kGetHcdDriverKeyName, kHcdNameHeader, std::nullopt)) {
            _remembered = kDriverKeyUnreadable;
        } else if (auto rootHub = readName(_usb, hcd, platform::usbioctl::kGetRootHubName, kHcdNameHeader,
                                           std::nullopt)) {
            hub(*rootHub);
        } else {
            _remembered = kRootHubUnreadable;
        }
        // The handle is closed on every path once opened, after the whole subtree was walked.
        _usb.close(hcd);
    }

    void hub(const std::string& name)
    {
        int osError = 0;
        const platform::OsHandle handle = _usb.open("\\\\.\\" + name, osError);
        if (handle == platform::kInvalidHandle)
            return;
        std::vector<std::uint8_t> node(kNodeInformationSize, 0);
        std::uint32_t returned = 0;
        if (_usb.control(handle, platform::usbioctl::kGetNodeInformation, node, node, returned) == 0) {
            const std::uint8_t ports = NumberOfPortsOf(node);
            for (std::uint32_t port = 1; port <= ports; ++port)
                this->port(handle, port);
        }
        // The hub stays open while child hubs on its ports are walked, so one handle per depth
        // level is open at a time.
        _usb.close(handle);
    }

    // Looks at one port; anything that fails moves on to the next.
    void port(platform::OsHandle hubHandle, std::uint32_t port)
    {
        auto record = ConnectionInformationRequest(port);
        std::uint32_t returned = 0;
        if (_usb.control(hubHandle, platform::usbioctl::kGetNodeConnectionInformation, record, record, returned) != 0)
            return;
        const ConnectionInformation info = ParseConnectionInformation(record);
        if (info.deviceIsHub) {
            if (auto name = readName(_usb, hubHandle, platform::usbioctl::kGetNodeConnectionName,
                                     kConnectionNameHeader, port))
                hub(*name);
            return;
        }
        if (info.status != kDeviceConnected)
            return;

        const HubPort at{_usb, hubHandle, port};
        // String descriptor 0 lists language ids from byte 2. The first one is used for strings 4
        // and 3, so at least 4 bytes are needed.
        auto languages = GetStringDescriptor(at, 0, 0, false);
        if (!languages || languages->bytes.size() < 4)
            return;
        const std::uint16_t language = bytes::le16(&languages->bytes[2]);
        auto configuration = GetConfigDescriptor(at, 0);
        if (!configuration || !DeclaresStrings(info.deviceDescriptor, *configuration))
            return;
        if (info.openPipes < 2)
            return;
        const std::uint16_t vendorId = info.vendorId();
        const std::uint16_t productId = info.productId();
        if (!FilterAccepts(vendorId, productId))
            return;
        auto string4 = GetStringDescriptor(at, 4, language, false);
        if (!string4)
            return;
        auto id = Identify(string4->text());
        if (!id)
            return;
        auto string3 = GetStringDescriptor(at, 3, language, false);
        if (!string3)
            return;

        UsbScanDevice found;
        // For type 2 the identification's flag decides. Otherwise a product id that differs from
        // the identified storage product id means HID mode; a device showing that same id counts
        // as storage mode.
        const bool alreadyHid = id->type == 2 ? id->hidBit : productId != id->storageProductId;
        if (alreadyHid) {
            found.alreadyHid = 1;
            found.hidVendorId = vendorId;
            found.hidProductId = productId;
            // Only type 1 supplies storage ids. For other types, the switch pass copies the HID
            // ids and the listing pass leaves them at 0.
            if (id->type == 1) {
                found.storageVendorId = id->storageVendorId;
                found.storageProductId = id->storageProductId;
            } else if (_mode == ScanMode::Switch) {
                found.storageVendorId = vendorId;
                found.storageProductId = productId;
            }
        } else if (_mode == ScanMode::Switch) {
            found.storageVendorId = vendorId;
            found.storageProductId = productId;
            // The storage ids are those seen before the switch. The HID ids come from bytes 8 to
            // 11 of the descriptor shown afterwards.
            auto switched = switchToHid(at);
            if (!switched)
                return;
            found.hidVendorId = bytes::le16(&(*switched)[8]);
            found.hidProductId = bytes::le16(&(*switched)[10]);
            // A device that returns with another vendor id is not recorded.
            if (found.hidVendorId != found.storageVendorId)
                return;
        } else {
            found.storageVendorId = vendorId;
            found.storageProductId = productId;
        }

        // A full list keeps what it has.
        if (_list.count >= kScanSlots)
            return;
        const std::string serial = string3->lowBytes();
        // At most 127 characters are copied, and since found starts zeroed, its last byte stays a
        // terminator.
        std::strncpy(found.serial, serial.c_str(), sizeof found.serial - 1);
        found.identificationType = id->type;
        found.pipe64 = info.secondPipeMaxPacket == 64 ? 1 : 0;
        _list.devices[_list.count++] = found;
    }

    // Asks the device to switch into HID mode and waits for it to come back. Its device
    // descriptor as it reappears, or nothing.
    std::optional<std::array<std::uint8_t, 18>> switchToHid(const HubPort& at)
    {
        // Reads go out in order as 16-byte requests with language 0, and any failed read stops the
        // switch.
        for (std::uint8_t index : kSwitchSequence)
            if (!GetStringDescriptor(at, index, 0, true))
                return std::nullopt;
        _timer.Wait(pauses::kHidSwitchSettleMs);
        _timer.Wait(pauses::kReenumerationMs);
        for (int poll = 0; poll < kDescriptorPolls; ++poll) {
            // The descriptor is read at the same hub port, so the device must reappear there. Each
            // failed read waits before the next try, up to kDescriptorPolls tries.
            if (auto descriptor = GetDeviceDescriptor(at))
                return descriptor;
            _timer.Wait(pauses::kDescriptorPollMs);
        }
        return std::nullopt;
    }

    ScanMode _mode;
    UsbScanList& _list;
    platform::UsbHubs& _usb;
    UDV_CTimer _timer;
    // This is non-zero after any controller whose names could not be read; run then returns 1.
    int _remembered = 0;
};

}  // namespace

int Scan(ScanMode mode, UsbScanList& list)
{
    // Each call builds a fresh scanner, so no failure code carries over between scans.
    return Scanner(mode, list).run();
}

int ScanBothPasses(UsbScanList& out)
{
    // Each pass starts from an empty list, so the switch pass's result replaces the listing's.
    out.Reset();
    if (Scan(ScanMode::Listing, out) != 0)
        return 2;
    if (out.count == 0)
        return 3;
    out.Reset();
    if (Scan(ScanMode::Switch, out) != 0 || out.count == 0)
        return 3;
    return 0;
}

std::uint32_t ScanSwitchPass(UsbScanList& out)
{
    // Scanning into a separate list leaves out untouched when the scan fails.
    auto work = std::make_unique<UsbScanList>();
    if (Scan(ScanMode::Switch, *work) != 0)
        return 0;
    out = *work;
    // A successful scan that finds nothing also returns 0.
    return out.count;
}
