/*
 * Serves the hub driver's requests for the emulated USB tree. open hands out handles for host
 * controllers, found by name or interface path, and for hubs named after the device prefix;
 * control copies the handle's Open under the mutex and then dispatches without it, to
 * controllerControl for controllers or hubControl for hubs. Hub requests read the current HostView
 * build, while descriptor requests for a drive run on that drive's controller state in the store,
 * so answering one may change the drive.
 */
#include "platform/emulated/HostUsbTree.h"

#include <vector>

#include "emulator/Bytes.h"
#include "emulator/UsbDevice.h"
#include "emulator/UsbIdentity.h"
#include "platform/OsError.h"
#include "platform/host/HubRecords.h"
#include "platform/emulated/UsbTopology.h"

namespace platform::emulated {
namespace {

constexpr const char* kDevicePrefix = "\\\\.\\";
constexpr std::uint8_t kGetDescriptorRequestType = 0x80;
constexpr std::uint8_t kGetDescriptorRequest = 6;

const HostController* controllerNamed(const std::string& name)
{
    for (const auto& c : hostControllers())
        if (c.name == name || c.interfacePath == name)
            return &c;
    return nullptr;
}

}  // namespace

OsHandle HostUsbTree::open(const std::string& name, int& osError)
{
    Open open;
    // A controller matches on either its name or its interface path, but the handle stores its
    // name so controllerControl can find it again.
    if (const HostController* c = controllerNamed(name)) {
        open.controller = true;
        open.name = c->name;
    } else if (name.rfind(kDevicePrefix, 0) == 0 && UsbTopology{}.portsOf(name.substr(4))) {
        open.name = name.substr(4);
    } else {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    std::lock_guard guard(_mutex);
    // Handles count up from 0x2000 under the mutex.
    const OsHandle handle = _next++;
    _open.emplace(handle, std::move(open));
    osError = 0;
    return handle;
}

void HostUsbTree::close(OsHandle handle)
{
    std::lock_guard guard(_mutex);
    _open.erase(handle);
}

int HostUsbTree::control(OsHandle handle, std::uint32_t code, std::span<const std::uint8_t> input,
                         std::span<std::uint8_t> output, std::uint32_t& bytesReturned)
{
    bytesReturned = 0;
    Open open;
    {
        std::lock_guard guard(_mutex);
        auto it = _open.find(handle);
        if (it == _open.end())
            return oserr::kInvalidHandle;
        // Copying the Open lets the request run without holding the mutex, and a concurrent close
        // does not affect it.
        open = it->second;
    }
    // The record may be read and written in place: work on a copy of the input.
    const std::vector<std::uint8_t> in(input.begin(), input.end());
    if (open.controller)
        return controllerControl(open.name, code, output, bytesReturned);
    return hubControl(open.name, code, in, output, bytesReturned);
}

int HostUsbTree::controllerControl(const std::string& controller, std::uint32_t code, std::span<std::uint8_t> out,
                                   std::uint32_t& bytes)
{
    const HostController* c = controllerNamed(controller);
    if (code == usbioctl::kGetHcdDriverKeyName)
        return nameRecord(c->driverKey, std::nullopt, out, bytes);
    if (code == usbioctl::kGetRootHubName)
        return nameRecord(c->rootHub, std::nullopt, out, bytes);
    return oserr::kInvalidFunction;
}

int HostUsbTree::hubControl(const std::string& hub, std::uint32_t code, std::span<const std::uint8_t> in,
                            std::span<std::uint8_t> out, std::uint32_t& bytes)
{
    const auto built = _view.current();
    const UsbTopology& tree = built->topology;
    // Node information needs no input; every other hub request starts with a 32-bit little-endian
    // port number.
    if (code == usbioctl::kGetNodeInformation)
        return nodeInformation(*tree.portsOf(hub), out, bytes);
    if (in.size() < 4)
        return oserr::kInvalidParameter;
    const std::uint32_t port = emulator::bytes::le32(in.data());
    const PortView view = tree.at(hub, port);

    if (code == usbioctl::kGetNodeConnectionInformation) {
        PortConnection c;
        // e.g. port 3 reports address 4.
        c.address = static_cast<std::uint16_t>(port + 1);
        switch (view.kind) {
        case PortView::Kind::Empty: break;
        case PortView::Kind::Hub:
            c.status = 1;
            c.deviceIsHub = true;
            break;
        case PortView::Kind::Keyboard:
            c.status = 1;
            c.deviceDescriptor = keyboardDeviceDescriptor();
            c.pipes = {keyboardEndpoint()};
            break;
        case PortView::Kind::Drive: {
            const auto& d = *view.drive;
            // While it re-enumerates after the switch the port shows nothing.
            if (!emulator::onPort(d.state, _clock.nowMs()))
                break;
            c.status = 1;
            c.deviceDescriptor = emulator::deviceDescriptor(d.config, d.state);
            c.pipes = emulator::endpointDescriptors(d.state);
            break;
        }
        }
        // An empty port, or a drive still re-enumerating, reports status 0 with no descriptor and
        // no pipes.
        return connectionInformation(port, c, out, bytes);
    }
    if (code == usbioctl::kGetNodeConnectionName) {
        if (view.kind != PortView::Kind::Hub)
            return oserr::kInvalidParameter;
        return nameRecord(view.hub, port, out, bytes);
    }
    if (code == usbioctl::kGetDescriptorFromNodeConnection)
        return descriptor(hub, in, out, bytes);
    return oserr::kInvalidFunction;
}

int HostUsbTree::descriptor(const std::string& hub, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                            std::uint32_t& bytes)
{
    DescriptorRequestHeader request;
    // Only a standard device-to-host GET_DESCRIPTOR (request type 0x80, request 6) is answered.
    if (!readDescriptorRequest(in, request) || request.bmRequest != kGetDescriptorRequestType ||
        request.bRequest != kGetDescriptorRequest)
        return oserr::kInvalidParameter;
    const auto built = _view.current();
    const PortView view = built->topology.at(hub, request.port);

    std::optional<std::vector<std::uint8_t>> answer;
    if (view.kind == PortView::Kind::Keyboard) {
        answer = keyboardDescriptor(request.wValue);
    } else if (view.kind == PortView::Kind::Drive) {
        const std::uint64_t now = _clock.nowMs();
        bool away = false;
        // The drive is reached by serial and plug count, so one unplugged or plugged again since
        // the build fails here; the callback may change its controller state.
        const bool reached = _view.store().withPluggedDevice(
            view.drive->config.serial, view.drive->state.plugCount,
            [&](const emulator::DeviceConfig& config, emulator::ControllerState& state) {
                // Whether the drive is on its port is read before the descriptor is answered, from
                // the same state and the same instant now.
                away = !emulator::onPort(state, now);
                answer = emulator::answerDescriptor(config, state, request.wValue, now);
            });
        if (!reached || away)
            return oserr::kDeviceNotConnected;
    } else {
        return oserr::kDeviceNotConnected;
    }
    if (!answer)
        return oserr::kGenFailure;  // the device stalls the request
    return descriptorReply(in, *answer, request.wLength, out, bytes);
}

}  // namespace platform::emulated
