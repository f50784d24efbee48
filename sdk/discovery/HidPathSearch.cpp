/*
 * Finds the HID interface path of a device by listing HID interfaces and opening each candidate in
 * turn. A candidate matches on its vendor id, its product id and a prefix of its serial string.
 * The listing is repeated up to kSearches times with a pause between rounds, and the first match
 * that fits the caller's buffer is copied out.
 */
#include "sdk/discovery/HidPathSearch.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "sdk/core/DelayTimer.h"
#include "sdk/core/Pauses.h"

namespace {

constexpr int kSearches = 20;
// Only the first 20 interfaces of each listing are examined; interfaces listed after them are
// never opened.
constexpr std::size_t kInterfacesLooked = 20;

// Whether the collection at `path` belongs to the device.
bool matches(platform::Hid& hid, const std::string& path, std::uint16_t productId, std::uint16_t vendorId,
             const char* serial)
{
    int osError = 0;
    // A collection that cannot be opened simply counts as no match.
    const platform::OsHandle handle = hid.open(path, osError);
    if (handle == platform::kInvalidHandle)
        return false;
    bool same = false;
    platform::HidAttributes attributes;
    std::u16string text;
    if (hid.attributes(handle, attributes) && attributes.vendorId == vendorId && attributes.productId == productId &&
        hid.serialString(handle, text)) {
        std::string low;
        // Takes at most 64 characters, stopping at an embedded zero, and cuts each character to
        // its low byte.
        for (std::size_t i = 0; i < text.size() && i < 64 && text[i] != 0; ++i)
            low += static_cast<char>(text[i] & 0xFF);
        // This is a prefix compare: the device's serial string may run on past `serial` and still
        // match.
        same = low.compare(0, std::strlen(serial), serial) == 0;
    }
    hid.close(handle);
    return same;
}

}  // namespace

int FindHidPath(std::uint16_t productId, std::uint16_t vendorId, const char* serial, char* path, std::size_t pathSize)
{
    if (serial == nullptr || path == nullptr || pathSize == 0)
        return 1;
    // The buffer is zeroed first, so every failure after the argument check leaves an empty string
    // in it.
    std::memset(path, 0, pathSize);
    auto& backend = platform::current();
    UDV_CTimer timer;
    for (int search = 0; search < kSearches; ++search) {
        std::vector<platform::DeviceInterface> interfaces;
        // A failed listing ends the whole search at once, with no further rounds.
        if (!backend.deviceInterfaces().list(platform::InterfaceClass::Hid, interfaces))
            return 2;
        for (std::size_t i = 0; i < interfaces.size() && i < kInterfacesLooked; ++i) {
            const std::string& candidate = interfaces[i].path;
            // A path that does not fit is not one we could hand on.
            if (candidate.size() >= pathSize)
                continue;
            if (matches(backend.hid(), candidate, productId, vendorId, serial)) {
                // Copying size + 1 bytes includes the terminator; the size check above leaves room
                // for it.
                std::memcpy(path, candidate.c_str(), candidate.size() + 1);
                return 0;
            }
        }
        timer.Wait(pauses::kHidPathSearchMs);
    }
    return 3;
}
