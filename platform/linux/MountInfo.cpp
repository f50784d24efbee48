/*
 * Turns /proc/self/mountinfo into pairs of device number and mount point. currentMounts reads the
 * file through the Kernel seam, and parseMountInfo takes the third and fifth whitespace-separated
 * fields of each line, with the mount point passed through unescapeMountField.
 */
#include "platform/linux/MountInfo.h"

#include <sstream>

#include "platform/linux/Sysfs.h"

namespace platform::linuxhost {
namespace {

constexpr const char* kMountInfo = "/proc/self/mountinfo";

bool isOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::string unescapeMountField(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded, e.g. "\040" gives
        // (0<<6)|(4<<3)|0 = 32, a blank; a shorter or non-octal run is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<Mount> parseMountInfo(const std::string& text)
{
    std::vector<Mount> mounts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        // A device field that parseDeviceNumber rejects drops the whole line, like a line with
        // fewer than five fields.
        const auto number = parseDeviceNumber(device, true);
        if (!number)
            continue;
        mounts.push_back(Mount{*number, unescapeMountField(point)});
    }
    return mounts;
}

std::vector<Mount> currentMounts(Kernel& kernel)
{
    std::string text;
    // An unreadable file gives an empty list, not an error.
    if (!kernel.readFile(kMountInfo, text))
        return {};
    return parseMountInfo(text);
}

}  // namespace platform::linuxhost
