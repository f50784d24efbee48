#pragma once
#include "platform/Rights.h"
#include "platform/linux/Kernel.h"

namespace platform::linuxhost {

// A Linux host answers as a version-10 workstation; the process counts as an administrator
// when it may send SCSI commands to disks (root or CAP_SYS_RAWIO).
class LinuxRights final : public Rights {
public:
    explicit LinuxRights(Kernel& kernel) : _kernel(kernel) {}
    bool osVersion(OsVersion& out) override
    {
        out = OsVersion{10, 0, 19045, 1};
        return true;
    }
    std::optional<bool> administratorsMember() override { return _kernel.rawIoAllowed(); }

private:
    Kernel& _kernel;
};

}  // namespace platform::linuxhost
