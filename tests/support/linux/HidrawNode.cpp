#include "tests/support/linux/HidrawNode.h"

#include <sys/ioctl.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "emulator/UsbIdentity.h"

namespace testsupport {
namespace {

constexpr std::size_t kReportPayload = emulator::kHidReportBytes - 1;

// The ioctl number with its length field cleared, for requests that carry a length.
unsigned long withoutLength(unsigned long request) { return request & ~(unsigned long)(_IOC_SIZEMASK << _IOC_SIZESHIFT); }

int copyText(const std::string& text, unsigned long request, void* argument)
{
    const std::size_t room = _IOC_SIZE(request);
    const std::size_t n = std::min(room, text.size() + 1);
    std::memcpy(argument, text.c_str(), n);
    return static_cast<int>(n);
}

}  // namespace

FakeKernel::NodeFactory HidrawNode::factory(std::shared_ptr<StandInDevices> devices, DriveIncarnation drive,
                                            unsigned port)
{
    return [devices, drive, port](int, int& err) -> std::unique_ptr<FakeNode> {
        if (!devices->present(drive)) {
            err = ENODEV;
            return nullptr;
        }
        return std::make_unique<HidrawNode>(devices, drive, port);
    };
}

HidrawNode::HidrawNode(std::shared_ptr<StandInDevices> devices, DriveIncarnation drive, unsigned port)
    : _devices(std::move(devices)), _drive(std::move(drive)), _port(port), _queue(_devices->openQueue(_drive))
{
}

HidrawNode::~HidrawNode() { _devices->closeQueue(_drive, _queue); }

long HidrawNode::write(std::span<const std::uint8_t> bytes, int& err)
{
    // The drive's output report is 64 bytes without an id: the kernel takes 65 with id 0 first.
    if (bytes.size() != emulator::kHidReportBytes || bytes[0] != 0) {
        err = EINVAL;
        return -1;
    }
    err = _devices->sendReport(_drive, bytes);
    return err == 0 ? static_cast<long>(bytes.size()) : -1;
}

long HidrawNode::read(std::span<std::uint8_t> buffer, int& err)
{
    auto report = _devices->takeReport(_queue);
    if (!report) {
        // A blocking read with nothing queued would wait for ever: the double answers at once,
        // as to a non-blocking one.
        err = _devices->present(_drive) ? EAGAIN : ENODEV;
        return -1;
    }
    const std::size_t n = std::min(buffer.size(), kReportPayload);
    std::copy_n(report->begin(), n, buffer.begin());
    err = 0;
    return static_cast<long>(n);
}

int HidrawNode::poll(short events, int timeoutMs, short& revents, int& err)
{
    err = 0;
    revents = 0;
    if ((events & POLLIN) && _devices->hasReport(_queue))
        revents |= POLLIN | POLLRDNORM;
    // Always writable, as hidraw is; a write to a drive that went away answers ENODEV.
    if (events & POLLOUT)
        revents |= POLLOUT | POLLWRNORM;
    if (revents != 0)
        return 1;
    if (!_devices->present(_drive)) {
        revents = POLLHUP | POLLERR;
        return 1;
    }
    // Nothing will arrive: the answers of a report are queued when it is written.
    if (timeoutMs > 0)
        _devices->clock().pause(static_cast<std::uint32_t>(timeoutMs));
    return 0;
}

int HidrawNode::ioctl(unsigned long request, void* argument, int& err)
{
    const auto record = _devices->present(_drive);
    if (!record) {
        err = ENODEV;
        return -1;
    }
    err = 0;
    const auto descriptor = emulator::hidReportDescriptor();
    if (request == HIDIOCGRAWINFO) {
        const emulator::UsbIds ids = emulator::currentIds(record->config, record->state);
        auto* info = static_cast<hidraw_devinfo*>(argument);
        info->bustype = BUS_USB;
        info->vendor = static_cast<__s16>(ids.vendorId);
        info->product = static_cast<__s16>(ids.productId);
        return 0;
    }
    if (request == HIDIOCGRDESCSIZE) {
        *static_cast<int*>(argument) = static_cast<int>(descriptor.size());
        return 0;
    }
    if (request == HIDIOCGRDESC) {
        auto* out = static_cast<hidraw_report_descriptor*>(argument);
        if (out->size > HID_MAX_DESCRIPTOR_SIZE) {
            err = EINVAL;
            return -1;
        }
        const std::size_t n = std::min<std::size_t>(out->size, descriptor.size());
        std::copy_n(descriptor.begin(), n, out->value);
        return 0;
    }
    if (withoutLength(request) == withoutLength(HIDIOCGRAWNAME(0)))
        return copyText(record->config.manufacturer + " " + record->config.product, request, argument);
    if (withoutLength(request) == withoutLength(HIDIOCGRAWPHYS(0)))
        return copyText("usb-0000:00:14.0-" + std::to_string(_port) + "/input1", request, argument);
    if (withoutLength(request) == withoutLength(HIDIOCGRAWUNIQ(0)))
        return copyText(record->config.serialPresent ? record->config.serial : "", request, argument);
    err = EINVAL;  // what hidraw answers for requests it does not know
    return -1;
}

}  // namespace testsupport
