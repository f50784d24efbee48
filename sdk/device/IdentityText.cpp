/*
 * Pulls the serial, manufacturer and product texts out of a raw identity page, sizing each from a
 * length byte on the page that counts two bytes plus two bytes per character. The serial is
 * gathered from interleaved offsets into a zeroed 128-byte slot. The other two texts are copied
 * straight into 24-byte buffers by one shared helper, which returns how many bytes it copied.
 */
#include "sdk/device/IdentityText.h"

#include <algorithm>
#include <cstring>

#include "sdk/commands/PageLayout.h"

namespace {

// Half of (length byte - 2), rounded toward zero; negative when the byte is 0.
int halvedLength(std::uint8_t lengthByte)
{
    return (static_cast<int>(lengthByte) - 2) / 2;
}

std::size_t copyText(const std::uint8_t* identityPage, int lengthAt, int textAt, char (&text)[24])
{
    std::memset(text, 0, sizeof text);
    // A length byte of 10 gives 4 bytes. A length byte of 0 or 1 gives a count of -1 or 0, which
    // leaves the buffer empty and zeroed.
    const int n = std::min(24, halvedLength(identityPage[lengthAt]));
    if (n <= 0)
        return 0;
    std::memcpy(text, identityPage + textAt, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
}

}  // namespace

void SerialSlotOf(const std::uint8_t* identityPage, char (&slot)[128])
{
    std::memset(slot, 0, sizeof slot);
    if (identityPage[page::kIdSerialPresent] == 0)
        return;
    const int n = std::min(50, halvedLength(identityPage[page::kIdSerialLength]));
    for (int i = 0; i < n; ++i) {
        int at;
        // The first 12 characters come from even offsets 0..22 and the next 12 from odd offsets
        // 1..23. From character 24 on, character i comes from offset i itself, so i = 13 reads
        // kIdSerial + 3.
        if (i < 12)
            at = page::kIdSerial + 2 * i;
        else if (i < 24)
            at = page::kIdSerial + 1 + 2 * (i - 12);
        else
            at = page::kIdSerial + i;
        slot[i] = static_cast<char>(identityPage[at]);
    }
}

std::size_t ManufacturerOf(const std::uint8_t* identityPage, char (&text)[24])
{
    return copyText(identityPage, page::kIdManufacturerLength, page::kIdManufacturer, text);
}

std::size_t ProductOf(const std::uint8_t* identityPage, char (&text)[24])
{
    return copyText(identityPage, page::kIdProductLength, page::kIdProduct, text);
}
