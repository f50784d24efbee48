#pragma once
#include <memory>
#include <string>

#include "emulator/DeviceStore.h"
#include "platform/Clock.h"
#include "tests/support/linux/FakeKernel.h"

namespace testsupport {

// The kernel double with the stand-in drives of a store attached, as Linux shows real USB
// drives: a synthetic sysfs, /dev and /proc/self/mountinfo rebuilt whenever the drives
// changed (a plug, a switch into HID mode, the end of a re-enumeration on `clock`, a write
// that may have changed a file system, an unmount), block device nodes taking SG_IO, hidraw
// nodes carrying reports to the drive's HID endpoint, usbfs nodes answering descriptor
// requests, automounted FAT file systems with their statvfs figures, and umount2 and
// `udisksctl unmount -b /dev/X` letting them go. The layout is described in StandInLayout.h
// and StandInTree.h.
class StandInKernel {
public:
    StandInKernel(emulator::DeviceStore& store, platform::Clock& clock);
    ~StandInKernel();
    StandInKernel(const StandInKernel&) = delete;
    StandInKernel& operator=(const StandInKernel&) = delete;

    // The double; it stays usable after take() handed it over.
    FakeKernel& kernel() { return *_kernel; }
    // Hands the double over to its user (a LinuxHost), once.
    std::unique_ptr<platform::linuxhost::Kernel> take();

    // Where a LUN's block device node and a drive's hidraw node are now ("/dev/sdb",
    // "/dev/hidraw0"); empty when there is none.
    std::string lunNode(const std::string& serial, std::uint8_t lun);
    std::string hidrawNode(const std::string& serial);
    // Where the LUN's file system is mounted now; empty when it is not.
    std::string mountPoint(const std::string& serial, std::uint8_t lun);

private:
    struct State;
    std::shared_ptr<State> _state;  // shared with the double's hooks
    std::unique_ptr<FakeKernel> _owned;
    FakeKernel* _kernel;
};

}  // namespace testsupport
