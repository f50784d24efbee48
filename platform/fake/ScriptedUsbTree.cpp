#include "platform/fake/ScriptedUsbTree.h"

#include <algorithm>
#include <cstring>

#include "platform/OsError.h"

namespace platform::fake {

namespace {

void putLe16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t v)
{
    // Writes both bytes or none, so a field cut by a short buffer is left as it was.
    if (at + 2 <= out.size()) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
}

void putLe32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4 && at + i < out.size(); ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t le32(std::span<const std::uint8_t> in, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < in.size(); ++i)
        v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return v;
}

std::vector<std::uint8_t> stringDescriptor(const std::u16string& text)
{
    // Length byte 2 + 2n, type 3, then each UTF-16 unit low byte first; "AB" becomes {6, 3, 'A',
    // 0, 'B', 0}.
    std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (char16_t c : text) {
        d.push_back(static_cast<std::uint8_t>(c));
        d.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return d;
}

// A name record of the hub driver: `prefix` bytes (connection index or nothing), the actual
// length, then the UTF-16 name. Writes what fits.
int nameRecord(const std::string& name, std::size_t prefix, std::span<std::uint8_t> out, std::uint32_t& bytes)
{
    // The name with its terminating zero as 16-bit units. For "HUB1" after a 4-byte prefix: 4 + 4
    // + 2 * 5 = 18.
    const std::size_t actual = prefix + 4 + 2 * (name.size() + 1);
    // Below the length plus one unit nothing is written. A 10-byte buffer for the record above
    // gets length 18 and the first unit, with bytes 10, so the caller can retry with 18.
    if (out.size() < prefix + 6)
        return oserr::kInsufficientBuffer;
    putLe32(out, prefix, static_cast<std::uint32_t>(actual));
    for (std::size_t i = 0; i < name.size() + 1; ++i)
        putLe16(out, prefix + 4 + 2 * i, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    bytes = static_cast<std::uint32_t>(std::min(out.size(), actual));
    return 0;
}

}  // namespace

std::shared_ptr<FakeUsbDevice> FakeUsbDevice::make(std::uint16_t vendorId, std::uint16_t productId,
                                                   const std::u16string& string4, const std::u16string& serial)
{
    auto d = std::make_shared<FakeUsbDevice>();
    d->device = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0, 0, 0, 0, 0x00, 0x01, 1, 2, 3, 1};
    d->setIds(vendorId, productId);
    // Configuration with one mass-storage interface and two bulk endpoints.
    d->configuration = {9, 2, 32, 0, 1, 1, 0, 0x80, 50,       // configuration
                        9, 4, 0, 0, 2, 8, 6, 0x50, 0,         // interface
                        7, 5, 0x81, 2, 64, 0, 0,              // endpoint in
                        7, 5, 0x02, 2, 64, 0, 0};             // endpoint out
    d->strings[0] = {4, 3, 0x09, 0x04};
    d->setString(1, u"Corvane");
    d->setString(3, serial);
    d->setString(4, string4);
    d->setString(5, u"M5");
    d->setString(6, u"M6");
    return d;
}

void FakeUsbDevice::setString(std::uint8_t index, const std::u16string& text) { strings[index] = stringDescriptor(text); }

void FakeUsbDevice::setIds(std::uint16_t vendorId, std::uint16_t productId)
{
    // Little endian at offsets 8 to 11: vendor 0x1234 gives device[8] = 0x34 and device[9] = 0x12.
    device[8] = static_cast<std::uint8_t>(vendorId);
    device[9] = static_cast<std::uint8_t>(vendorId >> 8);
    device[10] = static_cast<std::uint8_t>(productId);
    device[11] = static_cast<std::uint8_t>(productId >> 8);
}

void ScriptedUsbTree::addController(const std::string& name, const std::string& rootHub, bool driverKeyReadable,
                                    bool rootHubReadable)
{
    _controllers[name] = Controller{rootHub, driverKeyReadable, rootHubReadable};
}

void ScriptedUsbTree::addHub(const std::string& name, std::uint8_t ports) { _hubs[name].ports = ports; }

