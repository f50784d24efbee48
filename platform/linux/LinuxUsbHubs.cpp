/*
 * Answers the hub driver's requests for the USB tree from sysfs. open resolves a name to a
 * controller, by its place among the root hubs or its interface path. Otherwise it resolves the
 * name to a hub with at least one port, and keeps the result in the handle table. control copies
 * the entry and dispatches by request code. Controllers answer only name requests; hubs answer
 * node, port-connection and descriptor requests, with the request's port picking the child device.
 */
#include "platform/linux/LinuxUsbHubs.h"

#include <vector>

#include "platform/OsError.h"
#include "platform/host/HubRecords.h"
#include "platform/linux/Sysfs.h"
#include "platform/linux/UsbControl.h"
#include "platform/linux/UsbTree.h"

namespace platform::linuxhost {
namespace {

constexpr const char* kDevicePrefix = "\\\\.\\";
constexpr const char* kControllerPrefix = "\\\\.\\HCD";
constexpr std::uint8_t kDeviceDescriptor = 1;
constexpr std::uint8_t kConfigurationDescriptor = 2;
constexpr unsigned kHubClass = 9;
constexpr std::size_t kMostDescriptorBytes = 4096;

std::uint32_t le32(const std::uint8_t* p)
{
    // Little-endian, so bytes 01 00 00 00 give port 1.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The device's descriptors from sysfs, split; nothing when it is gone.
std::optional<UsbDescriptors> descriptorsOf(Kernel& kernel, const std::string& path)
{
    std::string blob;
    if (path.empty() || !kernel.readFile(path + "/descriptors", blob))
        return std::nullopt;
    // splitDescriptors is given the active configuration number, or 1 when the attribute cannot be
    // read.
    return splitDescriptors(blob, decimalAttribute(kernel, path + "/bConfigurationValue").value_or(1));
}

}  // namespace

OsHandle LinuxUsbHubs::open(const std::string& name, int& osError)
{
    Open open;
    bool found = false;
    const auto hubs = rootHubs(_kernel);
    for (std::size_t i = 0; i < hubs.size() && !found; ++i)
        if (name == kControllerPrefix + std::to_string(i) || name == controllerInterfacePath(hubs[i])) {
            open = Open{true, i, hubs[i].name};
            found = true;
        }
    if (!found && name.rfind(kDevicePrefix, 0) == 0) {
        // substr(4) drops the four-character device prefix, and usbNameOfHub may still reject the
        // rest.
        const auto usbName = usbNameOfHub(name.substr(4));
        const std::string path = usbName ? usbDevicePath(_kernel, *usbName) : std::string();
        // Only a device whose maxchild is above zero, that is a hub with ports, is opened; a
        // missing attribute counts as zero.
        if (!path.empty() && decimalAttribute(_kernel, path + "/maxchild").value_or(0) > 0) {
            open = Open{false, 0, *usbName};
            found = true;
        }
    }
    if (!found) {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    osError = 0;
    return _open.add(std::move(open));
}

void LinuxUsbHubs::close(OsHandle handle) { _open.take(handle); }

int LinuxUsbHubs::control(OsHandle handle, std::uint32_t code, std::span<const std::uint8_t> input,
                          std::span<std::uint8_t> output, std::uint32_t& bytesReturned)
{
    bytesReturned = 0;
    const auto found = _open.copy(handle);
    if (!found)
        return oserr::kInvalidHandle;
    const Open& open = *found;
    // The record may be read and written in place: work on a copy of the input.
    const std::vector<std::uint8_t> in(input.begin(), input.end());
    if (!open.controller)
        return hubControl(open.usbName, code, in, output, bytesReturned);
    if (code == usbioctl::kGetHcdDriverKeyName)
        return nameRecord(controllerDriverKey(open.index), std::nullopt, output, bytesReturned);
    if (code == usbioctl::kGetRootHubName)
        return nameRecord(hubName(open.usbName), std::nullopt, output, bytesReturned);
    return oserr::kInvalidFunction;
}

int LinuxUsbHubs::hubControl(const std::string& hub, std::uint32_t code, std::span<const std::uint8_t> in,
                             std::span<std::uint8_t> out, std::uint32_t& bytes)
{
    if (code == usbioctl::kGetNodeInformation) {
        // Node information needs no port: it reports the hub's port count from maxchild, and a hub
        // gone from sysfs gives kDeviceNotConnected.
        const auto ports = decimalAttribute(_kernel, usbDevicePath(_kernel, hub) + "/maxchild");
        if (!ports)
            return oserr::kDeviceNotConnected;
        return nodeInformation(static_cast<std::uint8_t>(*ports), out, bytes);
    }
    // Every other request starts with a 32-bit port number, so shorter input is refused.
    if (in.size() < 4)
        return oserr::kInvalidParameter;
    const std::uint32_t port = le32(in.data());
    // An empty path makes descriptorsOf give nothing, so the port then reads as unconnected.
    const std::string child = childOnPort(hub, port);
    const std::string path = usbDevicePath(_kernel, child);

    if (code == usbioctl::kGetNodeConnectionInformation) {
        // A port without readable descriptors is still answered, with the default status and no
        // device data.
        PortConnection c;
        if (const auto d = descriptorsOf(_kernel, path)) {
            c.status = 1;
            c.deviceDescriptor = d->device;
            // Byte 4 of the device descriptor is bDeviceClass, and class 9 marks a hub.
            c.deviceIsHub = d->device[4] == kHubClass;
            c.address = static_cast<std::uint16_t>(decimalAttribute(_kernel, path + "/devnum").value_or(0));
            c.pipes = d->endpoints;
        }
        return connectionInformation(port, c, out, bytes);
    }
    if (code == usbioctl::kGetNodeConnectionName) {
        // A name is given only for a child that is itself a hub; any other port gives an invalid
        // parameter.
        if (path.empty() || decimalAttribute(_kernel, path + "/maxchild").value_or(0) == 0)
            return oserr::kInvalidParameter;
        return nameRecord(hubName(child), port, out, bytes);
    }
    if (code == usbioctl::kGetDescriptorFromNodeConnection)
        return descriptor(hub, in, out, bytes);
    return oserr::kInvalidFunction;
}

int LinuxUsbHubs::descriptor(const std::string& hub, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                             std::uint32_t& bytes)
{
    DescriptorRequestHeader request;
    // Only standard GET_DESCRIPTOR requests in the device-to-host direction are served.
    if (!readDescriptorRequest(in, request) || request.bmRequest != kDeviceToHost ||
        request.bRequest != kGetDescriptor)
        return oserr::kInvalidParameter;
    const std::string path = usbDevicePath(_kernel, childOnPort(hub, request.port));
    const auto descriptors = descriptorsOf(_kernel, path);
    if (!descriptors)
        return oserr::kDeviceNotConnected;

    std::vector<std::uint8_t> answer;
    // The high byte of wValue is the descriptor type, so wValue 0x0100 takes the cached device
    // descriptor.
    switch (request.wValue >> 8) {
    case kDeviceDescriptor: answer.assign(descriptors->device.begin(), descriptors->device.end()); break;
    case kConfigurationDescriptor: answer = descriptors->configuration; break;
    default: {
        // Other types are fetched live, with wLength capped at 4096 bytes, so a wLength of 0xFFFF
        // reads at most 4096.
        answer.resize(std::min<std::size_t>(request.wLength, kMostDescriptorBytes));
        int osError = 0;
        const long got = readDescriptor(_kernel, path, request.wValue, answer, osError);
        if (got < 0)
            return osError;
        // The answer is shrunk to what the device returned before the reply is built.
        answer.resize(static_cast<std::size_t>(got));
    }
    }
    return descriptorReply(in, answer, request.wLength, out, bytes);
}

}  // namespace platform::linuxhost
