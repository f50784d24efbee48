#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/linux/FakeKernel.h"
#include "tests/support/linux/StandInDevices.h"

namespace testsupport {

// A root hub's descriptors as usbfs and sysfs give them: the 18-byte device descriptor (hub
// class, the project's vendor id), then its configuration with the hub interface and its
// interrupt endpoint.
std::vector<std::uint8_t> rootHubDescriptors();

// /dev/bus/usb/<bus>/<device>: USBDEVFS_CONTROL (struct usbdevfs_ctrltransfer) answers
// GET_DESCRIPTOR requests (bRequestType 0x80, bRequest 6) with the descriptor cut to wLength
// and the byte count; a descriptor the device does not have stalls (EPIPE). A stand-in
// drive answers through emulator::answerDescriptor, so string reads 5, 5, 6, 6, 5, 5 switch
// it into HID mode, after which it re-enumerates and this node answers ENODEV; string 6 also
// makes a drive in HID mode drop a half-done HID exchange. A root hub (no drive) answers its
// device and configuration descriptors.
class UsbfsNode final : public FakeNode {
public:
    static FakeKernel::NodeFactory factory(std::shared_ptr<StandInDevices> devices,
                                           std::optional<DriveIncarnation> drive);

    UsbfsNode(std::shared_ptr<StandInDevices> devices, std::optional<DriveIncarnation> drive)
        : _devices(std::move(devices)), _drive(std::move(drive))
    {
    }

    int ioctl(unsigned long request, void* argument, int& err) override;

private:
    // The descriptor for wValue; nothing when the device has none. false when it is gone.
    bool descriptor(std::uint16_t wValue, std::optional<std::vector<std::uint8_t>>& out);

    std::shared_ptr<StandInDevices> _devices;
    std::optional<DriveIncarnation> _drive;
};

}  // namespace testsupport