void ScriptedUsbTree::attach(const std::string& hub, std::uint32_t port, std::shared_ptr<FakeUsbDevice> device)
{
    // at() requires the hub to be added first. A port given both a device and a child hub is
    // reported as the hub.
    _hubs.at(hub).attached[port].device = std::move(device);
}

void ScriptedUsbTree::attachHub(const std::string& hub, std::uint32_t port, const std::string& childHub)
{
    _hubs.at(hub).attached[port].childHub = childHub;
}

OsHandle ScriptedUsbTree::open(const std::string& name, int& osError)
{
    const bool hub = name.rfind("\\\\.\\", 0) == 0 && _hubs.count(name.substr(4));
    if (!_controllers.count(name) && !hub) {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    const OsHandle h = _next++;
    _open[h] = name;
    osError = 0;
    return h;
}

void ScriptedUsbTree::close(OsHandle handle) { _open.erase(handle); }

int ScriptedUsbTree::control(OsHandle handle, std::uint32_t code, std::span<const std::uint8_t> input,
                             std::span<std::uint8_t> output, std::uint32_t& bytesReturned)
{
    bytesReturned = 0;
    auto it = _open.find(handle);
    if (it == _open.end())
        return oserr::kInvalidHandle;
    // The record may be read and written in place: work on a copy of the input.
    const std::vector<std::uint8_t> in(input.begin(), input.end());
    // Controller names are tried first; any other open handle is a hub whose stored name carries
    // the 4-character prefix.
    if (auto c = _controllers.find(it->second); c != _controllers.end())
        return controllerControl(c->second, code, output, bytesReturned);
    const std::string hubName = it->second.substr(4);
    return hubControl(hubName, _hubs.at(hubName), code, in, output, bytesReturned);
}

int ScriptedUsbTree::controllerControl(const Controller& c, std::uint32_t code, std::span<std::uint8_t> out,
                                       std::uint32_t& bytes)
{
    // Both names come back as records without prefix; an unreadable name fails with kGenFailure
    // and other codes with kInvalidFunction.
    if (code == usbioctl::kGetHcdDriverKeyName)
        return c.driverKeyReadable ? nameRecord("{36fc9e60-c465-11cf-8056-444553540000}\\0001", 0, out, bytes)
                                   : oserr::kGenFailure;
    if (code == usbioctl::kGetRootHubName)
        return c.rootHubReadable ? nameRecord(c.rootHub, 0, out, bytes) : oserr::kGenFailure;
    return oserr::kInvalidFunction;
}

int ScriptedUsbTree::hubControl(const std::string& name, Hub& hub, std::uint32_t code,
                                std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint32_t& bytes)
{
    if (code == usbioctl::kGetNodeInformation) {
        // The whole buffer is zeroed and 76 bytes reported even if it is larger; only the hub
        // descriptor's length, type and port count are filled.
        if (out.size() < 76)
            return oserr::kInsufficientBuffer;
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        out[4] = 9;     // hub descriptor length
        out[5] = 0x29;  // hub descriptor type
        out[6] = hub.ports;
        bytes = 76;
        return 0;
    }
    const std::uint32_t port = le32(in, 0);
    auto at = hub.attached.find(port);
    if (code == usbioctl::kGetNodeConnectionInformation) {
        if (out.size() < 35)
            return oserr::kInsufficientBuffer;
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        // The port is echoed at offset 0; the device descriptor goes at 4, the pipe count at 27
        // and the connection status at 31.
        putLe32(out, 0, port);
        bytes = 35;
        if (at == hub.attached.end())
            return 0;  // nothing connected: status 0
        if (!at->second.childHub.empty()) {
            out[24] = 1;
            putLe32(out, 31, 1);
            return 0;
        }
        const FakeUsbDevice& d = *at->second.device;
        std::copy(d.device.begin(), d.device.end(), out.begin() + 4);
        putLe32(out, 27, static_cast<std::uint32_t>(d.pipes.size()));
        // While it re-enumerates after the switch the port shows nothing connected.
        putLe32(out, 31, d.switched && d.unreadableAfterSwitch > 0 ? 0 : d.status);
        // Each pipe takes an 11-byte record from offset 35, written only if whole: with two pipes
        // a 57-byte buffer gets both and bytes 57, a 50-byte one only the first and bytes 46.
        for (std::size_t i = 0; i < d.pipes.size() && 35 + 11 * (i + 1) <= out.size(); ++i) {
            const std::size_t p = 35 + 11 * i;
            out[p] = 7;
            out[p + 1] = 5;
            putLe16(out, p + 4, d.pipes[i]);
            bytes = static_cast<std::uint32_t>(p + 11);
        }
        return 0;
    }
    if (code == usbioctl::kGetNodeConnectionName) {
        // Names exist only for ports holding a child hub; the record is prefixed by the port
        // number.
        if (at == hub.attached.end() || at->second.childHub.empty())
            return oserr::kInvalidParameter;
        putLe32(out, 0, port);
        return nameRecord(at->second.childHub, 4, out, bytes);
    }
    if (code == usbioctl::kGetDescriptorFromNodeConnection) {
        if (at == hub.attached.end() || !at->second.device)
            return oserr::kDeviceNotConnected;
        return descriptor(name, *at->second.device, port, in, out, bytes);
    }
    return oserr::kInvalidFunction;
}

int ScriptedUsbTree::descriptor(const std::string& hubName, FakeUsbDevice& d, std::uint32_t port,
                                std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint32_t& bytes)
{
    // The record is the port in bytes 0 to 3, an 8-byte setup packet in 4 to 11 with 16-bit fields
    // low byte first, and the data from byte 12.
    if (in.size() < 12 || out.size() < 12)
        return oserr::kInvalidParameter;
    DescriptorRequestSeen seen{hubName,
                               port,
                               in[4],
                               in[5],
                               static_cast<std::uint16_t>(in[6] | (in[7] << 8)),
                               static_cast<std::uint16_t>(in[8] | (in[9] << 8)),
                               static_cast<std::uint16_t>(in[10] | (in[11] << 8)),
                               in.size()};
    _requests.push_back(seen);
    // Only a standard device-to-host GET_DESCRIPTOR is served, and the buffer must hold the header
    // plus wLength.
    if (seen.bmRequest != 0x80 || seen.bRequest != 6 || 12u + seen.wLength > out.size())
        return oserr::kInvalidParameter;

    // wValue carries the descriptor type in its high byte and the index in its low byte; types 1,
    // 2 and 3 select device, configuration and string.
    const std::uint8_t type = static_cast<std::uint8_t>(seen.wValue >> 8);
    const std::uint8_t index = static_cast<std::uint8_t>(seen.wValue);
    std::vector<std::uint8_t> reply;
    if (type == 1) {
        // Each failed read uses up one of unreadableAfterSwitch: with the default 2, the first two
        // device descriptor reads after the switch fail and the third returns the new ids.
        if (d.switched && d.unreadableAfterSwitch > 0) {
            --d.unreadableAfterSwitch;
            return oserr::kDeviceNotConnected;
        }
        reply.assign(d.device.begin(), d.device.end());
    } else if (type == 2) {
        reply = d.configuration;
    } else if (type == 3) {
        // Logged before the lookup, so reads of missing strings count towards the switch sequence.
        d.stringsRead.push_back(index);
        auto s = d.strings.find(index);
        if (s == d.strings.end())
            return oserr::kGenFailure;
        reply = s->second;
        static constexpr std::uint8_t kSwitch[] = {5, 5, 6, 6, 5, 5};
        // Fires once, on the string read that completes 5, 5, 6, 6, 5, 5 as the last six reads;
        // that read still gets the descriptor found before the switch.
        if (d.switchTo && !d.switched && d.stringsRead.size() >= 6 &&
            std::equal(std::begin(kSwitch), std::end(kSwitch), d.stringsRead.end() - 6)) {
            d.switched = true;
            d.setIds(d.switchTo->first, d.switchTo->second);
            if (!d.string4AfterSwitch.empty())
                d.setString(4, d.string4AfterSwitch);
        }
    } else {
        return oserr::kGenFailure;
    }
    // Replies are cut to wLength: the 32-byte configuration asked with wLength 9 copies 9 bytes
    // and reports 21.
    const std::size_t n = std::min<std::size_t>(reply.size(), seen.wLength);
    std::copy_n(reply.begin(), n, out.begin() + 12);
    bytes = static_cast<std::uint32_t>(12 + n);
    return 0;
}

}  // namespace platform::fake
