/*
 * Helpers that turn sysfs paths and text into values: path splitting, trimmed attribute reads
 * parsed as hex or decimal, "major:minor" numbers, SCSI and USB folder names, and the raw USB
 * descriptors blob. File access goes only through the Kernel passed in. The pure parsers take
 * strings only. usbDeviceAbove and belowUsbInterface climb a canonical path one parentOf step at a
 * time, stopping before "/".
 */
#include "platform/linux/Sysfs.h"

#include <algorithm>
#include <charconv>

namespace platform::linuxhost {
namespace {

// Descriptor type codes found in byte 1 of each descriptor that splitDescriptors walks.
constexpr std::uint8_t kConfigurationType = 2;
constexpr std::uint8_t kInterfaceType = 4;
constexpr std::uint8_t kEndpointType = 5;

// Parses the whole text in the base or gives nothing: from_chars takes no sign, blanks or "0x"
// prefix, and a trailing character or an overflow also fails, so "12a" in base 10 gives nothing.
std::optional<unsigned> number(const std::string& text, int base)
{
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

bool hasFile(Kernel& kernel, const std::string& path)
{
    std::string ignored;
    return kernel.readFile(path, ignored);
}

}  // namespace

std::string parentOf(const std::string& path)
{
    // A path with no slash, or whose only slash leads ("/a"), gives "/".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> attribute(Kernel& kernel, const std::string& path)
{
    std::string text;
    if (!kernel.readFile(path, text))
        return std::nullopt;
    // A file of only blanks gives an empty string rather than nothing; number then rejects it.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<unsigned> hexAttribute(Kernel& kernel, const std::string& path)
{
    const auto text = attribute(kernel, path);
    return text ? number(*text, 16) : std::nullopt;
}

std::optional<unsigned> decimalAttribute(Kernel& kernel, const std::string& path)
{
    const auto text = attribute(kernel, path);
    return text ? number(*text, 10) : std::nullopt;
}

std::optional<DeviceNode> parseDeviceNumber(const std::string& text, bool block)
{
    // Splits at the first colon, so "8:1" gives 8 and 1 while "8:1:2" fails on the minor part.
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const auto major = number(text.substr(0, colon), 10);
    const auto minor = number(text.substr(colon + 1), 10);
    if (!major || !minor)
        return std::nullopt;
    return DeviceNode{*major, *minor, block};
}

std::string usbDeviceAbove(Kernel& kernel, const std::string& canonicalPath)
{
    // Stops once the path shrinks to "/", which is never tested itself; an empty path returns
    // empty at once.
    for (std::string at = canonicalPath; at.size() > 1; at = parentOf(at))
        if (hasFile(kernel, at + "/idVendor") && hasFile(kernel, at + "/busnum"))
            return at;
    return {};
}

bool belowUsbInterface(Kernel& kernel, const std::string& canonicalPath, unsigned interfaceClass)
{
    // Starts above the path, and the first folder with bInterfaceClass decides: a mismatch there
    // returns false without looking higher.
    for (std::string at = parentOf(canonicalPath); at.size() > 1; at = parentOf(at))
        if (const auto cls = hexAttribute(kernel, at + "/bInterfaceClass"))
            return *cls == interfaceClass;
    return false;
}

std::optional<unsigned> lunOfScsiFolder(const std::string& name)
{
    std::optional<unsigned> last;
    std::size_t from = 0;
    // Fields 0 to 2 must end in a colon and field 3 must not: "2:0:0:1" gives 1, while "2:0:1" or
    // "2:0:0:1:5" gives nothing.
    for (int field = 0; field < 4; ++field) {
        const auto colon = name.find(':', from);
        if ((field < 3) == (colon == std::string::npos))
            return std::nullopt;
        last = number(name.substr(from, colon == std::string::npos ? std::string::npos : colon - from), 10);
        if (!last)
            return std::nullopt;
        from = colon + 1;
    }
    return last;
}

std::optional<UsbPlace> parseUsbName(const std::string& name)
{
    UsbPlace place;
    if (name.rfind("usb", 0) == 0) {
        const auto bus = number(name.substr(3), 10);
        if (!bus)
            return std::nullopt;
        place.bus = *bus;
        return place;
    }
    const auto dash = name.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    const auto bus = number(name.substr(0, dash), 10);
    if (!bus)
        return std::nullopt;
    place.bus = *bus;
    std::size_t from = dash + 1;
    // Each dot-separated piece must be a plain number, so an interface name "1-4:1.0" fails on
    // "4:1".
    while (true) {
        const auto dot = name.find('.', from);
        const auto port = number(name.substr(from, dot == std::string::npos ? std::string::npos : dot - from), 10);
        if (!port)
            return std::nullopt;
        place.ports.push_back(*port);
        if (dot == std::string::npos)
            return place;
        from = dot + 1;
    }
}

std::optional<UsbDescriptors> splitDescriptors(const std::string& blob, unsigned configurationValue)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(blob.data());
    // The blob must open with a whole device descriptor: length 18, type 1.
    if (blob.size() < 18 || bytes[0] != 18 || bytes[1] != 1)
        return std::nullopt;
    UsbDescriptors out;
    std::copy_n(bytes, 18, out.device.begin());

    // The configurations follow one another, each wTotalLength bytes long.
    std::size_t chosen = 0, chosenLength = 0;
    // Each configuration needs its 9-byte header; total is little-endian wTotalLength (bytes 0x20
    // 0x00 give 32). The first configuration is kept as fallback, a later one only when its byte 5
    // value matches, and a match ends the scan. A truncated configuration is cut to the bytes
    // present.
    for (std::size_t at = 18; at + 9 <= blob.size();) {
        const std::size_t total = bytes[at + 2] | (std::size_t(bytes[at + 3]) << 8);
        if (bytes[at + 1] != kConfigurationType || total < 9)
            break;
        const std::size_t length = std::min(total, blob.size() - at);
        if (chosenLength == 0 || bytes[at + 5] == configurationValue) {
            chosen = at;
            chosenLength = length;
            if (bytes[at + 5] == configurationValue)
                break;
        }
        at += total;
    }
    // No configuration header follows the device descriptor: only the device part is filled.
    if (chosenLength == 0)
        return out;
    out.configuration.assign(bytes + chosen, bytes + chosen + chosenLength);

    bool firstSetting = false;
    // Walks the chosen configuration's descriptors by their length bytes, stopping at one shorter
    // than 2 or one that runs past the end.
    for (std::size_t at = 0; at + 2 <= out.configuration.size();) {
        const std::uint8_t length = out.configuration[at];
        if (length < 2 || at + length > out.configuration.size())
            break;
        const std::uint8_t type = out.configuration[at + 1];
        // Byte 3 of an interface descriptor is its alternate setting; endpoints count only while
        // the latest interface is setting 0, and none before the first interface.
        if (type == kInterfaceType && length >= 4)
            firstSetting = out.configuration[at + 3] == 0;
        else if (type == kEndpointType && length >= 7 && firstSetting) {
            std::array<std::uint8_t, 7> endpoint{};
            std::copy_n(out.configuration.begin() + static_cast<std::ptrdiff_t>(at), 7, endpoint.begin());
            out.endpoints.push_back(endpoint);
        }
        at += length;
    }
    return out;
}

}  // namespace platform::linuxhost
