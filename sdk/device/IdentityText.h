#pragma once
#include <cstddef>
#include <cstdint>

// Texts read out of an identity page.

// The serial number text into a 128-byte slot (zeroed first): empty when the page has no
// serial, else up to 50 characters from their interleaved places, then a terminator.
void SerialSlotOf(const std::uint8_t* identityPage, char (&slot)[128]);

// Manufacturer (from 46) and product (from 72) texts: min(24, (length byte - 2) / 2) bytes.
std::size_t ManufacturerOf(const std::uint8_t* identityPage, char (&text)[24]);
std::size_t ProductOf(const std::uint8_t* identityPage, char (&text)[24]);
