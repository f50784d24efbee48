/*
 * Converts UTF-8 to UTF-16 one sequence at a time, decoding from the lead byte and emitting a
 * surrogate pair for code points above U+FFFF.
 */
#include "platform/host/Utf16.h"

namespace platform {

std::u16string utf16FromUtf8(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // 110xxxxx leads one continuation byte, 1110xxxx two and 11110xxx three; a stray
        // continuation byte, or 0xF8 and above, gives -1.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t point = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = extra >= 0 && (extra == 0 || i + std::size_t(extra) < text.size());
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        // The minimums reject overlong forms: C0 80 decodes to 0, which is below 0x80, so it is
        // invalid.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        valid = valid && point >= kLeast[extra < 0 ? 0 : extra] && point <= 0x10FFFF &&
                !(point >= 0xD800 && point <= 0xDFFF);
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is consumed on failure, so decoding resumes at the very next
            // byte.
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            // For example, U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and then 0xDE00.
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(point));
        }
        i += 1 + std::size_t(extra);
    }
    return out;
}

}  // namespace platform
