#pragma once
#include <string>
#include <string_view>

// Text from a drive (a hint, a serial, a name) made safe for a terminal: printable ASCII
// stays, a backslash doubles, and every other byte (control bytes, escape sequences, bytes
// above 0x7E) is written as \xNN.
std::string PrintableText(std::string_view bytes);
