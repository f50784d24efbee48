#pragma once
#include <string>

namespace platform {

// UTF-8 to UTF-16; a byte that starts no valid sequence (or an overlong form, a surrogate,
// a code point past U+10FFFF) becomes U+FFFD.
std::u16string utf16FromUtf8(const std::string& text);

}  // namespace platform
