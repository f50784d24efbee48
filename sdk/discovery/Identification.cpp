/*
 * Classifies a device by the first two characters of its string descriptor 4 and pulls out the
 * fields that kind carries.
 */
#include "sdk/discovery/Identification.h"

#include <cstdio>

namespace {

// Characters [from, from + 4) read as one hexadecimal number; 0 when they are not one.
std::uint16_t hexField(const std::u16string& text, std::size_t from)
{
    char field[5] = {};
    // Each character is cut to its low byte. A string ending inside the field leaves the rest
    // zero, so a field reading "1A" parses as 0x1A.
    for (std::size_t i = 0; i < 4 && from + i < text.size(); ++i)
        field[i] = static_cast<char>(text[from + i] & 0xFF);
    unsigned value = 0;
    return std::sscanf(field, "%x", &value) == 1 ? static_cast<std::uint16_t>(value) : 0;
}

}  // namespace

std::optional<Identification> Identify(const std::u16string& s)
{
    if (s.size() < 2)
        return std::nullopt;
    Identification id;
    if ((s[0] == u'U' && s[1] == u'3') || (s[0] == u'P' && s[1] == u'D')) {
        id.type = 1;
        id.storageVendorId = hexField(s, 21);
        id.storageProductId = hexField(s, 25);
        return id;
    }
    if (s[0] == u'3' && s[1] == u'2') {
        id.type = 2;
        // Character 4 is tested only when the string has one; a shorter string leaves hidBit
        // false.
        id.hidBit = s.size() > 4 && (s[4] & 0x02) != 0;
        return id;
    }
    return std::nullopt;
}
