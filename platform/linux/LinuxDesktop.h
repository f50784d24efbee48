#pragma once
#include <functional>
#include <string>

#include "platform/Desktop.h"
#include "platform/Drives.h"
#include "platform/linux/Kernel.h"
#include "platform/linux/RemovalEvents.h"
#include "platform/linux/X11Windows.h"

namespace platform::linuxhost {

// The block device that holds a letter's file system ("/dev/sdb1"); empty when none.
using PartitionOf = std::function<std::string(char letter)>;

// The Linux desktop: X11 top-level windows, USB removals from udev, and NTFS formatting by
// mkfs.ntfs. "convert" has no Linux counterpart (it is asked for on very old Windows only)
// and answers kNotSupported. Drive changes need no telling: file managers watch the mounts.
class LinuxDesktop final : public Desktop {
public:
    LinuxDesktop(Kernel& kernel, Drives& drives, PartitionOf partitionOf,
                 RemovalEvents::SourceFactory removals = udevUsbRemovals)
        : _kernel(kernel), _drives(drives), _partitionOf(std::move(partitionOf)), _removals(std::move(removals))
    {
    }

    std::vector<TopLevelWindow> topLevelWindows() override { return _windows.list(); }
    bool closeWindow(std::uint64_t id) override { return _windows.close(id); }
    int runSystemTool(const std::string& tool, const std::string& parameters, int& osError) override;
    void notifyDriveChanged(char) override {}
    int subscribeRemovals(std::function<void()> onRemoved) override { return _removals.subscribe(std::move(onRemoved)); }
    void unsubscribe(int id) override { _removals.unsubscribe(id); }

private:
    Kernel& _kernel;
    Drives& _drives;
    PartitionOf _partitionOf;
    X11Windows _windows;
    RemovalEvents _removals;
};

}  // namespace platform::linuxhost
