/*
 * Builds a copy of the bytes that a terminal can show as-is, turning each input byte into one
 * piece of output.
 */
#include "tools/udvctl/PrintableText.h"

#include <cstdio>

std::string PrintableText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\') {
            text += "\\\\";
        } else if (b >= 0x20 && b <= 0x7E) {
            text += c;
        } else {
            char escaped[5];
            // Five bytes hold "\xNN" and the terminator; byte 0x1B becomes \x1B.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            text += escaped;
        }
    }
    return text;
}
