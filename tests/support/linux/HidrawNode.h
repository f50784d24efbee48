#pragma once
#include <memory>

#include "tests/support/linux/FakeKernel.h"
#include "tests/support/linux/StandInDevices.h"

namespace testsupport {

// /dev/hidraw<N> of a drive in HID mode. write() takes the report id first (0: the drive
// numbers no reports, so 65 bytes) and hands the report to the drive's HID endpoint; read()
// gives the next 64-byte input report without a report id; poll(POLLIN) says whether one is
// queued and otherwise waits out its time limit on the stand-in's clock (a virtual clock
// does not sleep). HIDIOCGRAWINFO and the report descriptor ioctls answer from the drive's
// USB identity. Once the drive's appearance is gone the calls answer ENODEV, a poll for input
// POLLHUP.
class HidrawNode final : public FakeNode {
public:
    static FakeKernel::NodeFactory factory(std::shared_ptr<StandInDevices> devices, DriveIncarnation drive,
                                           unsigned port);

    HidrawNode(std::shared_ptr<StandInDevices> devices, DriveIncarnation drive, unsigned port);
    ~HidrawNode() override;

    long read(std::span<std::uint8_t> buffer, int& err) override;
    long write(std::span<const std::uint8_t> bytes, int& err) override;
    int poll(short events, int timeoutMs, short& revents, int& err) override;
    int ioctl(unsigned long request, void* argument, int& err) override;

private:
    std::shared_ptr<StandInDevices> _devices;
    DriveIncarnation _drive;
    unsigned _port;
    StandInDevices::Queue _queue;
};

}  // namespace testsupport
