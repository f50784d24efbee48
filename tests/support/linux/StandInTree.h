#pragma once
#include <memory>

#include "tests/support/linux/FakeKernel.h"
#include "tests/support/linux/StandInDevices.h"
#include "tests/support/linux/StandInLayout.h"
#include "tests/support/linux/StandInMounts.h"

namespace testsupport {

// Writes sysfs, /dev and /proc/self/mountinfo as the kernel shows them for the layout into an
// emptied double: the system disk sda behind a SATA controller, the root hubs of two USB
// controllers (usb1 with 8 ports, usb2 with 4), and each drive of the layout with its
// interfaces, SCSI LUNs, block devices, HID collection and device nodes, wired to the
// stand-in through their nodes.
void writeTree(FakeKernel& kernel, const StandInLayout& layout, const std::shared_ptr<StandInDevices>& devices,
               const std::shared_ptr<StandInMounts>& mounts);

}  // namespace testsupport
