#pragma once
#include <string>
#include <vector>

#include "platform/linux/Kernel.h"

namespace platform::linuxhost {

// One line of /proc/self/mountinfo: the mounted device's number (field 3) and the mount
// point (field 5, its octal escapes such as "\040" for a blank undone).
struct Mount {
    DeviceNode device;
    std::string mountPoint;
};

// Every well-formed line of a mountinfo text; malformed lines are skipped.
std::vector<Mount> parseMountInfo(const std::string& text);
// A mountinfo field with its "\ooo" escapes undone.
std::string unescapeMountField(const std::string& field);

// The mounts of the process at the moment.
std::vector<Mount> currentMounts(Kernel& kernel);

}  // namespace platform::linuxhost
