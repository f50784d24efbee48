#pragma once
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The block device of an `udisksctl unmount` command line (`-b /dev/X`,
// `--block-device /dev/X` or `--block-device=/dev/X`, other options anywhere); nothing for
// any other command.
std::optional<std::string> udisksUnmountDevice(const std::vector<std::string>& argv);

}  // namespace testsupport
