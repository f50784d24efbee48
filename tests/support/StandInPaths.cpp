#include "tests/support/StandInPaths.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/Platform.h"

namespace testsupport {
namespace {

std::string lower(std::string text)
{
    // The unsigned char parameter keeps negative chars from reaching `tolower`, where they would
    // be undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The device number behind an open volume or interface handle.
bool numberOf(platform::Volumes& volumes, platform::OsHandle handle, platform::StorageDeviceNumber& out)
{
    // A valid handle is closed whether or not the device-number query succeeds.
    if (handle == platform::kInvalidHandle)
        return false;
    const bool ok = volumes.deviceNumber(handle, out) == 0;
    volumes.close(handle);
    return ok;
}

}  // namespace

char letterOf(const std::string& serial, std::size_t lun)
{
    platform::Platform& host = platform::current();
    platform::Volumes& volumes = host.volumes();
    // The surrounding # and & marks keep serial SN1, LUN 0 ("#sn1&0#") from matching SN10 or LUN
    // 10.
    const std::string field = lower("#" + serial + "&" + std::to_string(lun) + "#");
    for (auto cls : {platform::InterfaceClass::Disk, platform::InterfaceClass::CdRom}) {
        std::vector<platform::DeviceInterface> interfaces;
        if (!host.deviceInterfaces().list(cls, interfaces))
            continue;
        for (const auto& i : interfaces) {
            if (lower(i.path).find(field) == std::string::npos)
                continue;
            int osError = 0;
            platform::StorageDeviceNumber wanted;
            // Only the first interface whose path matches is used; if its number cannot be read,
            // the search ends with 0 instead of trying further interfaces.
            if (!numberOf(volumes, volumes.openPath(i.path, platform::access::kNone, 3, osError), wanted))
                return 0;
            const std::uint32_t present = host.drives().logicalDrives();
            // A letter counts as present when bit `letter - 'A'` of the mask is set, for example
            // bit 4 for E. Letters A to C are never tried.
            for (char letter = 'D'; letter <= 'Z'; ++letter) {
                platform::StorageDeviceNumber number;
                if ((present & (1u << (letter - 'A'))) &&
                    numberOf(volumes, volumes.open(letter, platform::access::kNone, 3, 0, osError), number) &&
                    number.deviceType == wanted.deviceType && number.deviceNumber == wanted.deviceNumber)
                    return letter;
            }
            return 0;
        }
    }
    return 0;
}

std::string hidPathOf(const std::string& serial)
{
    std::vector<platform::DeviceInterface> interfaces;
    if (!platform::current().deviceInterfaces().list(platform::InterfaceClass::Hid, interfaces))
        return {};
    for (const auto& i : interfaces)
        if (endsWith(lower(i.parentInstanceId), lower("\\" + serial)))
            return i.path;
    return {};
}

}  // namespace testsupport
