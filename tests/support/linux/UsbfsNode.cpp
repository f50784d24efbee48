#include "tests/support/linux/UsbfsNode.h"

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>

#include "emulator/UsbDevice.h"

namespace testsupport {
namespace {

constexpr std::uint8_t kStandardDeviceIn = 0x80;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kDeviceType = 1;
constexpr std::uint8_t kConfigurationType = 2;
constexpr std::uint8_t kStringType = 3;
constexpr std::uint8_t kErrorResetString = 6;
constexpr std::size_t kDeviceDescriptorBytes = 18;

}  // namespace

std::vector<std::uint8_t> rootHubDescriptors()
{
    return {
        // device: USB 2.0, hub class with one transaction translator, vendor 0x3C7A,
        // product 0x0002, release 6.01, strings 3 2 1, one configuration
        18, kDeviceType, 0x00, 0x02, 0x09, 0x00, 0x01, 64, 0x7A, 0x3C, 0x02, 0x00, 0x01, 0x06, 3, 2, 1, 1,
        // configuration: 25 bytes, one interface, self-powered with remote wake-up
        9, kConfigurationType, 25, 0, 1, 1, 0, 0xE0, 0,
        // interface 0: hub class, one endpoint
        9, 4, 0, 0, 1, 0x09, 0, 0, 0,
        // endpoint 0x81: interrupt IN, 4 bytes, interval 12
        7, 5, 0x81, 0x03, 4, 0, 12,
    };
}

FakeKernel::NodeFactory UsbfsNode::factory(std::shared_ptr<StandInDevices> devices,
                                           std::optional<DriveIncarnation> drive)
{
    // The presence check runs at open time; a node opened before an unplug stays open and is
    // refused later by ioctl.
    return [devices, drive](int, int& err) -> std::unique_ptr<FakeNode> {
        if (drive && !devices->present(*drive)) {
            err = ENODEV;
            return nullptr;
        }
        return std::make_unique<UsbfsNode>(devices, drive);
    };
}

bool UsbfsNode::descriptor(std::uint16_t wValue, std::optional<std::vector<std::uint8_t>>& out)
{
    // The high byte of wValue is the descriptor type and the low byte its index: 0x0302 asks for
    // string 2.
    const auto type = static_cast<std::uint8_t>(wValue >> 8);
    const auto index = static_cast<std::uint8_t>(wValue);
    if (!_drive) {
        // The table splits at byte 18: the device descriptor comes first and the 25-byte
        // configuration follows. Any other request leaves out empty, which stalls.
        const auto all = rootHubDescriptors();
        if (type == kDeviceType)
            out.emplace(all.begin(), all.begin() + kDeviceDescriptorBytes);
        else if (type == kConfigurationType && index == 0)
            out.emplace(all.begin() + kDeviceDescriptorBytes, all.end());
        return true;
    }
    if (!_devices->present(*_drive))
        return false;
    const std::uint64_t now = _devices->clock().nowMs();
    const bool reached = _devices->store().withPluggedDevice(
        _drive->serial, _drive->plugCount, [&](const emulator::DeviceConfig& config, emulator::ControllerState& state) {
            // The drive answers only in the mode this incarnation was opened in; otherwise out
            // stays empty and the caller gets EPIPE.
            if (state.hidMode == _drive->hidMode)
                out = emulator::answerDescriptor(config, state, wValue, now);
        });
    if (!reached)
        return false;
    if (type == kStringType && index == kErrorResetString && _drive->hidMode)
        _devices->resetEndpoint(*_drive);
    return true;
}

int UsbfsNode::ioctl(unsigned long request, void* argument, int& err)
{
    if (_drive && !_devices->present(*_drive)) {
        err = ENODEV;
        return -1;
    }
    if (request != USBDEVFS_CONTROL) {
        err = ENOTTY;
        return -1;
    }
    auto& transfer = *static_cast<usbdevfs_ctrltransfer*>(argument);
    if (transfer.bRequestType != kStandardDeviceIn || transfer.bRequest != kGetDescriptor) {
        err = EPIPE;  // the double's devices answer descriptor requests only
        return -1;
    }
    std::optional<std::vector<std::uint8_t>> answer;
    if (!descriptor(transfer.wValue, answer)) {
        err = ENODEV;
        return -1;
    }
    if (!answer) {
        err = EPIPE;
        return -1;
    }
    // The answer is cut to the caller's room: a 25-byte configuration asked with wLength 9 returns
    // 9 bytes.
    const std::size_t n = std::min<std::size_t>(answer->size(), transfer.wLength);
    // A null buffer is allowed only when nothing is copied.
    if (n > 0 && !transfer.data) {
        err = EFAULT;
        return -1;
    }
    std::copy_n(answer->begin(), n, static_cast<std::uint8_t*>(transfer.data));
    err = 0;
    return static_cast<int>(n);
}

}  // namespace testsupport
